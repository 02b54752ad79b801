// Mouse handling: the expression editor's drags and releases: the body resize, the ruler's copy
// range and paste mark, box selection, and the point, group, handle and segment drags on the
// selected notes' curves (tabs 1 to 3) and on the chosen controller lane (tab 4). The press took
// the undo snapshot; a drag only writes.
#include "pianoroll/core/PianoRollEditor.h"

#include "model/NoteSequence.h"
#include "pianoroll/view/RollExpressionEditor.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include "pianoroll/view/RollExpressionGeometry.h"
#include "pianoroll/core/RollCoordinateSteps.h"
#include "pianoroll/core/RollNoteQueries.h"
#include "pianoroll/core/RollSnapSteps.h"
#include "pianoroll/core/RollNoteEditSteps.h"

namespace
{
// Each mouse step enters through dragExpressionEditor, which finds the running gesture from the
// editor's flags and hands the step to one method. Ruler and box steps change editor state alone,
// such as a mark or the selected point indices. A curve step works on a copy of the note's curve,
// writes the result to roll.sequence and then refreshes the roll's own notes. LFO rendering is
// limited by time during such a drag, so a skipped render stays pending. releaseExpressionEditor
// has to come last: it turns a dragged range into a selection, does the pending render and then
// clears the gesture flags.
constexpr int kMinBodyHeight = 60, kMaxBodyHeight = 400;
constexpr float kCreateHandleSlop = 8.0f;
// The curve range is a fraction of the note's length, the lane range is in beats. On a 4-beat note
// 0.005 is 0.02 beats.
constexpr double kMinCurveRange = 0.005, kMinLaneRange = 0.01;
constexpr double kBendLow = 0.05, kBendHigh = 0.95;
constexpr juce::uint32 kLfoRenderIntervalMs = 16;

/** Keeps the larger of the two screen offsets (Shift on a handle drag). */
void keepLargerAxis (float& dx, float& dy) noexcept
{
    // On a tie the horizontal offset stays.
    if (std::abs (dx) >= std::abs (dy))
        dy = 0.0f;
    else
        dx = 0.0f;
}

/** The handle of a point after a handle drag step: a broken point takes only the dragged side. */
void setHandle (PitchPoint& point, bool isIn, double hx, double hy, bool handleDragBreak)
{
    // The flag is set before the mirror test below, so the step that breaks the pair already
    // leaves the other side alone. Nothing here joins a broken pair again.
    if (handleDragBreak)
        point.handlesBroken = true;
    (isIn ? point.handleInX : point.handleOutX) = hx;
    (isIn ? point.handleInY : point.handleOutY) = hy;
    // An unbroken pair stays in line through the point: an in handle of (-0.1, 0.2) gives an out
    // handle of (0.1, -0.2).
    if (! point.handlesBroken)
    {
        (isIn ? point.handleOutX : point.handleInX) = -hx;
        (isIn ? point.handleOutY : point.handleInY) = -hy;
    }
}
} // namespace

// Returns true when one of the gestures below used the step. The tests run in order and the first
// match takes the step alone.
bool RollExpressionEditor::dragExpressionEditor (const PianoRollEditor::DragPoint& p)
{
    if (expressionPanelResizing)
    {
        // The distance is truncated toward zero, as whole pixels the mouse has passed.
        const int height = std::clamp (static_cast<int> (expressionResizePressY - p.y) + expressionResizeHeightAtPress, kMinBodyHeight, kMaxBodyHeight);
        // The height is worked out from the values at the press, so rounding doesn't add up over
        // many steps. Pulling up by 49.3 px from a height of 200 gives 249.
        if (height != roll.expressionPanel.expressionPanelHeight)
        {
            roll.expressionPanel.expressionPanelHeight = height;
            roll.repaint();
        }
        return true;
    }
    if (laneRangeDragging || laneMarkerDragging || noteRangeDragging || noteMarkerDragging)
    {
        dragExpressionRuler (p);
        return true;
    }
    if (laneBoxSelecting || expressionBoxSelecting)
    {
        dragExpressionMarquee (p);
        return true;
    }
    if (exprDragActive())
    {
        dragCurveGesture (p);
        return true;
    }
    return false;
}

