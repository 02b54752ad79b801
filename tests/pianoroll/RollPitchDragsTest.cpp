// Pitch curves reshaped by synthesised drags: single points, the curve's ends, segments moved as a
// whole and the bend-range limit, on a 4-beat note at beat 0 (31.25 px per beat, 20 px per semitone).
#include "RollGestureSupport.h"

#include "model/NoteSequence.h"
#include "pianoroll/mouse/RollHoverHints.h"
#include "pianoroll/mouse/RollGesture.h"
#include "modulation/panels/LFODialog.h"
#include "pianoroll/tools/RollToolSteps.h"
#include "pianoroll/mouse/RollLfoOverlay.h"

#include <algorithm>
#include <set>
#include "pianoroll/tools/RollLfoCommands.h"
#include "pianoroll/mouse/RollHitTestSteps.h"
#include "pianoroll/mouse/RollMouseHandlers.h"

using namespace RollTestSupport;

namespace
{
using PitchDrags = Gestures;

const juce::ModifierKeys kNone {};
const juce::ModifierKeys kAlt { juce::ModifierKeys::altModifier };

// Points that share a time still count as sorted, because the comparison is strict.
bool sortedByTime (const std::vector<PitchPoint>& points)
{
    return std::is_sorted (points.begin(), points.end(), [] (const PitchPoint& a, const PitchPoint& b) { return a.time < b.time; });
}

/** Where a point of a note at beat 0, 4 beats long, lies on the roll (pitch 60 + value). */
juce::Point<float> pointAt (double time, double value)
{
    // Rounding to whole pixels shifts positions slightly: time 0.75 is beat 3, 93.75 px from the
    // note's start, and becomes 94 px, which reads back as time 0.752.
    return { std::round (xOfBeat (4.0 * time)), std::round (yOfPitch (60.0 + value)) };
}
} // namespace

TEST_F (PitchDrags, aDraggedPointStaysBetweenItsNeighboursUnlessAltLetsItPassAndTheDragFollowsIt)
{
    struct Case { juce::ModifierKeys keys; double time; int indexAfter; };
    // Both cases drag point 1 from time 0.25 to 0.75, past its neighbour at 0.5. Without a
    // modifier it stops 0.0001 short of 0.5 and stays index 1. With Alt it lands on the unsnapped
    // pixel, time 0.752, and becomes index 2.
    const Case cases[] = {
        { kNone, 0.5 - 1.0e-4, 1 },   // snapped to 0.75 but held just short of the next point
        { kAlt, 0.752, 2 },           // unsnapped, it passes; the dragged index and the selection follow
    };

    for (const auto& c : cases)
    {
        // Each case starts from a newly added note, so the id is taken again from add.
        store().clearNotes();
        const int id = add (makeNote (60, 0.0, 4.0, { { 0.0, 0.0 }, { 0.25, 1.0 }, { 0.5, 2.0 }, { 1.0, 0.0 } }));
        const auto press = pointAt (0.25, 1.0);
        pressPoint (id, 1, press);

        drag (pointAt (0.75, 1.0), press, c.keys);

        const auto points = stored (id).pitchPoints;
        ASSERT_EQ (points.size(), 4u);
        EXPECT_TRUE (sortedByTime (points));
        EXPECT_NEAR (points[(size_t) c.indexAfter].time, c.time, 1.0e-6);
        EXPECT_EQ (points[(size_t) c.indexAfter].value, 1.0);
        // If the index stayed at 1 after the points were reordered, the next move of the same drag
        // would pull the neighbour instead.
        EXPECT_EQ (roll->gesture->pointDragIndex, c.indexAfter);
        EXPECT_EQ (roll->noteSelection.selectedPoints, (std::set<std::pair<int, int>> { { id, c.indexAfter } }));

        release (pointAt (0.75, 1.0), press, c.keys);
        // The whole gesture is one undo step. The history is then emptied so that the next case
        // counts from zero again.
        EXPECT_EQ (store().getUndoCount(), 1u);
        store().clearUndoHistory();
    }
}

