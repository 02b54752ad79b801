// The roll's Export panel, driven by synthesised presses, moves, drags and keys on a painted roll,
// and the loop end and selection span that the audio export reads.
#include "PaintRecorder.h"
#include "RollTestSupport.h"
#include "settings/RedirectedFolders.h"
#include "support/IndependentMidiReader.h"
#include "support/VirtualDisplay.h"

#include "processor/GlimmerodeAudioProcessor.h"
#include "pianoroll/view/RollExportPanel.h"
#include "pianoroll/view/RollViewSteps.h"

#include <gtest/gtest.h>
#include "pianoroll/view/RollExportSteps.h"

using namespace RollTestSupport;

namespace
{
    // Opens up the state the tests read and set, and records files dragged out instead of starting
    // a drag with the system.
    class ExportRoll : public ProbeRoll
    {
    public:
        using ProbeRoll::ProbeRoll;
    using PianoRollEditor::exportPanelState;
        using PianoRollEditor::playbackState;
        using PianoRollEditor::noteSelection;

        std::vector<juce::File> dragged;

    protected:
        /** The drag is over at once, as if dropped where it began. */
        void startExternalFileDrag (const juce::File& file, std::function<void()> whenDone) override
        {
            // The file is recorded before the completion callback, which runs inside the mouse
            // drag itself; its effects can therefore be checked as soon as mouseDrag returns.
            // Calling an empty std::function would throw, hence the null test.
            dragged.push_back (file);
            if (whenDone != nullptr)
                whenDone();
        }
    };

    // Without the last argument no button is held, which suits moves and releases; presses and
    // drags pass leftButton. The event counts as dragged when the two points differ.
    juce::MouseEvent eventAt (juce::Component& c, juce::Point<int> where, juce::Point<int> pressedAt, juce::ModifierKeys mods = {})
    {
        const auto now = juce::Time::getCurrentTime();
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), where.toFloat(), mods, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                 &c, &c, now, pressedAt.toFloat(), now, 1, where != pressedAt);
    }

    const juce::ModifierKeys leftButton (juce::ModifierKeys::leftButtonModifier);
}

// Opens the Export panel on its MIDI tab for each test and offers helpers that press and drag at
// offsets from the panel's corner. The offsets follow the panel's layout, so moving a row or
// button there means changing them here.
class RollExportPanelTest : public RedirectedFolders
{
protected:
    void SetUp() override
    {
        RedirectedFolders::SetUp();
        // Comes after the base set-up and before the roll is used, so that files written for a
        // drag-out land in the redirected folder, which the drag test compares with.
        redirectTempFolder();

        fixture = std::make_unique<RollFixture<ExportRoll>>();
        roll().setProcessor (&processor);
        RollExportSteps { roll() }.exportPanelKeyPressed (juce::KeyPress ('s', juce::ModifierKeys::ctrlModifier, 0));
        // Set outright, because the offsets below are mostly those of the MIDI tab, whatever tab
        // the shortcut opens.
        roll().exportPanelState->exportTab = PianoRollEditor::kExportTabMidi;
        // The panel is drawn once before the first press, and press() draws it again after each,
        // so every press meets a panel painted in its current state.
        fixture->paintFrame();
        const auto panel = RollViewSteps { roll() }.getExportPanelBounds();
        px = panel.getX();
        py = panel.getY();
        cx = px + 20;
    }

    // The roll is destroyed while the folders are still redirected and while the processor it
    // points to is alive.
    void TearDown() override
    {
        fixture.reset();
        RedirectedFolders::TearDown();
    }

    ExportRoll& roll() { return *fixture->roll; }

    // Expects the panel to take the press, which it does even for a press outside that closes it
    // or one on an empty spot. With the panel closed the handler returns false, so this helper is
    // only for an open panel.
    void press (int x, int y)
    {
        const juce::Point<int> p (x, y);
        EXPECT_TRUE (RollExportSteps { roll() }.exportPanelMouseDown (eventAt (roll(), p, p, leftButton)));
        fixture->paintFrame();
    }

