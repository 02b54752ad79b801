// Undo steps as a musician meets them: a click that only selects or grabs leaves no step, and every
// change the mouse makes is its own step, never folded into the one before it.
#include "RollGestureSupport.h"

using namespace RollTestSupport;

namespace
{
// Checks the undo history from the outside, by playing whole mouse gestures at the roll and then
// asking the store what it holds and whether it can undo. A test adds a note, turns beats and
// pitches into pixels with xOfBeat and yOfPitch, and passes those places to gesture, which sends
// the press, the drags and the release. The checks read the note back by its id, so they see the
// stored result and not the roll's own copy. Key flags are added to this left-button state, so a
// Shift- or Alt-click still counts as a left press.
const juce::ModifierKeys left (juce::ModifierKeys::leftButtonModifier);

juce::ModifierKeys leftWith (int flags) { return left.withFlags (flags); }

// Note 60 from beat 1 for 2 beats: x 77.25 to 139.75, its row centred on y 350.
constexpr double kStart = 1.0, kLength = 2.0;

// Compares with exact inequality and no tolerance, because a click that changes nothing must leave
// the very same doubles behind. Pitch, timing and the curve's points count; other fields such as
// the curve handles are not looked at. The size test has to come first, since the loop below uses
// one index for both lists.
bool sameTimingAndCurve (const NoteData& a, const NoteData& b)
{
    if (a.noteNumber != b.noteNumber || a.startBeat != b.startBeat || a.lengthBeats != b.lengthBeats
        || a.pitchPoints.size() != b.pitchPoints.size())
        return false;

    for (size_t i = 0; i < a.pitchPoints.size(); ++i)
        if (a.pitchPoints[i].time != b.pitchPoints[i].time || a.pitchPoints[i].value != b.pitchPoints[i].value)
            return false;

    return true;
}
} // namespace

class RollUndoSteps : public Gestures
{
protected:
    void press (juce::Point<float> at, juce::ModifierKeys mods = left) { roll->mouseDown (event (at, at, mods)); }

    /** Press, optional drag steps, release at the last place, with the same keys held throughout. */
    void gesture (juce::Point<float> from, std::vector<juce::Point<float>> path = {}, juce::ModifierKeys mods = left)
    {
        press (from, mods);
        for (const auto at : path)
            drag (at, from, mods);
        // With no drag steps the release falls on the press point; back() on an empty vector would
        // be undefined.
        release (path.empty() ? from : path.back(), from, mods);
    }
};

TEST_F (RollUndoSteps, AClickThatChangesNothingLeavesNoStep)
{
    struct Case
    {
        const char* what;
        PianoRollTool tool;
        std::vector<PitchPoint> curve;
        bool selectFirst;
        juce::Point<float> at;
        std::vector<juce::Point<float>> jitter;
        int keys;
    };

    // All three places are on the note's row: beat 1.8 lies well inside the note, and the end
    // place is 1 px inside its right edge, at x 138.75.
    const float body = xOfBeat (1.8), end = xOfBeat (kStart + kLength) - 1.0f, row = yOfPitch (60);
    const std::vector<PitchPoint> bent { PitchPoint (0.0, 0.0), PitchPoint (0.5, 2.0), PitchPoint (1.0, 0.0) };
    // The middle point of the bent curve is at half the length, beat 2.0, and two semitones up, so
    // two rows above the note's own row.
    const juce::Point<float> bentPoint { xOfBeat (kStart + 0.5 * kLength), row - 2.0f * kRowHeight };

    const std::vector<Case> cases {
        { "Pencil click on a note", PianoRollTool::pencil, {}, false, { body, row }, {}, 0 },
        { "Pencil click on a note, the mouse trembling 1 px", PianoRollTool::pencil, {}, false, { body, row },
          { { body + 1.0f, row }, { body, row + 1.0f } }, 0 },
        { "Pencil Shift-click on a note", PianoRollTool::pencil, {}, false, { body, row }, {}, juce::ModifierKeys::shiftModifier },
        { "Pencil click on a note's end", PianoRollTool::pencil, {}, false, { end, row }, {}, 0 },
        { "Pencil click on a curved note's body", PianoRollTool::pencil, bent, false, { xOfBeat (1.3), row }, {}, 0 },
        { "Pencil click on a pitch point", PianoRollTool::pencil, bent, false, bentPoint, {}, 0 },
        { "Select tool click on the selected note", PianoRollTool::select, {}, true, { body, row }, {}, 0 },
    };

    for (const auto& c : cases)
    {
        // The roll and store are shared by all cases, so steps left by an earlier case must go
        // first. The canUndo check at the end also counts on the direct add below recording no
        // step.
        store().clearUndoHistory();
        for (const auto& n : store().getNotes())
            store().removeNote (n.id);

        const int id = add (makeNote (60, kStart, kLength, c.curve));
        // A copy taken before the gesture, so later changes in the store can't reach it.
        const NoteData before = stored (id);
        roll->tool = c.tool;
        // The selection outlives a case, so each part of it is set again here; -1 stands for no
        // primary note. Otherwise a note or point picked in the case before could change what this
        // click hits.
        roll->noteSelection.primaryNoteId = c.selectFirst ? id : -1;
        roll->noteSelection.selectedNoteIds = c.selectFirst ? std::set<int> { id } : std::set<int> {};
        roll->noteSelection.selectedPoints.clear();
        roll->noteSelection.selectedSegments.clear();

        gesture (c.at, c.jitter, leftWith (c.keys));

        EXPECT_EQ (store().getNotes().size(), 1u) << c.what;
        EXPECT_TRUE (sameTimingAndCurve (stored (id), before)) << c.what << ": the click changed the note";
        EXPECT_FALSE (store().canUndo()) << c.what << ": Ctrl+Z would undo nothing the musician can see";
    }
}