TEST_F (PitchDrags, theCurvesEndPointsCarryTheNotesEnds)
{
    struct Case
    {
        const char* drag;
        int index;
        double toTime;
        double start, length;
        // Given in beats because a point's time is a fraction of the note, which changes with the
        // note's length even when the point stays where it was.
        std::vector<std::pair<double, double>> beatsAndValues;   // every point, in beats
    };

    // Points at beats 0, 1, 3 and 4 with values 0, 1, 2, 0; values below are above note 60 (a first
    // point dragged to a whole semitone takes the note along with it).
    const Case cases[] = {
        { "last past the end", 3, 1.5, 0.0, 6.0, { { 0, 0 }, { 1, 1 }, { 3, 2 }, { 6, 3 } } },
        { "last back over a point", 3, 0.5, 0.0, 2.0, { { 0, 0 }, { 1, 1 }, { 2, 3 } } },
        { "first to the right", 0, 0.5, 2.0, 2.0, { { 2, 3 }, { 3, 2 }, { 4, 0 } } },
        { "first left of the start", 0, -0.25, 0.0, 4.0, { { 0, 3 }, { 1, 1 }, { 3, 2 }, { 4, 0 } } },
    };

    // In the first case the end goes to 1.5 x 4 = beat 6 and the inner points keep their beats. In
    // the second and third the dragged end reaches beat 2 and the point it passed is dropped. In
    // the last, beat -1 is held at 0 and just the value changes.
    for (const auto& c : cases)
    {
        store().clearNotes();
        const int id = add (makeNote (60, 0.0, 4.0, { { 0.0, 0.0 }, { 0.25, 1.0 }, { 0.75, 2.0 }, { 1.0, 0.0 } }));
        const auto& pressed = stored (id).pitchPoints[(size_t) c.index];
        const auto press = pointAt (pressed.time, 0.0);
        pressPoint (id, c.index, press);
        // Sets the value the vertical movement counts from. Both curve ends start at 0, so a drag
        // three rows up gives 3 whichever end is held.
        roll->gesture->pointValueAtPress = 0.0;

        drag (pointAt (c.toTime, 3.0), press);

        const auto note = stored (id);
        EXPECT_NEAR (note.startBeat, c.start, 1.0e-6) << c.drag;
        EXPECT_NEAR (note.lengthBeats, c.length, 1.0e-6) << c.drag;
        ASSERT_EQ (note.pitchPoints.size(), c.beatsAndValues.size()) << c.drag;

        for (size_t i = 0; i < c.beatsAndValues.size(); ++i)
        {
            // Turns the fraction back into beats. In the first case the point at beat 3 goes from
            // time 0.75 of 4 beats to 0.5 of 6, which is beat 3 still.
            EXPECT_NEAR (note.startBeat + note.pitchPoints[i].time * note.lengthBeats, c.beatsAndValues[i].first, 1.0e-6) << c.drag << " " << i;
            // Note number and value are added together, so the check holds whether the three
            // semitones ended up in the point or were handed to the note.
            EXPECT_EQ (note.noteNumber - 60 + note.pitchPoints[i].value, c.beatsAndValues[i].second) << c.drag << " " << i;
        }

        // The end point's index falls when points are dropped: dragged back over one point, the
        // last goes from 3 to 2.
        EXPECT_EQ (roll->gesture->pointDragIndex, c.index == 0 ? 0 : static_cast<int> (note.pitchPoints.size()) - 1) << c.drag;
        release (pointAt (c.toTime, 3.0), press);
    }
}