//==================================================================================================
double RollExpressionEditor::noteFractionAt (const NoteData& note, float x, bool snap) const
{
    const float x0 = roll.beatToX (note.startBeat), x1 = roll.beatToX (note.startBeat + note.lengthBeats);
    // A note with no width on screen gives 0 instead of a division by zero.
    double f = x1 > x0 ? std::clamp ((double) ((x - x0) / (x1 - x0)), 0.0, 1.0) : 0.0;
    // Snapping works in beats, so the fraction goes to a beat and back. With a start of 2, a
    // length of 4 and f at 0.3 the beat is 3.2; if that snaps to 3, the result is 0.25. The second
    // clamp is needed because the snapped beat can lie outside the note.
    if (snap && note.lengthBeats > 0.0)
        f = std::clamp ((RollSnapSteps { roll }.snapBeat (note.startBeat + f * note.lengthBeats, false) - note.startBeat) / note.lengthBeats, 0.0, 1.0);
    return f;
}

void RollExpressionEditor::dragExpressionRuler (const PianoRollEditor::DragPoint& p)
{
    if (laneRangeDragging || laneMarkerDragging)
    {
        // Lane positions are song beats and not note fractions, held at 0 or later. Alt takes the
        // exact beat under the mouse.
        const double beat = std::max (0.0, p.alt ? RollCoordinateSteps { roll }.xToBeat (p.x) : RollSnapSteps { roll }.snapBeat (RollCoordinateSteps { roll }.xToBeat (p.x), false));
        (laneRangeDragging ? laneRangeEnd : laneMarkerBeat) = beat;
        roll.repaint();
        return;
    }
    // The note is looked up by id at each step. If it can't be found, the range end or mark keeps
    // its last value.
    const int noteId = noteRangeDragging ? noteRangeNoteId : noteMarkerNoteId;
    const NoteData* note = RollNoteQueries { roll }.findLocalNote (noteId);
    if (note == nullptr)
        return;
    (noteRangeDragging ? noteRangeEnd : noteMarkerFraction) = noteFractionAt (*note, p.x, ! p.alt);
    roll.repaint();
}

void RollExpressionEditor::dragExpressionMarquee (const PianoRollEditor::DragPoint& p)
{
    exprBoxCorner = { p.x, p.y };
    // The rectangle is built from two opposite corners in either order, so the box can be dragged
    // in any direction.
    const auto box = juce::Rectangle<float> (exprBoxAnchor, exprBoxCorner);
    const auto inside = [box] (juce::Point<float> at)
    {
        // All four edges count as inside, while Rectangle::contains would leave out the right and
        // bottom ones.
        return at.x >= box.getX() && at.x <= box.getRight() && at.y >= box.getY() && at.y <= box.getBottom();
    };
    const auto body = RollExpressionGeometry { roll }.getExpressionPanelBounds();

    if (roll.expressionPanel.expressionTab == expressionTabLane)
    {
        if (const CCLane* lane = RollExpressionGeometry { roll }.findLocalLane (roll.expressionPanel.expressionLaneId))
        {
            // The set is rebuilt at each step, so a point the box has left again drops out. The
            // indices mean something only together with the lane id stored beside them.
            selectedLanePoints.clear();
            selectedLanePointsLaneId = lane->id;
            for (int i = 0; i < (int) lane->points.size(); ++i)
            {
                const auto& pt = lane->points[(size_t) i];
                if (inside ({ roll.beatToX (pt.time), RollExpressionGeometry { roll }.expressionValueToY (pt.value, body) }))
                    selectedLanePoints.insert (i);
            }
        }
    }
    else if (const NoteData* note = RollNoteQueries { roll }.findLocalNote (roll.noteSelection.primaryNoteId))
    {
        selectedExpressionPoints.clear();
        selectedExpressionPointsNoteId = note->id;
        // Curve times are fractions of the note: on a note drawn from x 100 to 300, time 0.25 lies
        // at 150.
        const float x0 = roll.beatToX (note->startBeat), width = roll.beatToX (note->startBeat + note->lengthBeats) - x0;
        const auto curve = expressionCurveOf (*note);
        for (int i = 0; i < (int) curve.size(); ++i)
            if (inside ({ x0 + width * (float) curve[(size_t) i].time, RollExpressionGeometry { roll }.expressionValueToY (curve[(size_t) i].value, body) }))
                selectedExpressionPoints.insert (i);
    }
    roll.repaint();
}