    /** Press, drags through the points, release. */
    void dragFrom (juce::Point<int> from, std::initializer_list<juce::Point<int>> through)
    {
        // The handlers' answers are ignored and nothing is repainted, because some callers start
        // where no drag may begin. Every drag event carries the original press position, from
        // which the distance is measured, and the release is reported there too.
        RollExportSteps { roll() }.exportPanelMouseDown (eventAt (roll(), from, from, leftButton));
        for (const auto& p : through)
            RollExportSteps { roll() }.exportPanelMouseDrag (eventAt (roll(), p, from, leftButton));
        RollExportSteps { roll() }.exportPanelMouseUp (eventAt (roll(), from, from));
    }

    juce::Point<int> dragArea() const { return { cx + 100, py + 347 }; }
    juce::Point<int> plus() const { return { cx + 233, py + 221 }; }
    juce::Point<int> minus() const { return { cx + 210, py + 221 }; }
    juce::Point<int> action() const { return { px + 375, py + 406 }; }

    // Declared before the fixture and so destroyed after it, which keeps the processor alive for
    // as long as a roll refers to it.
    GlimmerodeAudioProcessor processor;
    std::unique_ptr<RollFixture<ExportRoll>> fixture;
    int px = 0, py = 0, cx = 0;
};

// Mode 0 stands for MPE output and 1 for Pitch Wheel. Until a row is pressed the effective format
// is worked out from the mode each time it is asked for; a press stores a choice that overrides
// the mode, and opening from the menu drops that choice.
TEST_F (RollExportPanelTest, TheFormatFollowsTheOutputModeUntilOneIsChosen)
{
    // The panel is 460 by 430 and centred: 230 and 215 are half of each.
    EXPECT_EQ (RollViewSteps { roll() }.getExportPanelBounds(), juce::Rectangle<int> (kDefaultRollWidth / 2 - 230, kDefaultRollHeight / 2 - 215, 460, 430));
    EXPECT_EQ (RollExportSteps { roll() }.getEffectiveExportFormat(), PianoRollEditor::kExportMpeMidi) << "MPE output mode";
    processor.midiOutputMode.store (1);
    EXPECT_EQ (RollExportSteps { roll() }.getEffectiveExportFormat(), PianoRollEditor::kExportStandardMidi) << "Pitch Wheel output mode";

    press (cx + 100, py + 160);   // the MPE MIDI row
    processor.midiOutputMode.store (0);
    press (cx + 100, py + 120);   // Standard MIDI
    // The mode goes to 1 and back to 0. Mode 0 by itself would give MPE, so a Standard MIDI answer
    // can only come from the stored choice.
    processor.midiOutputMode.store (1);
    processor.midiOutputMode.store (0);
    EXPECT_EQ (RollExportSteps { roll() }.getEffectiveExportFormat(), PianoRollEditor::kExportStandardMidi) << "a chosen format sticks";

    roll().openExportPanelFromMenu();
    EXPECT_EQ (roll().exportPanelState->exportFormat, PianoRollEditor::kExportFollowOutputMode);
    EXPECT_EQ (RollExportSteps { roll() }.getEffectiveExportFormat(), PianoRollEditor::kExportMpeMidi);

    // Shares the sequence but never gets a processor, so there is no output mode to follow.
    PianoRollEditor bare (fixture->sequence);
    EXPECT_EQ (RollExportSteps { bare }.getEffectiveExportFormat(), PianoRollEditor::kExportStandardMidi) << "a roll without a processor";
}

