// Mouse handling: drags in a controller lane of the expression editor: a point, the selected points
// as a group, a point's Bezier handle, a segment bent by its handles, the box that selects points,
// and the copy range and paste mark of the header strip. Lanes are never re-sorted, so a moved
// point stays between its unmoved neighbours and LFO spans anchored on it follow it.
#include "pianoroll/core/PianoRollEditor.h"
#include "pianoroll/mouse/RollMouseHandlers.h"

#include "model/CurveEvaluation.h"
#include "model/NoteSequence.h"
#include "modulation/LfoRendering.h"
#include "pianoroll/view/RollExpressionEditor.h"
#include "pianoroll/mouse/RollGesture.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <set>
#include "pianoroll/core/RollCoordinateSteps.h"
#include "pianoroll/view/RollExpressionGeometry.h"

namespace
{
constexpr float kHandleSideSlop = 8.0f;     // px before a new handle picks its side
constexpr double kNeighbourGap = 0.001;     // beats kept between a moved point and the next
// In beats. A shorter segment is not bent, which also keeps the division by its length sound, and
// an LFO span of this width or less is not rendered again.
constexpr double kShortestSegment = 0.001;
// Where along a segment the bend may sit, as a fraction of its length. Staying off 0 and 1 leaves
// both handles some length: at 0.05 they take 5 and 95 percent of the segment.
constexpr double kBendMin = 0.05, kBendMax = 0.95;
constexpr double kLfoFrameRange = 12.0, kLfoFrameOffset = 6.0;   // lane 0..1 shown as -6..+6

// Lane value 0 becomes -6, 0.5 becomes 0 and 1 becomes +6.
double toFrame (double v) noexcept { return v * kLfoFrameRange - kLfoFrameOffset; }
// The inverse of toFrame, held to the lane's range: +7 would give 13/12 and becomes 1.
double fromFrame (double v) noexcept { return juce::jlimit (0.0, 1.0, (v + kLfoFrameOffset) / kLfoFrameRange); }

/** The beats a moved point at `index` may take: after its left neighbour and before its right one,
    both unmoved; when the room is too small to keep the gap the point keeps `fallback`. */
double keepBetweenNeighbours (const std::vector<PitchPoint>& points, int index, double beat, double fallback,
                              const std::set<int>& moving)
{
    int left = index - 1, right = index + 1;
    // Points that move along are no limit, so the search steps over them to the nearest unmoved
    // one.
    while (left >= 0 && moving.count (left) != 0)
        --left;
    while (right < static_cast<int> (points.size()) && moving.count (right) != 0)
        ++right;

    // Each moved point in between needs a gap of its own. With points 3 and 4 moving and index 4,
    // left is 2 and movedLeft is 1, so point 4 stays 0.002 beats after point 2 and leaves room for
    // point 3 at 0.001.
    const int movedLeft = index - left - 1, movedRight = right - index - 1;   // moved points in between
    const double lo = left >= 0 ? points[(size_t) left].time + kNeighbourGap * (movedLeft + 1) : 0.0;
    const double hi = right < static_cast<int> (points.size()) ? points[(size_t) right].time - kNeighbourGap * (movedRight + 1)
                                                               : std::numeric_limits<double>::max();
    // jlimit needs its lower limit not to exceed the upper one, so a room too small is settled
    // before it.
    if (lo > hi)
        return fallback;

    return juce::jlimit (lo, hi, std::max (0.0, beat));
}
} // namespace

// Copies lanes and version together, so the version belongs to the copy. The drags edit the
// sequence's lane, not localLanes, and call this after their last write so that the repaint shows
// it.
void RollMouseHandlers::takeLanesFromStore()
{
    roll.localLanes = roll.sequence->getCCLanes();
    roll.localLanesVersion = roll.sequence->getCCLanesVersion();
}

