// Presses in the header band and the key column: the loop end marker, the selected trigger cue's
// markers, the time selection, the playhead, and keys sounded on the preview channel.
#include "RollGestureSupport.h"

#include "modulation/panels/MidiTriggerDialog.h"
#include "pianoroll/paint/RollToolbarState.h"
#include "pianoroll/mouse/RollGesture.h"
#include "pianoroll/mouse/RollPerformTake.h"

using namespace RollTestSupport;

namespace
{
const juce::ModifierKeys left (juce::ModifierKeys::leftButtonModifier);
const juce::ModifierKeys right (juce::ModifierKeys::rightButtonModifier);
constexpr float kRulerY = 80.0f;
} // namespace

class RollHeaderAndKeyPress : public Gestures
{
protected:
    void press (juce::Point<float> at, juce::ModifierKeys mods = left)
    {
        roll->mouseDown (event (at, at, mods));
    }
};

TEST_F (RollHeaderAndKeyPress, ARightPressCloserThanTwelvePixelsToTheLoopEndTogglesIt)
{
    roll->tool = PianoRollTool::pencil;
    const float loopEnd = xOfBeat (16.0);   // four bars of 4/4 without notes
    roll->playbackState.loopMarkerGhosted = false;

    press ({ loopEnd + 11.0f, kRulerY }, right);
    EXPECT_TRUE (roll->playbackState.loopMarkerGhosted);
    press ({ loopEnd - 11.0f, kRulerY }, right);
    EXPECT_FALSE (roll->playbackState.loopMarkerGhosted);

    press ({ loopEnd + 12.0f, kRulerY }, right);
    EXPECT_FALSE (roll->playbackState.loopMarkerGhosted) << "12 px away is out of reach";
    EXPECT_TRUE (roll->gesture->timeRangeSelecting) << "a right press of the Pencil there starts a time selection";

    roll->playbackState.loopMarkerGhosted = true;
    press ({ loopEnd + 5.0f, kRulerY });
    EXPECT_FALSE (roll->playbackState.loopMarkerGhosted) << "a left press brings the end back and drags it";
    EXPECT_TRUE (roll->gesture->loopEndDragging);
    EXPECT_EQ (roll->gesture->dragMode, 11);
}

TEST_F (RollHeaderAndKeyPress, ALeftRulerPressAwayFromMarkersSetsTheSnappedPlayhead)
{
    roll->tool = PianoRollTool::pencil;
    press ({ xOfBeat (5.02), kRulerY });
    EXPECT_DOUBLE_EQ (roll->playbackState.playheadMarkerBeat, 5.0);
    EXPECT_TRUE (roll->gesture->playheadMarkerDragging);
    EXPECT_EQ (roll->gesture->dragMode, 1);

    press ({ xOfBeat (5.1), kRulerY }, left.withFlags (juce::ModifierKeys::altModifier));
    EXPECT_NEAR (roll->playbackState.playheadMarkerBeat, 5.1, 0.04);  // whole pixels
}

TEST_F (RollHeaderAndKeyPress, TheSelectedCuesMarkersMoveAndReachTheProcessor)
{
    attachProcessor();
    roll->tool = PianoRollTool::pencil;
    roll->playbackState.playbackMode = 1;
    TriggerCue cue;
    cue.startBeat = 4.0;
    cue.endBeat = 4.5;
    TriggerCue other = cue;
    other.startBeat = 20.0;
    other.endBeat = 24.0;
    MidiTriggerDialog dialog ({ cue, other });
    dialog.selectCue (0);
    roll->toolbarState->cueEditor = &dialog;
    const auto alt = left.withFlags (juce::ModifierKeys::altModifier);

    press ({ xOfBeat (4.3), kRulerY }, alt);   // nearer the end: moved onto the start it stays a beat after
    EXPECT_EQ (roll->gesture->cueDragPart, 1);
    EXPECT_TRUE (roll->gesture->cueDragging);
    EXPECT_DOUBLE_EQ (dialog.getWorkingCues()[0].endBeat, 5.0);
    EXPECT_DOUBLE_EQ (processor->getTriggerCues().at (0).endBeat, 5.0);

    press ({ xOfBeat (3.9), kRulerY }, alt);
    EXPECT_EQ (roll->gesture->cueDragPart, 0);
    EXPECT_NEAR (dialog.getWorkingCues()[0].startBeat, 3.9, 0.04);

    roll->playbackState.playheadMarkerBeat = 0.0;
    press ({ xOfBeat (12.0), kRulerY });
    EXPECT_DOUBLE_EQ (roll->playbackState.playheadMarkerBeat, 0.0) << "with a cue selected the playhead stays";
    EXPECT_EQ (dialog.getSelectedCueIndex(), 0);

    press ({ xOfBeat (20.0) + 8.0f, kRulerY });
    EXPECT_EQ (dialog.getSelectedCueIndex(), 1);
    roll->toolbarState->cueEditor = nullptr;
}