// Paints the panel under each output mode and looks for the sentence on the Standard MIDI card.
// The sentence depends on the output mode alone, so it must be the same whichever format is
// selected.
TEST_F (RollExportPanelTest, TheStandardMidiCardSaysHowTheOutputModeCarriesPitchCurves)
{
    const juce::String bends = "Bakes pitch curves into bend events on ch1";
    const juce::String semitones = "Cuts pitch curves into semitone notes on ch1";
    struct Case
    {
        int outputMode;
        // References are enough, as both strings are declared before the table and outlive it.
        const juce::String& shown;
        const juce::String& notShown;
    };
    const Case cases[] = { { 1, bends, semitones },     // Pitch Wheel: curves travel as channel-1 bend
                           { 0, semitones, bends } };   // MPE: a bent note becomes a chain of semitone notes

    for (const auto& c : cases)
        for (const int format : { PianoRollEditor::kExportStandardMidi, PianoRollEditor::kExportMpeMidi })
        {
            processor.midiOutputMode.store (c.outputMode);
            roll().exportPanelState->exportFormat = format;
            const RecordedPaint painted (roll());
            // The right sentence must be written within this strip of the card, while the wrong
            // one is searched for over the whole painting and must appear nowhere.
            const juce::Rectangle<float> card ((float) cx + 30, (float) py + 118, 300, 22);
            EXPECT_TRUE (painted.recorder->wrote (c.shown, card)) << "mode " << c.outputMode << ", format " << format;
            EXPECT_FALSE (painted.recorder->wrote (c.notShown)) << "mode " << c.outputMode << ", format " << format;
        }

    // Without a processor the writer cuts semitone notes as in MPE mode.
    roll().setProcessor (nullptr);
    const RecordedPaint bare (roll());
    EXPECT_TRUE (bare.recorder->wrote (semitones));
    EXPECT_FALSE (bare.recorder->wrote (bends));
}

// Drives the bend range past both ends, toggles two of the three option rows, then selects
// Standard MIDI and presses the same places to show that they no longer react.
TEST_F (RollExportPanelTest, TheMpeSettingsClampAndReactOnlyForMpe)
{
    auto& options = roll().exportPanelState->mpeExportOptions;
    // At one step a press, sixty presses overrun 96 from any start above 36. The hundred presses
    // of - that follow would take 96 down to -4 if nothing stopped them at 1.
    for (int i = 0; i < 60; ++i)
        press (plus().x, plus().y);
    EXPECT_EQ (options.bendRange, 96) << "+ at 96 stays 96";
    for (int i = 0; i < 100; ++i)
        press (minus().x, minus().y);
    EXPECT_EQ (options.bendRange, 1) << "- at 1 stays 1";

    // The option rows lie 20 pixels apart. These two presses switch off pressure and slide; the
    // third row, at 284, is left alone so that pan is still on for the check under Standard MIDI.
    press (cx + 50, py + 244);
    press (cx + 50, py + 264);
    EXPECT_FALSE (options.includePressure);
    EXPECT_FALSE (options.includeSlide);
    EXPECT_TRUE (options.includePan);

    press (cx + 100, py + 120);   // Standard MIDI: the rows are empty and do not react
    press (plus().x, plus().y);
    press (cx + 50, py + 284);
    EXPECT_EQ (options.bendRange, 1);
    EXPECT_TRUE (options.includePan);
    EXPECT_TRUE (roll().panelFlags.exportPanelOpen);
}

