// The tools' presses in the note grid: the Pencil draws and grabs, the Point tool edits curve points,
// the Select tool moves or boxes, the Perform tool plays; each edit is one undo step with what the
// drag and the release then do.
#include "RollGestureSupport.h"

#include "modulation/LfoShapes.h"
#include "support/PicturesForPeople.h"
#include "pianoroll/mouse/RollPerformTake.h"
#include "pianoroll/mouse/RollHoverHints.h"
#include "pianoroll/mouse/RollGesture.h"
#include "pianoroll/mouse/RollLfoOverlay.h"
#include "pianoroll/core/RollNoteQueries.h"
#include "pianoroll/mouse/RollHitTestSteps.h"

using namespace RollTestSupport;

namespace
{
// The plain left button, used as the default for press and gesture and as the base that leftWith
// builds on.
const juce::ModifierKeys left (juce::ModifierKeys::leftButtonModifier);

// withFlags returns a copy with the given flags added, so the left button stays down beside Alt,
// Shift or Ctrl.
juce::ModifierKeys leftWith (int flags) { return left.withFlags (flags); }

// Compares time, value and both handles of each pair exactly, with no tolerance. It therefore
// suits points that were stored from the same literals or the same generator, not points that went
// through pixel arithmetic.
bool samePoints (const std::vector<PitchPoint>& a, const std::vector<PitchPoint>& b)
{
    // The sizes must agree before the loop, because b is indexed with a's length.
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].time != b[i].time || a[i].value != b[i].value || a[i].handleInX != b[i].handleInX
            || a[i].handleInY != b[i].handleInY || a[i].handleOutX != b[i].handleOutX || a[i].handleOutY != b[i].handleOutY)
            return false;
    return true;
}
} // namespace

// Fixture for the presses in this file. The tests drive the roll through its mouse entry points
// and then read its gesture, selection and hint state directly, so a renamed or moved field there
// has to be followed here.
class RollToolPress : public Gestures
{
protected:
    void press (juce::Point<float> at, juce::ModifierKeys mods = left)
    {
        // The same point is passed as the current position and as the mouse-down position, so a
        // press carries no movement. Nothing is painted here; a test that needs rectangles placed
        // by a paint has to paint or fill them in itself.
        roll->mouseDown (event (at, at, mods));
    }

    /** Press, one drag step to `to`, release there. */
    void gesture (juce::Point<float> from, juce::Point<float> to, juce::ModifierKeys mods = left)
    {
        // The order matters: the drag and the release act on the state the press set up. Both take
        // the current position first and the press position second, the reverse of this method's
        // own parameters.
        press (from, mods);
        drag (to, from);
        release (to, from);
    }

    juce::Image paintRoll()
    {
        // The image starts cleared and has the roll's own size, so two frames can be compared
        // pixel by pixel at roll coordinates.
        juce::Image image (juce::Image::ARGB, roll->getWidth(), roll->getHeight(), true);
        juce::Graphics g (image);
        roll->paint (g);
        return image;
    }

    /** A selected curved note whose end badge the Pencil's hover finds; then the Point tool is
        chosen before any further move. */
    void hoverEndBadgeWithThePencilThenTakeThePointTool (int& id)
    {
        // The badge hover is found under the Pencil, so the tool is set before the mouse move and
        // switched only after the hover is confirmed.
        roll->tool = PianoRollTool::pencil;
        id = add (makeNote (60, 1.0, 2.0, { PitchPoint (0.0, 0.0), PitchPoint (1.0, 1.0) }));
        roll->noteSelection.selectedNoteIds = { id };
        roll->noteSelection.primaryNoteId = id;
        paintOnce();

        juce::Rectangle<float> badge, hitBox;
        // ASSERT_TRUE needs a function that returns void, which is why the id comes back through a
        // reference. A failure here leaves only this helper, so callers wrap it in
        // ASSERT_NO_FATAL_FAILURE to stop as well.
        ASSERT_TRUE (RollHitTestSteps { *roll }.getNoteEndBadgeBounds (stored (id), badge, hitBox));
        roll->mouseMove (event (badge.getCentre(), badge.getCentre(), {}));
        ASSERT_TRUE (roll->hoverHints->noteEndBadgeHovered);
        // Set directly, with no mouse event after it, so the hover flag found by the Pencil is
        // still standing when the caller takes over.
        roll->tool = PianoRollTool::point;
    }
};