// The result points into roll.localLanes, so don't hold it across a change to that list. It is
// null when no lane has the id.
const CCLane* RollExpressionGeometry::findLocalLane (int laneId) const noexcept
{
    for (const auto& lane : roll.localLanes)
        if (lane.id == laneId)
            return &lane;
    return nullptr;
}

//==================================================================================================
void RollExpressionEditor::dragCurveGesture (const PianoRollEditor::DragPoint& p)
{
    auto& drag = activeExprDrag();
    const NoteData* note = RollNoteQueries { roll }.findLocalNote (drag.owner);
    const auto body = RollExpressionGeometry { roll }.getExpressionPanelBounds();
    if (note == nullptr)
    {
        roll.repaint();
        return;
    }
    const float x0 = roll.beatToX (note->startBeat), width = roll.beatToX (note->startBeat + note->lengthBeats) - x0;
    // This is a copy; changes to it reach the model only through the write further down.
    auto curve = expressionCurveOf (*note);
    // The index was stored earlier in the gesture, so it is checked against the curve as it is
    // now.
    if (drag.index < 0 || drag.index >= (int) curve.size())
    {
        roll.repaint();
        return;
    }

    // Only point and group moves use the clamped y. The bend and handle branches read p.y
    // directly.
    const float y = std::clamp (p.y, body.getY(), body.getBottom());
    std::optional<std::pair<double, double>> movedPoint;   // (time, value) of a single-point move
    if (exprSegmentBend.active)
    {
        // The last point has no segment to its right.
        if (drag.index + 1 >= (int) curve.size())
            return;
        auto& a = curve[(size_t) drag.index];
        auto& b = curve[(size_t) drag.index + 1];
        const double d = b.time - a.time;
        // d and width are divisors below, so a segment or note that is almost flat in time is
        // skipped.
        if (d <= 1.0e-6 || width <= 1.0f || body.getHeight() <= 1.0f)
            return;
        // c is the mouse position within the segment, held off both ends. For points at 0.2 and
        // 0.6 and the mouse at 0.5, c is 0.75 and tc is 0.5, so the handles become 0.3 from the
        // left point and -0.1 from the right one and meet at the same spot.
        const double c = std::clamp (((p.x - x0) / width - a.time) / d, kBendLow, kBendHigh);
        const double tc = a.time + c * d, vc = RollExpressionGeometry { roll }.yToExpressionValue (p.y, body);
        // Both points are marked broken so that their outer handles, which shape the neighbouring
        // segments, needn't mirror the bend.
        a.handlesBroken = b.handlesBroken = true;
        a.handleOutX = tc - a.time;
        a.handleOutY = vc - a.value;
        b.handleInX = tc - b.time;
        b.handleInY = vc - b.value;
    }
    else if (exprHandleDrag.active)
    {
        if (! dragHandleSide (drag, p))
            return;
        auto& point = curve[(size_t) drag.index];
        const juce::Point<float> at (x0 + width * (float) point.time, RollExpressionGeometry { roll }.expressionValueToY (point.value, body));
        // The offset is measured from the point itself and not from the press, so the handle's tip
        // lands under the mouse.
        float dx = p.x - at.x, dy = p.y - at.y;
        if (p.shift)
            keepLargerAxis (dx, dy);
        // Screen y grows downward, hence the minus sign. On a note 200 px wide, 20 px to the right
        // gives a handle x of 0.1. While sidePending is set the break is held back, which keeps a
        // new pair mirrored.
        setHandle (point, drag.isIn, width > 0.0f ? dx / width : 0.0, -RollExpressionGeometry::expressionPixelsToValue (dy, body), drag.handleDragBreak && ! drag.sidePending);
    }
    else
    {
        const double t = width > 1.0f ? std::clamp ((double) ((p.x - x0) / width), 0.0, 1.0) : 0.0;
        const double v = RollExpressionGeometry { roll }.yToExpressionValue (y, body);
        if (exprGroupDrag.active)
        {
            // The origins have to be taken before the loop changes the curve.
            takeDragOrigins (drag, curve);
            const auto& exprGroupOrigins = drag.origins;
            const std::pair<double, double> exprGroupAnchor { drag.pressTime, drag.pressValue };
            for (const int i : selectedExpressionPoints)
            {
                if (i < 0 || i >= (int) curve.size() || i >= (int) exprGroupOrigins.size())
                    continue;
                // Each point moves from its origin and not from its last position, so clamping
                // loses nothing: an origin of 0.9 moved by 0.2 stops at 1.0, and pulling back to a
                // move of 0.05 gives 0.95.
                curve[(size_t) i].time = std::clamp (exprGroupOrigins[(size_t) i].first + t - exprGroupAnchor.first, 0.0, 1.0);
                curve[(size_t) i].value = std::clamp (exprGroupOrigins[(size_t) i].second + v - exprGroupAnchor.second, 0.0, 1.0);
            }
        }
        else
        {
            double time = t, value = v;
            if (expressionSnap && ! p.alt)
            {
                time = noteFractionAt (*note, p.x, true);
                const double step = RollExpressionGeometry::expressionValueSnapStep (body.getHeight());
                // Rounds to the nearest step: with a step of 0.1, 0.47 becomes 0.5.
                value = std::clamp (std::round (value / step) * step, 0.0, 1.0);
            }
            // The store keeps the point 0.001 inside its neighbours, so the curve's order holds.
            movedPoint = { time, value };
            // The value is remembered after snapping, so the default matches what was asked of the
            // store.
            rememberAutoExpressionDefault (value);
        }
    }
    // Both are read before the writes, because refreshing the roll's notes below may leave the
    // note pointer stale.
    const int noteId = note->id;
    const bool hasLfos = ! note->expressionLfoSpans.empty();
    if (movedPoint.has_value())
    {
        const int exprPointIndex = drag.index;
        switch (roll.expressionPanel.expressionTab)
        {
            case 1:  roll.sequence->movePressurePoint (noteId, exprPointIndex, movedPoint->first, movedPoint->second); break;
            case 2:  roll.sequence->moveSlidePoint (noteId, exprPointIndex, movedPoint->first, movedPoint->second); break;
            default: roll.sequence->movePanPoint (noteId, exprPointIndex, movedPoint->first, movedPoint->second); break;
        }
    }
    else
    {
        writeExpressionCurvePoints (noteId, curve);
    }
    // The render brings the roll's copy up to date before it reads the curve; a step without it
    // syncs here. Either way the copy is synced once per step.
    const bool rendered = hasLfos && renderExpressionLfosIfDue (noteId);
    // Set again at each step, so at release it tells whether the last step went without its
    // render.
    curveLfosPending = hasLfos && ! rendered;
    if (! rendered)
        roll.syncNotesFromModel();
    roll.repaint();
}