// Follows a drag-out from the press to the file's contents: how far the mouse must travel, where
// the press must be, that one press gives one file, and that the chosen bend range reaches the
// file.
TEST_F (RollExportPanelTest, ADragOutWritesTheMpeFileWithTheChosenRangeOncePerPress)
{
    SKIP_WITHOUT_MIDO();

    NoteData note;
    note.pitchPoints = { { 0.0, 0.0 }, { 1.0, 5.0 } };
    fixture->sequence.addNote (note);
    // Brings the range down to 24, the value that is looked for in the written file further on.
    for (int i = 0; i < 24; ++i)
        press (minus().x, minus().y);
    ASSERT_EQ (roll().exportPanelState->mpeExportOptions.bendRange, 24);

    // The distance is taken from the press and must exceed 5 pixels: 3 and 5 start nothing here,
    // while 6 does below.
    dragFrom (dragArea(), { dragArea() + juce::Point<int> (3, 0), dragArea() + juce::Point<int> (5, 0) });
    EXPECT_TRUE (roll().dragged.empty()) << "5 pixels start nothing";
    // Passing over the drag area is not enough; where the press began decides.
    dragFrom ({ cx + 100, py + 300 }, { dragArea(), dragArea() + juce::Point<int> (40, 0) });
    EXPECT_TRUE (roll().dragged.empty()) << "a press outside the drag area starts nothing";

    // The first point, 6 pixels away, starts the drag and sets exportDragStarted. The later
    // points, far away and back again, find the flag set and start no second one.
    dragFrom (dragArea(), { dragArea() + juce::Point<int> (6, 0), dragArea() + juce::Point<int> (60, 0), dragArea() });
    ASSERT_EQ (roll().dragged.size(), 1u) << "one drag for the press, however far it goes";
    EXPECT_FALSE (roll().exportPanelState->exportDragStarted) << "the release ends the press";
    const auto file = roll().dragged[0];
    EXPECT_TRUE (file.getParentDirectory() == temp && file.getFileName().startsWith ("Glimmerode_mpe_export_"));

    const auto read = IndependentMidiReader::read (file);
    ASSERT_TRUE (read.has_value());
    int memberRanges = 0;
    // Controller 6 carries the value of a registered parameter, here the bend range. MPE's member
    // channels are 2 to 16, so one message on each gives the 15 expected; a range on channel 1 is
    // not counted.
    for (const auto& e : read->events)
        memberRanges += e.is ("control_change") && e.control == 6 && e.channel >= 2 && e.value == 24;
    EXPECT_EQ (memberRanges, 15);

    // Selecting Standard MIDI changes what the same gesture writes, as the file name's prefix
    // shows.
    press (cx + 100, py + 120);
    dragFrom (dragArea(), { dragArea() + juce::Point<int> (40, 0) });
    ASSERT_EQ (roll().dragged.size(), 2u);
    EXPECT_TRUE (roll().dragged[1].getFileName().startsWith ("Glimmerode_export_")) << "Standard MIDI drags the plain file";

    // The size stays at 2 because, with no notes, the drag ends without a file.
    fixture->sequence.clearNotes();
    dragFrom (dragArea(), { dragArea() + juce::Point<int> (40, 0) });
    EXPECT_EQ (roll().dragged.size(), 2u) << "an empty sketch drags nothing";
}

// The highlight follows the pointer on the MIDI tab. On the Audio tab the panel still takes the
// move and returns true, so the roll behind does not see it, but nothing lights up at that spot.
TEST_F (RollExportPanelTest, MovesOverTheDragAreaHighlightItOnTheMidiTabOnly)
{
    RollExportSteps { roll() }.exportPanelMouseMove (eventAt (roll(), dragArea(), dragArea()));
    EXPECT_TRUE (roll().exportPanelState->exportDragHover);
    RollExportSteps { roll() }.exportPanelMouseMove (eventAt (roll(), { cx, py + 100 }, { cx, py + 100 }));
    EXPECT_FALSE (roll().exportPanelState->exportDragHover);

    press (px + 16 + 106 + 50, py + 58);   // the Audio tab
    EXPECT_EQ (roll().exportPanelState->exportTab, PianoRollEditor::kExportTabAudio);
    EXPECT_TRUE (RollExportSteps { roll() }.exportPanelMouseMove (eventAt (roll(), dragArea(), dragArea())));
    EXPECT_FALSE (roll().exportPanelState->exportDragHover);
}

// Starts with the panel open on the MIDI tab. Escape does one thing at a time: the first press
// closes the panel and leaves the sounds alone, and only the second requests a stop.
TEST_F (RollExportPanelTest, KeysOpenAndCloseThePanel)
{
    const juce::KeyPress ctrlS ('s', juce::ModifierKeys::ctrlModifier, 0), escape (juce::KeyPress::escapeKey);
    EXPECT_TRUE (roll().keyPressed (ctrlS));
    EXPECT_EQ (roll().exportPanelState->exportTab, PianoRollEditor::kExportTabSketch) << "Ctrl+S on the MIDI tab switches to Sketch";
    EXPECT_TRUE (roll().keyPressed (escape));
    EXPECT_FALSE (roll().panelFlags.exportPanelOpen);
    EXPECT_FALSE (processor.stopRequested.load());
    EXPECT_TRUE (roll().keyPressed (escape)) << "with the panel closed, Escape stops the sounds";
    EXPECT_TRUE (processor.stopRequested.load());
    EXPECT_FALSE (roll().panelFlags.exportPanelOpen);
    // With Shift added the shortcut is not taken and the key is passed on. The capital S below
    // carries Ctrl alone and opens the panel, so the letter's case does not matter.
    EXPECT_FALSE (roll().keyPressed (juce::KeyPress ('s', juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::shiftModifier, 0)));
    EXPECT_FALSE (roll().panelFlags.exportPanelOpen);
    EXPECT_TRUE (roll().keyPressed (juce::KeyPress ('S', juce::ModifierKeys::ctrlModifier, 0)));
    EXPECT_TRUE (roll().panelFlags.exportPanelOpen);
}