TEST_F (RollHeaderAndKeyPress, ASecondKeySendsTheFirstKeysNoteOffBeforeItsWheelAndNoteOn)
{
    attachProcessor();
    press ({ 10.0f, yOfPitch (60) });
    press ({ 10.0f, yOfPitch (64) });
    press ({ 10.0f, yOfPitch (64) });

    EXPECT_EQ (describe (queuedAuditions()),
               (std::vector<std::string> { "ch16 wheel 8192", "ch16 note-on 60 v100", "ch16 note-off 60", "ch16 wheel 8192",
                                           "ch16 note-on 64 v100", "ch16 wheel 8192", "ch16 note-on 64 v100" }));
    EXPECT_EQ (roll->gesture->keyAuditionNote, 64);
}

TEST_F (RollHeaderAndKeyPress, TheLoopMarkersAreTakenWhereTheyArePainted)
{
    roll->tool = PianoRollTool::pencil;
    roll->playbackState.loopMarkerGhosted = false;
    const auto click = [this] (juce::Point<float> at, juce::ModifierKeys mods = left)
    {
        press (at, mods);
        roll->mouseUp (event (at, at, mods));
    };

    // The start marker dragged from beat 0 to beat 4 wraps playback there.
    const juce::Point<float> startAtZero (xOfBeat (0.0) + 3.0f, kRulerY);
    press (startAtZero);
    ASSERT_TRUE (roll->gesture->loopStartDragging);
    drag ({ xOfBeat (4.0), kRulerY }, startAtZero);
    release ({ xOfBeat (4.0), kRulerY }, startAtZero);
    ASSERT_DOUBLE_EQ (roll->playbackState.loopWrapStart, 4.0);

    // A press on the moved marker takes it again, and the playhead stays.
    roll->playbackState.playheadMarkerBeat = 9.0;
    press ({ xOfBeat (4.0) + 5.0f, kRulerY });
    EXPECT_TRUE (roll->gesture->loopStartDragging) << "the marker where it is painted";
    EXPECT_FALSE (roll->gesture->playheadMarkerDragging);
    EXPECT_DOUBLE_EQ (roll->playbackState.playheadMarkerBeat, 9.0);
    roll->mouseUp (event ({ xOfBeat (4.0) + 5.0f, kRulerY }, { xOfBeat (4.0) + 5.0f, kRulerY }));

    // Beat 0, where no marker stands any more, is ruler like any other.
    press ({ xOfBeat (0.0) + 5.0f, kRulerY });
    EXPECT_FALSE (roll->gesture->loopStartDragging) << "no marker at beat 0";
    EXPECT_TRUE (roll->gesture->playheadMarkerDragging);
    EXPECT_DOUBLE_EQ (roll->playbackState.playheadMarkerBeat, 0.0);
    roll->mouseUp (event ({ xOfBeat (0.0) + 5.0f, kRulerY }, { xOfBeat (0.0) + 5.0f, kRulerY }));

    // While a take records, the loop keeps the end captured at its start (beat 16), although a
    // note now reaches into the fifth bar: the enabled end is taken there.
    add (makeNote (60, 16.0, 2.0));
    roll->isPlaying.store (true);
    roll->performTake->pitchPainting = true;
    roll->setCapturedLoopEndBeat (16.0);
    ASSERT_DOUBLE_EQ (roll->getLoopEndBeat(), 16.0);
    click ({ xOfBeat (16.0) + 8.0f, kRulerY }, right);
    EXPECT_TRUE (roll->playbackState.loopMarkerGhosted) << "a right press beside the painted end turns it off";
    EXPECT_FALSE (roll->gesture->timeRangeSelecting);

    // Off, the marker stands where the end would be: the notes' end rounded up to a bar (beat 20).
    click ({ xOfBeat (20.0) - 8.0f, kRulerY }, right);
    EXPECT_FALSE (roll->playbackState.loopMarkerGhosted) << "and one beside where it would be turns it on again";
    roll->performTake->pitchPainting = false;
    roll->isPlaying.store (false);
}
