// The File menu's scan, overlay-image and Help items; the Settings menu's roll panels; the record
// options' controller lanes; the Stretch panel opened from the tempo display; a learned parameter's lane.
#include "EditorTestSupport.h"

#include "editor/ConfirmDialog.h"
#include "fx/MappableParameter.h"
#include "model/CCLane.h"
#include "pianoroll/core/PianoRollEditor.h"
#include "pianoroll/panels/RollPanelCommands.h"
#include "pianoroll/core/RollCoreSteps.h"

using namespace editortest;
using Tab = GlimmerodeAudioProcessorEditor::Tab;
using Panel = RollCoreSteps::MenuPanel;

namespace
{
void runMessages (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

// A missing id is reported as a failure of its own. Returning false alone would let EXPECT_FALSE
// pass for an item that is not in the menu at all.
bool itemEnabled (const juce::PopupMenu& menu, int id)
{
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        if (it.getItem().itemID == id)
            return it.getItem().isEnabled;
    ADD_FAILURE() << "no item " << id;
    return false;
}

// Drops the separators but keeps section headings, which also carry id 0. That is why "CC
// Automation" appears with 0 in the expected list of the record options.
std::vector<std::pair<int, juce::String>> itemsOf (const juce::PopupMenu& menu)
{
    std::vector<std::pair<int, juce::String>> items;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        if (! it.getItem().isSeparator)
            items.emplace_back (it.getItem().itemID, it.getItem().text);
    return items;
}

/** One second of a quiet sine at 44.1 kHz. */
void writeWave (const juce::File& file)
{
    juce::AudioBuffer<float> buffer (1, 44100);
    // The step of 0.0627 radians per sample makes 0.0627 * 44100 / 2 pi, about 440 Hz.
    for (int i = 0; i < buffer.getNumSamples(); ++i)
        buffer.setSample (0, i, 0.25f * std::sin ((float) i * 0.0627f));
    juce::WavAudioFormat wav;
    // The writer takes over the released stream and deletes it with itself. Leaving this function
    // therefore completes the WAV header and closes the file before a scan reads it.
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (file.createOutputStream().release(), 44100.0, 1, 16, {}, 0));
    // A failed assertion returns from this helper only; the calling test goes on.
    ASSERT_NE (writer, nullptr);
    writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples());
}

class FileMenuOverlays : public EditorFixture
{
};
}

TEST_F (FileMenuOverlays, aChosenAudioFileIsConfirmedByNameThenScannedAtTheProjectTempoAndClearScanForgetsIt)
{
    auto& e = openEditor();
    e.setSize (1200, 800);
    auto& scanner = processor->getSpectrogramScanner();
    const auto folder = documents.getChildFile ("takes");
    ASSERT_TRUE (folder.createDirectory().wasOk());
    const auto take = folder.getChildFile ("take1.wav");
    writeWave (take);

    EXPECT_FALSE (itemEnabled (e.buildFileMenu(), GlimmerodeAudioProcessorEditor::fileMenuClearScan));

    // Neither a folder nor an empty File, which is what a cancelled chooser gives, may bring up
    // the question.
    e.onScanAudioFileChosen (folder);
    e.onScanAudioFileChosen ({});
    EXPECT_EQ (findChild<ConfirmDialog> (e), nullptr) << "a folder or a cancelled chooser asks nothing";

    // Zero stands for a project without a tempo. The scan must then fall back to 120, as checked
    // further down.
    processor->getOwnPlayHead().tempo = 0.0;
    // Cancel comes first, while the scanner is still empty, so that a result after it could only
    // come from a scan that should not have started. The second pass then starts the real one.
    for (bool confirmed : { false, true })
    {
        e.onScanAudioFileChosen (take);
        auto* card = findChild<ConfirmDialog> (e);
        ASSERT_NE (card, nullptr);
        EXPECT_EQ (card->getTitle(), "Scan Audio?");
        EXPECT_EQ (card->getMessage(),
                   "take1.wav will be analyzed and mapped onto the roll as a spectrogram overlay. May lag briefly while it processes.");
        // Answers the card through its callback instead of a button. The messages turned
        // afterwards let the card go, so that the next pass finds its own new card and not this
        // one.
        card->onResult (confirmed);
        runMessages (20);
        EXPECT_EQ (findChild<ConfirmDialog> (e), nullptr);
        if (! confirmed)
        {
            EXPECT_FALSE (scanner.hasResult()) << "Cancel scans nothing";
        }
    }

    // Waits at most 200 * 5 ms, one second. It sleeps without turning the message loop, so the
    // rest of the scan must finish without help from the message thread.
    for (int i = 0; i < 200 && scanner.isScanning(); ++i)
        juce::Thread::sleep (5);
    ASSERT_TRUE (scanner.hasResult());
    EXPECT_DOUBLE_EQ (scanner.getTempo(), 120.0) << "no project tempo: 120";
    EXPECT_EQ (scanner.getFileName(), "take1.wav");
    // One second at 120 BPM from beat 0: the columns' centres lie inside the two beats, the last
    // one half a hop of 128 samples past the last 512-sample window's middle.
    EXPECT_NEAR (scanner.getEndBeat(), (340 * 128 + 256 + 64) / 44100.0 * 2.0, 1e-9);
    EXPECT_TRUE (scanner.hasImage());
    EXPECT_FLOAT_EQ (scanner.getProgress(), 1.0f);
    EXPECT_TRUE (itemEnabled (e.buildFileMenu(), GlimmerodeAudioProcessorEditor::fileMenuClearScan));

    e.handleFileMenuResult (GlimmerodeAudioProcessorEditor::fileMenuClearScan);
    EXPECT_FALSE (scanner.hasResult());
    EXPECT_TRUE (scanner.getFileName().isEmpty());

    // Started directly on the scanner, without the card. A file that is not there must leave three
    // things apart: no result, no failure, and progress at 0 instead of the 1 a finished scan
    // shows.
    scanner.startScan (documents.getChildFile ("missing.wav").getFullPathName(), 120.0, 0.0);
    for (int i = 0; i < 200 && scanner.isScanning(); ++i)
        juce::Thread::sleep (5);
    EXPECT_FALSE (scanner.hasResult());
    EXPECT_FALSE (scanner.hasFailed()) << "a missing file is no failure of the scan: it gives no result";
    EXPECT_FLOAT_EQ (scanner.getProgress(), 0.0f);
}