// Presses the action button on each tab and collects the callbacks in order, then tries each way
// of closing the panel without an action.
TEST_F (RollExportPanelTest, ActionsCloseThePanelBeforeTheirCallbacksRun)
{
    std::vector<juce::String> calls;
    // Adds " open" if the panel is still showing when the callback runs. The expected entry is
    // plain "midi 1", so the panel must have closed first.
    roll().onExportMidi = [&] (int format) { calls.push_back ("midi " + juce::String (format) + (roll().panelFlags.exportPanelOpen ? " open" : "")); };
    roll().onExportAudio = [&] { calls.push_back ("audio"); };
    roll().onSaveSketch = [&] { calls.push_back ("sketch"); };
    // Each action closes the panel, so it has to be opened again for the next. The action button
    // sits at the same place on all three tabs, which lets action() serve them all.
    const auto reopen = [this] (int tab)
    {
        roll().openExportPanelFromMenu();
        roll().exportPanelState->exportTab = tab;
    };

    press (action().x, action().y);
    reopen (PianoRollEditor::kExportTabAudio);
    // The press is still taken by the panel, but there is no callback and no closing. That is why
    // the panel needs no reopening before the synth is switched on and the same button pressed
    // again.
    processor.useBuiltInSynth.store (false);
    press (action().x, action().y);
    EXPECT_TRUE (roll().panelFlags.exportPanelOpen) << "without a synth Export Audio does nothing";
    processor.useBuiltInSynth.store (true);
    press (action().x, action().y);
    reopen (PianoRollEditor::kExportTabSketch);
    press (action().x, action().y);
    EXPECT_EQ (calls, (std::vector<juce::String> { "midi 1", "audio", "sketch" }));

    struct Case { const char* name; juce::Point<int> at; };
    const Case closers[] = { { "outside", { 5, 5 } }, { "close", { px + 440, py + 18 } }, { "cancel", { cx + 65, py + 406 } } };
    for (const auto& c : closers)
    {
        reopen (PianoRollEditor::kExportTabMidi);
        press (c.at.x, c.at.y);
        EXPECT_FALSE (roll().panelFlags.exportPanelOpen) << c.name;
    }
    reopen (PianoRollEditor::kExportTabMidi);
    // Shows that a press inside the panel is harmless by itself, so the closings above come from
    // the places pressed.
    press (cx + 300, py + 300);
    EXPECT_TRUE (roll().panelFlags.exportPanelOpen) << "an empty spot inside changes nothing";
    roll().keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    // Calls the handler directly, since press() would expect true. The false answer is what lets
    // the roll handle the press itself.
    EXPECT_FALSE (RollExportSteps { roll() }.exportPanelMouseDown (eventAt (roll(), { 5, 5 }, { 5, 5 }))) << "a closed panel leaves presses to the roll";
}

// The other tests call the panel's handlers directly; this one goes through the roll's mouse
// methods, to show that they pass events to the open panel first and stop there.
TEST_F (RollExportPanelTest, TheRollsOwnMouseHandlersReachTheOpenPanel)
{
    NoteData note;
    note.pitchPoints = { { 0.0, 0.0 }, { 1.0, 2.0 } };
    fixture->sequence.addNote (note);
    const auto tool = roll().getTool();

    roll().mouseMove (eventAt (roll(), dragArea(), dragArea()));
    EXPECT_TRUE (roll().exportPanelState->exportDragHover) << "the hover";

    roll().mouseDown (eventAt (roll(), dragArea(), dragArea(), leftButton));
    roll().mouseDrag (eventAt (roll(), dragArea() + juce::Point<int> (40, 0), dragArea(), leftButton));
    EXPECT_EQ (roll().dragged.size(), 1u) << "the drag-out";
    EXPECT_TRUE (roll().exportPanelState->exportDragStarted);
    roll().mouseUp (eventAt (roll(), dragArea() + juce::Point<int> (40, 0), dragArea()));
    EXPECT_FALSE (roll().exportPanelState->exportDragStarted) << "the release";
    EXPECT_EQ (fixture->sequence.getNotes().size(), 1u) << "nothing behind the panel was drawn or moved";

    // A spot in the roll's top right corner, outside the centred panel. The press that closes the
    // panel is used up by that, so the tool stays as it was.
    const juce::Point<int> toolButton (kDefaultRollWidth - 40, 26);
    roll().mouseDown (eventAt (roll(), toolButton, toolButton, leftButton));
    EXPECT_FALSE (roll().panelFlags.exportPanelOpen) << "a press outside closes the panel";
    EXPECT_EQ (roll().getTool(), tool) << "and reaches no tool";
}

