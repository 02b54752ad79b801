// Stretching a sketch to the tempo it was performed at, the metronome's popup, and the support link
// of the File menu.
#include "editor/EditorTestSupport.h"
#include "editor/ConfirmDialog.h"
#include "fx/MappableParameter.h"
#include "editor/MetronomeVolumePopup.h"
#include "theme/GlassCallOutLookAndFeel.h"
#include "pianoroll/core/PianoRollEditor.h"
#include "platform/UrlOpener.h"
#include "pianoroll/panels/RollPanelCommands.h"

using namespace editortest;

namespace
{
// Drives an open editor through its tempo stretch, File menu and metronome popup, then checks what
// reached the processor, the piano roll or the saved state. A typical test opens the editor first,
// keeps references to the processor's note sequence, trigger cues and atomics, calls an editor
// method directly and reads the same objects back. The fixture gains no state of its own here.
// Dialogs and call-out boxes go away through the message loop, so the tests pump it briefly before
// looking for them again.
class TempoStretchTest : public EditorFixture
{
};
}

// Beats scale by new tempo over old, here 60 / 120 = 0.5: the note at beat 4 moves to 2, its
// length 1 becomes 0.5, and the lane point at 8 moves to 4.
TEST_F (TempoStretchTest, halvingTheTempoHalvesNotesLanesCuesAndLoopEndInOneUndoStep)
{
    auto& e = openEditor();
    auto& sequence = processor->getNoteSequence();
    sequence.addNoteAt (60, 4.0, 1.0);
    const auto lane = sequence.addCCLane (1, "Mod");
    sequence.insertCCLanePoint (lane, 8.0, 0.5);
    if (auto* edited = sequence.editCCLane (lane))
    {
        // The handles reach one beat to either side of the point. They are horizontal distances,
        // so they must shrink with it to -0.5 and 0.5 or the curve would change shape.
        edited->points[0].handleInX = -1.0;
        edited->points[0].handleOutX = 1.0;
    }
    sequence.housekeep();

    auto& cues = processor->getTriggerCues();
    cues.clear();
    TriggerCue cue;
    cue.startBeat = 6.0;
    // A negative end beat has to come through untouched: scaling it like the other fields would
    // give -0.5 instead of the -1.0 expected below.
    cue.endBeat = -1.0;
    cue.loopBack = 2.0;
    cue.loopDur = 4.0;
    cues.push_back (cue);
    processor->loopEndBeat.store (0.0);
    // Read after all the setup edits, so that only the stretches can account for a difference.
    const auto undoBefore = sequence.getUndoCount();

    // The tempos differ by 1e-10, so the comparison needs a tolerance; a strict one would go on to
    // make an undo step.
    e.applyTempoStretch (120.0, 119.9999999999, false);   // the same tempo: nothing at all
    EXPECT_EQ (sequence.getUndoCount(), undoBefore);

    e.applyTempoStretch (120.0, 60.0, false);
    EXPECT_EQ (sequence.getUndoCount(), undoBefore + 1);
    const auto notes = sequence.getNotes();
    ASSERT_EQ (notes.size(), 1u);
    EXPECT_DOUBLE_EQ (notes[0].startBeat, 2.0);
    EXPECT_DOUBLE_EQ (notes[0].lengthBeats, 0.5);
    const auto lanes = sequence.getCCLanes();
    ASSERT_EQ (lanes.size(), 1u);
    EXPECT_DOUBLE_EQ (lanes[0].points[0].time, 4.0);
    EXPECT_DOUBLE_EQ (lanes[0].points[0].handleInX, -0.5);
    EXPECT_DOUBLE_EQ (lanes[0].points[0].handleOutX, 0.5);
    EXPECT_DOUBLE_EQ (cues[0].startBeat, 3.0);
    EXPECT_DOUBLE_EQ (cues[0].endBeat, -1.0);
    // Loop back and loop duration are lengths in beats and follow the same factor: 2 becomes 1 and
    // 4 becomes 2.
    EXPECT_DOUBLE_EQ (cues[0].loopBack, 1.0);
    EXPECT_DOUBLE_EQ (cues[0].loopDur, 2.0);
    EXPECT_DOUBLE_EQ (processor->loopEndBeat.load(), 0.0);

    // Inside a host the tempo stays with the host; the user is told to set it there.
    const double tempoBefore = processor->getOwnPlayHead().tempo.load();
    // The factor is 0.5 again, so the note now at beat 2 moves to 1 even though the playhead's
    // tempo is left alone.
    e.applyTempoStretch (100.0, 50.0, true);
    EXPECT_EQ (processor->getOwnPlayHead().tempo.load(), tempoBefore);
    EXPECT_DOUBLE_EQ (sequence.getNotes()[0].startBeat, 1.0);

    // One undo brings back the notes of before the last stretch.
    sequence.undo();
    // The note went 4, 2, 1 over two stretches. Getting 2 back, not 4, shows that each stretch is
    // its own step.
    EXPECT_DOUBLE_EQ (sequence.getNotes()[0].startBeat, 2.0);
}