//==================================================================================================
TEST_F (RollToolPress, APencilPressDrawsOneSnappedNoteAndAuditionsIt)
{
    // The processor has to be attached before the press, since the messages checked below are read
    // from the queue between roll and processor.
    attachProcessor();
    roll->quickSettings.lastNoteLength = 0.5;
    roll->gesture->auditionNote = 64;   // a preview that still sounds

    // Beat 2.1 snaps back to 2.0, and the length comes from lastNoteLength, so the note runs from
    // 2.0 to 2.5.
    press ({ xOfBeat (2.1), yOfPitch (60) });

    ASSERT_EQ (store().getNotes().size(), 1u);
    const auto note = store().getNotes().front();
    EXPECT_EQ (note.noteNumber, 60);
    EXPECT_DOUBLE_EQ (note.startBeat, 2.0);
    EXPECT_DOUBLE_EQ (note.lengthBeats, 0.5);
    EXPECT_EQ (roll->noteSelection.primaryNoteId, note.id);
    EXPECT_EQ (roll->noteSelection.selectedNoteIds, std::set<int> { note.id });
    EXPECT_TRUE (roll->gesture->pencilDragActive);
    // The order is part of the check. The old preview on 64 is stopped first, then wheel, pan,
    // slide and pressure are set, and only then does the new note start, so it does not begin with
    // the values of the previous one.
    EXPECT_EQ (describe (queuedAuditions()),
               (std::vector<std::string> { "ch16 note-off 64", "ch16 wheel 8192", "ch16 cc10 64", "ch16 cc74 64",
                                           "ch16 pressure 127", "ch16 note-on 60 v80" }));

    release ({ xOfBeat (2.1), yOfPitch (60) }, { xOfBeat (2.1), yOfPitch (60) });
    // Counting the steps also undoes them, so the store is empty afterwards. Checks on the drawn
    // note have to come before this line.
    EXPECT_EQ (undoSteps(), 1);
    EXPECT_TRUE (store().getNotes().empty());
}

TEST_F (RollToolPress, APencilPressWhereTheSnappedBeatAlreadySoundsDrawsNothing)
{
    // With whole beats 1.7 snaps to 2.0, where the existing note from 2.0 to 3.0 already sounds.
    // The pressed point itself is on empty grid, so the refusal must come from the snapped beat
    // and not from the hit test.
    roll->gridState.gridDivision = 1;   // whole beats
    add (makeNote (60, 2.0, 1.0));
    // Cleared after the setup, so canUndo below reports on the press alone.
    store().clearUndoHistory();

    press ({ xOfBeat (1.7), yOfPitch (60) });   // left of the note, but it snaps onto its start

    EXPECT_EQ (store().getNotes().size(), 1u);
    EXPECT_FALSE (store().canUndo());
}

TEST_F (RollToolPress, APencilPressInNineteenStepsLandsOnTheNearestStep)
{
    // In 19 steps to the octave a step is 12/19 of a semitone, about 0.632. The steps around 60.5
    // are 60.0 and 60.632, and the upper one is nearer, 0.132 away against 0.5. It is stored as
    // the nearest whole note 61 plus a micro pitch of 12/19 - 1, about -0.368.
    roll->gridState.edoDivision = 19;
    press ({ xOfBeat (1.0), yOfPitch (60.5) });

    ASSERT_EQ (store().getNotes().size(), 1u);
    const auto note = store().getNotes().front();
    EXPECT_EQ (note.noteNumber, 61);
    EXPECT_NEAR (note.microPitch, 12.0 / 19.0 - 1.0, 1.0e-9);
}

TEST_F (RollToolPress, AnAltPressLeftOfBeatZeroDrawsNothingAndSaysWhy)
{
    // xOfBeat takes no account of this scroll, so the beat under a press is its argument minus 2:
    // 0.5 gives -1.5, and 2.01 gives 0.01.
    roll->viewModel.scrollBeat = -2.0f;
    press ({ xOfBeat (0.5), yOfPitch (60) }, leftWith (juce::ModifierKeys::altModifier));   // beat -1.5

    EXPECT_TRUE (store().getNotes().empty());
    EXPECT_EQ (roll->hoverHints->statusText, "Before bar 1 - the song starts at the bright line");

    press ({ xOfBeat (2.01), yOfPitch (60) }, leftWith (juce::ModifierKeys::altModifier));   // beat 0.01
    // The first press must have left nothing behind, or there would be two notes here. With Alt
    // the new note gets the short length of 1/32 beat.
    ASSERT_EQ (store().getNotes().size(), 1u);
    EXPECT_NEAR (store().getNotes().front().startBeat, 0.0, 0.04);
    EXPECT_DOUBLE_EQ (store().getNotes().front().lengthBeats, 1.0 / 32.0);
}