// Checks three sources of the loop end, namely switched off, computed from the notes and set by
// hand, and then the span that the selected notes cover.
TEST_F (RollExportPanelTest, TheLoopEndAndTheSelectionSpanFollowTheirRules)
{
    auto& r = roll();
    EXPECT_EQ (r.getLoopEndBeat(), 999999.0) << "the loop end is switched off in a fresh sketch";
    // The ghosted marker is what switches the loop end off and yields 999999. Without notes the
    // loop is four bars, which at 3/4 makes 4 x 3 = 12 beats.
    r.playbackState.loopMarkerGhosted = false;
    r.setTimeSignature (3, 4);
    EXPECT_EQ (r.getLoopEndBeat(), 12.0) << "four bars without notes";

    NoteData a, b;
    a.startBeat = 1.0;
    a.lengthBeats = 2.0;
    b.startBeat = 6.5;
    b.lengthBeats = 1.0;
    const int idA = fixture->sequence.addNote (a);
    const int idB = fixture->sequence.addNote (b);
    // The notes were added to the store directly, so the roll is brought up to date before it is
    // asked. The last one ends at 6.5 + 1 = 7.5, and the next bar line in 3/4 is at beat 9.
    r.syncNotesFromModel();
    EXPECT_EQ (r.getLoopEndBeat(), 9.0) << "the last note's end rounded up to a bar";
    // An end set by hand is used as it stands: 5 is not a bar line and lies before the last note's
    // end, yet it is neither rounded nor extended.
    r.playbackState.loopEndManual = true;
    r.playbackState.loopEndBeat = 5.0;
    EXPECT_EQ (r.getLoopEndBeat(), 5.0);

    double start = -1.0, end = -1.0;
    EXPECT_FALSE (r.getSelectionBeatRange (start, end));
    // No note has the id 777. It is passed over as long as another selected id is found, but a
    // selection of nothing else counts as empty, as the last check shows.
    r.noteSelection.selectedNoteIds = { idB, 777 };
    ASSERT_TRUE (r.getSelectionBeatRange (start, end));
    EXPECT_EQ (start, 6.5);
    EXPECT_EQ (end, 7.5);
    r.noteSelection.selectedNoteIds = { idA, idB };
    // The span runs from the earliest start, 1.0, to the latest end, the larger of 1 + 2 = 3 and
    // 6.5 + 1 = 7.5.
    ASSERT_TRUE (r.getSelectionBeatRange (start, end));
    EXPECT_EQ (start, 1.0);
    EXPECT_EQ (end, 7.5);
    r.noteSelection.selectedNoteIds = { 777 };
    EXPECT_FALSE (r.getSelectionBeatRange (start, end));
    EXPECT_EQ (start, 1.0) << "outputs left alone";
}

namespace
{
/** The roll in a window of its own on a virtual display, so that keyboard focus can move. */
class RollExportDragFocus : public RedirectedFolders
{
protected:
    // Tests the condition before every turn of the message loop and gives up after 60 seconds. The
    // condition may act as well as ask: the focus test grabs the focus anew on each round, since a
    // grab made before the window is active can have no effect.
    static bool runUntil (const std::function<bool()>& condition)
    {
        const auto giveUp = juce::Time::getMillisecondCounter() + 60000;
        while (! condition())
        {
            if (juce::Time::getMillisecondCounter() > giveUp)
                return false;
            // Focus changes arrive as window events, which are only handled while the message loop
            // runs.
            juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
        }
        return true;
    }

