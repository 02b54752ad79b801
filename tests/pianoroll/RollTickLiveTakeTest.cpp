// The Perform tool's live take as the roll's tick records it: started by a held press once the
// transport runs, sampled under the mouse at the playhead, sent to the instrument on channel 16,
// and closed into a note at every loop wrap; and the Visualizers that follow the edited note.
#include "RollGestureSupport.h"

#include "pianoroll/core/PerformTake.h"
#include "tuning/panels/Oscilloscope.h"
#include "dialogs/ToolDialogTestSupport.h"
#include "pianoroll/mouse/RollPerformTake.h"
#include "pianoroll/mouse/RollGesture.h"

#include <gtest/gtest.h>
#include "pianoroll/core/RollSnapSteps.h"

using namespace RollTestSupport;

namespace
{
// Steps the roll's timer callback by hand and checks what a live take samples, sends and writes to
// the note store. The tests set the take's flags, the transport and the playhead directly; a tick
// with the transport running turns `pitchPaintRequested` into `pitchPainting`, and later ticks add
// to `pitchPaintTrail`. When the playhead jumps back far enough, the trail becomes a note and a
// new trail starts within the same tick. The fixture supplies the clocks and the mouse position,
// so results follow from the values a test sets.
class TakeRoll : public ProbeRoll
{
public:
    using ProbeRoll::ProbeRoll;
    using PianoRollEditor::performTake;
    using PianoRollEditor::isPlaying;
    using PianoRollEditor::playheadBeat;
};

/** Sets the framework's modifier flags for one scope, as a held key would. */
struct HeldModifiers
{
    // The flags are a static shared by the whole process, so the old value is saved before the
    // body overwrites it.
    explicit HeldModifiers (int flags) : saved (juce::ModifierKeys::currentModifiers)
    {
        juce::ModifierKeys::currentModifiers = juce::ModifierKeys (flags);
    }
    // Runs at the end of each loop round, also when an ASSERT leaves the test early, so a held key
    // cannot leak into the next case.
    ~HeldModifiers() { juce::ModifierKeys::currentModifiers = saved; }
    juce::ModifierKeys saved;
};

class RollLiveTake : public ProcessorRollTest<TakeRoll>
{
protected:
    void SetUp() override
    {
        ProcessorRollTest<TakeRoll>::SetUp();
        // Both clocks stand still, so ticks differ in the playhead and mouse a test sets, not in
        // elapsed time.
        roll->setTickClocks ({ [] { return juce::uint32 (1000); }, [] { return std::int64_t (1000000); }, [] (int) { return false; } });
        // The lambda reads the `mouse` member at the moment it is called, so changing the member
        // before a tick is enough to move the mouse.
        roll->performMouseSource = [this] { return mouse; };
        roll->tool = PianoRollTool::perform;
    }

    /** One tick with the playhead at `beat` and the mouse over `pitch` (a row's centre, or between rows). */
    void tickAt (double beat, double pitch)
    {
        // Playhead and mouse must be in place before the callback, which samples them. The mouse
        // stays at the x of beat 4 whatever `beat` is, so a sample's beat can be seen to come from
        // the playhead and not from the mouse.
        roll->playheadBeat.store (beat);
        mouse = { xOfBeat (4.0), yOfPitch (pitch) };
        roll->timerCallback();
    }

    // Starts outside the roll; tests that call the callback without `tickAt` leave it there.
    juce::Point<float> mouse { -1.0f, -1.0f };
};
} // namespace