TEST_F (RollToolPress, DrawingAndThenMovingANoteAreTwoUndoSteps)
{
    // The empty frame is the reference for the pixel check, so it is taken before the first
    // gesture.
    const auto empty = paintRoll();
    // The press draws at beat 1 on 60, and the drag carries the same note 2 beats and 2 semitones
    // on, so it ends at beat 3 on 62.
    gesture ({ xOfBeat (1.0), yOfPitch (60) }, { xOfBeat (3.0), yOfPitch (62) });
    ASSERT_EQ (store().getNotes().size(), 1u);
    const auto drawn = paintRoll();
    testpictures::keep (drawn, "roll-pencil-note");
    const juce::Point<int> body (static_cast<int> (xOfBeat (3.5)), static_cast<int> (yOfPitch (62)));
    EXPECT_NE (drawn.getPixelAt (body.x, body.y), empty.getPixelAt (body.x, body.y)) << "the note shows where it was dropped";
    EXPECT_DOUBLE_EQ (store().getNotes().front().startBeat, 3.0);
    EXPECT_EQ (store().getNotes().front().noteNumber, 62);

    // The grab is 0.4 beat into the note and that offset is kept: 3.4 to 5.4 is a move of 2 beats,
    // so the start goes from 3.0 to 5.0.
    gesture ({ xOfBeat (3.4), yOfPitch (62) }, { xOfBeat (5.4), yOfPitch (64) });   // the note's body
    ASSERT_EQ (store().getNotes().size(), 1u);
    EXPECT_DOUBLE_EQ (store().getNotes().front().startBeat, 5.0);
    EXPECT_EQ (store().getNotes().front().noteNumber, 64);

    // The first undo returns the note to where the drawing gesture dropped it, not to beat 1 where
    // it was pressed. The drag after a Pencil press therefore belongs to the step that drew the
    // note.
    store().undo();
    EXPECT_DOUBLE_EQ (store().getNotes().front().startBeat, 3.0) << "the move is one step";
    store().undo();
    EXPECT_TRUE (store().getNotes().empty()) << "drawing is one step";
    EXPECT_FALSE (store().canUndo());
}

TEST_F (RollToolPress, GrabbingTheEdgesAndBodyOfPlainNotes)
{
    // Two touching notes: just left of the seam takes the first one's end, just right the second's start.
    const int a = add (makeNote (60, 1.0, 1.0));
    // Shares beat 2.0 with the end of the first note. One pixel either side of that seam decides
    // which note is taken and from which edge.
    const int b = add (makeNote (60, 2.0, 1.0));
    const int c = add (makeNote (64, 1.0, 3.0));

    // One grab and what it should start: resize false means a move, and fromStart tells which edge
    // a resize holds.
    struct Case
    {
        const char* what;
        juce::Point<float> at;
        int note;
        bool resize, fromStart;
    };

    const Case cases[] = {
        { "left of the seam", { xOfBeat (2.0) - 1.0f, yOfPitch (60) }, a, true, false },
        { "right of the seam", { xOfBeat (2.0) + 1.0f, yOfPitch (60) }, b, true, true },
        { "inside the end zone", { xOfBeat (4.0) - 5.0f, yOfPitch (64) }, c, true, false },
        { "the body", { xOfBeat (2.5), yOfPitch (64) }, c, false, false },
    };

    for (const auto& k : cases)
    {
        // The selection is emptied for each row, since a grab on a selected note acts on the whole
        // selection, as the last part of this test shows. The history is cleared too, so the count
        // of one belongs to this press.
        roll->noteSelection.primaryNoteId = -1;
        roll->noteSelection.selectedNoteIds.clear();
        store().clearUndoHistory();
        press (k.at);
        EXPECT_EQ (roll->gesture->resizeActive, k.resize) << k.what;
        EXPECT_EQ (roll->gesture->noteMoveActive, ! k.resize) << k.what;
        // The grabbed note's id is kept in a different field for a resize than for a move, so the
        // row decides which one is read.
        EXPECT_EQ (k.resize ? roll->gesture->resizeNoteId : roll->gesture->noteMovePrimary, k.note) << k.what;
        EXPECT_EQ (roll->gesture->resizeFromLeft, k.fromStart) << k.what;
        EXPECT_EQ (roll->noteSelection.selectedNoteIds, std::set<int> { k.note }) << k.what;
        EXPECT_EQ (store().getUndoCount(), 1u) << k.what << ": the grab holds the gesture's snapshot";
        // The snapshot taken by the press is dropped here because nothing moved: the count goes
        // from 1 after the press to 0 after the release.
        release (k.at, k.at);
        EXPECT_EQ (undoSteps(), 0) << k.what << ": released where it was pressed, the grab changed nothing and leaves no step";
    }

    // The end zone of one note of a selection resizes the whole selection.
    roll->noteSelection.selectedNoteIds = { a, c };
    // The same spot as the end zone row above, 5 px inside the end at beat 4, but now with two
    // notes selected. The press keeps that selection instead of reducing it to the pressed note.
    press ({ xOfBeat (4.0) - 5.0f, yOfPitch (64) });
    EXPECT_EQ (roll->gesture->resizeGroup.size(), 2u);
    EXPECT_EQ (roll->noteSelection.selectedNoteIds, (std::set<int> { a, c }));
}

