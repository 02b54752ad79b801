// Mouse handling: the drags that reshape pitch curves: a press on a point that pulls out a handle,
// a point's Bezier handles, a segment bent by its handles, a segment moved as a whole, one point or
// the selected points, and the transform box around selected points. The curve stays sorted by
// time: points that pass a neighbour are re-ordered with the anchors that name them.
#include "pianoroll/core/PianoRollEditor.h"
#include "pianoroll/mouse/RollMouseHandlers.h"

#include "model/CurveEvaluation.h"
#include "model/NoteSequence.h"
#include "processor/GlimmerodeAudioProcessor.h"
#include "pianoroll/panels/RollCursors.h"
#include "pianoroll/mouse/RollGesture.h"
#include "pianoroll/mouse/RollLfoOverlay.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include "pianoroll/core/RollAuditions.h"
#include "pianoroll/core/RollCoordinateSteps.h"
#include "pianoroll/core/RollNoteQueries.h"
#include "pianoroll/core/RollSnapSteps.h"
#include "pianoroll/core/RollNoteEditSteps.h"

namespace
{
constexpr int kPreviewChannel = GlimmerodeAudioProcessor::kPreviewChannel;
constexpr float kHandlePullDistance = 8.0f;   // px before a press on a point pulls out a handle
constexpr float kHandleSideDistance = 4.0f;   // px before the pulled handle's side is decided
// Pixels the mouse must move past before a press on a segment starts to bend it. At exactly 4 px
// the press still waits.
constexpr float kSegmentPressSlop = 4.0f;
// In beats. It is the floor wherever a drag here works out a new note length, which also keeps the
// divisions by that length away from zero.
constexpr double kMinNoteLength = 1.0 / 64.0;
// As a fraction of the note. A shorter segment is not bent, because the mouse's place along it is
// found by dividing by this span.
constexpr double kMinSegmentSpan = 0.001;
// Limits for the bend's place along its segment, 0 at the left point and 1 at the right one.
constexpr double kMinBendPlace = 0.05, kMaxBendPlace = 0.95;
// As a fraction of the note: the room a single dragged point leaves on either side when it may not
// pass its neighbours.
constexpr double kNeighbourGap = 1.0e-4;
// When the end point is dragged it sits at 1.0 and the others stop here, so it stays last.
constexpr double kLastKeptTime = 0.999;
// The same for a dragged start point, which sits at 0.0 while the points after it start here.
constexpr double kFirstKeptTime = 0.001;
constexpr double kMinScaledLength = 1.0e-4;
// In beats. A smaller sideways step of a point group leaves the timing of the notes alone.
constexpr double kGroupTimeEpsilon = 0.001;
constexpr double kStepEpsilon = 1.0e-9;
constexpr double kMinBoxBeats = 1.0e-4;
constexpr double kMinBoxPitch = 0.001;
constexpr double kMinBoxEdgeBeats = 0.001;
constexpr double kMinBoxEdgePitch = 0.01;
constexpr double kTimingEpsilon = 1.0e-4;
constexpr int kFallbackNoteNumber = 60;

/** Between lo and hi, or their middle when the neighbours leave no room. */
double keepBetween (double value, double lo, double hi) noexcept
{
    // juce::jlimit needs its lower bound at or below the upper one. Neighbours at 0.5 and 0.5001
    // give lo 0.5001 and hi 0.5, so the point goes to 0.50005 instead.
    return lo <= hi ? juce::jlimit (lo, hi, value) : (lo + hi) / 2.0;
}

// A handle's X is a fraction of the note's length, so a resized note needs this factor to keep the
// handle as long in beats. From 2 to 4 beats the scale is 0.5: a handle of 0.2 (0.4 beats) becomes
// 0.1, still 0.4 beats.
double handleScale (double oldLength, double newLength) noexcept
{
    return oldLength > kMinScaledLength ? oldLength / newLength : 1.0;
}

void scaleHandleTimes (PitchPoint& point, double scale) noexcept
{
    // Just the X parts depend on the length; the Y parts are semitones and stay as they are.
    point.handleInX *= scale;
    point.handleOutX *= scale;
}

/** The points sorted by time, stable, with the new index of every old one. */
std::vector<int> stableTimeOrder (const std::vector<PitchPoint>& points)
{
    // Entry k of the result is the old index of the point that belongs at place k. Times 0.5, 0.9,
    // 0.1 give 2, 0, 1. A caller that needs the new place of an old point has to invert it.
    std::vector<int> order (points.size());
    std::iota (order.begin(), order.end(), 0);
    // Points at equal times keep their present order, so an end point that shares its time with a
    // neighbour does not swap places with it.
    std::stable_sort (order.begin(), order.end(), [&points] (int a, int b) { return points[(size_t) a].time < points[(size_t) b].time; });
    return order;
}
} // namespace

//==================================================================================================
bool RollMouseHandlers::dragPitchPointPress (const juce::MouseEvent& e)
{
    const auto pressPosition = e.getMouseDownPosition().toFloat();

    // False means the press is still undecided and the pending state is kept for the next event.
    // With a press at (100, 100), a mouse at (106, 104) is about 7.2 px away and still waits,
    // while (108, 100) goes on.
    if (pressPosition.getDistanceFrom ({ static_cast<float> (e.x), static_cast<float> (e.y) }) < kHandlePullDistance)
        return false;

    // A negative index means no point waits to be pulled. The press is then just cleared, and the
    // result is still true.
    if (roll.gesture->pendingPointIndex >= 0.0)
    {
        roll.gesture->pointHandleDragActive = true;
        setDragMode (kDragPitchEdit);
        roll.gesture->pointHandleNoteId = roll.gesture->pendingPointNote;
        roll.gesture->pointHandlePointIndex = static_cast<int> (roll.gesture->pendingPointIndex);
        // The side is left open here: dragPointHandle picks it once the mouse is far enough from
        // the stored press position.
        roll.gesture->pointHandlePending = true;
        roll.gesture->pointHandleIsIn = false;
        roll.gesture->pointHandlePressPos = pressPosition;
    }

    roll.gesture->pendingPitchPointPress = false;
    roll.gesture->pendingPointNote = -1;
    return true;
}