// Answers false when no lane drag is running, and true for a running one even if its step changed
// nothing. The plain point drag is the fallback, so a new kind of drag has to be tested before it.
bool RollMouseHandlers::dragControllerLane (const DragPoint& p)
{
    auto& editor = *roll.expressionEditor;
    if (! editor.laneDragActive() || editor.activeLaneDrag().owner < 0)
        return false;

    if (editor.laneHandleDrag.active)
        dragLaneHandle (p);
    else if (editor.laneSegmentBend.active)
        dragLaneSegmentBend (p);
    else if (editor.laneGroupDrag.active)
        dragLaneGroup (p);
    else
        dragLanePoint (p);

    return true;
}

// Turns the pointer into a snapped pair of beat and lane value. The limits set by neighbouring
// points are not applied here; the callers add them.
std::pair<double, double> RollMouseHandlers::laneDragTarget (const DragPoint& p) const
{
    const auto body = RollExpressionGeometry { roll }.getExpressionPanelBounds();
    return roll.expressionEditor->snapExpressionInsert (RollCoordinateSteps { roll }.xToBeat (p.x), RollExpressionGeometry { roll }.yToExpressionValue (p.y, body), p.alt, body);
}

void RollMouseHandlers::dragLanePoint (const DragPoint& p)
{
    const int laneId = roll.expressionEditor->lanePointDrag.owner, index = roll.expressionEditor->lanePointDrag.index;
    const CCLane* lane = roll.sequence->editCCLane (laneId);

    // The lane or the point may have gone since the press, so the index is checked at each step of
    // the drag.
    if (lane == nullptr || index < 0 || index >= static_cast<int> (lane->points.size()))
    {
        roll.repaint();
        return;
    }

    const auto [beat, value] = laneDragTarget (p);
    // The point's present time is the fallback, so without room between its neighbours it still
    // moves in value.
    const double kept = keepBetweenNeighbours (lane->points, index, beat, lane->points[(size_t) index].time, { index });
    roll.sequence->moveCCLanePoint (laneId, index, kept, value);
    // The spans read the moved point from the store, so this follows the move, and it precedes the
    // copy, which has to include the newly rendered spans.
    followLaneAnchors (laneId, { index });
    takeLanesFromStore();
    roll.repaint();
}

// Places the group from its origins at the press plus one shift, not from the previous step.
// Snapping and limits therefore do not add up, and moving the pointer back brings the group back.
void RollMouseHandlers::dragLaneGroup (const DragPoint& p)
{
    const int laneId = roll.expressionEditor->laneGroupDrag.owner;
    const CCLane* lane = roll.sequence->editCCLane (laneId);

    if (lane == nullptr)
        return;

    // The group's origins are those of the press: taken at its first step. Each press starts a new
    // drag record, so a later drag begun at the same spot takes the selection it has then.
    if (! roll.expressionEditor->laneGroupDrag.originsTaken)
    {
        roll.expressionEditor->laneGroupDrag.originsTaken = true;
        roll.gesture->laneGroupOrigins.clear();

        // A selected index that the lane no longer has is skipped, so the origins name existing
        // points at this moment.
        for (const int i : roll.expressionEditor->selectedLanePoints)
            if (i >= 0 && i < static_cast<int> (lane->points.size()))
                roll.gesture->laneGroupOrigins[i] = { lane->points[(size_t) i].time, lane->points[(size_t) i].value };

        const auto anchor = roll.gesture->laneGroupOrigins.find (roll.expressionEditor->laneGroupDrag.index);
        roll.gesture->laneGroupAnchor = anchor != roll.gesture->laneGroupOrigins.end() ? anchor->second : std::pair<double, double> {};
    }

    if (roll.gesture->laneGroupOrigins.empty())
        return;

    const auto [beat, value] = laneDragTarget (p);
    double dBeat = beat - roll.gesture->laneGroupAnchor.first;
    const double dValue = value - roll.gesture->laneGroupAnchor.second;

    // One shift for the whole group, limited so that no moved point passes an unmoved one.
    std::set<int> moving;
    for (const auto& entry : roll.gesture->laneGroupOrigins)
        moving.insert (entry.first);

    double lo = -std::numeric_limits<double>::max(), hi = std::numeric_limits<double>::max();
    for (const auto& [index, origin] : roll.gesture->laneGroupOrigins)
    {
        // Beats far out on both sides make keepBetweenNeighbours answer its limits. A point from
        // beat 2.0 with an unmoved left neighbour at 1.0 gets 1.001, so the group may shift by
        // -0.999 at most; the tightest limit of the group wins.
        const double allowedLo = keepBetweenNeighbours (lane->points, index, -1.0e12, origin.first, moving);
        const double allowedHi = keepBetweenNeighbours (lane->points, index, 1.0e12, origin.first, moving);
        lo = std::max (lo, allowedLo - origin.first);
        hi = std::min (hi, allowedHi - origin.first);
    }

    // Points already closer than the gap can ask for opposite shifts. The group then keeps its
    // beats and moves in value alone.
    dBeat = lo > hi ? 0.0 : juce::jlimit (lo, hi, dBeat);

    // The value is limited point by point, unlike the beat. Origins 0.9 and 0.5 raised by 0.2
    // become 1.0 and 0.7, and since the origins are kept, lowering the pointer restores their
    // distance.
    for (const auto& [index, origin] : roll.gesture->laneGroupOrigins)
        roll.sequence->moveCCLanePoint (laneId, index, std::max (0.0, origin.first + dBeat),
                                   juce::jlimit (0.0, 1.0, origin.second + dValue));

    followLaneAnchors (laneId, moving);
    takeLanesFromStore();
    roll.repaint();
}