TEST_F (RollToolPress, ACurvedNoteResizesFromPastItsCurveUnlessTheCurveReachesItsEnd)
{
    // At 500 px for 16 beats, a beat is about 31 px. The short curve ends at beat 9, roughly 250
    // px left of the press, and the long one at beat 16.2, roughly 25 px left of it.
    const double length = 16.0;   // 500 px: the press stays clear of the last point
    const int shortCurve = add (makeNote (60, 1.0, length, { { 0.0, 0.0 }, { 0.5, 0.0 } }));
    const int longCurve = add (makeNote (64, 1.0, length, { { 0.0, 0.0 }, { 0.5, 0.0 }, { 0.95, 0.0 } }));
    // 0.999 of 16 beats is 15.984, so the press falls at beat 16.984, about half a pixel inside
    // the end at 17 and well within the edge zone. What differs between the two presses is just
    // how far the curve runs.
    const float nearEnd = xOfBeat (1.0 + 0.999 * length);

    press ({ nearEnd, yOfPitch (60) });
    EXPECT_TRUE (roll->gesture->resizeActive);
    EXPECT_EQ (roll->gesture->resizeNoteId, shortCurve);
    release ({ nearEnd, yOfPitch (60) }, { nearEnd, yOfPitch (60) });

    press ({ nearEnd, yOfPitch (64) });
    // With a point at 0.95 the same place near the end moves the note instead of resizing it.
    EXPECT_FALSE (roll->gesture->resizeActive);
    EXPECT_EQ (roll->gesture->noteMovePrimary, longCurve);
}

TEST_F (RollToolPress, APressAndHoldOnACurvedNoteIsOneUndoStep)
{
    attachProcessor();
    // The points lie at beats 1, 2 and 3. The press at 1.6 is 0.3 of the way through the note,
    // between the first two, so points 0 and 1 become the selected segment.
    const int id = add (makeNote (60, 1.0, 2.0, { { 0.0, 0.0 }, { 0.5, 0.0 }, { 1.0, 0.0 } }));
    store().clearUndoHistory();

    press ({ xOfBeat (1.6), yOfPitch (60) });

    EXPECT_TRUE (roll->gesture->segmentMoveActive);
    EXPECT_EQ (roll->gesture->segmentMoveNote, id);
    EXPECT_EQ (roll->noteSelection.selectedPoints, (std::set<std::pair<int, int>> { { id, 0 }, { id, 1 } }));
    // Counted with the button still down, with no drag or release before it: the press alone must
    // already account for exactly one step.
    EXPECT_EQ (undoSteps(), 1);
}

TEST_F (RollToolPress, AnLfoChipAddsASineSpanThatTheDragDeepens)
{
    const int id = add (makeNote (60, 1.0, 1.0, { { 0.0, 0.0 }, { 1.0, 0.0 } }));
    store().clearUndoHistory();
    // No paint runs in this test, so the chip's rectangle is handed to the overlay directly. The
    // bracket must be in place before the press, which looks it up there.
    const juce::Rectangle<float> chip (xOfBeat (1.4), yOfPitch (60) - 30.0f, 12.0f, 10.0f);
    roll->lfoOverlay->segmentBrackets = { { id, -1, -1, chip } };   // where the curve painter put the chip

    // Three pixels out on both axes is about 4.24 px from the corner, so this hits only if the
    // reach widens the rectangle by 4 px on each side rather than acting as a radius.
    const auto at = chip.getBottomRight() + juce::Point<float> (3.0f, 3.0f);   // within its 4 px reach
    press (at);

    ASSERT_EQ (stored (id).lfoSpans.size(), 1u);
    const auto span = stored (id).lfoSpans.front();
    EXPECT_TRUE (samePoints (span.shape, makeSineShapePoints()));
    // The bracket stands for the whole note, so the span runs from 0 to 1 of its length. The depth
    // starts close to zero, and the drag that follows gives it its size.
    EXPECT_DOUBLE_EQ (span.t0, 0.0);
    EXPECT_DOUBLE_EQ (span.t1, 1.0);
    EXPECT_DOUBLE_EQ (span.cycles, 4.0);
    EXPECT_DOUBLE_EQ (span.depth, 0.001);
    EXPECT_TRUE (span.tiedEndpoints);
    EXPECT_TRUE (samePoints (span.depthEnv, { PitchPoint (0.0, 1.0), PitchPoint (1.0, 1.0) }));
    // The pair is the note's id and the index of the new span, which tells the drag whose depth to
    // change.
    EXPECT_EQ (roll->gesture->newLfoDepthDrag, std::make_pair (id, 0));

    // A row is 20 px high, so 40 px up is 2 semitones. The result must be 2.0 and not 2.001, so
    // the drag sets the depth rather than adding to the starting 0.001.
    drag (at - juce::Point<float> (0.0f, 40.0f), at);   // two rows up
    release (at - juce::Point<float> (0.0f, 40.0f), at);
    EXPECT_NEAR (stored (id).lfoSpans.front().depth, 2.0, 1.0e-9);
    // Adding the span and deepening it share one step, because the drag continues the edit the
    // press began.
    EXPECT_EQ (undoSteps(), 1);
}