//==================================================================================================
void RollMouseHandlers::dragPointHandle (const DragPoint& p)
{
    // Each event sets the handle from the point's place to the mouse, so nothing adds up over the
    // drag except the opposite handle under Ctrl, which moves by the change since the last event.
    roll.setMouseCursor (roll.cursors->moveCursor);

    // The flag is not cleared here, so while it is set every event picks the side again, and an
    // event within 4 px of the press leaves the curve as it is. With the press at x 100, a mouse
    // at x 90 pulls the incoming handle.
    if (roll.gesture->pointHandlePending)
    {
        if (roll.gesture->pointHandlePressPos.getDistanceFrom ({ p.x, p.y }) < kHandleSideDistance)
            return;

        // The side follows the mouse for the whole drag: left of the press pulls the incoming handle.
        roll.gesture->pointHandleIsIn = roll.gesture->pointHandlePressPos.x > p.x;
    }

    const NoteData* note = RollNoteQueries { roll }.findLocalNote (roll.gesture->pointHandleNoteId);
    const int index = roll.gesture->pointHandlePointIndex;

    // The note or the point may have gone since the press, so the stored id and index are checked
    // on every event.
    if (note == nullptr || index < 0 || index >= static_cast<int> (note->pitchPoints.size()))
        return;

    const int id = note->id;
    // A copy, so the handles and the broken flag used below stay those from before this event's
    // writes.
    const PitchPoint point = note->pitchPoints[(size_t) index];
    const auto geo = RollNoteQueries { roll }.getNoteGeometry (*note);
    // The point on screen: its time is a fraction of the note's width, and its value is measured
    // from the middle of the note's key, hence the half key height.
    const float px = geo.x + geo.width * static_cast<float> (point.time);
    const float py = RollCoordinateSteps { roll }.fractionalPitchToY (note->exactPitch()) + geo.keyHeight / 2.0f + RollCoordinateSteps { roll }.semitonesToPixels (point.value);
    float dx = p.x - px, dy = p.y - py;

    // Shift keeps the handle on the axis with the larger distance. With dx 12 and dy -5 the handle
    // becomes level; a tie also makes it level.
    if (p.shift)
        (std::abs (dx) >= std::abs (dy) ? dy : dx) = 0.0f;

    // Handles are stored as a fraction of the note in X and semitones in Y. 40 px on a note 200 px
    // wide gives 0.2; a note without width gives 0 instead of a division by zero.
    const double hx = geo.width > 0.0f ? dx / geo.width : 0.0;
    const double hy = RollCoordinateSteps { roll }.pixelsToSemitones (dy);
    const bool in = roll.gesture->pointHandleIsIn;

    // Writes both handles as mirror images through the point, so the curve keeps one direction
    // there. The setter takes the incoming X and Y first, then the outgoing pair.
    const auto setMirrored = [this, in, hx, hy] (int noteId, int pointIndex)
    {
        if (in)
            roll.sequence->setPitchPointHandles (noteId, pointIndex, hx, hy, -hx, -hy);
        else
            roll.sequence->setPitchPointHandles (noteId, pointIndex, -hx, -hy, hx, hy);
    };

    roll.sequence->beginBatch();

    if (point.handlesBroken)
    {
        if (p.ctrl)
        {
            // The other handle moves against the dragged one, keeping the bend's balance.
            const double changeX = hx - (in ? point.handleInX : point.handleOutX);
            // The other handle gets the opposite of this event's change, not a mirror image. If
            // the outgoing X goes from 0.10 to 0.15, an incoming X of -0.20 becomes -0.25.
            const double changeY = hy - (in ? point.handleInY : point.handleOutY);

            if (in)
                roll.sequence->setPitchPointHandles (id, index, hx, hy, point.handleOutX - changeX, point.handleOutY - changeY);
            else
                roll.sequence->setPitchPointHandles (id, index, point.handleInX - changeX, point.handleInY - changeY, hx, hy);
        }
        else
        {
            // Without Ctrl a broken point has just the dragged side written; the other handle is
            // not touched.
            roll.sequence->setPitchPointHandle (id, index, in, hx, hy);
        }
    }
    else
    {
        setMirrored (id, index);
    }

    // The other selected points take the same handle, not the same change, and the dragged point's
    // broken flag decides how, whatever their own flag says. X is a fraction of each note, so a
    // longer note gets a handle longer in beats.
    for (const auto& [otherNote, otherIndex] : roll.noteSelection.selectedPoints)
    {
        // Leaves out the dragged point, already written above, and its direct neighbours in the
        // same note: for index 3, the points 2, 3 and 4.
        if (otherNote == id && std::abs (otherIndex - index) <= 1)
            continue;

        if (point.handlesBroken)
            roll.sequence->setPitchPointHandle (otherNote, otherIndex, in, hx, hy);
        else
            setMirrored (otherNote, otherIndex);
    }

    roll.sequence->endBatch();
    roll.syncNotesFromModel();
    followUpNoteLfos (id);
    roll.repaint();
}

