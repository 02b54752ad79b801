// Teaching a pad on a real panel: hits the engine publishes become takes, an odd one is held back
// until it repeats, twelve takes complete the pad; kits are saved and loaded from the TRIG page.
#include "pianoroll/core/PianoRollEditor.h"
#include "voice/pads/KitFile.h"
#include "voice/panel/PanelTestSupport.h"

using namespace paneltest;

namespace
{
// Stands in for the audio side: a test publishes a made-up capture to the engine and polls it into
// the panel on the same thread, so a take's result can be checked right after the call, with no
// timer or audio running.
class PadTeaching : public PanelFixture
{
protected:
    /** A hit whose features are ones in block k of eight values: hits of different blocks are
        nothing alike. */
    void hit (VoiceSettingsComponent& p, int block, float peak = 0.5f)
    {
        TeachCapture c;
        // Integer division picks the block: block 0 sets features 0 to 7, block 1 sets 8 to 15.
        // Two different blocks share no nonzero feature, so their match is exactly 0, while hits
        // of one block are identical whatever their peak.
        for (int i = 0; i < TeachCapture::kNumFeatures; ++i)
            c.features[i] = i / 8 == block ? 1.0f : 0.0f;
        c.peakLevel = peak;
        c.identityLevel = peak * 0.5f;
        c.brightness = 0.65f;
        // Publish must come before the poll: the poll takes what the engine holds and consumes it,
        // so each call of this helper delivers one capture.
        engine().publishTeachCapture (c);
        p.pollTeachCapture();
    }

    // Toasts belong to the editor's piano roll, not to the panel, so both helpers read them there.
    juce::String toastTitle() { return editor->getPianoRoll()->getToastTitle(); }
    juce::String toastMessage() { return editor->getPianoRoll()->getToastMessage(); }
};
} // namespace

TEST_F (PadTeaching, anOddHitIsHeldBackARepeatTeachesAVariantAndTwelveTakesGoLive)
{
    auto& p = openPanel();
    productFolder().createDirectory();
    // The toggle is set without notifying, so its own callback does not run here; the engine flag
    // checked below has to come from the takes.
    p.triggersActiveToggle.setToggleState (true, juce::dontSendNotification);
    p.takeCaptureArmed = true;

    hit (p, 0);
    hit (p, 0);
    ASSERT_EQ (p.getSelectedPad()->takeCount, 2);
    EXPECT_TRUE (engine().triggersActive.load()) << "every take rebuilds the engine's kit";

    // Block 1 has nothing in common with the two block 0 takes, so it scores 0.00 against the
    // required 0.18 and is held back without being counted.
    hit (p, 1);
    EXPECT_EQ (toastTitle(), "Take held back");
    EXPECT_EQ (toastMessage(), "Matched the earlier takes at 0.00, needed 0.18. If it IS a variant, do it again now - two in a row teaches it.");
    EXPECT_EQ (p.getSelectedPad()->takeCount, 2);

    // The repeat brings in both the held-back hit and itself, so the count goes from 2 to 4: index
    // 2 is the hit that was held back, index 3 the repeat.
    hit (p, 1);
    EXPECT_EQ (toastTitle(), "New variant learned");
    EXPECT_EQ (p.getSelectedPad()->takeCount, 4);
    EXPECT_FALSE (p.getSelectedPad()->takeAudioValid[2]) << "the variant take has no audio";
    EXPECT_TRUE (p.getSelectedPad()->takeAudioValid[3]);

    // Polled with nothing newly published: the variant hit must not be counted again.
    p.pollTeachCapture();
    EXPECT_EQ (p.getSelectedPad()->takeCount, 4) << "a capture is consumed once";
    // Eight more block 0 hits take the count from 4 to 12. They match the earlier takes although a
    // variant now sits among them.
    while (p.getSelectedPad()->takeCount < 12)
        hit (p, 0);
    EXPECT_EQ (toastTitle(), "Taught - triggers are LIVE");
    EXPECT_TRUE (toastMessage().startsWith ("12 takes learned. Sounds like a "));
    // Every hit so far used the default peak of 0.5, which is what brings up the loudness remark.
    EXPECT_TRUE (toastMessage().contains ("Heads-up: every take was about the same loudness"));
    EXPECT_FALSE (p.takeCaptureArmed);
    // Twelve takes less the one at index 2 leaves 11 in the mean; the repeat at index 3 does
    // count.
    EXPECT_EQ (p.getSelectedPad()->tmplN, 11) << "the held-back variant does not enter the mean";

    // The logged level is the peak in whole decibels: 20 * log10(0.5) is about -6.02, written as
    // -6. The brightness is the 0.65 set in hit(). Matching through \r\n also pins the end of the
    // line.
    const auto log = productFolder().getChildFile ("trig_teach.log").loadFileAsString();
    EXPECT_TRUE (log.contains ("Kick take 12  -6 dB  br 0.65  bal 1.00\r\n")) << log;
}