TEST_F (FileMenuOverlays, aChosenImageBecomesTheOverlayAtTheScrollAndClearImageReleasesIt)
{
    auto& e = openEditor();
    e.setSize (1200, 800);
    auto& roll = child<PianoRollEditor>();

    // The inner block that follows closes the stream, so the PNG is complete on disk before the
    // editor is asked to load it.
    const auto png = desktop.getChildFile ("sketch.png");
    {
        juce::Image image (juce::Image::ARGB, 40, 30, true);
        juce::Graphics (image).fillAll (juce::Colours::orange);
        juce::PNGImageFormat format;
        auto stream = png.createOutputStream();
        ASSERT_TRUE (stream != nullptr && format.writeImageToStream (image, *stream));
    }
    // Has the right extension but plain text inside, so accepting files by their name alone would
    // not pass.
    const auto notAnImage = desktop.getChildFile ("notes.png");
    ASSERT_TRUE (notAnImage.replaceWithText ("not an image"));

    EXPECT_FALSE (itemEnabled (e.buildFileMenu(), GlimmerodeAudioProcessorEditor::fileMenuClearImage));
    e.onOverlayImageChosen (notAnImage);
    e.onOverlayImageChosen (desktop);
    EXPECT_FALSE (roll.hasOverlayImage()) << "an undecodable file or a folder changes nothing";

    e.onOverlayImageChosen (png);
    EXPECT_TRUE (roll.hasOverlayImage());
    EXPECT_TRUE (itemEnabled (e.buildFileMenu(), GlimmerodeAudioProcessorEditor::fileMenuClearImage));

    // The menu is built again after each change, because an item's enabled state is fixed at the
    // time its menu is built.
    e.handleFileMenuResult (GlimmerodeAudioProcessorEditor::fileMenuClearImage);
    EXPECT_FALSE (roll.hasOverlayImage());
    EXPECT_FALSE (itemEnabled (e.buildFileMenu(), GlimmerodeAudioProcessorEditor::fileMenuClearImage));
}