//==================================================================================================
bool RollMouseHandlers::dragSegmentBend (const DragPoint& p)
{
    // Returns true when the event is used up here and false when no bend is running. This first
    // block turns a waiting press into a bend, provided no other drag has started and the
    // expression panel is closed; the rest runs on every event of the bend.
    if (roll.gesture->pendingSegmentBend.first >= 0 && ! roll.gesture->segmentBendActive && ! roll.gesture->noteMoveActive && ! roll.gesture->pointDragActive
        && ! roll.gesture->resizeActive && ! roll.gesture->pointHandleDragActive && ! roll.expressionPanel.expressionPanelOpen && ! roll.gesture->boxSelectActive && ! roll.gesture->groupDragActive)
    {
        // The pending segment is kept, so the bend can still start on a later event.
        if (roll.gesture->segmentPressPos.getDistanceFrom ({ p.x, p.y }) <= kSegmentPressSlop)
            return true;

        const auto [noteId, segment] = roll.gesture->pendingSegmentBend;

        // With Shift and more than one point already selected, the drag adds the segment to the
        // selection instead of bending it.
        if (p.shift && roll.noteSelection.selectedPoints.size() > 1)
        {
            // A segment goes by the index of its left point: segment 2 joins points 2 and 3, so
            // both are selected with it.
            roll.noteSelection.selectedPoints.insert ({ noteId, segment });
            roll.noteSelection.selectedPoints.insert ({ noteId, segment + 1 });
            roll.noteSelection.selectedSegments.insert ({ noteId, segment });
            roll.noteSelection.selectedNoteIds.insert (noteId);
            // Clearing the pending segment makes this happen once; later events of the same drag
            // find nothing to start and return false.
            roll.gesture->pendingSegmentBend = { -1, -1 };
            roll.syncNotesFromModel();
            roll.repaint();
            return true;
        }

        // Taken before the first change and just once, because segmentBendActive keeps later
        // events out of this block. One undo therefore covers the whole bend.
        roll.sequence->pushUndoSnapshot();
        roll.gesture->segmentBendActive = true;
        setDragMode (kDragPitchEdit);
        roll.gesture->segmentBendTarget = { noteId, segment };

        if (! p.shift)
        {
            roll.noteSelection.selectedPoints.clear();
            roll.noteSelection.selectedSegments.clear();
        }

        roll.noteSelection.selectedSegments.insert ({ noteId, segment });
        roll.noteSelection.selectedPoints.insert ({ noteId, segment });
        roll.noteSelection.selectedPoints.insert ({ noteId, segment + 1 });
        roll.gesture->segmentAnchor = roll.gesture->segmentPressPos;
        // The bend moves just the handles that face the segment. Both ends are marked as broken so
        // that their inner and outer handles may point in unrelated directions.
        roll.sequence->setPitchPointHandlesBroken (noteId, segment, true);
        roll.sequence->setPitchPointHandlesBroken (noteId, segment + 1, true);
        roll.syncNotesFromModel();
    }

    // Also reached when another drag kept the bend from starting, so the press cannot turn into a
    // bend later on.
    roll.gesture->pendingSegmentBend = { -1, -1 };

    if (! roll.gesture->segmentBendActive)
        return false;

    const auto [noteId, segment] = roll.gesture->segmentBendTarget;
    const NoteData* note = RollNoteQueries { roll }.findLocalNote (noteId);

    // The segment needs a point at each end. If either is gone the event still counts as used and
    // nothing is written.
    if (note == nullptr || segment < 0 || segment + 1 >= static_cast<int> (note->pitchPoints.size()))
        return true;

    const auto& points = note->pitchPoints;
    const PitchPoint left = points[(size_t) segment];
    const PitchPoint right = points[(size_t) segment + 1];
    const double start = note->startBeat, length = note->lengthBeats, exact = note->exactPitch();

    // An automatic end point becomes an ordinary one where the curve runs now.
    const double leftValue = left.origin ? pitchCurveValueAt (points, left.time) : left.value;
    const double rightValue = right.origin ? pitchCurveValueAt (points, right.time) : right.value;

    roll.sequence->beginBatch();

    // The value has to be stored because the handle heights below are measured from it.
    if (left.origin)
        roll.sequence->setPitchPointValue (noteId, segment, leftValue);

    if (right.origin)
        roll.sequence->setPitchPointValue (noteId, segment + 1, rightValue);

    const double span = right.time - left.time;

    // The batch is already open here, so this way out has to close it as well.
    if (span < kMinSegmentSpan)
    {
        roll.sequence->endBatch();
        return true;
    }

    // Takes the mouse from beats to a fraction of the note and then of the segment. For a note at
    // beat 4, 2 beats long, with points at 0.25 and 0.75, a mouse at beat 5 gives (0.5 - 0.25) /
    // 0.5 = 0.5. The limits keep either handle from shrinking to no time at all.
    const double f = juce::jlimit (kMinBendPlace, kMaxBendPlace, ((RollCoordinateSteps { roll }.xToBeat (p.x) - start) / length - left.time) / span);
    // The mouse's height in semitones from the note's exact pitch, measured from the middle of its
    // key, the same scale as the point values.
    const double m = RollCoordinateSteps { roll }.pixelsToSemitones (p.y - (RollCoordinateSteps { roll }.fractionalPitchToY (exact) + RollCoordinateSteps { roll }.getKeyHeight() / 2.0f));

    // Both inner handles end at one spot, the mouse's place within the limits. With a span of 0.5
    // and f 0.4 the left handle reaches 0.2 forward and the right one 0.3 back, and both end at
    // height m. The outer handles are passed back unchanged because the setter takes all four
    // numbers.
    roll.sequence->setPitchPointHandles (noteId, segment, left.handleInX, left.handleInY, f * span, m - leftValue);
    roll.sequence->setPitchPointHandles (noteId, segment + 1, -(1.0 - f) * span, m - rightValue, right.handleOutX, right.handleOutY);
    roll.sequence->endBatch();

    roll.syncNotesFromModel();
    autoScrollKeepingAnchor (p.x, p.y, roll.gesture->segmentAnchor);
    followUpNoteLfos (noteId);
    roll.repaint();
    return true;
}