TEST_F (PitchDrags, aDragBeyondTheBendRangeStopsThereAndSaysSo)
{
    struct Case { bool withProcessor; int rangeOverride; double valueAtPress; float rowsUp; double value; const char* hint; };
    // The value is the one at press plus the rows moved, cut to the limit: 40 + 9 = 49 becomes 48,
    // 40 + 5 = 45 passes, and with an override of 2 a move of three rows stops at 2 or -2. An
    // override of 0 with a processor lets 3 through.
    const Case cases[] = {
        { false, 0, 40.0, 9.0f, 48.0, "Max pitch bend range reached (+/-48st)" },
        { false, 0, 40.0, 5.0f, 45.0, "" },
        { true, 2, 0.0, 3.0f, 2.0, "Max pitch bend range reached (+/-2st)" },
        { true, 2, 0.0, -3.0f, -2.0, "Max pitch bend range reached (+/-2st)" },
        { true, 0, 0.0, 3.0f, 3.0, "" },
    };

    for (const auto& c : cases)
    {
        // The cases without a processor come first in the table, since one attached here stays for
        // the rest of the loop.
        if (c.withProcessor && processor == nullptr)
            attachProcessor();

        if (processor != nullptr)
            processor->bendRangeOverride = c.rangeOverride;

        store().clearNotes();
        const int id = add (makeNote (60, 0.0, 4.0, { { 0.0, 0.0 }, { 0.5, c.valueAtPress }, { 1.0, 0.0 } }));
        // The height of 400 has nothing to do with the point's pitch. What counts is the distance
        // from the press: nine rows of 20 px end at y 220.
        const juce::Point<float> press { pointAt (0.5, 0.0).x, 400.0f };
        pressPoint (id, 1, press);

        drag (press - juce::Point<float> (0.0f, c.rowsUp * kRowHeight), press);

        EXPECT_EQ (stored (id).pitchPoints[1].value, c.value) << c.rowsUp;
        // The cases with an empty hint follow ones that reached the limit, so this also shows that
        // an old message does not linger.
        EXPECT_EQ (roll->hoverHints->itemHint, c.hint) << c.rowsUp;

        // True when the expected text is not empty.
        if (*c.hint != 0)
        {
            const juce::Image* icon = nullptr;
            EXPECT_EQ (roll->getStatusHint (icon), c.hint) << "the status bar shows it";
        }

        release (press, press);
    }
}

TEST_F (PitchDrags, aSegmentMovedPastItsNeighbourKeepsEveryPointAndTheSpansOnTheirPoints)
{
    // Points at beats 0, 1, 2, 3, 4 with values 0..4; the segment 1-2 moves right and one row up.
    std::vector<PitchPoint> points;
    for (int i = 0; i <= 4; ++i)
        points.emplace_back (i / 4.0, static_cast<double> (i));

    auto note = makeNote (60, 0.0, 4.0, points);
    // The span rests on the last two points: its times and values repeat theirs, and ai0 and ai1
    // hold their indices, which have to change whenever points are reordered.
    LfoSpan span;
    span.t0 = 0.75;
    span.t1 = 1.0;
    span.startValue = 3.0;
    span.endValue = 4.0;
    span.ai0 = 3;
    span.ai1 = 4;
    note.lfoSpans.push_back (span);
    const int id = add (note);
    roll->gridState.gridDivision = 2;   // half beats

    const juce::Point<float> press { xOfBeat (1.5), 300.0f };
    // Segment 1 runs from point 1 to point 2, so the press at beat 1.5 is in its middle.
    pressSegmentMove (id, 1, press);

    struct Step
    {
        float beatsRight;
        double length;
        std::vector<std::pair<double, double>> beatsAndValues;
        std::pair<int, int> anchors;   // where the span's two points are now
    };

    // Both steps are measured from the press, not from each other. Moved by 1.5, beats 1 and 2
    // become 2.5 and 3.5, and the span's points, still at beats 3 and 4, get indices 2 and 4.
    // Moved by 2.5, they become 3.5 and 4.5, the note grows to 4.5 beats, and the span's points
    // get indices 1 and 3.
    const Step steps[] = {
        { 1.5f, 4.0, { { 0, 0 }, { 2.5, 2 }, { 3, 3 }, { 3.5, 3 }, { 4, 4 } }, { 2, 4 } },
        { 2.5f, 4.5, { { 0, 0 }, { 3, 3 }, { 3.5, 2 }, { 4, 4 }, { 4.5, 3 } }, { 1, 3 } },
    };

    for (const auto& step : steps)
    {
        drag (press + juce::Point<float> (step.beatsRight * kPixelsPerBeat, -kRowHeight), press);

        const auto moved = stored (id);
        EXPECT_EQ (moved.startBeat, 0.0);
        EXPECT_NEAR (moved.lengthBeats, step.length, 1.0e-9);
        // Unlike a dragged end point, a moved segment drops none of the points it passes.
        ASSERT_EQ (moved.pitchPoints.size(), 5u);
        EXPECT_TRUE (sortedByTime (moved.pitchPoints));

        for (size_t i = 0; i < 5; ++i)
        {
            // The note starts at beat 0 throughout, so time multiplied by length is already the
            // beat.
            EXPECT_NEAR (moved.pitchPoints[i].time * moved.lengthBeats, step.beatsAndValues[i].first, 1.0e-9) << step.beatsRight << " " << i;
            EXPECT_EQ (moved.pitchPoints[i].value, step.beatsAndValues[i].second) << step.beatsRight << " " << i;
        }

        ASSERT_EQ (moved.lfoSpans.size(), 1u);
        EXPECT_EQ (std::make_pair ((int) moved.lfoSpans[0].ai0, (int) moved.lfoSpans[0].ai1), step.anchors) << step.beatsRight;
    }

    release (press, press);
    // Two drag steps under one press make a single undo entry, and undoing it brings back the
    // curve from before the press.
    EXPECT_EQ (store().getUndoCount(), 1u);
    store().undo();
    EXPECT_EQ (stored (id).pitchPoints[1].time, 0.25);
}