// Writes the handle as an offset from its point, in beats and lane values, straight into the
// stored lane. Unless the pair is broken, the opposite handle becomes its mirror image.
void RollMouseHandlers::dragLaneHandle (const DragPoint& p)
{
    auto& drag = roll.expressionEditor->laneHandleDrag;

    if (drag.sidePending)
    {
        // Nothing is written until the pointer has left the press by 8 px. sidePending stays set
        // here, so coming back inside that distance leaves the handles as last written.
        if (drag.press.getDistanceFrom ({ p.x, p.y }) < kHandleSideSlop)
            return;

        drag.isIn = drag.press.x > p.x;   // the side follows the mouse for the whole drag
    }

    CCLane* lane = roll.sequence->editCCLane (drag.owner);

    if (lane == nullptr || drag.index < 0 || drag.index >= static_cast<int> (lane->points.size()))
    {
        roll.repaint();
        return;
    }

    const auto body = RollExpressionGeometry { roll }.getExpressionPanelBounds();
    auto& point = lane->points[(size_t) drag.index];
    float dx = p.x - roll.beatToX (point.time), dy = p.y - RollExpressionGeometry { roll }.expressionValueToY (point.value, body);

    // Shift keeps the longer direction and zeroes the other; at equal lengths the handle stays
    // horizontal.
    if (p.shift)
        (std::abs (dx) >= std::abs (dy) ? dy : dx) = 0.0f;

    // The lower limit of 1 px keeps a tiny zoom from dividing by almost nothing.
    const double hx = dx / std::max (1.0f, RollCoordinateSteps { roll }.getPixelsPerBeat());
    // Screen y grows downwards and values grow upwards, hence the minus.
    const double hy = -dy / std::max (1.0f, RollExpressionGeometry { roll }.expressionValueToHeight (1.0, body));

    // A handle whose side is still pending does not break the pair, so both sides are pulled out
    // together.
    if (drag.handleDragBreak && ! drag.sidePending)
        point.handlesBroken = true;

    auto& dragged = drag.isIn ? point.handleInX : point.handleOutX;
    auto& draggedY = drag.isIn ? point.handleInY : point.handleOutY;
    dragged = hx;
    draggedY = hy;

    // A handle at 0.25 beats and 0.1 up puts the opposite one at -0.25 and -0.1.
    if (! point.handlesBroken)
    {
        (drag.isIn ? point.handleOutX : point.handleInX) = -hx;
        (drag.isIn ? point.handleOutY : point.handleInY) = -hy;
    }

    takeLanesFromStore();
    roll.repaint();
}