//==================================================================================================
void RollMouseHandlers::dragSegmentMove (const DragPoint& p)
{
    // The note is read from the local list further down, so that list is brought up to date first.
    // Everything else is worked out from the state stored at the press, so rounding and snapping
    // do not build up over the drag.
    roll.syncNotesFromModel();

    const int id = roll.gesture->segmentMoveNote;
    const int first = roll.gesture->segmentMoveFirst, second = roll.gesture->segmentMoveSecond;
    const auto count = static_cast<int> (roll.gesture->segmentMoveOrigins.size());

    double dv = RollCoordinateSteps { roll }.pixelsToSemitones (p.y - roll.gesture->segmentMovePressPos.y);

    if (! p.ctrl)
        dv = std::round (dv);

    double db = (p.x - roll.gesture->segmentMovePressPos.x) / RollCoordinateSteps { roll }.getPixelsPerBeat();

    // The distance is snapped, not the place where the segment lands, so a segment that starts off
    // the grid keeps its offset from it.
    if (! p.alt)
        db = RollSnapSteps { roll }.snapBeatToGrid (db);

    const double s0 = roll.gesture->segmentMoveNoteStart, l0 = roll.gesture->segmentMoveNoteLength;
    // Each end stops at beat 0 on its own, so a segment pushed against the start gets shorter:
    // ends at 0.5 and 1.5 moved by -1 land at 0 and 0.5.
    const double beatA = std::max (0.0, l0 * roll.gesture->segmentMoveTimeA + s0 + db);
    const double beatB = std::max (0.0, l0 * roll.gesture->segmentMoveTimeB + s0 + db);
    double valueA = roll.gesture->segmentMoveValueA + dv;
    double valueB = roll.gesture->segmentMoveValueB + dv;
    // Both limits run before their results are joined. Inside a single || the second value would
    // stay unlimited whenever the first one was over the range.
    const bool clampedA = limitToBendRange (valueA);
    const bool clampedB = limitToBendRange (valueB);
    showBendRangeHint (clampedA || clampedB);

    const NoteData* local = RollNoteQueries { roll }.findLocalNote (id);
    const int noteNumber = local != nullptr ? local->noteNumber : kFallbackNoteNumber;

    if (roll.gridState.scaleLock && ! RollCoordinateSteps { roll }.usesPitchDivision() && ! p.ctrl)
    {
        // The scale is looked up by key number, so the offset is turned into a key and back. On
        // note 60 a value of 1.8 asks for key 62, and if the scale holds it the value becomes 2.
        valueA = RollSnapSteps { roll }.snapPitchToScale (noteNumber + static_cast<int> (std::lround (valueA))) - noteNumber;
        valueB = RollSnapSteps { roll }.snapPitchToScale (noteNumber + static_cast<int> (std::lround (valueB))) - noteNumber;
    }

    // The note grows to hold the moved points; its own ends move only with its end points.
    double start = first == 0 ? beatA : (second == 0 ? beatB : s0);
    double end = first == count - 1 ? beatA : (second == count - 1 ? beatB : s0 + l0);
    // The moved points may have swapped sides or left the note, so both count for both ends.
    start = std::min ({ start, beatA, beatB });
    end = std::max ({ end, beatA, beatB });

    // The points that stay put count too, at their press beats, so the note does not shrink past
    // any of them.
    for (int i = 0; i < count; ++i)
    {
        if (i == first || i == second)
            continue;

        start = std::min (start, roll.gesture->segmentMoveOrigins[(size_t) i].first);
        end = std::max (end, roll.gesture->segmentMoveOrigins[(size_t) i].first);
    }

    start = std::max (0.0, start);
    const double length = std::max (kMinNoteLength, end - start);

    roll.sequence->beginBatch();
    roll.sequence->setNoteTiming (id, start, length);

    // The whole new curve is built from the press beats and written once: a segment that passes a
    // neighbour re-orders the curve, so index-by-index moves would land later points on the wrong ones.
    if (const NoteData* live = roll.sequence->findNote (id); live != nullptr && static_cast<int> (live->pitchPoints.size()) == count)
    {
        // Entry k is the press index of the point now at place k. It starts as 0, 1, 2 and so on,
        // and is rebuilt when its size does not fit the curve.
        if (static_cast<int> (roll.gesture->segmentMoveOrder.size()) != count)
        {
            roll.gesture->segmentMoveOrder.resize ((size_t) count);
            std::iota (roll.gesture->segmentMoveOrder.begin(), roll.gesture->segmentMoveOrder.end(), 0);
        }

        NoteData edited = *live;
        auto& points = edited.pitchPoints;

        for (int k = 0; k < count; ++k)
        {
            // The stored beats and values go by press index while the live curve goes by its
            // present order, so each place is first traced back to the point it held at the press.
            const int i = roll.gesture->segmentMoveOrder[(size_t) k];
            const double beat = i == first ? beatA : (i == second ? beatB : roll.gesture->segmentMoveOrigins[(size_t) i].first);
            // A time is a fraction of the new note, so it has to use the start and length just
            // set. The limits catch what rounding leaves outside 0 to 1.
            points[(size_t) k].time = juce::jlimit (0.0, 1.0, (beat - start) / length);
            points[(size_t) k].value = i == first ? valueA : (i == second ? valueB : roll.gesture->segmentMoveOrigins[(size_t) i].second);
        }

        const auto order = stableTimeOrder (points);
        std::vector<PitchPoint> sorted;
        std::vector<std::int32_t> oldToNew ((size_t) count);
        std::vector<int> pressIndexOf ((size_t) count);

        for (int k = 0; k < count; ++k)
        {
            const int old = order[(size_t) k];
            sorted.push_back (points[(size_t) old]);
            // If points 1 and 2 of four pass point 3, order is 0, 3, 1, 2. The anchors need the
            // inverse, which is 0, 2, 3, 1: old point 1 is now at place 2.
            oldToNew[(size_t) old] = k;
            // This sort is applied on top of the earlier ones, so the next event still finds the
            // moved points by their press index.
            pressIndexOf[(size_t) k] = roll.gesture->segmentMoveOrder[(size_t) old];
        }

        points = std::move (sorted);
        // Anchors name points by index, so they are renumbered right after the sort, before the
        // steps below that work on the edited note.
        edited.remapPitchPointAnchors (oldToNew);
        edited.syncOriginEndPoints();

        // While the LFO window shows this note its copy of the curve follows the move instead.
        if (roll.lfoOverlay->lfoEditNoteId != id)
            edited.refitLfoSpans();

        roll.sequence->replaceNote (id, edited);
        roll.gesture->segmentMoveOrder = std::move (pressIndexOf);
    }

    roll.sequence->endBatch();
    roll.syncNotesFromModel();

    if (roll.processor != nullptr && roll.gesture->auditionNote >= 0)
    {
        // The segment's first point sounds where the move left it, over the note's fine pitch.
        if (const NoteData* now = RollNoteQueries { roll }.findLocalNote (id))
            followNoteAt (*now, juce::jlimit (0.0, 1.0, (beatA - start) / length));

        roll.gesture->lastAuditionPitch = noteNumber + static_cast<int> (std::lround (valueA));
    }

    autoScrollKeepingAnchor (p.x, p.y, roll.gesture->segmentMovePressPos);
    followUpNoteLfos (id);
    roll.repaint();
}