TEST_F (PitchDrags, selectedPointsMoveTogetherAndTheNotesEndsFollowTheirEndPoints)
{
    struct Case
    {
        const char* selection;
        std::set<int> selected;
        double start, length;
        std::vector<std::pair<double, double>> beatsAndValues;
    };

    // Points at beats 0, 1, 2 and 4 with values 0, 1, 2, 0; the drag goes one beat right, one row up.
    const Case cases[] = {
        { "inner points", { 1, 2 }, 0.0, 4.0, { { 0, 0 }, { 2, 2 }, { 3, 3 }, { 4, 0 } } },
        { "the whole curve", { 0, 1, 2, 3 }, 1.0, 4.0, { { 1, 1 }, { 2, 2 }, { 3, 3 }, { 5, 1 } } },
        { "up to the end", { 2, 3 }, 0.0, 5.0, { { 0, 0 }, { 1, 1 }, { 3, 3 }, { 5, 1 } } },
    };

    for (const auto& c : cases)
    {
        store().clearNotes();
        const int id = add (makeNote (60, 0.0, 4.0, { { 0.0, 0.0 }, { 0.25, 1.0 }, { 0.5, 2.0 }, { 1.0, 0.0 } }));
        // The set is ordered, so this is the lowest selected index; the press lands on that point.
        const int grabbed = *c.selected.begin();
        const auto note = stored (id);
        const auto press = pointAt (note.pitchPoints[(size_t) grabbed].time, note.pitchPoints[(size_t) grabbed].value);
        pressPoint (id, grabbed, press);
        // pressPoint is given a single point, so the group's state is filled in by hand after it:
        // the flag, the selection, and the origins of each point and of the note.
        roll->gesture->pointGroupDrag = true;
        roll->noteSelection.selectedPoints.clear();

        for (const int k : c.selected)
        {
            roll->noteSelection.selectedPoints.insert ({ id, k });
            // The origins come from the copy taken before the drag, so they hold the times and
            // values the points had at the press.
            roll->gesture->pointGroupOrigins[{ id, k }] = { note.pitchPoints[(size_t) k].time, note.pitchPoints[(size_t) k].value };
        }

        roll->gesture->pointGroupNoteOrigins = { { id, { note.startBeat, note.lengthBeats } } };

        drag (press + juce::Point<float> (kPixelsPerBeat, -kRowHeight), press);

        const auto moved = stored (id);
        EXPECT_NEAR (moved.startBeat, c.start, 1.0e-6) << c.selection;
        EXPECT_NEAR (moved.lengthBeats, c.length, 1.0e-6) << c.selection;
        ASSERT_EQ (moved.pitchPoints.size(), 4u) << c.selection;
        EXPECT_TRUE (sortedByTime (moved.pitchPoints)) << c.selection;

        for (size_t i = 0; i < 4; ++i)
        {
            EXPECT_NEAR (moved.startBeat + moved.pitchPoints[i].time * moved.lengthBeats, c.beatsAndValues[i].first, 1.0e-6) << c.selection << " " << i;
            // Compared without the note number: when the whole curve goes up a row, the semitone
            // stays in the points, and the first one reads 1.
            EXPECT_EQ (moved.pitchPoints[i].value, c.beatsAndValues[i].second) << c.selection << " " << i;
        }

        release (press, press);
    }
}