TEST_F (PadTeaching, aRedoReplacesOneTakeAndAnotherPadDropsTheRedoButKeepsTheHeldBackHit)
{
    auto& p = openPanel();
    p.pads.push_back (TriggerPad());
    p.takeCaptureArmed = true;
    hit (p, 0);
    hit (p, 0);
    // A quieter hit has the same features, so it is accepted as the third take; loudness plays no
    // part in the match.
    hit (p, 0, 0.1f);
    // The index counts from 0 while the toast counts from 1, so index 1 is reported as take 2.
    p.redoTakeIndex = 1;
    // Block 1 would be held back as an ordinary take, but a redo replaces the chosen take at once.
    // Feature 8 is the first one of block 1, so a 1 there shows that the bank holds the new hit;
    // the count stays at 3.
    hit (p, 1, 0.25f);
    EXPECT_EQ (toastTitle(), "Take 2 redone");
    EXPECT_FLOAT_EQ (p.getSelectedPad()->bank[1][8], 1.0f);
    EXPECT_EQ (p.getSelectedPad()->takeCount, 3);
    EXPECT_FALSE (p.takeCaptureArmed);

    // The redo disarmed capture, so it has to be armed again before the next hit can be held back.
    p.takeCaptureArmed = true;
    // Block 2 matches neither the block 0 takes nor the redone block 1 take, so it becomes the
    // held-back hit.
    hit (p, 2);
    ASSERT_TRUE (p.hasHeldBackTake);
    p.redoTakeIndex = 0;
    p.selectPad (1);
    EXPECT_TRUE (p.hasHeldBackTake) << "one held-back hit serves the whole panel while capture stays armed";
    EXPECT_EQ (p.redoTakeIndex, -1) << "a take chosen on one pad is not replaced on another";
    // The second pad has no takes to compare with, so the hit becomes its first one, and pad 0
    // keeps its three.
    hit (p, 0);
    EXPECT_EQ (p.pads[1].takeCount, 1);
    EXPECT_EQ (p.pads[0].takeCount, 3);
    // triggerClick only posts the click; the handler runs once messages are pumped, so the checks
    // have to come after that.
    p.clearTakesButton.triggerClick();
    pumpMessages (5);
    EXPECT_EQ (p.pads[1].takeCount, 0);
    EXPECT_TRUE (p.hasHeldBackTake) << "CLEAR keeps the held-back hit too";
}

TEST_F (PadTeaching, kitsSaveOnlyWhenWrittenAndABadFileLeavesThePads)
{
    auto& p = openPanel();
    p.pads[0].name = "Boom";
    p.pads.push_back (TriggerPad());
    p.pads[1].name = "Tss";

    // The parent folders do not exist, so the write fails. The .txt ending also shows that the
    // kit's own extension replaces the given one before the file is remembered.
    const auto unwritable = documents.getChildFile ("no such folder").getChildFile ("x").getChildFile ("A.txt");
    EXPECT_FALSE (p.saveKitAs (unwritable));
    EXPECT_EQ (toastTitle(), "Kit not saved");
    EXPECT_EQ (p.kitFile, unwritable.withFileExtension ("glkit")) << "the next SAVE KIT tries the same file";
    EXPECT_EQ (p.kitNameLabel.getText(), "Unsaved kit") << "a kit file that does not exist names no kit";

    const auto kit = documents.getChildFile ("Beat.glkit");
    ASSERT_TRUE (p.saveKitAs (kit));
    EXPECT_EQ (toastTitle(), "Kit saved");
    EXPECT_EQ (p.kitNameLabel.getText(), "Beat");

    // Drops the second pad in memory only. The saved kit still has two, so the later load can be
    // told apart from pads that were merely left alone.
    p.pads.resize (1);
    const auto bad = documents.getChildFile ("bad.glkit");
    // Well-formed XML with the wrong root element, so the refusal rests on the document's kind and
    // not on a parse error.
    bad.replaceWithText ("<GLVoicePreset/>");
    EXPECT_FALSE (p.loadKitFrom (bad));
    EXPECT_EQ (toastTitle(), "Kit not loaded") << "a file that is no kit is refused, saying why";
    EXPECT_EQ (toastMessage(), "bad.glkit: Its document is <GLVoicePreset>, not a kit's <GLKit>. The pads stay as they were.");
    EXPECT_EQ (p.pads.size(), 1u);
    EXPECT_EQ (p.kitFile, kit);

    // A hit held back while capture stays armed outlives the kit it was made under.
    p.takeCaptureArmed = true;
    // Two equal hits give the pad something to compare with; the third, of another block, is then
    // held back.
    hit (p, 0);
    hit (p, 0);
    hit (p, 1);
    ASSERT_TRUE (p.hasHeldBackTake);
    ASSERT_TRUE (p.loadKitFrom (kit));
    ASSERT_EQ (p.pads.size(), 2u);
    EXPECT_EQ (p.pads[1].name, "Tss");
    EXPECT_EQ (p.padNameEditor.getText(), "Boom");
    EXPECT_TRUE (p.hasHeldBackTake);

    ASSERT_TRUE (kit.deleteFile());
    // The panel still remembers the file, so the label has to depend on whether that file exists
    // on disk.
    p.refreshKitName();
    EXPECT_EQ (p.kitNameLabel.getText(), "Unsaved kit") << "the open kit was deleted on disk";
}