//==================================================================================================
void RollMouseHandlers::dragPitchPoint (const DragPoint& p)
{
    const NoteData* found = RollNoteQueries { roll }.findLocalNote (roll.noteSelection.primaryNoteId);

    if (found == nullptr || roll.gesture->pointDragIndex >= static_cast<int> (found->pitchPoints.size()))
        return;

    // A copy, so the new curve is built from the values before this event while the sequence is
    // being written.
    const NoteData note = *found;
    const int id = note.id;
    const int index = roll.gesture->pointDragIndex;
    const int noteNumber = note.noteNumber;
    const auto geo = RollNoteQueries { roll }.getNoteGeometry (note);

    // May fall outside 0 to 1. The start point uses a negative t to grow the note to the left, and
    // the end point uses a t above 1 to grow it to the right.
    double t = geo.width > 0.0f ? (p.x - geo.x) / geo.width : 0.0;

    if (! p.alt)
        t = (RollSnapSteps { roll }.snapBeat (t * note.lengthBeats + note.startBeat, false) - note.startBeat) / note.lengthBeats;

    // Measured from the press rather than read from the mouse's height, so a point grabbed off its
    // centre does not jump.
    double v = roll.gesture->pointValueAtPress + RollCoordinateSteps { roll }.pixelsToSemitones (p.y - roll.gesture->pointDragPressPos.y);

    if (! p.ctrl && roll.gridState.pitchSnap)
        v = RollCoordinateSteps { roll }.snapPitchOffsetToDivision (note.exactPitch(), v);

    // Keeps the key under the point within 0 to 127: note 60 allows -60 to 67.
    v = juce::jlimit (static_cast<double> (-noteNumber), static_cast<double> (127 - noteNumber), v);
    showBendRangeHint (limitToBendRange (v));

    if (roll.gridState.scaleLock && ! RollCoordinateSteps { roll }.usesPitchDivision() && ! p.ctrl)
        v = RollSnapSteps { roll }.snapPitchToScale (noteNumber + static_cast<int> (v)) - noteNumber;

    // A rail drag moves the point in time alone, so whatever was worked out for the value above is
    // dropped.
    if (roll.gesture->pointRailDrag)
        v = roll.gesture->pointValueAtPress;

    // Three or more selected points move together by themselves; exactly two do so just when
    // pointGroupDrag is set.
    const bool groupMove = (roll.tool == PianoRollTool::pencil || roll.tool == PianoRollTool::point) && roll.noteSelection.selectedPoints.size() > 1
                           && ! roll.gesture->pointRailDrag && (roll.noteSelection.selectedPoints.size() > 2 || roll.gesture->pointGroupDrag);

    if (groupMove)
    {
        dragPitchPointGroup (p, note, v);
    }
    else
    {
        const auto& points = note.pitchPoints;
        const int count = static_cast<int> (points.size());
        const double s = note.startBeat, l0 = note.lengthBeats;

        // The end point is tested first: on a one-point curve the only point carries the note's end.
        if (index == count - 1)
        {
            // The end point carries the note's end: the note grows or shrinks with it, and every
            // other point keeps its beat.
            const double newLength = std::max (kMinNoteLength, l0 * t);
            const double scale = handleScale (l0, newLength);
            std::vector<PitchPoint> moved;

            for (int k = 0; k < count; ++k)
            {
                PitchPoint q = points[(size_t) k];
                const double beat = l0 * q.time + s;

                if (k == index)
                {
                    q.time = 1.0;
                    q.value = v;
                    q.origin = false;
                }
                else
                {
                    // The other points keep their beats. When a note of 4 beats shrinks to 2, a
                    // point at 0.25 (beat 1) moves to 0.5, while one at 0.75 (beat 3) would land
                    // at 1.5 and is dropped.
                    const double time = (beat - s) / newLength;

                    // Points are dropped just when the note gets shorter. Otherwise a point too
                    // near the end is held at kLastKeptTime.
                    if (newLength < l0 && time > kLastKeptTime)
                        continue;

                    q.time = juce::jlimit (0.0, kLastKeptTime, time);
                }

                scaleHandleTimes (q, scale);
                moved.push_back (q);
            }

            roll.sequence->beginBatch();
            roll.sequence->setNoteLength (id, newLength);
            roll.sequence->setPitchPoints (id, moved);
            roll.sequence->endBatch();

            // Points that fell past the new end are gone: the dragged point is the last one again.
            roll.gesture->pointDragIndex = static_cast<int> (moved.size()) - 1;
        }
        else if (index == 0)
        {
            // The start point carries the note's start.
            const double end = s + l0;
            double newStart = 0.0, newLength = 0.0;

            // The note's end stays where it is. A negative t grows the note to the left, as far as
            // beat 0; otherwise the start moves right.
            if (t < 0.0)
            {
                newStart = std::max (0.0, l0 * t + s);
                newLength = std::max (kMinNoteLength, s + l0 - newStart);
            }
            else
            {
                newLength = std::max (kMinNoteLength, end - (l0 * t + s));
                // Worked back from the end, so that when the minimum length takes over it is the
                // start that gives way. For a note at beat 2, 2 beats long, t 0.25 gives length
                // 1.5 and start 2.5.
                newStart = end - newLength;
            }

            const double scale = handleScale (l0, newLength);
            std::vector<PitchPoint> moved;

            for (int k = 0; k < count; ++k)
            {
                PitchPoint q = points[(size_t) k];

                if (k == 0)
                {
                    q.time = 0.0;
                    q.value = v;

                    if (t < 0.0)
                        scaleHandleTimes (q, scale);

                    moved.push_back (q);
                    continue;
                }

                // The beat is kept and measured against the new timing. With the start moved from
                // 2 to 2.5 and a length of 1.5, an old time of 0.5 (beat 3) becomes 0.333.
                const double time = (l0 * q.time + s - newStart) / newLength;

                // When the note grows, points crowded against the end are dropped, except the last
                // one, which carries the end. When it shrinks, points the start has passed are
                // dropped.
                if (t < 0.0 ? (time > kLastKeptTime && k != count - 1) : time < kFirstKeptTime)
                    continue;

                q.time = juce::jlimit (kFirstKeptTime, 1.0, time);
                scaleHandleTimes (q, scale);
                moved.push_back (q);
            }

            roll.sequence->beginBatch();
            roll.sequence->setNoteTiming (id, newStart, newLength);
            roll.sequence->setPitchPoints (id, moved);
            roll.sequence->endBatch();
        }
        else
        {
            // The LFO span open in the LFO window, or null when the window shows another note or
            // its span index is out of range.
            const LfoSpan* dialogSpan = roll.lfoOverlay->lfoEditNoteId == id && roll.lfoOverlay->lfoEditSpanIndex >= 0
                                                && roll.lfoOverlay->lfoEditSpanIndex < static_cast<int> (note.lfoSpans.size())
                                            ? &note.lfoSpans[(size_t) roll.lfoOverlay->lfoEditSpanIndex]
                                            : nullptr;

            // That span names its end points by index, so such a point goes through the call meant
            // to keep it between its neighbours, not through movePitchPoint, which can hand back a
            // different index.
            if (dialogSpan != nullptr && (index == dialogSpan->ai0 || index == dialogSpan->ai1))
            {
                roll.sequence->movePitchPointBetweenNeighbours (id, index, t, v);
            }
            else
            {
                if (! p.alt)
                    t = keepBetween (t, points[(size_t) index - 1].time + kNeighbourGap,
                                     points[(size_t) index + 1].time - kNeighbourGap);

                const int newIndex = roll.sequence->movePitchPoint (id, index, t, v);

                // With Alt the point may pass a neighbour; the drag follows it to its new place.
                if (newIndex >= 0 && newIndex != index)
                {
                    roll.gesture->pointDragIndex = newIndex;

                    // A lone selected point is selected again under its new index; a larger
                    // selection is left as it is.
                    if (roll.noteSelection.selectedPoints.size() == 1)
                        roll.noteSelection.selectedPoints = { { id, newIndex } };
                }
            }
        }

        roll.syncNotesFromModel();
    }

    if (roll.tuningState.tuneSnapOn)
        RollNoteEditSteps { roll }.retuneNote (id);

    // After a rebase the values count from a new base, so the press value is shifted to match.
    // With a press value of 0 and v 2, the next event starts from -2, and the same mouse height
    // then gives 0 on the raised note.
    if (! groupMove && index == 0 && ! p.ctrl && roll.sequence->rebaseNoteToCurveStart (id))
        roll.gesture->pointValueAtPress -= std::round (v);

    // Retuning and rebasing write to the model, so the local notes are read again before the sound
    // below looks at them.
    roll.syncNotesFromModel();

    if (roll.processor != nullptr && roll.gesture->auditionNote >= 0)
    {
        // The grabbed point sounds as the note now plays it there: after the snap, the group's
        // step, the tuning and a rebase, over the note's fine pitch. The key column lights the
        // point's semitone.
        if (const NoteData* now = RollNoteQueries { roll }.findLocalNote (id))
        {
            // The index is limited because the curve may now have fewer points; an empty curve
            // sounds at the note's start.
            const int grabbed = juce::jlimit (0, std::max (0, static_cast<int> (now->pitchPoints.size()) - 1), roll.gesture->pointDragIndex);
            followNoteAt (*now, now->pitchPoints.empty() ? 0.0 : now->pitchPoints[(size_t) grabbed].time);
        }

        RollAuditions { roll }.previewNoteExpressionAt (id, t);
        // noteNumber and v both date from before a rebase, so their sum is still the point's real
        // pitch.
        roll.gesture->lastAuditionPitch = static_cast<int> (std::lround (noteNumber + v));
    }

    juce::Point<float> anchor { 0.0f, roll.gesture->pointDragPressPos.y };
    autoScrollKeepingAnchor (p.x, p.y, anchor);
    // The press height is taken back from the anchor after the scroll, as the value is measured
    // from it on the next event.
    roll.gesture->pointDragPressPos.y = anchor.y;

    followUpNoteLfos (id);
    roll.repaint();
}

