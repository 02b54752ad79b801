// Presses and drops on the TRIG page of a real panel: the pad grid adds and selects pads, the take
// strip redoes or auditions a take, audio dropped on a pad cell becomes its sound, and deleting a
// pad moves the later pads' sounds with them.
#include "pianoroll/core/PianoRollEditor.h"
#include "voice/panel/PanelTestSupport.h"

#include "processor/GlimmerodeAudioProcessor.h"

using namespace paneltest;

namespace
{
// Clicks, button presses and direct drop calls go into the TRIG page, and the results are read
// back from the panel's pads, the editor's toast, the engine's kit count and the processor's
// sample slots. Every test starts from `openTrigTab`, which gives one pad, Kick. What a grid cell
// does depends on how many pads there are and whether one is a Reject pad, so an index such as 2
// can mean add-Reject before a click and add afterwards. `soxTone` supplies real audio files, and
// `slotLength` tells sounds apart by their length.
class TrigPageMouse : public PanelFixture
{
protected:
    static juce::Point<float> centreOf (juce::Rectangle<int> r) { return r.getCentre().toFloat(); }

    /** A mono sine burst of `seconds` made by sox. */
    juce::File soxTone (const juce::String& name, double seconds)
    {
        // sox picks the format from the extension of `name`, so "short.wav" and "long.aiff" come
        // out as different file types.
        const auto file = documents.getChildFile (name);
        juce::ChildProcess sox;
        juce::StringArray args ({ "sox", "-n", "-r", "44100", "-c", "1", "-b", "16" });
        args.add (file.getFullPathName());
        args.addArray ({ "synth", juce::String (seconds).toRawUTF8(), "sine", "220", "vol", "0.5" });
        // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value.
        EXPECT_TRUE (sox.start (args));
        sox.waitForProcessToFinish (10000);
        EXPECT_TRUE (file.existsAsFile()) << "sox made no " << name;
        return file;
    }

    // A pad's sound sits in the slot with the pad's own index, and the last slot holds auditions.
    // A length of 0 means the slot is empty.
    int slotLength (int index) { return processor->getPadSampleLength (index); }
};
} // namespace

// With Kick alone the cells are Kick, add, add-Reject and a spare one. Once the Reject pad exists,
// the add cell sits directly after the pads and cell 3 does nothing.
TEST_F (TrigPageMouse, theGridAddsARejectPadOnceAddsTriggersAndSelectsPads)
{
    auto& p = openTrigTab();
    ASSERT_EQ (p.pads.size(), 1u);
    ASSERT_FALSE (p.padCellBounds[2].isEmpty()) << "Kick, the add cell and the add-Reject cell";
    const auto rejectCell = p.padCellBounds[2].getCentre(), spareCell = p.padCellBounds[3].getCentre();
    const auto before = paintPanel (p);
    // Both pixels lie at the same offset from their cell's centre, so a difference comes from how
    // the cells are painted.
    EXPECT_NE (before.getPixelAt (rejectCell.x, rejectCell.y - p.scaled (12)), before.getPixelAt (spareCell.x, spareCell.y - p.scaled (12)))
        << "the add-Reject cell is painted like a button";

    click (p, centreOf (p.padCellBounds[2]));
    ASSERT_EQ (p.pads.size(), 2u);
    EXPECT_EQ (p.pads[1].name, "Reject");
    EXPECT_EQ (p.pads[1].type, (int) TriggerPadType::reject);
    EXPECT_FALSE (p.pads[1].vel);
    EXPECT_EQ (p.selectedPad, 1);
    EXPECT_EQ (editor->getPianoRoll()->getToastTitle(), "Reject pad added");
    click (p, centreOf (p.padCellBounds[3]));
    EXPECT_EQ (p.pads.size(), 2u) << "with a Reject pad only the add cell follows the pads";

    click (p, centreOf (p.padCellBounds[2]));
    ASSERT_EQ (p.pads.size(), 3u);
    EXPECT_EQ (p.pads[2].name, "Trigger 3");
    // The name counts the Reject pad but the note does not: this third pad gets 38, as the second
    // pad does when there is no Reject pad.
    EXPECT_EQ (p.pads[2].note, 38);
    EXPECT_EQ (p.padNameEditor.getText(), "Trigger 3");
    EXPECT_EQ (engine().triggerKitCount.load(), 3) << "an added pad reaches the engine's kit at once";

    click (p, centreOf (p.padCellBounds[0]));
    EXPECT_EQ (p.selectedPad, 0);
    EXPECT_EQ (p.padNameEditor.getText(), "Kick");

    // The add cell's index equals the pad count here, so the index is worked out anew for each
    // click. Going from three pads to eight takes five clicks, and the loop ends only if the
    // clicks really add pads.
    while (p.pads.size() < (size_t) TriggerPad::kMaxPads)
        click (p, centreOf (p.padCellBounds[p.pads.size()]));
    click (p, centreOf (p.padCellBounds[7]));
    EXPECT_EQ (p.pads.size(), (size_t) TriggerPad::kMaxPads);
    EXPECT_EQ (p.selectedPad, 7) << "with eight pads the last cell is a pad";
}