TEST_F (TempoStretchTest, theMetronomePopupOpensWithTheProcessorsSoundAndReportsIntoIt)
{
    auto& e = openEditor();
    processor->metroSound.store (1);
    // Deliberately above the top of the slider's range; the popup takes it in as 2.0.
    processor->metroVol.store (3.0f);
    // At 150 percent the popup's 200 by 76 becomes 300 by 114. The settings object is shared, so
    // the scale goes back to 100 as soon as the popup exists, before any check can end the test
    // early.
    UserSettings::instance().uiScale = 150;
    auto popup = e.makeMetronomePopup();
    UserSettings::instance().uiScale = 100;
    EXPECT_EQ (popup->getWidth(), 300);
    EXPECT_EQ (popup->getHeight(), 114);
    EXPECT_EQ (popup->tone, 1);
    EXPECT_FLOAT_EQ (popup->volume, 2.0f);

    // Back to the unscaled size, so that the layout matches the image it is painted into.
    popup->setSize (200, 76);
    juce::Image image (juce::Image::ARGB, 200, 76, true);
    juce::Graphics g (image);
    popup->paint (g);   // records the two segments

    // The popup opened on sound 1, so pressing segment 0 is a real change and must reach the
    // processor.
    click (*popup, popup->segmentBounds[0].getCentre());
    EXPECT_EQ (processor->metroSound.load(), 0);
    const auto track = popup->getSliderBounds();
    // One pixel left of the track still counts as a press on the slider and clamps to silence; the
    // drag further down overshoots the right end by five pixels and clamps to 2.0.
    popup->mouseDown (mouseAt (*popup, { track.getX() - 1.0f, track.getCentreY() }, leftButton));
    EXPECT_FLOAT_EQ (processor->metroVol.load(), 0.0f);
    EXPECT_EQ (popup->getReadout(), "MUTED");
    popup->mouseDrag (mouseAt (*popup, { track.getRight() + 5.0f, track.getCentreY() }, leftButton));
    EXPECT_FLOAT_EQ (processor->metroVol.load(), 2.0f);
    popup->mouseDoubleClick (mouseAt (*popup, track.getCentre(), leftButton, 2));
    EXPECT_FLOAT_EQ (processor->metroVol.load(), 1.0f);

    // The mute text covers values up to and including 0.005. Just above it, 0.006 is 0.6 percent
    // and rounds to 1%, so an audible volume never reads as 0%.
    const struct { float volume; const char* readout; } readouts[] = { { 0.004f, "MUTED" }, { 0.005f, "MUTED" }, { 0.006f, "1%" }, { 1.0f, "100%" } };
    for (const auto& r : readouts)
    {
        popup->volume = r.volume;
        EXPECT_EQ (popup->getReadout(), r.readout) << r.volume;
    }

    // Pressing the selected segment reports nothing.
    int toneReports = 0;
    // This replaces the callback the editor installed, so from here on tone reports are only
    // counted. Segment 0 is still selected from the earlier click.
    popup->onToneChanged = [&toneReports] (int) { ++toneReports; };
    click (*popup, popup->segmentBounds[0].getCentre());
    EXPECT_EQ (toneReports, 0);
}