TEST_F (PitchDrags, withTheLfoWindowOpenADraggedAnchorOrOuterPointOutlivesTheNextPreview)
{
    // Points at beats 0, 0.5, 1, 2, 3 and 4 of the note; the window edits the span over points 2 to 4.
    const std::vector<PitchPoint> curve { { 0.0, 0.0 }, { 0.125, 0.0 }, { 0.25, 0.0 }, { 0.5, 0.0 }, { 0.75, 0.0 }, { 1.0, 0.0 } };

    struct Case
    {
        const char* dragged;
        double time;
    };

    // The window's span begins at point 2, time 0.25, which is anchor A. The other case takes
    // point 1, outside the span.
    for (const auto& c : { Case { "anchor A", 0.25 }, Case { "a point before the span", 0.125 } })
    {
        SCOPED_TRACE (c.dragged);
        store().clearNotes();
        const int id = add (makeNote (60, 0.0, 4.0, curve));
        RollLfoCommands { *roll }.openPitchLfoDialog (id, 2, 4);
        ASSERT_NE (RollLfoCommands { *roll }.getLfoDialog(), nullptr);
        ASSERT_EQ (roll->lfoOverlay->lfoEditNoteId, id);

        const int index = c.time < 0.2 ? 1 : 2;   // points before the span keep their indices
        const auto press = pointAt (c.time, 0.0);
        pressPoint (id, index, press);
        drag (pointAt (c.time, 2.0), press, kNone);
        release (pointAt (c.time, 2.0), press, kNone);
        // The time is read back after the release instead of taken from the table, because the
        // pixel rounding may have shifted it a little.
        const auto dragged = stored (id).pitchPoints[(size_t) index];
        EXPECT_NEAR (dragged.value, 2.0, 1.0e-9);

        // A change in the window (a slider, a shape) previews again over the curve it holds.
        RollLfoCommands { *roll }.getLfoDialog()->rebuildPreview();

        // The preview writes the note's curve again from what the window holds. A drag that had
        // not reached the window's copy would be undone here, and the value would return to 0.
        const auto points = stored (id).pitchPoints;
        ASSERT_GT (points.size(), (size_t) index);
        EXPECT_NEAR (points[(size_t) index].time, dragged.time, 1.0e-9);
        EXPECT_NEAR (points[(size_t) index].value, 2.0, 1.0e-9);
        // Closed before the next case clears the notes and opens a window on a new one.
        RollToolSteps { *roll }.closeLfoDialog();
    }
}