bool RollExpressionEditor::renderExpressionLfosIfDue (int noteId)
{
    const auto now = roll.tickClocks.counterMs ? roll.tickClocks.counterMs() : juce::Time::getMillisecondCounter();
    // The first step of a gesture renders at once; later ones wait until 16 ms have passed, which
    // allows about 60 renders a second.
    if (curveLfosRendered && now - lastExprLfoRender < kLfoRenderIntervalMs)
        return false;
    RollNoteEditSteps { roll }.renderExpressionLfos (noteId);
    curveLfosRendered = true;
    lastExprLfoRender = now;
    return true;
}

void RollExpressionEditor::rememberAutoExpressionDefault (double value) noexcept
{
    switch (roll.expressionPanel.expressionTab)
    {
        case 1:  roll.noteLook.autoPressure = value; break;
        case 2:  roll.noteLook.autoSlide = value; break;
        default: roll.noteLook.autoPan = value; break;
    }
}

bool RollExpressionEditor::dragHandleSide (ExpressionPointDrag& drag, const PianoRollEditor::DragPoint& p)
{
    if (! drag.sidePending)
        return true;
    // A handle pulled out of a bare point waits for 8 px, then takes the side the mouse is on, for
    // the whole drag; such a new pair stays mirrored even with Alt.
    if (juce::Point<float> (p.x, p.y).getDistanceFrom (drag.press) < kCreateHandleSlop)
        return false;
    // Strictly left of the press means the in handle. sidePending is left set on purpose of the
    // mirroring, since dragCurveGesture tests it when it calls setHandle.
    drag.isIn = p.x < drag.press.x;
    return true;
}