void RollMouseHandlers::dragPitchPointGroup (const DragPoint& p, const NoteData& grabbed, double v)
{
    // The timing from the press is needed because the drag itself may move the note. The present
    // timing stands in when none was stored.
    const auto grabbedOrigin = roll.gesture->pointGroupNoteOrigins.find (grabbed.id);
    const double grabbedStart = grabbedOrigin != roll.gesture->pointGroupNoteOrigins.end() ? grabbedOrigin->second.first : grabbed.startBeat;
    const double grabbedLength = grabbedOrigin != roll.gesture->pointGroupNoteOrigins.end() ? grabbedOrigin->second.second : grabbed.lengthBeats;
    const double base = grabbedStart + grabbedLength * roll.gesture->pointTimeAtPress;

    double dt = (p.x - roll.gesture->pointDragPressPos.x) / RollCoordinateSteps { roll }.getPixelsPerBeat();

    // The grabbed point's landing place is snapped and the others take the same step. From beat
    // 1.1, a pull of 0.3 reaches 1.4; on a half-beat grid that becomes 1.5, so dt is 0.4.
    if (! p.alt)
        dt = RollSnapSteps { roll }.snapBeat (base + dt, false) - base;

    double dv = v - roll.gesture->pointValueAtPress;

    if (! p.ctrl && roll.gridState.pitchSnap)
    {
        const double step = roll.getPitchDivisionStep();

        // The step is rounded, not the landing value, so each point keeps its offset from the
        // division. With a step of 1, a pull of 1.2 takes a value of 0.3 to 1.3. A step of zero is
        // skipped because it is a divisor.
        if (step > kStepEpsilon)
            dv = std::round (RollCoordinateSteps { roll }.pixelsToSemitones (p.y - roll.gesture->pointDragPressPos.y) / step) * step;
    }

    // Grouped by note, so that each note's timing is settled once with all its chosen points
    // known.
    std::map<int, std::vector<int>> indicesByNote;

    for (const auto& [noteId, pointIndex] : roll.noteSelection.selectedPoints)
        indicesByNote[noteId].push_back (pointIndex);

    bool clamped = false;
    const bool scaleLocked = roll.gridState.scaleLock && ! RollCoordinateSteps { roll }.usesPitchDivision() && ! p.ctrl;
    const bool timeMoves = std::abs (dt) > kGroupTimeEpsilon;

    roll.sequence->beginBatch();

    for (const auto& [noteId, indices] : indicesByNote)
    {
        const NoteData* note = RollNoteQueries { roll }.findLocalNote (noteId);
        const auto origin = roll.gesture->pointGroupNoteOrigins.find (noteId);

        if (note == nullptr || origin == roll.gesture->pointGroupNoteOrigins.end())
            continue;

        const auto& points = note->pitchPoints;
        const int count = static_cast<int> (points.size());
        const double s0 = origin->second.first, l0 = origin->second.second;
        const int number = note->noteNumber;
        const std::set<int> chosen (indices.begin(), indices.end());
        // The chosen end points decide what happens to the note: both slide it whole, the first
        // alone moves its start, the last alone moves its end, and with neither the points move
        // inside it.
        const bool firstChosen = chosen.count (0) != 0;
        const bool lastChosen = count > 0 && chosen.count (count - 1) != 0;

        // A structured binding cannot be captured before C++20 (clang refuses it).
        const auto pressOf = [&, id = noteId] (int k)
        {
            const auto it = roll.gesture->pointGroupOrigins.find ({ id, k });
            // Press time and value, so repeated events do not add up; a point without a stored
            // origin uses its present ones.
            return it != roll.gesture->pointGroupOrigins.end() ? it->second : std::make_pair (points[(size_t) k].time, points[(size_t) k].value);
        };

        const auto movedValue = [&] (int k)
        {
            double value = pressOf (k).second + dv;
            // The limit is called before the ||, since the other way round it would be skipped for
            // every point after the first clamped one.
            clamped = limitToBendRange (value) || clamped;

            if (scaleLocked)
                value = RollSnapSteps { roll }.snapPitchToScale (number + static_cast<int> (std::lround (value))) - number;

            return value;
        };

        std::vector<PitchPointMove> moves;
        const double nowStart = note->startBeat, nowLength = note->lengthBeats;

        // Unchosen points keep their beats when the note's ends move with the chosen ones.
        const auto keepBeat = [&] (int k, double newStart, double newLength)
        {
            // The times in the local curve are fractions of the note as it is now, so the present
            // timing is used here and not the one from the press.
            const double beat = nowStart + nowLength * points[(size_t) k].time;
            moves.push_back ({ points[(size_t) k].value, juce::jlimit (0.0, 1.0, (beat - newStart) / newLength), k });
        };

        if (firstChosen && lastChosen && timeMoves)
        {
            // The length stays, so the chosen points keep their press times as fractions, and the
            // points not chosen travel with the note without a move of their own.
            roll.sequence->setNoteTiming (noteId, std::max (0.0, s0 + dt), l0);

            for (const int k : chosen)
                if (k < count)
                    moves.push_back ({ movedValue (k), pressOf (k).first, k });
        }
        else if (firstChosen && timeMoves)
        {
            const double newStart = std::max (0.0, s0 + dt);
            // The end stays at its press beat. For a note at 4, 2 beats long, dt 0.5 gives start
            // 4.5 and length 1.5, and a chosen point at 0.5 lands at (1 + 4 + 0.5 - 4.5) / 1.5 =
            // 0.667.
            const double newLength = std::max (kMinNoteLength, l0 + s0 - newStart);

            for (int k = 0; k < count; ++k)
            {
                if (chosen.count (k) == 0)
                    keepBeat (k, newStart, newLength);
                else
                    moves.push_back ({ movedValue (k),
                                       k == 0 ? 0.0 : juce::jlimit (0.0, 1.0, (l0 * pressOf (k).first + s0 + dt - newStart) / newLength), k });
            }

            roll.sequence->setNoteTiming (noteId, newStart, newLength);
        }
        else if (lastChosen && timeMoves)
        {
            // The start stays at its press beat. With length 2 and dt 1 the note becomes 3 beats
            // long, and the chosen last point lands at (2 + 1) / 3 = 1.
            const double newLength = std::max (s0 + kMinNoteLength, l0 + s0 + dt) - s0;

            for (int k = 0; k < count; ++k)
            {
                if (chosen.count (k) == 0)
                    keepBeat (k, s0, newLength);
                else
                    moves.push_back ({ movedValue (k), juce::jlimit (0.0, 1.0, (l0 * pressOf (k).first + dt) / newLength), k });
            }

            roll.sequence->setNoteTiming (noteId, s0, newLength);
        }
        else
        {
            for (const int k : chosen)
                if (k < count)
                    moves.push_back ({ movedValue (k), juce::jlimit (0.0, 1.0, pressOf (k).first + dt / l0), k });
        }

        // The moves name points by their index before any of them has moved. One by one, a point
        // passing a neighbour could leave later indices on the wrong points.
        roll.sequence->movePitchPoints (noteId, moves);
    }

    roll.sequence->endBatch();
    showBendRangeHint (clamped);
    roll.syncNotesFromModel();
}