TEST_F (RollLiveTake, AHeldPressStartsTheTakeOnceTheTransportRunsAndEachTickSamplesThePitchUnderTheMouse)
{
    roll->performTake->pitchPaintRequested = true;
    tickAt (2.0, 60.0);
    EXPECT_FALSE (roll->performTake->pitchPainting) << "the transport is stopped";
    EXPECT_TRUE (roll->isTimerRunning()) << "the request keeps the tick alive";

    roll->isPlaying.store (true);
    // Set before the take starts, because the first sample already carries it as its `value`.
    roll->performTake->performExpressionValue = 0.25;
    tickAt (2.0, 60.0);
    EXPECT_FALSE (roll->performTake->pitchPaintRequested);
    ASSERT_TRUE (roll->performTake->pitchPainting);
    ASSERT_EQ (roll->performTake->pitchPaintTrail.size(), 1u);
    EXPECT_DOUBLE_EQ (roll->performTake->pitchPaintTrail[0].beat, 2.0);
    EXPECT_DOUBLE_EQ (roll->performTake->pitchPaintTrail[0].pitch, 60.0);
    EXPECT_DOUBLE_EQ (roll->performTake->pitchPaintTrail[0].value, 0.25);

    // The step is 0.005 beat, so the sample is skipped although the pitch has changed from 60 to
    // 62.
    tickAt (2.005, 62.0);
    EXPECT_EQ (roll->performTake->pitchPaintTrail.size(), 1u) << "no second sample within 0.01 beat";

    // Between rows the pitch is fractional; Shift and the right button hold it on semitones, and
    // scale lock (12 tones, Ctrl up) on the scale.
    struct Case { const char* what; double mousePitch; int modifiers; bool lock; double expected; };
    // An expected pitch of -1 marks the case whose answer is asked of the scale snap below; the
    // other values are compared as they stand.
    const Case cases[] = {
        { "between rows", 61.25, 0, false, 61.25 },
        { "Shift", 61.25, juce::ModifierKeys::shiftModifier, false, 61.0 },
        { "right button", 61.75, juce::ModifierKeys::rightButtonModifier, false, 62.0 },
        { "scale lock, C major", 61.25, 0, true, -1.0 },   // the scale's choice for C#
        { "scale lock, Ctrl held", 61.25, juce::ModifierKeys::ctrlModifier, true, 61.25 },
    };

    // The cases run at beats 2.5 to 3.5 in steps of 0.25: forward, so none counts as a wrap, and
    // wide enough apart that each adds a sample.
    double beat = 2.5;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        roll->setScaleHighlight (c.lock, 0, 0);
        roll->gridState.scaleLock = c.lock;
        HeldModifiers held (c.modifiers);
        tickAt (beat, c.mousePitch);
        if (c.expected < 0.0)
        {
            // If the scale kept 61, plain semitone rounding of 61.25 would give the same pitch and
            // the case would prove nothing about the lock.
            ASSERT_NE (RollSnapSteps { *roll }.snapPitchToScale (61), 61) << "C# lies outside the scale";
        }
        const double expected = c.expected < 0.0 ? RollSnapSteps { *roll }.snapPitchToScale (61) : c.expected;
        // The pitch makes a round trip through a float pixel position, hence a tolerance rather
        // than equality.
        EXPECT_NEAR (roll->performTake->pitchPaintTrail.back().pitch, expected, 1.0e-4);
        EXPECT_DOUBLE_EQ (roll->performTake->pitchPaintTrail.back().beat, beat);
        beat += 0.25;
    }

    const auto samples = roll->performTake->pitchPaintTrail.size();
    // One pixel above the bottom of the header. The playhead has moved on to 3.75, so the spacing
    // rule is not what keeps this sample out.
    mouse = { xOfBeat (4.0), (float) roll->viewModel.headerHeight - 1.0f };
    roll->playheadBeat.store (beat);
    roll->timerCallback();
    EXPECT_EQ (roll->performTake->pitchPaintTrail.size(), samples) << "the mouse above the grid adds nothing";
    EXPECT_TRUE (roll->isTimerRunning());
    EXPECT_TRUE (sequence().getNotes().empty()) << "nothing is written before the take ends";
}

TEST_F (RollLiveTake, TheInstrumentHearsThePitchAsABendOfTheSoundingNoteWithTheChosenExpression)
{
    roll->isPlaying.store (true);
    // Enters the take directly, without the request step, since this test is about the messages.
    roll->performTake->pitchPainting = true;
    // The bend is measured from this note: a pitch of 60 leaves the wheel at its centre, 8192.
    roll->gesture->auditionNote = 60;
    // With 48 semitones to each side, one semitone is 8192 / 48, about 170.7 wheel steps, expected
    // as 170; half a semitone down is about 85.3, expected as 85.
    processor->mpePitchBendRange.store (48);
    // Half of 127 is 63.5, expected as 63 in both the pressure and the controller messages.
    roll->performTake->performExpressionValue = 0.5;

    struct Case { int target; double pitch; int wheel; int controller; };   // controller -1 pressure, 0 nothing
    const Case cases[] = {
        { 0, 60.0, 8192, 0 },
        { 1, 61.0, 8192 + 170, -1 },
        { 2, 59.5, 8192 - 85, 74 },
        { 3, 60.0, 8192, 10 },
    };

    double beat = 1.0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.target);
        roll->performTake->performExpressionTarget = c.target;
        // The result is dropped: this empties the queue so that the counts below cover this tick
        // alone.
        queued();
        tickAt (beat, c.pitch);
        beat += 0.5;

        const auto messages = queued();
        // The wheel message comes first, and an expression message follows it unless the target is
        // 0.
        ASSERT_EQ (messages.size(), c.controller == 0 ? 1u : 2u);
        EXPECT_TRUE (messages[0].isPitchWheel());
        EXPECT_EQ (messages[0].getChannel(), 16);
        EXPECT_EQ (messages[0].getPitchWheelValue(), c.wheel);

        if (c.controller == -1)
        {
            EXPECT_TRUE (messages[1].isChannelPressure());
            EXPECT_EQ (messages[1].getChannelPressureValue(), 63);
        }
        else if (c.controller > 0)
        {
            EXPECT_TRUE (messages[1].isControllerOfType (c.controller));
            EXPECT_EQ (messages[1].getControllerValue(), 63);
        }
    }

    roll->gesture->auditionNote = -1;
    tickAt (beat, 60.0);
    EXPECT_TRUE (queued().empty()) << "no sounding note, nothing to bend";
}