TEST_F (TempoStretchTest, theMetronomePopupOpensInsideTheWindowInTheGlassCallOutLook)
{
    auto& e = openEditor();
    auto& button = child<MetronomeButton>();
    ASSERT_TRUE (button.onRightClick != nullptr);

    // Kept from the first round so that the second can compare addresses, which shows whether the
    // look was rebuilt.
    juce::LookAndFeel* firstLook = nullptr;
    for (int round = 0; round < 2; ++round)
    {
        button.onRightClick();
        auto* box = findChild<juce::CallOutBox> (e);
        ASSERT_NE (box, nullptr) << round;
        EXPECT_EQ (box->getParentComponent(), &e) << "a host keeps the box with the plug-in's window";
        EXPECT_NE (dynamic_cast<GlassCallOutLookAndFeel*> (&box->getLookAndFeel()), nullptr) << round;
        EXPECT_NE (findChild<MetronomeVolumePopup> (*box), nullptr) << round;
        if (round == 0)
            firstLook = &box->getLookAndFeel();
        else
            EXPECT_EQ (&box->getLookAndFeel(), firstLook) << "the look is made once and kept";

        // Only the first box is dismissed. The second stays open on purpose, for the window to be
        // closed underneath it.
        if (round == 0)
        {
            box->dismiss();
            // Dismissing only posts a message; the box is removed once the loop has handled it.
            juce::MessageManager::getInstance()->runDispatchLoopUntil (30);
            EXPECT_EQ (findChild<juce::CallOutBox> (e), nullptr);
        }
    }

    // Closing the window while the box is open leaves nothing behind.
    editor.reset();
    // Messages still queued for the box or the editor are delivered now, after both are gone, so a
    // callback holding on to either would show up here.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (30);
}

TEST_F (TempoStretchTest, theSupportLinkNamesTheSystemAsThePageKnowsIt)
{
    // Each listed Windows version has a name of its own, while Linux, macOS and an undetected
    // system all share the fallback.
    const struct
    {
        juce::SystemStats::OperatingSystemType type;
        const char* name;
    } cases[] = { { juce::SystemStats::Win2000, "Windows 2000" },  { juce::SystemStats::WinXP, "Windows XP" },
                  { juce::SystemStats::WinVista, "Windows Vista" }, { juce::SystemStats::Windows7, "Windows 7" },
                  { juce::SystemStats::Windows8_0, "Windows 8.0" }, { juce::SystemStats::Windows8_1, "Windows 8.1" },
                  { juce::SystemStats::Windows10, "Windows 10" },   { juce::SystemStats::Windows11, "Windows 11" },
                  { juce::SystemStats::Linux, "Unknown OS" },       { juce::SystemStats::MacOS_13, "Unknown OS" },
                  { juce::SystemStats::UnknownOS, "Unknown OS" } };
    for (const auto& c : cases)
        EXPECT_EQ (GlimmerodeAudioProcessorEditor::supportOsName (c.type), c.name) << c.name;
}

TEST_F (TempoStretchTest, theSupportLinkCarriesVersionSystemAndWrapper)
{
    auto& e = openEditor();
    std::vector<juce::String> opened;
    // Captures the link instead of launching a browser. The lambda refers to a local vector, so it
    // is uninstalled right after the call, before an assertion can leave the test.
    setUrlOpener ([&opened] (const juce::String& url) { opened.push_back (url); return true; });
    e.handleFileMenuResult (GlimmerodeAudioProcessorEditor::fileMenuReportProblem);
    setUrlOpener ({});

    ASSERT_EQ (opened.size(), 1u);
    // Parsing the link also decodes its parameters, so the space in the system name can be
    // compared as plain text.
    const juce::URL url (opened[0]);
    EXPECT_TRUE (opened[0].startsWith ("https://glimmerode.app/"));
    EXPECT_EQ (url.getParameterNames(), juce::StringArray ("v", "os", "wrap"));
    EXPECT_EQ (url.getParameterValues(), juce::StringArray ("0.9.9.4", "Unknown OS", "plugin"));
}