TEST_F (PadTeaching, thePadEditorWritesThePadAndASampleReachesTheProcessor)
{
    auto& p = openPanel();
    // Item ids are the type plus 1, because a ComboBox reserves id 0 for no selection. The
    // synchronous notification runs the change handler before the call returns, so no messages
    // need pumping.
    p.padTypeBox.setSelectedId (1 + (int) TriggerPadType::snare, juce::sendNotificationSync);
    EXPECT_EQ (p.getSelectedPad()->type, (int) TriggerPadType::snare);
    // Choosing the type also sets the pad's guard time, and the knob has to follow it.
    EXPECT_FLOAT_EQ (p.getSelectedPad()->guardMs, 40.0f);
    EXPECT_DOUBLE_EQ (p.padGuardKnob.getValue(), 40.0);
    p.padNoteBox.setSelectedId (40, juce::sendNotificationSync);
    EXPECT_EQ (p.getSelectedPad()->note, 40);

    const auto wav = documents.getChildFile ("hit.wav");
    {
        juce::WavAudioFormat format;
        // The inner scope matters: destroying the writer completes the WAV header and closes the
        // stream, which must happen before the file is read back.
        std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (new juce::FileOutputStream (wav), 44100.0, 1, 16, {}, 0));
        ASSERT_NE (writer, nullptr);
        juce::AudioBuffer<float> hit (1, 4410);
        // The decay starts at its loudest, 0.5 at sample 0, so the first peak bin is expected to
        // hold about 0.5.
        for (int i = 0; i < hit.getNumSamples(); ++i)
            hit.setSample (0, i, 0.5f * std::exp (-0.002f * (float) i));
        writer->writeFromAudioSampleBuffer (hit, 0, hit.getNumSamples());
    }
    p.getSelectedPad()->sample = wav;
    ASSERT_TRUE (p.loadPadSampleFile (0));
    EXPECT_TRUE (p.getSelectedPad()->hasSamplePeaks);
    EXPECT_NEAR (p.getSelectedPad()->samplePeaks[0], 0.5f, 0.01f);

    const auto notAudio = documents.getChildFile ("notes.wav");
    // The .wav name alone does not help: the content has no audio header, so decoding fails.
    notAudio.replaceWithText ("text");
    p.getSelectedPad()->sample = notAudio;
    EXPECT_FALSE (p.loadPadSampleFile (0));
    EXPECT_EQ (toastTitle(), "Sample not loaded");
    EXPECT_EQ (toastMessage(), "notes.wav could not be read as audio. No audio format the program reads takes it. The pad keeps its sound.");
}