//==================================================================================================
TEST_F (RollToolPress, ThePointToolBoxesPointsOnEmptyGridAndInsertsWithAlt)
{
    roll->tool = PianoRollTool::point;
    const int id = add (makeNote (60, 1.0, 2.0));
    store().clearUndoHistory();

    // A selection left from earlier: a press on empty grid without modifiers has to drop it before
    // the new box starts.
    roll->noteSelection.selectedPoints = { { 9, 1 } };
    press ({ xOfBeat (6.0), yOfPitch (50) });
    EXPECT_TRUE (roll->gesture->boxSelectActive);
    EXPECT_TRUE (roll->gesture->boxSelectPoints);
    EXPECT_TRUE (roll->noteSelection.selectedPoints.empty());
    EXPECT_FALSE (store().canUndo());
    release ({ xOfBeat (6.0), yOfPitch (50) }, { xOfBeat (6.0), yOfPitch (50) });

    // The Add Pitch Points modifier inserts a point only into a selected note.
    roll->gridState.pitchSnap = false;
    // The time snaps to beat 2, which is 0.5 of a note from beat 1 to beat 3. With pitch snap off,
    // 8 px up in a 20 px row stays 0.4 semitone.
    const auto inNote = juce::Point<float> (xOfBeat (2.1), yOfPitch (60) - 8.0f);   // snapped to beat 2
    // The note is not selected yet, so this press selects it and inserts nothing. The second press
    // at the same place then finds it selected and inserts the point.
    press (inNote, leftWith (juce::ModifierKeys::altModifier));
    EXPECT_TRUE (stored (id).pitchPoints.empty());
    EXPECT_EQ (roll->noteSelection.primaryNoteId, id) << "the press went on to the note";

    press (inNote, leftWith (juce::ModifierKeys::altModifier));
    const auto points = stored (id).pitchPoints;
    // The point is looked up by its time because the insertion may leave other points in the list
    // as well. The exact comparison holds because (2 - 1) / 2 has no rounding.
    const auto inserted = std::find_if (points.begin(), points.end(), [] (const PitchPoint& p) { return p.time == 0.5; });
    ASSERT_NE (inserted, points.end());
    EXPECT_NEAR (inserted->value, 0.4, 1.0e-6);
    EXPECT_EQ (undoSteps(), 1);
}

TEST_F (RollToolPress, APointBoxSaysWhetherItHoldsAnyPoint)
{
    roll->tool = PianoRollTool::point;
    add (makeNote (60, 1.0, 2.0, { PitchPoint (0.0, 0.0), PitchPoint (1.0, 0.0) }));

    // The box is anchored here for both drags. The first spans beats 5 to 6 and misses the note.
    // The second spans beats 0.5 to 6 and pitches 50 to 62, which takes in the points at beats 1
    // and 3 on pitch 60.
    const juce::Point<float> from (xOfBeat (6.0), yOfPitch (50));
    press (from);
    drag ({ xOfBeat (5.0), yOfPitch (48) }, from);
    EXPECT_FALSE (roll->gesture->selectedPointsFound) << "a box away from the note holds no point";

    drag ({ xOfBeat (0.5), yOfPitch (62) }, from);
    EXPECT_EQ (roll->noteSelection.selectedPoints.size(), 2u);
    // The flag went from false to true within one held gesture, so it is worked out anew as the
    // box changes and not fixed at the press.
    EXPECT_TRUE (roll->gesture->selectedPointsFound) << "a box over the note's points holds both";
    release ({ xOfBeat (0.5), yOfPitch (62) }, from);
}

TEST_F (RollToolPress, ThePointToolStraightensASegmentPressedTwiceQuickly)
{
    roll->tool = PianoRollTool::point;
    PitchPoint a (0.0, 0.0), b (1.0, 2.0);
    // The handles are equal and opposite, so the curve still passes through its midpoint: halfway
    // through the note, at beat 3, the value is 1 and the pitch 61. That is where the presses
    // land.
    a.handleOutX = 0.1;
    a.handleOutY = 0.3;
    b.handleInX = -0.1;
    b.handleInY = -0.3;
    const int id = add (makeNote (60, 1.0, 4.0, { a, b }));
    store().clearUndoHistory();
    const juce::Point<float> onSegment (xOfBeat (3.0), yOfPitch (61));

    press (onSegment);
    release (onSegment, onSegment);
    EXPECT_TRUE (stored (id).pitchPoints[0].hasHandles()) << "one press only queues the segment";

    // The second press follows at the same point without a pause, which makes the pair a quick
    // double press. It removes the handles at both ends of the segment.
    press (onSegment);
    release (onSegment, onSegment);
    EXPECT_FALSE (stored (id).pitchPoints[0].hasHandles());
    EXPECT_FALSE (stored (id).pitchPoints[1].hasHandles());
    EXPECT_EQ (undoSteps(), 1);
}