TEST_F (TempoStretchTest, newWorkspaceAsksFirstThenClearsTheSketchAndReturnsToTheBuiltInSynth)
{
    auto& e = openEditor();
    e.setSize (1200, 800);
    auto& sequence = processor->getNoteSequence();
    auto& roll = child<PianoRollEditor>();

    // Puts every piece of state the command resets away from its fresh value, so that both
    // clearing and keeping are visible.
    const auto fillWorkspace = [&] (float zoom)
    {
        sequence.addNoteAt (60, 4.0, 1.0);
        // Beat 300 lies far beyond the 64 beats of a fresh timeline, so syncing the roll has
        // something to grow for.
        sequence.addNoteAt (62, 300.0, 1.0);
        roll.syncNotesFromModel();
        roll.repaint();
        sequence.addCCLane (1, "Mod");
        processor->getTriggerCues().push_back (TriggerCue {});
        processor->useBuiltInSynth = false;
        processor->useSamplerMode = true;
        roll.setViewState (16.0f, roll.viewModel.scrollKey, zoom, roll.viewModel.verticalZoom);
    };
    fillWorkspace (12.0f);
    const auto undoCount = sequence.getUndoCount();

    // Confirming does not set a fixed zoom but limits the current one to between 1 and 8: 12 comes
    // down to 8 and 0.5 goes up to 1. Declining leaves 12 alone.
    const struct { bool confirmed; float zoomBefore, zoomAfter; } cases[] = { { false, 12.0f, 12.0f }, { true, 12.0f, 8.0f }, { true, 0.5f, 1.0f } };
    for (const auto& c : cases)
    {
        // Refilled on each pass because a confirmed one empties the sketch. After a declined pass
        // notes pile up, which is why the count is taken afresh.
        fillWorkspace (c.zoomBefore);
        const auto notesBefore = sequence.getNoteCount();
        e.handleFileMenuResult (GlimmerodeAudioProcessorEditor::fileMenuNewWorkspace);
        auto* card = findChild<ConfirmDialog> (e);
        ASSERT_NE (card, nullptr);
        EXPECT_EQ (card->getTitle(), "New Workspace?");
        ASSERT_TRUE (card->onResult != nullptr);
        // Stands in for pressing a button on the card; either answer must close it.
        card->onResult (c.confirmed);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
        EXPECT_EQ (findChild<ConfirmDialog> (e), nullptr);

        EXPECT_EQ (sequence.getNoteCount(), c.confirmed ? 0 : notesBefore) << c.confirmed;
        EXPECT_EQ (sequence.getCCLanes().empty(), c.confirmed);
        EXPECT_EQ (processor->getTriggerCues().empty(), c.confirmed);
        EXPECT_EQ (processor->useBuiltInSynth.load(), c.confirmed);
        EXPECT_EQ (processor->useSamplerMode.load(), ! c.confirmed);
        EXPECT_FLOAT_EQ (roll.viewModel.horizontalZoom, c.zoomAfter);
        EXPECT_FLOAT_EQ (roll.viewModel.scrollBeat, c.confirmed ? 0.0f : 16.0f);
        if (c.confirmed)
        {
            EXPECT_EQ (roll.viewModel.timelineBeats, 64) << "the timeline starts over even after notes reached beyond it";
        }
        EXPECT_FALSE (processor->getSynthHost().isPluginLoaded());
    }
    EXPECT_EQ (sequence.getUndoCount(), undoCount) << "no undo step of its own";
}