TEST_F (PadTeaching, thePadEditorNamesWhatTheTakesSoundLikeAndOffersASampleOnlyOnceOneWasDecoded)
{
    auto& p = openPanel();
    auto& pad = *p.getSelectedPad();
    pad.type = (int) TriggerPadType::snare;
    pad.takeCount = 2;
    pad.takeBr = { 0.3f, 0.3f };   // two dull, flat takes: a kick
    p.refreshPadEditor();
    EXPECT_EQ (p.padTypeBox.getItemText (0), "Auto (Kick)");
    EXPECT_EQ (p.padTypeBox.getSelectedId(), 1 + (int) TriggerPadType::snare) << "the box still shows the pad's own type";

    // The brightness values stay in the array, but with a count of 0 they are not used, and the
    // guess disappears from the item.
    pad.takeCount = 0;
    p.refreshPadEditor();
    EXPECT_EQ (p.padTypeBox.getItemText (0), "Auto");

    const auto wav = documents.getChildFile ("kick.wav");
    wav.replaceWithText ("never decoded");
    pad.sample = wav;
    pad.hasSamplePeaks = false;
    p.refreshPadEditor();
    EXPECT_EQ (p.padSampleButton.getButtonText(), "SMP - drop or click to load") << "a path alone is no sample";
    // Set by hand, with no decoding: the button shows a name when this flag is set and the file
    // exists. The deletion below removes the second condition while the flag stays set.
    pad.hasSamplePeaks = true;
    p.refreshPadEditor();
    EXPECT_EQ (p.padSampleButton.getButtonText(), "kick.wav");
    wav.deleteFile();
    p.refreshPadEditor();
    EXPECT_EQ (p.padSampleButton.getButtonText(), "SMP - drop or click to load") << "a deleted file is no sample";
}

TEST_F (PadTeaching, clearThrowsAwayEveryTakeWithItsLevelsAndDeleteKeepsASelection)
{
    auto& p = openTrigTab();
    p.takeCaptureArmed = true;
    hit (p, 0);
    hit (p, 0);
    ASSERT_EQ (p.getSelectedPad()->takeCount, 2);
    // Makes sure the level was not zero to begin with, otherwise the zero checks after CLEAR would
    // prove nothing.
    ASSERT_NE (p.getSelectedPad()->takeDb[0], 0.0f);
    p.clearTakesButton.triggerClick();
    pumpMessages (5);
    const auto& pad = *p.getSelectedPad();
    EXPECT_EQ (pad.takeCount, 0);
    EXPECT_FLOAT_EQ (pad.simLo, 1.0f);
    for (int i = 0; i < 2; ++i)
    {
        EXPECT_FLOAT_EQ (pad.takeDb[(size_t) i], 0.0f) << i;
        EXPECT_FLOAT_EQ (pad.takeDbE[(size_t) i], 0.0f) << i;
        EXPECT_FLOAT_EQ (pad.takeBr[(size_t) i], 0.0f) << i;
        EXPECT_FALSE (pad.takeAudioValid[(size_t) i]) << i;
    }

    // A selection left below zero still selects a pad once one is deleted.
    p.pads.resize (3);
    p.pads[1].name = "Snare";
    p.refreshPadEditor();   // DELETE is enabled with more than one pad
    // With no valid selection, DELETE removes the first pad: "Snare" moves from index 1 to 0, and
    // the name editor shows it as the selected pad.
    p.selectedPad = -1;
    p.deletePadButton.triggerClick();
    pumpMessages (5);
    ASSERT_EQ (p.pads.size(), 2u);
    EXPECT_EQ (p.selectedPad, 0);
    EXPECT_EQ (p.padNameEditor.getText(), "Snare");
}

TEST_F (PadTeaching, aFullPadDropsACaptureEvenWithARedoThatNamesNoTakeOfIt)
{
    auto& p = openPanel();
    p.takeCaptureArmed = true;
    while (p.getSelectedPad()->takeCount < 12)
    {
        // Armed anew for each hit, so the loop does not depend on capture staying armed between
        // takes.
        p.takeCaptureArmed = true;
        hit (p, 0);
    }
    p.takeCaptureArmed = true;
    // The last take has index 11, so 12 is one past the end. The redo must neither write there nor
    // get the capture past the full pad's limit.
    p.redoTakeIndex = 12;   // left over: no such take
    hit (p, 0);
    EXPECT_EQ (p.getSelectedPad()->takeCount, 12);
    EXPECT_EQ (toastTitle(), "Taught - triggers are LIVE");
    EXPECT_FALSE (p.takeCaptureArmed);
}

// LOAD KIT on the TRIG page as a musician uses it, on a private display: the button opens the
// "Load kit" chooser, the chosen file that is no kit is refused with a toast naming it and why,
// the pads stay, and a kit chosen next loads.
namespace
{
class KitChooserRefusal : public EditorOnDisplayFixture
{
protected:
    void TearDown() override
    {
        // The editor can be null here, as a skipped test returns before opening it. The window is
        // closed and pending messages run while the editor still exists, before the base class
        // tears down.
        if (editor != nullptr)
            editor->closeVoiceSettingsWindow();
        pumpMessages (5);
        EditorOnDisplayFixture::TearDown();
    }