// Puts the ends of both facing handles at one spot under the pointer, so the segment bends towards
// it while its two points stay.
void RollMouseHandlers::dragLaneSegmentBend (const DragPoint& p)
{
    CCLane* lane = roll.sequence->editCCLane (roll.expressionEditor->laneSegmentBend.owner);
    const int i = roll.expressionEditor->laneSegmentBend.index;

    if (lane != nullptr && i >= 0 && i + 1 < static_cast<int> (lane->points.size()))
    {
        auto& a = lane->points[(size_t) i];
        auto& b = lane->points[(size_t) i + 1];
        const double d = b.time - a.time;

        if (d >= kShortestSegment)
        {
            const auto body = RollExpressionGeometry { roll }.getExpressionPanelBounds();
            const double perValue = std::max (1.0f, RollExpressionGeometry { roll }.expressionValueToHeight (1.0, body));
            const double f = juce::jlimit (kBendMin, kBendMax, (RollCoordinateSteps { roll }.xToBeat (p.x) - a.time) / d);
            // With a at beat 4, b at 8 and the pointer at 5, f is 0.25: the out handle is 1 beat
            // and the in handle 1 - 4 = -3, so both end at beat 5. The heights are measured from
            // each point's own value for the same reason.
            a.handleOutX = f * d;
            a.handleOutY = (RollExpressionGeometry { roll }.expressionValueToY (a.value, body) - p.y) / perValue;
            b.handleInX = f * d - d;
            b.handleInY = (RollExpressionGeometry { roll }.expressionValueToY (b.value, body) - p.y) / perValue;
            takeLanesFromStore();
        }
    }

    roll.repaint();
}

// Spans name their anchors by index, so the caller passes the indices of the points it moved. Both
// ends are brought up to date before the span is rendered, once, even when both moved.
void RollMouseHandlers::followLaneAnchors (int laneId, const std::set<int>& moved)
{
    CCLane* lane = roll.sequence->editCCLane (laneId);

    if (lane == nullptr)
        return;

    const auto count = static_cast<int> (lane->points.size());

    for (auto& span : lane->lfoSpans)
    {
        bool changed = false;

        if (moved.count (span.ai0) != 0 && span.ai0 < count)
        {
            span.t0 = lane->points[(size_t) span.ai0].time;
            span.startValue = lane->points[(size_t) span.ai0].value;
            changed = true;
        }

        if (moved.count (span.ai1) != 0 && span.ai1 < count)
        {
            span.t1 = lane->points[(size_t) span.ai1].time;
            span.endValue = lane->points[(size_t) span.ai1].value;
            changed = true;
        }

        if (changed)
            rerenderLaneSpan (lane->points, span);
    }
}

// Renders the span as if it ran from 0 to 1 in time and from -6 to +6 in value, then scales the
// points back to the lane. lanePoints must already hold the moved anchors, as the base curve is
// read from them.
void RollMouseHandlers::rerenderLaneSpan (const std::vector<PitchPoint>& lanePoints, LfoSpan& span)
{
    const double t0 = span.t0, width = span.t1 - span.t0;

    // A span without rendered points gets none here, and one too narrow keeps those it has.
    if (span.renderedPoints.empty() || width <= kShortestSegment)
        return;

    // The copy carries over the span's other settings; its ends are converted because the base
    // below answers in the same frame.
    LfoSpan unit = span;
    unit.t0 = 0.0;
    unit.t1 = 1.0;
    unit.startValue = toFrame (span.startValue);
    unit.endValue = toFrame (span.endValue);
    unit.renderedPoints.clear();

    const auto base = [&lanePoints, t0, width] (double u)
    { return toFrame (expressionCurveValueAt (lanePoints, t0 + juce::jlimit (0.0, 1.0, u) * width)); };

    auto rendered = renderLfoToPoints (unit, base);

    for (auto& point : rendered)
    {
        point.time = t0 + width * point.time;
        point.value = fromFrame (point.value);
        point.handleInX *= width;
        point.handleOutX *= width;
        // Handles are offsets, so they are scaled without the shift of 6: a height of 3 in the
        // frame is 0.25 in the lane.
        point.handleInY /= kLfoFrameRange;
        point.handleOutY /= kLfoFrameRange;
    }

    span.renderedPoints = std::move (rendered);
}