TEST_F (TempoStretchTest, newWorkspaceLeavesNoEffectMixBindingNotInTheHostsListNorInTheSavedProject)
{
    auto& e = openEditor();
    constexpr int kSlots = 4;
    constexpr int kFirstFree = 15;   // parameters 0..14 hold the synthesizer's defaults
    // Slots count from zero and take the free parameters in order, 15 to 18, while the names count
    // from one: slot 1 sits on parameter 16 as "FX 2 Mix".
    for (int slot = 0; slot < kSlots; ++slot)
        ASSERT_EQ (processor->mapFxSlotMix (slot, {}), kFirstFree + slot);
    ASSERT_EQ (processor->getParameters()[kFirstFree + 1]->getName (64), "FX 2 Mix");

    e.handleFileMenuResult (GlimmerodeAudioProcessorEditor::fileMenuNewWorkspace);
    auto* card = findChild<ConfirmDialog> (e);
    ASSERT_NE (card, nullptr);
    card->onResult (true);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);

    juce::MemoryBlock saved;
    processor->getStateInformation (saved);
    // A second processor loads the saved state, so a binding that survived only in the project
    // data would be caught too.
    GlimmerodeAudioProcessor reopened;
    reopened.setStateInformation (saved.getData(), (int) saved.getSize());

    for (auto* instance : { processor.get(), &reopened })
    {
        for (int index = kFirstFree; index < kFirstFree + kSlots; ++index)
        {
            const auto* param = instance->getMappableParameter (index);
            const auto where = juce::String (instance == processor.get() ? "after New Workspace" : "reopened") + ", parameter " + juce::String (index);
            // An unbound parameter shows its one-based position, so index 15 reads "Param 16".
            EXPECT_EQ (instance->getParameters()[index]->getName (64), "Param " + juce::String (index + 1)) << where;
            EXPECT_EQ (param->getTargetParameterIndex(), MappableParameter::kTargetUnbound) << where;
            EXPECT_EQ (param->getTargetSource(), MappableParameter::kSourceInstrument) << where;
        }
        EXPECT_EQ (instance->getParameters()[0]->getName (64), "Cutoff") << "the defaults are bound again";
    }
}

// Going from 120 to 90 scales by 0.75: the note moves from 8 to 6, its length goes from 2 to 1.5,
// and the loop end from 16 to 12.
TEST_F (TempoStretchTest, theStretchPanelRetimesThroughTheEditorInOneUndoStep)
{
    auto& e = openEditor();
    auto& sequence = processor->getNoteSequence();
    sequence.addNoteAt (60, 8.0, 2.0);
    sequence.housekeep();
    auto& cues = processor->getTriggerCues();
    cues.clear();
    TriggerCue cue;
    cue.startBeat = 8.0;
    cues.push_back (cue);
    processor->loopEndBeat.store (16.0);
    auto* roll = e.getPianoRoll();
    // The roll holds its own copy of the loop end beside the processor's. Both start equal here
    // and must stay equal through stretch, undo and redo.
    roll->playbackState.loopEndBeat = 16.0;
    const auto undoBefore = sequence.getUndoCount();

    e.openStretchPanel();
    ASSERT_TRUE (roll->isAnyPanelOpen());
    const auto field = [roll] (const juce::String& name) -> juce::TextEditor*
    {
        // Searches only the roll's direct children by component name, and gives null when none
        // matches or the match is not a text editor.
        for (auto* child : roll->getChildren())
            if (child->getName() == name)
                return dynamic_cast<juce::TextEditor*> (child);
        return nullptr;
    };
    ASSERT_NE (field ("from"), nullptr);
    ASSERT_NE (field ("to"), nullptr);
    field ("from")->setText ("120");
    field ("to")->setText ("90");
    RollPanelCommands { *roll }.applyStretchPanel (1);

    const auto notes = sequence.getNotes();
    ASSERT_EQ (notes.size(), 1u);
    EXPECT_DOUBLE_EQ (notes[0].startBeat, 6.0);
    EXPECT_DOUBLE_EQ (notes[0].lengthBeats, 1.5);
    EXPECT_EQ (sequence.getUndoCount(), undoBefore + 1);

    // Cues and the manual loop end belong to the same step: undo and redo move them with the notes.
    const auto expectTimeline = [&] (double note, double cueStart, double loopEnd)
    {
        EXPECT_DOUBLE_EQ (sequence.getNotes()[0].startBeat, note);
        EXPECT_DOUBLE_EQ (cues[0].startBeat, cueStart);
        EXPECT_DOUBLE_EQ (processor->loopEndBeat.load(), loopEnd);
        EXPECT_DOUBLE_EQ (roll->playbackState.loopEndBeat, loopEnd);
    };
    expectTimeline (6.0, 6.0, 12.0);
    sequence.undo();
    expectTimeline (8.0, 8.0, 16.0);
    sequence.redo();
    expectTimeline (6.0, 6.0, 12.0);
}