    VoiceSettingsComponent& openTrigTab()
    {
        openEditor();
        editor->showVoiceSettingsDialog();
        auto* panel = editor->getVoiceSettingsWindow()->getPanel();
        // An ASSERT macro returns without a value, so it cannot be used in a function that returns
        // a reference.
        EXPECT_NE (panel, nullptr);
        panel->triggersActiveToggle.setToggleState (true, juce::dontSendNotification);
        panel->setActiveTab (VoiceSettingsComponent::tabTrig);
        return *panel;
    }

    /** The chooser's own window, once the button's click has opened it. */
    static juce::FileChooserDialogBox* openChooser()
    {
        for (int tries = 0; tries < 100; ++tries)
        {
            pumpMessages (20);
            auto& desktop = juce::Desktop::getInstance();
            // JUCE's own chooser is a top-level window listed by the desktop, so it is found by
            // its type. Null comes back only after 100 pumps without finding one.
            for (int i = 0; i < desktop.getNumComponents(); ++i)
                if (auto* box = dynamic_cast<juce::FileChooserDialogBox*> (desktop.getComponent (i)))
                    return box;
        }
        return nullptr;
    }

    /** Types the file's name into the open chooser and presses its Open button. */
    static void chooseInDialog (juce::FileChooserDialogBox& box, const juce::File& file)
    {
        auto* browser = findChild<juce::FileBrowserComponent> (box);
        ASSERT_NE (browser, nullptr);
        // The root goes first, because the browser resolves a typed name against its current
        // folder.
        browser->setRoot (file.getParentDirectory());
        browser->setFileName (file.getFileName());
        std::vector<juce::TextButton*> buttons;
        findChildren<juce::TextButton> (box, buttons);
        juce::TextButton* open = nullptr;
        // The dialog labels its confirm button with the browser's action verb, so comparing with
        // that avoids a fixed button text.
        for (auto* b : buttons)
            if (b->getButtonText() == browser->getActionVerb())
                open = b;
        ASSERT_NE (open, nullptr);
        open->triggerClick();
        // The wait is bounded, and openChooser pumps messages as well, so the panel gets time to
        // handle the choice whether the box leaves the desktop or only hides.
        for (int tries = 0; tries < 100 && openChooser() != nullptr; ++tries)
            pumpMessages (20);
    }

    juce::String toastTitle() { return editor->getPianoRoll()->getToastTitle(); }
    juce::String toastMessage() { return editor->getPianoRoll()->getToastMessage(); }
};
} // namespace

TEST_F (KitChooserRefusal, aFileThatIsNoKitIsRefusedWithItsReasonAndAKitChosenNextLoads)
{
    if (const auto missing = privateDisplayMissing())
        GTEST_SKIP() << *missing;

    auto& p = openTrigTab();
    const auto kits = VoiceSettingsComponent::kitsFolder();
    ASSERT_TRUE (kits.createDirectory().wasOk());
    std::vector<TriggerPad> two (2);
    two[0].name = "Boom";
    two[1].name = "Tss";
    const auto good = kits.getChildFile ("Beat.glkit");
    // Written directly rather than through the panel, so the panel's pads and open kit are
    // untouched before the load.
    ASSERT_TRUE (writeKitFile (good, two, 48000.0));
    const auto bad = kits.getChildFile ("notes.glkit");
    ASSERT_TRUE (bad.replaceWithText ("<GLVoicePreset/>"));

    const auto padsBefore = p.pads.size();
    const auto kitBefore = p.kitFile;
    p.loadKitButton.triggerClick();
    auto* box = openChooser();
    ASSERT_NE (box, nullptr) << "LOAD KIT opens the chooser";
    EXPECT_EQ (box->getName(), "Load kit");
    chooseInDialog (*box, bad);
    EXPECT_EQ (toastTitle(), "Kit not loaded");
    EXPECT_EQ (toastMessage(), "notes.glkit: Its document is <GLVoicePreset>, not a kit's <GLKit>. The pads stay as they were.");
    EXPECT_EQ (p.pads.size(), padsBefore);
    EXPECT_EQ (p.kitFile, kitBefore);

    p.loadKitButton.triggerClick();
    // Fetched again, because the earlier pointer belongs to the chooser of the first click.
    box = openChooser();
    ASSERT_NE (box, nullptr);
    chooseInDialog (*box, good);
    ASSERT_EQ (p.pads.size(), 2u);
    EXPECT_EQ (p.pads[1].name, "Tss");
    EXPECT_EQ (p.kitFile, good);

    // The chooser keeps its hidden window until the panel lets it go: the display's later users
    // meet no window of it.
    p.activeChooser.reset();
    pumpMessages (20);
    EXPECT_EQ (openChooser(), nullptr);
}