TEST_F (FileMenuOverlays, helpAndTheSettingsPanelsOpenInTheRollFromTheSynthView)
{
    auto& e = openEditor();
    e.setSize (1200, 800);
    auto& roll = child<PianoRollEditor>();

    // Pairs a menu choice with the panel it must open. The lambdas hold the editor by reference
    // and are run only inside this test.
    struct Case { std::function<void()> choose; Panel panel; };
    const Case cases[] = {
        { [&] { e.handleFileMenuResult (GlimmerodeAudioProcessorEditor::fileMenuHelp); }, Panel::help },
        { [&] { e.handleSettingsMenuResult (1); }, Panel::shortcuts },
        { [&] { e.handleSettingsMenuResult (2); }, Panel::design },
        { [&] { e.handleSettingsMenuResult (3); }, Panel::preferences },
        { [&] { e.handleSettingsMenuResult (5); }, Panel::camera },
    };
    for (const auto& c : cases)
    {
        // Every pass goes back to the Synth tab and checks that the panel is still closed. The
        // switch to the roll and the open panel can then only come from the choice under test.
        e.setActiveTab (Tab::synthView);
        EXPECT_FALSE (RollCoreSteps { roll }.isPanelOpen (c.panel));
        c.choose();
        EXPECT_EQ (e.getActiveTab(), Tab::pianoRoll);
        EXPECT_TRUE (RollCoreSteps { roll }.isPanelOpen (c.panel)) << (int) c.panel;
    }
    // Help was opened in the first pass and four other panels after it.
    EXPECT_TRUE (RollCoreSteps { roll }.isPanelOpen (Panel::help)) << "opening a panel leaves the others open";
}

TEST_F (FileMenuOverlays, recordOptionsListEachControllerLaneByNameAndToggleItsArmThroughTheMenusCopy)
{
    auto& e = openEditor();
    auto& roll = child<PianoRollEditor>();
    auto& sequence = processor->getNoteSequence();
    // Controller -1 is the pitch bend lane. The two lanes with an empty name are listed under the
    // name of their controller, the third under its own. The returned ids are what the roll's arm
    // state is asked by.
    const int bend = sequence.addCCLane (-1, {});
    const int brightness = sequence.addCCLane (74, {});
    const int mod = sequence.addCCLane (1, "Mod");

    const auto items = itemsOf (e.buildRecordOptionsMenu());
    // Lane items are numbered 100 plus the lane's position in the list, not its controller or its
    // id: brightness, controller 74, is second and so gets 101.
    const std::vector<std::pair<int, juce::String>> expected {
        { 1, "Notes" }, { 20, "Recording Settings..." }, { 0, "CC Automation" },
        { 100, "Pitch Bend" }, { 101, ccControllerName (74) }, { 102, "Mod" },
    };
    EXPECT_EQ (items, expected);

    e.handleRecordOptionsResult (101);
    EXPECT_TRUE (roll.isLaneRecordArmed (brightness)) << "a lane never armed is armed by its first toggle";
    // Entry 4 is brightness: Notes, Recording Settings, the heading and Pitch Bend come before it.
    // The tick is outside ASCII, so its bytes must go through CharPointer_UTF8.
    EXPECT_EQ (itemsOf (e.buildRecordOptionsMenu())[4].second, juce::String (juce::CharPointer_UTF8 ("\xe2\x9c\x93 ")) + ccControllerName (74));
    e.handleRecordOptionsResult (101);
    EXPECT_FALSE (roll.isLaneRecordArmed (brightness));

    // Building the menu takes a copy of the lane list. The sequence is then cut down to the Mod
    // lane alone, as if lanes had gone while the menu was open.
    e.buildRecordOptionsMenu();
    std::vector<CCLane> onlyMod;
    for (const auto& lane : sequence.getCCLanes())
        if (lane.id == mod)
            onlyMod.push_back (lane);
    sequence.setCCLanes (onlyMod);
    // Position 0 is Pitch Bend in the copy but Mod in the sequence as it is now. Looking the
    // result up in the current list would arm the wrong lane.
    e.handleRecordOptionsResult (100);
    EXPECT_TRUE (roll.isLaneRecordArmed (bend)) << "the lane is addressed through the list the menu showed";
    // The copy holds positions 0 to 2, so 103 points just past its end and must be ignored.
    e.handleRecordOptionsResult (103);
    EXPECT_FALSE (roll.isLaneRecordArmed (mod)) << "an index past that list does nothing";

    std::vector<CCLane> none;
    sequence.setCCLanes (none);
    // The "CC Automation" heading disappears together with the lanes.
    EXPECT_EQ (itemsOf (e.buildRecordOptionsMenu()).size(), 2u) << "no lanes: only Notes and Recording Settings";
}