//==================================================================================================
TEST_F (RollToolPress, AGroupDragSoundsAtMostEightSelectedNotesWithTheirFinePitch)
{
    attachProcessor();
    // The bend range sets how far the wheel moves per semitone: 0.5 of 48 semitones is 0.5 / 48 *
    // 8192, about 85, added to the centre 8192 to give 8277.
    processor->mpePitchBendRange.store (48);
    roll->tool = PianoRollTool::select;
    auto raised = makeNote (60, 1.0, 2.0);
    raised.microPitch = 0.5;
    std::set<int> ids { add (raised) };
    // Nine more notes on 62 to 78 make ten selected, two more than may sound.
    for (int i = 1; i < 10; ++i)
        ids.insert (add (makeNote (60 + 2 * i, 1.0, 2.0)));
    roll->noteSelection.selectedNoteIds = ids;
    // One chord note still sounding: note 50 on channel 12 with the wheel centred. The press has
    // to end it before it starts its own notes.
    roll->gesture->heldAuditionNotes = { { 50, 12, 8192 } };

    press ({ xOfBeat (2.0), yOfPitch (60.5) });
    const auto sent = describe (queuedAuditions());
    ASSERT_GE (sent.size(), 3u);
    EXPECT_EQ (sent[0], "ch12 note-off 50") << "the chord still held stops first";
    EXPECT_EQ (sent[2], "ch2 wheel 8277") << "half a semitone at a range of 48";
    ASSERT_EQ (roll->gesture->heldAuditionNotes.size(), 8u);
    for (size_t i = 0; i < 8; ++i)
        EXPECT_EQ (roll->gesture->heldAuditionNotes[i].channel, static_cast<int> (i) + 2);
    // At most eight notes sound, on channels 2 to 9: nothing is sent on channel 10 on.
    for (size_t i = 2; i < sent.size(); ++i)
        EXPECT_TRUE (sent[i].rfind ("ch", 0) == 0 && sent[i].size() > 3 && sent[i][3] == ' ' && sent[i][2] >= '2' && sent[i][2] <= '9')
            << sent[i];
}

TEST_F (RollToolPress, TheSelectToolMovesTheSelectionOrStartsABox)
{
    attachProcessor();
    roll->tool = PianoRollTool::select;
    const int a = add (makeNote (60, 1.0, 2.0));
    const int b = add (makeNote (64, 1.0, 2.0));
    const int other = add (makeNote (67, 1.0, 2.0));
    store().clearUndoHistory();
    roll->noteSelection.selectedNoteIds = { a, b };

    // The pressed note is one of the selected ones, so the press starts a move of both and not a
    // box.
    press ({ xOfBeat (2.0), yOfPitch (60) });
    EXPECT_TRUE (roll->gesture->groupDragActive);
    EXPECT_EQ (roll->gesture->groupDragOrigins.size(), 2u);
    EXPECT_EQ (describe (queuedAuditions()),
               (std::vector<std::string> { "ch2 wheel 8192", "ch2 cc10 64", "ch2 cc74 64", "ch2 pressure 127", "ch2 note-on 60 v80",
                                           "ch3 wheel 8192", "ch3 cc10 64", "ch3 cc74 64", "ch3 pressure 127", "ch3 note-on 64 v80" }))
        << "two selected notes sound on channels of their own";
    EXPECT_EQ (store().getUndoCount(), 1u) << "the press holds the move's snapshot";
    release ({ xOfBeat (2.0), yOfPitch (60) }, { xOfBeat (2.0), yOfPitch (60) });
    EXPECT_EQ (undoSteps(), 0) << "a move released where it was pressed leaves no step";

    // An unselected note starts a box, as the empty grid does; the release then completes it.
    press ({ xOfBeat (2.0), yOfPitch (67) }, leftWith (juce::ModifierKeys::shiftModifier));
    EXPECT_TRUE (roll->gesture->boxSelectActive);
    EXPECT_EQ (roll->noteSelection.selectedNoteIds, (std::set<int> { a, b })) << "Shift keeps the selection";
    // There is no release between these two presses, so the box is ended by hand. Otherwise the
    // next check could pass on the flag left by the Shift press.
    roll->gesture->boxSelectActive = false;

    // The same press without Shift empties the selection. The note under the mouse does not become
    // selected by it.
    press ({ xOfBeat (2.0), yOfPitch (67) });
    EXPECT_TRUE (roll->gesture->boxSelectActive);
    EXPECT_TRUE (roll->noteSelection.selectedNoteIds.empty());
    EXPECT_EQ (roll->noteSelection.primaryNoteId, -1);
    EXPECT_FALSE (RollNoteQueries { *roll }.isNoteSelected (other));
    EXPECT_FALSE (store().canUndo());
}