// A right click auditions a take and a left click arms its redo. With `takeCount` 3 and audio in
// take 0 alone, cell 0 can play, cell 1 has a take without audio and cell 5 lies past the takes.
TEST_F (TrigPageMouse, aTakeCellRedoesOrAuditionsItsTakeAndAnEmptyCellDoesNothing)
{
    auto& p = openTrigTab();
    auto* pad = p.getSelectedPad();
    pad->takeCount = 3;
    pad->takeAudio[0].setSize (1, 1234);
    pad->takeAudio[0].clear();
    pad->takeAudioValid[0] = true;
    paintPanel (p);   // the take cells a press is tested against are the ones last painted

    click (p, p.takeCellArea (0).getCentre(), rightButton);
    EXPECT_EQ (slotLength (GlimmerodeAudioProcessor::kNumPadSamples - 1), 1234) << "the take sits in the preview slot";
    EXPECT_FALSE (p.takeCaptureArmed) << "an audition arms nothing";

    click (p, p.takeCellArea (1).getCentre(), rightButton);
    // The 1234 samples are left from the audition above, so an unchanged length shows that the
    // second right click replaced nothing.
    EXPECT_EQ (slotLength (GlimmerodeAudioProcessor::kNumPadSamples - 1), 1234) << "a take without audio plays nothing";

    click (p, p.takeCellArea (5).getCentre());
    EXPECT_EQ (p.redoTakeIndex, -1);
    EXPECT_FALSE (p.takeCaptureArmed);

    // The index counts from 0 and the toast from 1, so cell 1 reads as "take 2".
    click (p, p.takeCellArea (1).getCentre());
    EXPECT_EQ (p.redoTakeIndex, 1);
    EXPECT_TRUE (p.takeCaptureArmed);
    EXPECT_EQ (editor->getPianoRoll()->getToastTitle(), "Redo take 2");

    // `triggerClick` only posts a message, so the button's callback has not run until the messages
    // are pumped.
    p.takeCaptureButton.triggerClick();
    pumpMessages();
    EXPECT_FALSE (p.takeCaptureArmed) << "the capture button disarms";
    p.takeCaptureButton.triggerClick();
    pumpMessages();
    EXPECT_TRUE (p.takeCaptureArmed);
}

TEST_F (TrigPageMouse, audioDroppedOnAPadCellBecomesThatPadsSoundAndDeletingMovesTheSoundsDown)
{
    auto& p = openTrigTab();
    // With one pad, cell 1 is the add cell; this gives the drops below a second pad to land on.
    click (p, centreOf (p.padCellBounds[1]));   // "Trigger 2"
    ASSERT_EQ (p.pads.size(), 2u);
    const auto shortTone = soxTone ("short.wav", 0.1), longTone = soxTone ("long.aiff", 0.3);
    const auto text = documents.getChildFile ("notes.txt");
    text.replaceWithText ("not audio");

    EXPECT_FALSE (p.isInterestedInFileDrag ({ text.getFullPathName() }));
    // One audio file makes a mixed drag acceptable. The drop below then has to pass over the text
    // file, though it comes first in the list.
    ASSERT_TRUE (p.isInterestedInFileDrag ({ text.getFullPathName(), shortTone.getFullPathName() }));
    const auto cell0 = p.padCellBounds[0].getCentre(), cell1 = p.padCellBounds[1].getCentre();
    p.filesDropped ({ text.getFullPathName(), shortTone.getFullPathName() }, cell0.x, cell0.y);
    EXPECT_EQ (p.selectedPad, 0);
    EXPECT_EQ (p.pads[0].sample, shortTone);
    const int shortLength = slotLength (0);
    EXPECT_GT (shortLength, 0);

    p.filesDropped ({ longTone.getFullPathName() }, cell1.x, cell1.y);
    EXPECT_EQ (p.selectedPad, 1);
    const int longLength = slotLength (1);
    // The tones last 0.1 s and 0.3 s, so the slot length alone tells which sound a pad holds after
    // the deletion.
    EXPECT_GT (longLength, shortLength);

    // Deleting acts on the selected pad, and the drop on cell 1 has just selected the second one.
    p.selectPad (0);
    p.deletePadButton.triggerClick();
    pumpMessages();
    ASSERT_EQ (p.pads.size(), 1u);
    EXPECT_EQ (p.pads[0].sample, longTone);
    EXPECT_EQ (slotLength (0), longLength) << "the pad now first plays its own sound, not the deleted pad's";
    EXPECT_EQ (slotLength (1), 0) << "no pad is left at the second position";
}

TEST_F (TrigPageMouse, plusTriggerAppendsAPadUntilThereAreEight)
{
    auto& p = openTrigTab();
    pumpMessages (5);
    ASSERT_TRUE (p.addTriggerButton.isShowing());
    EXPECT_EQ (p.addTriggerButton.getButtonText(), "+ TRIGGER");

    p.addTriggerButton.triggerClick();
    pumpMessages (5);
    ASSERT_EQ (p.pads.size(), 2u);
    EXPECT_EQ (p.pads[1].name, "Trigger 2");
    EXPECT_EQ (p.pads[1].note, 38);
    EXPECT_TRUE (p.pads[1].vel);
    EXPECT_EQ (p.padNameEditor.getText(), "Trigger 2");
    EXPECT_TRUE (p.deletePadButton.isEnabled());

    // The ten clicks queue up and run in the one pump below. Six of them take two pads to eight,
    // and the other four must add nothing.
    for (int i = 0; i < 10; ++i)
        p.addTriggerButton.triggerClick();
    pumpMessages (5);
    EXPECT_EQ (p.pads.size(), (size_t) TriggerPad::kMaxPads);
}