TEST_F (FileMenuOverlays, theStretchPanelStartsAtTheTempoAndAppliesOnlyTwoTemposOfOneOrMore)
{
    auto& e = openEditor();
    e.setSize (1200, 800);
    auto& roll = child<PianoRollEditor>();
    auto& sequence = processor->getNoteSequence();
    sequence.addNoteAt (60, 4.0, 1.0);
    // Not a whole number, so that the two decimals of the field, "96.50", are checked as well.
    processor->getOwnPlayHead().tempo = 96.5;

    e.setActiveTab (Tab::synthView);
    e.openStretchPanel();
    EXPECT_EQ (e.getActiveTab(), Tab::pianoRoll);
    EXPECT_TRUE (RollCoreSteps { roll }.isPanelOpen (Panel::stretch));
    ASSERT_NE (roll.stretchFromField, nullptr);
    ASSERT_NE (roll.stretchToField, nullptr);
    EXPECT_EQ (roll.stretchFromField->getName(), "from");
    EXPECT_EQ (roll.stretchToField->getName(), "to");
    EXPECT_EQ (roll.stretchFromField->getText(), "96.50");
    EXPECT_TRUE (roll.getLocalBounds().contains (roll.stretchToField->getBounds()));

    // From 1 is just allowed and to 0.5 is not. If the check were missing, the note would move
    // from beat 4 to 4 * 0.5 / 1 = 2.
    roll.stretchFromField->setText ("1");
    roll.stretchToField->setText ("0.5");
    // Button 1 is Stretch and button 0 is Cancel. The panel closes even when the tempos are
    // refused.
    RollPanelCommands { roll }.applyStretchPanel (1);
    EXPECT_DOUBLE_EQ (sequence.getNotes().at (0).startBeat, 4.0) << "a tempo below 1 stretches nothing";
    EXPECT_FALSE (RollCoreSteps { roll }.isPanelOpen (Panel::stretch));
    EXPECT_TRUE (roll.stretchFromField == nullptr && roll.stretchToField == nullptr) << "closing deletes the fields";

    // Opening the panel again makes new fields, so they are read from the roll each time. A
    // pointer kept from before the close would dangle.
    e.openStretchPanel();
    roll.stretchFromField->setText ("120");
    roll.stretchToField->setText ("60");
    RollPanelCommands { roll }.applyStretchPanel (1);
    // Beats scale by to / from: 4 * 60 / 120 = 2.
    EXPECT_DOUBLE_EQ (sequence.getNotes().at (0).startBeat, 2.0);
    EXPECT_DOUBLE_EQ (processor->getOwnPlayHead().tempo.load(), 96.5) << "Stretch alone keeps the tempo";

    // The note now lies at beat 2, and it must still be there after Cancel.
    e.openStretchPanel();
    RollPanelCommands { roll }.applyStretchPanel (0);
    EXPECT_DOUBLE_EQ (sequence.getNotes().at (0).startBeat, 2.0) << "Cancel changes nothing";
}

TEST_F (FileMenuOverlays, aLearnedParametersLaneIsMadeOnceAndShownInTheRoll)
{
    auto& e = openEditor();
    auto& roll = child<PianoRollEditor>();
    auto& sequence = processor->getNoteSequence();
    e.setActiveTab (Tab::synthView);

    // Parameter indices count from 0. A parameter's lane is kept under a negative controller
    // number, -1003 for index 3, outside the MIDI range of 0 to 127.
    e.showParameterLane (3, {});
    EXPECT_EQ (e.getActiveTab(), Tab::pianoRoll);
    // This is a copy of the lanes, so it has to be fetched again after the next lane is made.
    auto lanes = sequence.getCCLanes();
    ASSERT_EQ (lanes.size(), 1u);
    EXPECT_EQ (lanes[0].cc, -1003);
    auto* parameter = processor->getMappableParameter (3);
    ASSERT_NE (parameter, nullptr);
    EXPECT_EQ (lanes[0].name, parameter->getDisplayName()) << "no name given: the parameter's own";
    EXPECT_EQ (roll.expressionPanel.expressionTab, 4);

    // The lane is found by its parameter and not by its name: a different name must not produce a
    // second one.
    e.showParameterLane (3, "Cutoff");
    EXPECT_EQ (sequence.getCCLanes().size(), 1u) << "asking again selects the same lane";

    // Makes sure that this index has no parameter behind it, since otherwise the fallback name
    // would not be reached. "Param 5000" is 4999 + 1.
    ASSERT_EQ (processor->getMappableParameter (4999), nullptr);
    e.showParameterLane (4999, {});
    lanes = sequence.getCCLanes();
    ASSERT_EQ (lanes.size(), 2u);
    EXPECT_EQ (lanes[1].name, "Param 5000") << "no name anywhere: numbered from 1";
}