TEST_F (RollToolPress, AMoveOfSeveralSelectedNotesSoundsEachWithTheDefaultsNotItsOwnCurves)
{
    attachProcessor();
    roll->tool = PianoRollTool::select;
    auto a = makeNote (60, 1.0, 4.0);
    // The curve values of both notes lie away from the defaults 64, 64 and 127, so a message taken
    // from either note's own pan, slide or pressure would change the expected list.
    a.pressurePoints = { { 0.0, 0.5 }, { 1.0, 0.5 } };
    a.slidePoints = { { 0.0, 0.25 }, { 1.0, 0.25 } };
    a.panPoints = { { 0.0, 1.0 }, { 1.0, 1.0 } };
    auto b = makeNote (64, 1.0, 4.0);
    b.pressurePoints = { { 0.0, 0.0 }, { 1.0, 0.0 } };
    b.slidePoints = { { 0.0, 1.0 }, { 1.0, 1.0 } };
    b.panPoints = { { 0.0, 0.0 }, { 1.0, 0.0 } };
    const int first = add (a);
    const int second = add (b);
    roll->noteSelection.selectedNoteIds = { first, second };
    roll->noteSelection.primaryNoteId = first;
    // Reading the queue empties it, so whatever the setup queued cannot mix with the press's
    // messages.
    queuedAuditions();

    press ({ xOfBeat (2.0), yOfPitch (60) });

    ASSERT_TRUE (roll->gesture->groupDragActive);
    EXPECT_EQ (describe (queuedAuditions()),
               (std::vector<std::string> { "ch2 wheel 8192", "ch2 cc10 64", "ch2 cc74 64", "ch2 pressure 127", "ch2 note-on 60 v80",
                                           "ch3 wheel 8192", "ch3 cc10 64", "ch3 cc74 64", "ch3 pressure 127", "ch3 note-on 64 v80" }))
        << "the Auto defaults of a new note, whatever each note's own curves hold";
}

TEST_F (RollToolPress, ThePointToolTakesTheHoveredEndBadgeAsThePressedOne)
{
    // The Pencil's hover finds the badge; then the Point tool is chosen and pressed before any move reports.
    int id = -1;
    // Stops this test when an ASSERT inside the helper fails; without the wrapper it would go on
    // with an unconfirmed hover.
    ASSERT_NO_FATAL_FAILURE (hoverEndBadgeWithThePencilThenTakeThePointTool (id));

    // The press lands on empty grid: the badge the hover found is still the pressed one.
    const juce::Point<float> elsewhere { xOfBeat (12.0), yOfPitch (57) };
    press (elsewhere);
    // The badge is taken from the stored hover and not from the press position, and only a mouse
    // move renews that hover. The press goes on to start the box as well.
    EXPECT_EQ (roll->gesture->endBadgePressNoteId, id);
    EXPECT_TRUE (roll->gesture->boxSelectActive) << "the press goes on to the point box";
}

TEST_F (RollToolPress, APointToolClickAwayFromAnEndBadgeTheMouseHasLeftAddsNoNote)
{
    // The Pencil's hover finds the badge; the Point tool is chosen there and the mouse moves on to
    // empty grid, where a click only starts (and ends) a point box.
    int id = -1;
    ASSERT_NO_FATAL_FAILURE (hoverEndBadgeWithThePencilThenTakeThePointTool (id));

    const juce::Point<float> elsewhere { xOfBeat (12.0), yOfPitch (57) };
    // This move makes the difference from the test before: it clears the hover, so the press that
    // follows has no badge to take.
    roll->mouseMove (event (elsewhere, elsewhere, {}));
    EXPECT_FALSE (roll->hoverHints->noteEndBadgeHovered) << "the mouse is no longer over the badge";

    press (elsewhere);
    EXPECT_EQ (roll->gesture->endBadgePressNoteId, -1);
    release (elsewhere, elsewhere);
    EXPECT_EQ (store().getNotes().size(), 1u) << "a click on empty grid adds no note";

    // A box dragged over empty grid selects points; the curved note keeps its length.
    const juce::Point<float> boxEnd = elsewhere.translated (60.0f, 40.0f);
    roll->mouseMove (event (elsewhere, elsewhere, {}));
    gesture (elsewhere, boxEnd);
    // The note was added with 2.0 beats. Had the badge still been held, the drag could have
    // changed that length.
    EXPECT_DOUBLE_EQ (stored (id).lengthBeats, 2.0) << "the box drag resizes nothing";
    EXPECT_EQ (roll->gesture->endBadgePressNoteId, -1);
}