TEST_F (PitchDrags, theOnlyPointOfACurveCarriesTheNotesEnd)
{
    // One point at the note's start, dragged to the note's middle and three rows up: as the curve's
    // last point it takes the note's end there, and as its first the note is rebased on it.
    const int id = add (makeNote (60, 0.0, 4.0, { { 0.0, 0.0 } }));
    const auto press = pointAt (0.0, 0.0);
    pressPoint (id, 0, press);

    drag (pointAt (0.5, 3.0), press);

    const auto note = stored (id);
    EXPECT_NEAR (note.startBeat, 0.0, 1.0e-9);
    EXPECT_NEAR (note.lengthBeats, 2.0, 1.0e-9);
    ASSERT_EQ (note.pitchPoints.size(), 1u);
    // The end went to beat 2, so the note is 2 beats long and its single point lies at the very
    // end of it, time 1.
    EXPECT_DOUBLE_EQ (note.pitchPoints[0].time, 1.0);
    // The sum is checked, so it does not matter how the three semitones are shared between note
    // and point.
    EXPECT_EQ (note.noteNumber + note.pitchPoints[0].value, 63.0);
    release (pointAt (0.5, 3.0), press);
}

TEST_F (PitchDrags, aSegmentMovedWithNoLfoWindowOpenTakesTheSpansOnItsPointsAlong)
{
    // Points at beats 0..4 with values 0..4; a span lies over points 3 and 4, and the segment 3-4 moves one row up.
    std::vector<PitchPoint> points;
    for (int i = 0; i <= 4; ++i)
        points.emplace_back (i / 4.0, static_cast<double> (i));

    auto note = makeNote (60, 0.0, 4.0, points);
    LfoSpan span;
    span.t0 = 0.75;
    span.t1 = 1.0;
    span.startValue = 3.0;
    span.endValue = 4.0;
    span.ai0 = 3;
    span.ai1 = 4;
    note.lfoSpans.push_back (span);
    const int id = add (note);

    // Halfway between points 3 and 4, the segment the span lies on.
    const juce::Point<float> press { xOfBeat (3.5), 300.0f };
    pressSegmentMove (id, 3, press);
    drag (press + juce::Point<float> (0.0f, -kRowHeight), press);

    const auto after = stored (id).lfoSpans;
    ASSERT_EQ (after.size(), 1u);
    // The span keeps its own copy of its end values, so moving the points alone would leave it at
    // 3 and 4. One row up makes them 4 and 5.
    EXPECT_DOUBLE_EQ (after[0].startValue, 4.0);
    EXPECT_DOUBLE_EQ (after[0].endValue, 5.0);
    release (press, press);
}

TEST_F (PitchDrags, theTransformBoxRendersTheExpressionLfosOfTheNotesItReshapes)
{
    roll->tool = PianoRollTool::pencil;
    auto note = makeNote (60, 0.0, 4.0, { { 0.0, 0.0 }, { 0.25, 1.0 }, { 0.5, 2.0 }, { 1.0, 0.0 } });
    note.pressurePoints = { { 0.0, 0.5 }, { 1.0, 0.5 } };
    ExpressionLfoSpan lfo;
    lfo.type = 0;
    lfo.t0 = 0.0;
    lfo.t1 = 1.0;
    lfo.ai0 = 0;
    lfo.ai1 = 1;
    lfo.depth = 0.2;
    lfo.shape = { { 0.0, 0.0 }, { 0.25, 1.0 }, { 0.75, -1.0 }, { 1.0, 0.0 } };
    note.expressionLfoSpans = { lfo };
    const int id = add (note);
    // Nothing is rendered yet, so points found after the drag can only have come from it.
    ASSERT_TRUE (stored (id).expressionLfoSpans[0].renderedPoints.empty());

    roll->noteSelection.primaryNoteId = id;
    roll->noteSelection.selectedNoteIds = { id };
    roll->noteSelection.selectedPoints = { { id, 0 }, { id, 1 }, { id, 2 } };
    paintOnce();

    // The right-middle handle of the box around the three points (beats 0 to 2): it stretches them.
    juce::Point<float> handle { -1.0f, -1.0f };
    // Tries one pixel at a time, column by column from the top, until the hit test answers 3 for
    // the handle. A negative x means not found yet, and both loops end as soon as it is set.
    for (float x = xOfBeat (1.5); x <= xOfBeat (3.0) && handle.x < 0.0f; x += 1.0f)
        for (float y = yOfPitch (63.0); y <= yOfPitch (59.0) && handle.x < 0.0f; y += 1.0f)
            if (RollHitTestSteps { *roll }.hitTestPointBoxHandle (x, y) == 3)
                handle = { x, y };
    ASSERT_GE (handle.x, 0.0f);

    pressAt (handle, juce::ModifierKeys::leftButtonModifier);
    // Makes sure the press took hold of the box and did not start some other pencil gesture.
    ASSERT_TRUE (roll->gesture->pointTransformBoxDragging);
    const auto to = handle + juce::Point<float> (kPixelsPerBeat, 0.0f);
    drag (to, handle);

    EXPECT_FALSE (stored (id).expressionLfoSpans[0].renderedPoints.empty());
    release (to, handle);
}