void RollExpressionEditor::takeDragOrigins (ExpressionPointDrag& drag, const std::vector<PitchPoint>& points)
{
    // Only the first group step records; a later call would store points that have already moved.
    if (drag.originsTaken)
        return;
    drag.originsTaken = true;
    drag.origins.clear();
    for (const auto& pt : points)
        drag.origins.emplace_back (pt.time, pt.value);
    // The anchor is the grabbed point's own position, not the mouse's, so that point follows the
    // mouse exactly: its origin and the anchor cancel out and leave t and v.
    if (drag.index >= 0 && drag.index < (int) points.size())
    {
        drag.pressTime = points[(size_t) drag.index].time;
        drag.pressValue = points[(size_t) drag.index].value;
    }
}

//==================================================================================================
//==================================================================================================
bool RollExpressionEditor::releaseExpressionEditor()
{
    // Lane point and velocity drags count here too, as this method also clears their state.
    bool ended = expressionPanelResizing || laneBoxSelecting || expressionBoxSelecting || laneDragActive() || exprDragActive()
              || velocityDragActive || laneRangeDragging || laneMarkerDragging || noteRangeDragging
              || noteMarkerDragging;
    if (! ended)
        return false;

    if (laneRangeDragging)
    {
        // The range may have been dragged leftward, so its ends are put in order first.
        const double start = std::min (laneRangeStart, laneRangeEnd), end = std::max (laneRangeStart, laneRangeEnd);
        // A range narrower than the minimum is hidden and leaves the selection as it was.
        laneRangeShown = end - start >= kMinLaneRange;
        if (laneRangeShown && RollExpressionGeometry { roll }.findLocalLane (roll.expressionPanel.expressionLaneId) != nullptr)
        {
            selectedLanePoints.clear();
            selectedLanePointsLaneId = roll.expressionPanel.expressionLaneId;
            for (const auto& ref : roll.sequence->findCCLanePointsInRange (roll.expressionPanel.expressionLaneId, start, end))
                selectedLanePoints.insert (ref.pointIndex);
        }
    }
    if (noteRangeDragging)
    {
        const double start = std::min (noteRangeStart, noteRangeEnd), end = std::max (noteRangeStart, noteRangeEnd);
        noteRangeShown = end - start >= kMinCurveRange;
        if (const NoteData* note = RollNoteQueries { roll }.findLocalNote (noteRangeNoteId); note != nullptr && noteRangeShown)
        {
            selectedExpressionPoints.clear();
            selectedExpressionPointsNoteId = note->id;
            const auto curve = expressionCurveOf (*note);
            // Points exactly on either end of the range are selected as well.
            for (int i = 0; i < (int) curve.size(); ++i)
                if (curve[(size_t) i].time >= start && curve[(size_t) i].time <= end)
                    selectedExpressionPoints.insert (i);
        }
    }
    // A drag whose last steps skipped the LFO render leaves them following the final curve.
    if (curveLfosPending)
        RollNoteEditSteps { roll }.renderExpressionLfos (activeExprDrag().owner);
    // Resetting these lets the next gesture render on its first step.
    curveLfosRendered = curveLfosPending = false;
    laneRangeDragging = laneMarkerDragging = noteRangeDragging = noteMarkerDragging = false;
    expressionPanelResizing = false;
    laneBoxSelecting = expressionBoxSelecting = false;
    clearLaneDrags();
    // This has to come after the pending render, which reads the owner from the active drag.
    clearExprDrags();
    velocityDragActive = velocityPaintActive = false;
    velocityDragNoteId = -1;
    roll.repaint();
    return true;
}