    /** One X server for the process, started before anything opens a window and kept to its end. */
    static glimmerode::testing::ProcessDisplay& display()
    {
        static glimmerode::testing::ProcessDisplay server;
        return server;
    }
};
} // namespace

// Typing focus starts in a text field beside the roll. Once the drag-out is over, the focus must
// have moved to the window that holds the roll.
TEST_F (RollExportDragFocus, AfterTheMidiDragOutTheRollsWindowTakesTheKeyboardFocus)
{
    if (! display().ok())
        GTEST_SKIP() << "no X server for this test: " << display().failure;
    ASSERT_TRUE (glimmerode::testing::prepareXlibAsAHostDoes());
    // The framework looks for an X server once per process. When another test of this process made
    // it look before this test's server ran, it has no display here, yet it still makes a window
    // peer that reports itself showing and can never take the focus.
    if (juce::Desktop::getInstance().getDisplays().displays.isEmpty())
        GTEST_SKIP() << "the framework has no display in this process: another test made it look for one before this "
                        "test's X server ran (run the test on its own, as ctest does)";
    redirectTempFolder();

    GlimmerodeAudioProcessor processor;
    RollFixture<ExportRoll> fixture;
    auto& roll = *fixture.roll;
    roll.setProcessor (&processor);
    NoteData note;
    note.noteNumber = 60;
    note.lengthBeats = 1.0;
    fixture.sequence.addNote (note);

    // The window does not own its children. Being declared after the fixture, it is destroyed
    // before the roll, and the field before the window, so each is gone before what it depends on.
    juce::Component window;
    window.setWantsKeyboardFocus (true);
    // The additional 30 pixels make room for the text field below the roll.
    window.setSize (kDefaultRollWidth, kDefaultRollHeight + 30);
    window.addAndMakeVisible (roll);
    roll.setTopLeftPosition (0, 0);
    juce::TextEditor field;
    window.addAndMakeVisible (field);
    field.setBounds (0, kDefaultRollHeight, 200, 30);
    window.addToDesktop (0);
    window.setVisible (true);
    if (window.getPeer() == nullptr)
        GTEST_SKIP() << "this process has no display connection (run the test on its own)";

    // The keys were typing into another control of the window.
    // Should this ever give up, say which step of the focus hand-over did not happen.
    ASSERT_TRUE (runUntil ([&] { field.grabKeyboardFocus(); return field.hasKeyboardFocus (false); }))
        << "window showing: " << window.isShowing() << ", its X window has the focus: " << window.getPeer()->isFocused()
        << ", focused component: " << (juce::Component::getCurrentlyFocusedComponent() != nullptr);

    // The panel is opened only after the field has the focus, and through its handler directly,
    // because a real key press would go to the field.
    RollExportSteps { roll }.exportPanelKeyPressed (juce::KeyPress ('s', juce::ModifierKeys::ctrlModifier, 0));
    roll.exportPanelState->exportTab = PianoRollEditor::kExportTabMidi;
    fixture.paintFrame();
    const auto panel = RollViewSteps { roll }.getExportPanelBounds();
    // The same spot as the other tests' drag area: 20 to the content's left edge and 100 further.
    const juce::Point<int> dragArea (panel.getX() + 120, panel.getY() + 347);
    roll.mouseDown (eventAt (roll, dragArea, dragArea, leftButton));
    // The overridden startExternalFileDrag calls its completion callback at once, so the focus has
    // to be with the window by the time this returns, without another turn of the message loop.
    roll.mouseDrag (eventAt (roll, dragArea + juce::Point<int> (40, 0), dragArea, leftButton));
    ASSERT_EQ (roll.dragged.size(), 1u);

    EXPECT_TRUE (window.hasKeyboardFocus (false)) << "the roll's top-level component takes the keys once the drag is over";
    // The release comes after the focus check, so that the check shows the end of the drag, not
    // the release, moving the focus.
    roll.mouseUp (eventAt (roll, dragArea + juce::Point<int> (40, 0), dragArea));
    window.removeFromDesktop();
}