// Three clicks come before one real move, so any step they left would show up as a second undo.
// The move goes from beat 1.8 to 2.8, which takes the start from 1.0 to 2.0; a single undo must
// bring back 1.0 and leave the history empty.
TEST_F (RollUndoSteps, ClicksBeforeAMoveLeaveOneStepThatPutsTheNoteBack)
{
    const int id = add (makeNote (60, kStart, kLength));
    const juce::Point<float> body { xOfBeat (1.8), yOfPitch (60) };

    gesture (body);
    gesture (body, {}, leftWith (juce::ModifierKeys::shiftModifier));
    gesture (body);
    gesture (body, { { xOfBeat (2.8), yOfPitch (60) } });   // one beat to the right

    ASSERT_DOUBLE_EQ (stored (id).startBeat, 2.0);
    ASSERT_TRUE (store().canUndo());
    store().undo();
    EXPECT_DOUBLE_EQ (stored (id).startBeat, kStart) << "the first Ctrl+Z takes the move back";
    EXPECT_FALSE (store().canUndo()) << "the clicks before the move left no steps";
}

TEST_F (RollUndoSteps, AnAltClickPointIsAStepOfItsOwnAfterAResize)
{
    const int id = add (makeNote (60, kStart, kLength));
    const float row = yOfPitch (60);

    // Resize by the end edge to beat 4 (3 beats long).
    gesture ({ xOfBeat (kStart + kLength) - 1.0f, row }, { { xOfBeat (4.0), row } });
    // The press is 1 px short of beat 3 and the drag ends on beat 4, a path of 32.25 px or 1.032
    // beats. The length must still come out as exactly 3.0 and not 3.032.
    ASSERT_DOUBLE_EQ (stored (id).lengthBeats, 3.0);
    ASSERT_TRUE (stored (id).pitchPoints.empty());

    // Alt (the Add Pitch Points modifier) clicked on the note's body places a pitch point there.
    gesture ({ xOfBeat (2.0), row }, {}, leftWith (juce::ModifierKeys::altModifier));
    ASSERT_FALSE (stored (id).pitchPoints.empty());
    EXPECT_DOUBLE_EQ (stored (id).lengthBeats, 3.0);

    // Steps come back newest first. If the point had been folded into the resize, this one undo
    // would also put the length back to 2.0.
    store().undo();
    EXPECT_TRUE (stored (id).pitchPoints.empty()) << "the first Ctrl+Z takes the point back";
    EXPECT_DOUBLE_EQ (stored (id).lengthBeats, 3.0) << "and leaves the resize";

    store().undo();
    EXPECT_DOUBLE_EQ (stored (id).lengthBeats, kLength) << "the second takes the resize back";
    EXPECT_FALSE (store().canUndo());
}