TEST_F (PitchDrags, theTransformBoxGivesACurveItOpenedAtItsStartItsStartPointBackOnRelease)
{
    roll->tool = PianoRollTool::pencil;
    const int id = add (makeNote (60, 0.0, 4.0, { { 0.0, 0.0 }, { 0.25, 1.0 }, { 0.5, 2.0 }, { 1.0, 0.0 } }));
    roll->noteSelection.primaryNoteId = id;
    roll->noteSelection.selectedNoteIds = { id };
    roll->noteSelection.selectedPoints = { { id, 0 }, { id, 1 }, { id, 2 } };
    paintOnce();

    // The centre of the box around the three points (beats 0 to 2, pitches 60 to 62): a move.
    juce::Point<float> inside { -1.0f, -1.0f };
    // The same pixel search, now for code 8, the box's inside, which moves the points instead of
    // stretching them.
    for (float x = xOfBeat (0.5); x <= xOfBeat (1.5) && inside.x < 0.0f; x += 1.0f)
        for (float y = yOfPitch (62.0); y <= yOfPitch (60.0) && inside.x < 0.0f; y += 1.0f)
            if (RollHitTestSteps { *roll }.hitTestPointBoxHandle (x, y) == 8)
                inside = { x, y };
    ASSERT_GE (inside.x, 0.0f);
    pressAt (inside, juce::ModifierKeys::leftButtonModifier);
    ASSERT_TRUE (roll->gesture->pointTransformBoxDragging);
    const auto to = inside + juce::Point<float> (kPixelsPerBeat, 0.0f);
    drag (to, inside);
    // Released before the curve is read, since the start point comes back at the release and not
    // during the drag.
    release (to, inside);

    // The three points moved one beat right (and by the same pitch, if any); the curve starts at
    // (0, 0) again.
    const auto points = stored (id).pitchPoints;
    ASSERT_FALSE (points.empty());
    // The point that used to start the curve had value 0, so its value now is the pitch the move
    // added. Reading it here keeps the test independent of any vertical snapping.
    const double shift = points.size() > 1 ? points[1].value : 0.0;
    // Times 0, 0.25 and 0.5 each gain one beat of four, 0.25. The unselected last point stays at
    // 1, and a new point at (0, 0) makes five.
    const std::vector<std::pair<double, double>> expected { { 0.0, 0.0 }, { 0.25, shift }, { 0.5, 1.0 + shift }, { 0.75, 2.0 + shift }, { 1.0, 0.0 } };
    ASSERT_EQ (points.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_NEAR (points[i].time, expected[i].first, 1.0e-9) << i;
        EXPECT_NEAR (points[i].value, expected[i].second, 1.0e-9) << i;
    }
    EXPECT_DOUBLE_EQ (stored (id).lengthBeats, 4.0);
    // The start point put in front pushes the moved points from indices 0, 1, 2 to 1, 2, 3, so the
    // selection has to shift with them.
    const std::set<std::pair<int, int>> stillSelected { { id, 1 }, { id, 2 }, { id, 3 } };
    EXPECT_EQ (roll->noteSelection.selectedPoints, stillSelected) << "the selection keeps the moved points";
}