//==================================================================================================
void RollMouseHandlers::dragPointTransformBox (const DragPoint& p)
{
    // The box and its notes are read but not changed here. Every event maps them afresh from their
    // stored state, so the result depends on the mouse's present place and not on the path it
    // took.
    const auto& box = roll.gesture->pointBox;
    // Handles count round the box from the corner at the start beat and high pitch: 0, 2, 4 and 6
    // are corners, 1 is the top edge, 3 the end, 5 the bottom and 7 the start. 8 moves the whole
    // box.
    const int h = box.handle;
    const double beat = RollCoordinateSteps { roll }.xToBeat (p.x);
    // Rows count downwards from key 127, so row 67 is pitch 60.
    const double pitch = 127.0 - RollCoordinateSteps { roll }.yToRow (p.y);

    const double oldWidth = box.endBeat - box.startBeat;
    const double oldHeight = box.highPitch - box.lowPitch;

    // Maps a point's beat and absolute pitch, and scales its handles, from the old box to the new.
    double newStart = box.startBeat, newEnd = box.endBeat, newLow = box.lowPitch, newHigh = box.highPitch;
    double shiftBeats = 0.0, shiftPitch = 0.0;

    if (h == 8)
    {
        const double centre = (box.startBeat + box.endBeat) / 2.0;
        // The box's centre goes to the mouse. Its beat is snapped unless Alt is held; its pitch
        // follows freely.
        shiftBeats = beat - centre;

        if (! p.alt)
            shiftBeats = RollSnapSteps { roll }.snapBeat (centre + shiftBeats, false) - centre;

        shiftPitch = pitch - (box.lowPitch + box.highPitch) / 2.0;
    }
    else
    {
        if (h == 0 || h == 6 || h == 7)
            newStart = std::min (beat, box.endBeat - kMinBoxEdgeBeats);

        if (h == 2 || h == 3 || h == 4)
            newEnd = std::max (beat, box.startBeat + kMinBoxEdgeBeats);

        if (h == 0 || h == 1 || h == 2)
            newHigh = std::max (pitch, box.lowPitch + kMinBoxEdgePitch);

        if (h == 4 || h == 5 || h == 6)
            newLow = std::min (pitch, box.highPitch - kMinBoxEdgePitch);
    }

    // A box whose points share one beat, or one pitch, has nothing to stretch in that direction.
    // The points then keep their place there and the factor stays 1, which also avoids dividing by
    // zero.
    const bool scalesBeats = h != 8 && oldWidth >= kMinBoxBeats;
    const bool scalesPitch = h != 8 && oldHeight >= kMinBoxPitch;
    const double widthFactor = oldWidth > kMinBoxBeats ? (newEnd - newStart) / oldWidth : 1.0;
    const double heightFactor = oldHeight > kMinBoxPitch ? (newHigh - newLow) / oldHeight : 1.0;

    roll.sequence->beginBatch();

    for (const auto& [id, note] : box.notes)
    {
        // Points are handled in song beats and absolute pitch, since one box can span notes with
        // different starts and pitches.
        struct Placed { PitchPoint point; double beat; double pitch; bool selected; };
        std::vector<Placed> placed;
        double earliest = note.start, latest = note.start;

        for (const auto& entry : note.points)
        {
            Placed item { entry.point, note.start + entry.point.time * note.length, note.noteNumber + entry.point.value, entry.selected };

            if (entry.selected)
            {
                if (h == 8)
                {
                    item.beat += shiftBeats;
                    item.pitch += shiftPitch;
                }
                else
                {
                    if (scalesBeats)
                        item.beat = newStart + (item.beat - box.startBeat) * widthFactor;

                    if (scalesPitch)
                        item.pitch = newLow + (item.pitch - box.lowPitch) * heightFactor;

                    if (oldWidth > kMinBoxBeats)
                        scaleHandleTimes (item.point, widthFactor);

                    if (oldHeight > kMinBoxPitch)
                    {
                        item.point.handleInY *= heightFactor;
                        item.point.handleOutY *= heightFactor;
                    }
                }
            }

            // The first point replaces the starting values, so the range comes from the points
            // themselves. Points that are not selected count as well.
            earliest = placed.empty() ? item.beat : std::min (earliest, item.beat);
            latest = placed.empty() ? item.beat : std::max (latest, item.beat);
            placed.push_back (item);
        }

        // The start can move earlier but not later than the stored one, while the end follows the
        // last point. A note from 4 to 6 whose last point goes to 5 becomes 1 beat long.
        const double start = std::min (note.start, earliest);
        const double end = std::max (latest, start + kMinNoteLength);
        const double length = std::max (kMinNoteLength, end - start);

        if (std::abs (start - note.start) > kTimingEpsilon || std::abs (end - (note.start + note.length)) > kTimingEpsilon)
            roll.sequence->setNoteTiming (id, start, length);

        std::vector<PitchPoint> points;

        for (auto& item : placed)
        {
            // Every point gets a new time, selected or not, because the note's start or length may
            // have changed under it.
            item.point.time = juce::jlimit (0.0, 1.0, (item.beat - start) / length);

            // Back from absolute pitch to an offset from the note. Points that are not selected
            // keep their stored value as it was.
            if (item.selected)
                item.point.value = item.pitch - note.noteNumber;

            points.push_back (item.point);
        }

        // Selected points may have passed others, and the curve has to be in time order before it
        // is written.
        std::stable_sort (points.begin(), points.end(), [] (const PitchPoint& a, const PitchPoint& b) { return a.time < b.time; });
        roll.sequence->setPitchPoints (id, points);
    }

    roll.sequence->endBatch();

    for (const auto& entry : box.notes)
    {
        // The LFOs are refitted and then rendered once all curves are written, and before the
        // sync, so that the local notes are read after these steps.
        RollNoteEditSteps { roll }.refitNoteLfos (entry.first);
        RollNoteEditSteps { roll }.renderExpressionLfos (entry.first);
    }

    roll.syncNotesFromModel();
    roll.repaint();
}