//==================================================================================================
TEST_F (RollToolPress, ThePerformToolPlaysThePitchUnderTheMouse)
{
    attachProcessor();
    roll->tool = PianoRollTool::perform;
    // Set as if a preview were sounding. Unlike the Pencil's press, this one sends no note-off for
    // it and no wheel or controller values, just the note-on, at velocity 100 instead of 80.
    roll->gesture->auditionNote = 50;

    press ({ xOfBeat (2.0), yOfPitch (60) });
    EXPECT_EQ (describe (queuedAuditions()), std::vector<std::string> { "ch16 note-on 60 v100" })
        << "no note-off and no wheel first";
    EXPECT_TRUE (roll->performTake->performNoteHeld);
    EXPECT_FALSE (roll->performTake->pitchPainting);
    release ({ xOfBeat (2.0), yOfPitch (60) }, { xOfBeat (2.0), yOfPitch (60) });
    // Drains what the release queued, so the next comparison sees the next press alone.
    queuedAuditions();

    // Scale lock snaps C# to the scale; Ctrl plays it as it is.
    roll->gridState.scaleHighlight = true;
    roll->gridState.scaleLock = true;
    press ({ xOfBeat (2.0), yOfPitch (61) });
    // Requires only that C# is not sent as it stands; which scale note replaces it is left open.
    EXPECT_NE (describe (queuedAuditions()), std::vector<std::string> { "ch16 note-on 61 v100" });
    release ({ xOfBeat (2.0), yOfPitch (61) }, { xOfBeat (2.0), yOfPitch (61) });
    queuedAuditions();
    press ({ xOfBeat (2.0), yOfPitch (61) }, leftWith (juce::ModifierKeys::ctrlModifier));
    EXPECT_EQ (describe (queuedAuditions()), std::vector<std::string> { "ch16 note-on 61 v100" });
    release ({ xOfBeat (2.0), yOfPitch (61) }, { xOfBeat (2.0), yOfPitch (61) });
    queuedAuditions();

    // While the transport plays the press starts a take; an open panel closes and the press still plays.
    roll->isPlaying.store (true);
    // The playhead is at beat 8 while the press is at beat 2. The trail's first point must carry
    // 8.0, so a take is timed by the transport and not by the mouse's place in the grid.
    roll->playheadBeat.store (8.0);
    roll->performTake->performPanelOpen = true;
    roll->performTake->performPanelBounds.panel = { 600.0f, 120.0f, 200.0f, 150.0f };
    press ({ xOfBeat (2.0), yOfPitch (64) });
    EXPECT_FALSE (roll->performTake->performPanelOpen);
    EXPECT_TRUE (roll->performTake->pitchPainting);
    ASSERT_EQ (roll->performTake->pitchPaintTrail.size(), 1u);
    EXPECT_DOUBLE_EQ (roll->performTake->pitchPaintTrail.front().beat, 8.0);
    EXPECT_DOUBLE_EQ (roll->performTake->pitchPaintTrail.front().pitch, 64.0);
    EXPECT_EQ (describe (queuedAuditions()), std::vector<std::string> { "ch16 note-on 64 v100" });
    EXPECT_FALSE (store().canUndo()) << "playing is not an edit";
}

TEST_F (RollToolPress, ThePerformPanelsStrengthSlidersFollowTheirDragUntilTheRelease)
{
    roll->tool = PianoRollTool::perform;
    auto& take = *roll->performTake;
    // The sliders write to the settings shared by the whole process, so the results are read back
    // from there and not from the roll.
    auto& settings = UserSettings::instance();

    // The value is a function rather than a number because it has to be read again after every
    // step of the drag.
    struct Case { const char* slider; float y; std::function<float()> value; };
    const Case cases[] = {
        { "pitch strength", 208.0f, [&] { return settings.getRecordSimplifyStrength(); } },
        { "expression strength", 238.0f, [&] { return settings.getRecordSimplifyStrengthExpr(); } },
    };

    for (const auto& c : cases)
    {
        take.performPanelOpen = true;
        take.performPanelBounds.panel = { 600.0f, 120.0f, 200.0f, 150.0f };
        // The rectangles are filled in directly because no paint places them here. Both sliders
        // start at x 620 and are 100 px wide, so the value is (x - 620) / 100. The y of each row
        // falls inside its own slider: 208 in 200 to 216, and 238 in 230 to 246.
        take.performPanelBounds.pitchSlider = { 620.0f, 200.0f, 100.0f, 16.0f };
        take.performPanelBounds.expressionSlider = { 620.0f, 230.0f, 100.0f, 16.0f };

        const juce::Point<float> at { 640.0f, c.y };
        // The press alone already sets the value: (640 - 620) / 100 is 0.2.
        press (at);
        EXPECT_FLOAT_EQ (c.value(), 0.2f) << c.slider;
        drag ({ 695.0f, c.y }, at);
        EXPECT_FLOAT_EQ (c.value(), 0.75f) << c.slider;
        // x 780 is 60 px past the slider's end and would give 1.6, so the value is held at 1.0.
        // The drag keeps following the slider although the mouse has left it.
        drag ({ 780.0f, c.y }, at);
        EXPECT_FLOAT_EQ (c.value(), 1.0f) << c.slider;
        release ({ 780.0f, c.y }, at);
        EXPECT_EQ (take.recordSimplifySliderDragged2, -1) << c.slider;

        // After the release a drag moves no slider.
        drag ({ 630.0f, c.y }, { 630.0f, c.y });
        EXPECT_FLOAT_EQ (c.value(), 1.0f) << c.slider;
    }
}