TEST_F (RollLiveTake, ALoopWrapTurnsThePassIntoOneNoteAndStartsTheNextTake)
{
    struct Case { const char* what; bool loopOn; double endBeat; };
    const Case cases[] = {
        { "the loop ends at beat 4", true, 4.0 },
        { "no loop: the take ends at its last sample", false, 3.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        sequence().clearNotes();
        // Lets the undo count further down show that the whole pass is a single undo step.
        sequence().clearUndoHistory();
        // A ghosted marker means that the loop is off, so the end beat of 4 set below is ignored
        // in the second case.
        roll->playbackState.loopMarkerGhosted = ! c.loopOn;
        roll->playbackState.loopEndManual = true;
        roll->playbackState.loopEndBeat = 4.0;
        roll->isPlaying.store (true);
        // In the second round the first round's take is still running with its sample at 0.25. The
        // request starts a fresh trail, which is why three samples are counted below and not four.
        roll->performTake->pitchPaintRequested = true;

        tickAt (2.0, 60.0);
        tickAt (2.5, 62.0);
        tickAt (3.0, 61.0);
        tickAt (2.8, 65.0);
        EXPECT_TRUE (sequence().getNotes().empty()) << "a step back of half a beat or less is no wrap";
        EXPECT_EQ (roll->performTake->pitchPaintTrail.size(), 3u) << "nor a sample";

        // A jump back of more than two beats is a wrap. The pass holds 60, 62 and 61, whose mean
        // is 61, and the first curve point is 60 - 61 = -1.
        tickAt (0.25, 64.0);
        const auto notes = sequence().getNotes();
        ASSERT_EQ (notes.size(), 1u);
        const auto& note = notes.front();
        EXPECT_EQ (note.noteNumber, 61) << "the mean of the pass's pitches, rounded";
        EXPECT_DOUBLE_EQ (note.startBeat, 2.0);
        EXPECT_DOUBLE_EQ (note.startBeat + note.lengthBeats, c.endBeat);
        EXPECT_EQ (note.velocity, 100);
        ASSERT_FALSE (note.pitchPoints.empty());
        EXPECT_NEAR (note.pitchPoints.front().value, -1.0, 1.0e-6) << "the curve is relative to the note";
        EXPECT_EQ (sequence().getUndoCount(), 1u);

        // The wrapping tick also takes the first sample of the next pass, so nothing is lost at
        // the loop start.
        ASSERT_TRUE (roll->performTake->pitchPainting);
        ASSERT_EQ (roll->performTake->pitchPaintTrail.size(), 1u);
        EXPECT_DOUBLE_EQ (roll->performTake->pitchPaintTrail[0].beat, 0.25);
        EXPECT_DOUBLE_EQ (roll->performTake->pitchPaintTrail[0].pitch, 64.0);
    }

    // A pass of 0.05 beat or less is dropped; the next one starts all the same.
    sequence().clearNotes();
    roll->performTake->pitchPaintTrail = { { 1.0, 60.0, 0.0 }, { 1.04, 60.0, 0.0 } };
    // Without a loop the pass ends at its last sample and stays 0.04 beat long; an end at beat 4
    // would stretch it past the limit.
    roll->playbackState.loopMarkerGhosted = true;
    tickAt (0.0, 67.0);
    EXPECT_TRUE (sequence().getNotes().empty());
    ASSERT_EQ (roll->performTake->pitchPaintTrail.size(), 1u);
    EXPECT_DOUBLE_EQ (roll->performTake->pitchPaintTrail[0].pitch, 67.0);
}

TEST_F (RollLiveTake, ALoopWrapCommitsThePassAsAPitchCurveAloneWhateverExpressionItSent)
{
    NoteSequence plain;
    // A copy of a newly added note with the pitch, start and length the pass will get. Comparing
    // against it avoids assuming how many expression points a new note holds.
    const auto reference = *plain.findNote (plain.addNoteAt (61, 2.0, 1.0));

    for (const int target : { 1, 2, 3 })   // pressure, slide (CC 74), pan (CC 10)
    {
        SCOPED_TRACE (target);
        sequence().clearNotes();
        roll->playbackState.loopMarkerGhosted = true;
        roll->performTake->performExpressionTarget = target;
        roll->performTake->performExpressionValue = 0.8;
        roll->isPlaying.store (true);
        roll->performTake->pitchPaintRequested = true;

        tickAt (2.0, 60.0);
        tickAt (2.5, 62.0);
        tickAt (3.0, 61.0);
        tickAt (0.25, 64.0);

        const auto notes = sequence().getNotes();
        ASSERT_EQ (notes.size(), 1u);
        EXPECT_FALSE (notes.front().pitchPoints.empty());
        EXPECT_EQ (notes.front().pressurePoints.size(), reference.pressurePoints.size());
        EXPECT_EQ (notes.front().slidePoints.size(), reference.slidePoints.size());
        EXPECT_EQ (notes.front().panPoints.size(), reference.panPoints.size());
        // Ends the take that the wrap started, so the next target begins from a request again.
        roll->performTake->pitchPainting = false;
    }
}

TEST_F (RollLiveTake, ATakeKeepsTheTickAliveUntilTheMouseUpAndAnotherToolDropsARequest)
{
    roll->performTake->pitchPainting = true;
    roll->timerCallback();
    EXPECT_TRUE (roll->isTimerRunning()) << "the transport stopped, the mouse is still down";

    roll->performTake->pitchPainting = false;
    roll->performTake->pitchPaintRequested = true;
    // The request is dropped on the next tick, and with neither a request nor a take left the
    // timer stops.
    roll->tool = PianoRollTool::pencil;
    roll->timerCallback();
    EXPECT_FALSE (roll->performTake->pitchPaintRequested);
    EXPECT_FALSE (roll->isTimerRunning());
}

TEST_F (RollLiveTake, VisualizersOnTheMidiSourceFollowTheNoteBeingEdited)
{
    roll->showVisualizer();
    roll->showVisualizer();
    ASSERT_EQ (roll->visualizerWindows.size(), 2u);
    auto& following = *dynamic_cast<Oscilloscope*> (roll->visualizerWindows[0].get());
    auto& midi = *dynamic_cast<Oscilloscope*> (roll->visualizerWindows[1].get());

    // The user picks the "MIDI" pill on the second window; the first stays on "Follow".
    paintInto (midi);
    // The pill rectangles are read after the window has been painted, since painting lays them
    // out.
    const auto pill = midi.sourcePillBounds[Oscilloscope::midi].getCentre();
    midi.mouseDown (mouseEventAt (midi, pill));
    midi.mouseUp (mouseEventAt (midi, pill));
    // The checks below depend on the two windows having different sources, so the test stops here
    // if the click missed.
    ASSERT_EQ (midi.frequencySource, Oscilloscope::midi);
    ASSERT_EQ (following.frequencySource, Oscilloscope::follow);

    roll->tool = PianoRollTool::pencil;
    roll->noteSelection.primaryNoteId = -1;
    roll->timerCallback();
    EXPECT_EQ (midi.lockedNoteId, -1) << "no note edited, nothing to follow";

    // Only the window that reads the locked note's pitch is relocked to the edited note.
    roll->noteSelection.primaryNoteId = 7;
    // No note with this id is added here: the id itself is what must reach the window.
    roll->timerCallback();
    EXPECT_EQ (midi.lockedNoteId, 7);
    EXPECT_EQ (following.lockedNoteId, -1) << "a Follow window never reads the lock";

    // A second change shows that the lock keeps following the selection and is not set just once.
    roll->noteSelection.primaryNoteId = 9;
    roll->timerCallback();
    EXPECT_EQ (midi.lockedNoteId, 9);
}
