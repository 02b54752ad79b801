// The note store's controller-lane operations on the message thread: adding, removing and editing
// lanes, appending and replacing their points, and the lane point edits of the lane editor. Every
// change advances the lane version and publishes the lanes at once (never deferred by a batch).
#include "model/NoteSequence.h"

#include <algorithm>
#include <cmath>

namespace
{
    using Lock = std::lock_guard<std::mutex>;

    /** Lane point times this close count as the same beat (re-anchoring, drag lookup). */
    constexpr double sameTimeTolerance = 1.0e-6;
    // Tighter than sameTimeTolerance because a drag looks for the time it wrote itself; the slack
    // only has to absorb rounding in ref.time + previousOffset.
    constexpr double dragMatchTolerance = 1.0e-9;
    /** A drag step this small moves no span. */
    constexpr double minDragDelta = 1.0e-12;

    // An anchor of -1 fails the first test and an index equal to count fails the second, so
    // callers can pass raw anchors.
    bool isValidIndex (int index, std::size_t count) noexcept
    {
        return index >= 0 && static_cast<std::size_t> (index) < count;
    }

    /** Clamp to 0..1; a NaN becomes 0, so that no lane stores a value the renderer cannot send. */
    double clampUnit (double v) noexcept { return v > 0.0 ? (v < 1.0 ? v : 1.0) : 0.0; }

    /** A drag never moves a point or span end below beat 0 (a NaN lands there too). */
    double notBelowZero (double beat) noexcept { return beat > 0.0 ? beat : 0.0; }

    /** Index of the first point of `points` within the tolerance of `time`, or -1. */
    std::int32_t findPointAtTime (const std::vector<PitchPoint>& points, double time) noexcept
    {
        for (std::size_t i = 0; i < points.size(); ++i)
            if (std::abs (points[i].time - time) <= sameTimeTolerance)
                return static_cast<std::int32_t> (i);

        return -1;
    }
} // namespace

// The caller must already hold the mutex. The result points into lanes itself, so it must not be
// kept across adding or removing a lane.
CCLane* NoteSequence::findLaneLocked (std::int32_t laneId) noexcept
{
    for (auto& lane : lanes)
        if (lane.id == laneId)
            return &lane;

    return nullptr;
}

// ====================================================================================== lanes

std::int32_t NoteSequence::addCCLane (std::int32_t cc, const juce::String& name)
{
    Lock lock (mutex);
    CCLane lane;
    // Lanes are addressed by this counter value and not by position, so removing one lane leaves
    // the ids of the others valid.
    lane.id = nextLaneId++;
    lane.cc = cc;
    lane.channel = 1;
    lane.name = name;
    // The count is read before the push, so the first lane asks the palette for the colour of 0
    // lanes.
    lane.colour = CCLanePalette::colourForLaneCount (lanes.size());
    lane.defaultValue = 0.5;
    lanes.push_back (std::move (lane));

    advanceAndPublishCCLanes();
    return lanes.back().id;
}

void NoteSequence::removeCCLane (std::int32_t laneId)
{
    Lock lock (mutex);
    // Comparing sizes shows whether the id matched; an unknown id neither advances the version nor
    // publishes.
    const auto before = lanes.size();
    lanes.erase (std::remove_if (lanes.begin(), lanes.end(), [laneId] (const CCLane& l) { return l.id == laneId; }),
                 lanes.end());

    if (lanes.size() != before)
        advanceAndPublishCCLanes();
}

// Returns the stored lane for direct editing, or null for an unknown id, in which case the dirty
// flag and version stay as they were. Adding or removing a lane can move the elements, so fetch
// the pointer again after either.
CCLane* NoteSequence::editCCLane (std::int32_t laneId)
{
    Lock lock (mutex);
    auto* lane = findLaneLocked (laneId);
    if (lane == nullptr)
        return nullptr;

    // The version moves now so that pollers notice; the snapshot follows at the next housekeep.
    lanesDirty = true;
    lanesVersion.fetch_add (1, std::memory_order_acq_rel);
    return lane;
}

// Merges points into the lane while the LFO spans keep naming the same old points. With old times
// 0, 1, 2 and an anchor at 2, adding 0.5 and 2 counts one earlier point, so the anchor becomes 3,
// where the old point at 2 ends up after the sort. An empty list returns before the lock and
// publishes nothing.
void NoteSequence::addCCLanePoints (std::int32_t laneId, const std::vector<PitchPoint>& points)
{
    if (points.empty())
        return;

    Lock lock (mutex);
    auto* lane = findLaneLocked (laneId);
    if (lane == nullptr)
        return;

    // Taken before the insert, because anchors are checked against the old points only.
    const auto oldCount = lane->points.size();

    // Each old anchor grows by the number of added points that sort before its point.
    if (oldCount > 0)
    {
        const auto follow = [&] (std::int32_t& anchor)
        {
            if (! isValidIndex (anchor, oldCount))
                return;

            const double t = lane->points[(std::size_t) anchor].time;
            // The comparison is strict: an added point at the same time sorts behind the old one
            // and so must not push the anchor up.
            anchor += static_cast<std::int32_t> (std::count_if (points.begin(), points.end(),
                                                                [t] (const PitchPoint& p) { return p.time < t; }));
        };

        for (auto& span : lane->lfoSpans)
        {
            follow (span.ai0);
            follow (span.ai1);
        }
    }

    // Appending and then sorting stably keeps old points ahead of added ones at equal times, which
    // is the order the anchor count above assumes.
    lane->points.insert (lane->points.end(), points.begin(), points.end());
    std::stable_sort (lane->points.begin(), lane->points.end(),
                      [] (const PitchPoint& a, const PitchPoint& b) { return a.time < b.time; });

    advanceAndPublishCCLanes();
}

// Replaces all points of a lane and looks up each span's two anchors again by time. A span
// survives only if both of its points have a counterpart in newPoints within the tolerance;
// otherwise it is erased. The new points are stored as given, neither sorted nor clamped.
void NoteSequence::reanchorCCLaneLfos (std::int32_t laneId, const std::vector<PitchPoint>& newPoints)
{
    Lock lock (mutex);
    auto* lane = findLaneLocked (laneId);
    if (lane == nullptr)
        return;

    const auto& oldPoints = lane->points;
    const auto newAnchor = [&] (std::int32_t anchor) -> std::int32_t
    {
        if (! isValidIndex (anchor, oldPoints.size()) || newPoints.empty())
            return -1;

        return findPointAtTime (newPoints, oldPoints[(std::size_t) anchor].time);
    };

    auto& spans = lane->lfoSpans;

    // Runs from the back so that an erase shifts only spans already handled. Decrementing inside
    // the condition lets the unsigned index reach 0 without wrapping in the body.
    for (auto i = spans.size(); i-- > 0;)
    {
        const auto a0 = newAnchor (spans[i].ai0);
        const auto a1 = newAnchor (spans[i].ai1);

        if (a0 >= 0 && a1 >= 0)
        {
            spans[i].ai0 = a0;
            spans[i].ai1 = a1;
        }
        else
        {
            spans.erase (spans.begin() + static_cast<std::ptrdiff_t> (i));
        }
    }

    // Must come after the loop: newAnchor reads the old times through a reference to this same
    // vector.
    lane->points = newPoints;
    advanceAndPublishCCLanes();
}

// ====================================================================================== lane points

std::vector<CCLanePointRef> NoteSequence::findCCLanePointsInRange (std::int32_t laneId, double from, double to) const
{
    Lock lock (mutex);
    std::vector<CCLanePointRef> refs;

    for (const auto& lane : lanes)
    {
        if (lane.id != laneId)
            continue;

        // Visits every point instead of stopping at the first one past `to`, since the points may
        // be out of order. Both bounds are inclusive. The index and time recorded here are what
        // commitCCLanePointDrag later uses to find the points and their spans.
        for (std::size_t i = 0; i < lane.points.size(); ++i)
        {
            const double t = lane.points[i].time;
            if (from <= t && t <= to)
                refs.push_back ({ static_cast<int> (i), t });
        }

        break;
    }

    return refs;
}

void NoteSequence::insertCCLanePoint (std::int32_t laneId, double beat, double value)
{
    Lock lock (mutex);
    auto* lane = findLaneLocked (laneId);
    if (lane == nullptr)
        return;

    // A linear search: moveCCLanePoint may have left the points out of order.
    auto& points = lane->points;
    // The new point goes ahead of an existing one at the same beat. With times 0, 1, 2, inserting
    // at 1 gives k = 1, so an anchor of 1 becomes 2 and an anchor of 0 stays.
    const auto at = std::find_if (points.begin(), points.end(), [beat] (const PitchPoint& p) { return p.time >= beat; });
    // Worked out before the insert, which invalidates the iterator.
    const auto k = static_cast<std::int32_t> (at - points.begin());
    points.insert (at, PitchPoint (beat, clampUnit (value)));

    for (auto& span : lane->lfoSpans)
    {
        if (span.ai0 >= k) ++span.ai0;
        if (span.ai1 >= k) ++span.ai1;
    }

    advanceAndPublishCCLanes();
}

void NoteSequence::removeCCLanePoint (std::int32_t laneId, int index)
{
    Lock lock (mutex);
    auto* lane = findLaneLocked (laneId);
    if (lane == nullptr || ! isValidIndex (index, lane->points.size()))
        return;

    // Spans anchored on the removed point go with it, and higher anchors drop by one: removing
    // index 2 erases a span over 2..4 and turns one over 3..5 into 2..4.
    lane->points.erase (lane->points.begin() + index);
    auto& spans = lane->lfoSpans;

    for (auto i = spans.size(); i-- > 0;)
    {
        auto& span = spans[i];

        if (span.ai0 == index || span.ai1 == index)
        {
            spans.erase (spans.begin() + static_cast<std::ptrdiff_t> (i));
            continue;
        }

        if (span.ai0 > index) --span.ai0;
        if (span.ai1 > index) --span.ai1;
    }

    advanceAndPublishCCLanes();
}

// Writes the point in place without sorting, so its index and the span anchors keep naming the
// same point between calls. The value is clamped to 0..1, the beat is stored as given.
void NoteSequence::moveCCLanePoint (std::int32_t laneId, int index, double beat, double value)
{
    Lock lock (mutex);
    auto* lane = findLaneLocked (laneId);
    if (lane == nullptr || ! isValidIndex (index, lane->points.size()))
        return;

    auto& p = lane->points[(std::size_t) index];
    p.time = beat;
    p.value = clampUnit (value);
    advanceAndPublishCCLanes();
}

void NoteSequence::commitCCLanePointDrag (std::int32_t laneId, const std::vector<CCLanePointRef>& refs,
                                          double previousOffset, double newOffset)
{
    Lock lock (mutex);
    auto* lane = findLaneLocked (laneId);
    if (lane == nullptr)
        return;

    auto& points = lane->points;

    for (const auto& ref : refs)
    {
        // Points are found by where the previous step left them, not by index. A point collected
        // at 2.0 with previousOffset 0.5 and newOffset 0.75 is looked up at 2.5 and written to
        // 2.75.
        const double current = ref.time + previousOffset;
        const auto it = std::find_if (points.begin(), points.end(),
                                      [current] (const PitchPoint& p) { return std::abs (p.time - current) <= dragMatchTolerance; });
        if (it != points.end())
            it->time = notBelowZero (ref.time + newOffset);
    }

    std::sort (points.begin(), points.end(), [] (const PitchPoint& a, const PitchPoint& b) { return a.time < b.time; });

    // The spans already contain the previous offset, so they move by the difference only: 0.25
    // when the offset goes from 0.5 to 0.75.
    const double d = newOffset - previousOffset;

    // Spans are matched by the indices their points had when the drag collected them.
    if (std::abs (d) > minDragDelta)
    {
        const auto collected = [&refs] (std::int32_t anchor)
        {
            return std::any_of (refs.begin(), refs.end(), [anchor] (const CCLanePointRef& r) { return r.pointIndex == anchor; });
        };

        for (auto& span : lane->lfoSpans)
        {
            const bool m0 = collected (span.ai0);
            const bool m1 = collected (span.ai1);

            if (m0) span.t0 = notBelowZero (span.t0 + d);
            if (m1) span.t1 = notBelowZero (span.t1 + d);

            // The rendered shape shifts as a whole even if just one end was dragged.
            if (m0 || m1)
                for (auto& p : span.renderedPoints)
                    p.time = notBelowZero (p.time + d);
        }
    }

    advanceAndPublishCCLanes();
}

void NoteSequence::setCCLaneLabel (std::int32_t laneId, const juce::String& label)
{
    Lock lock (mutex);
    auto* lane = findLaneLocked (laneId);
    if (lane == nullptr)
        return;

    lane->label = label;
    advanceAndPublishCCLanes();
}

std::shared_ptr<const NoteSequence::PublishedCCLanes> NoteSequence::getPublishedCCLanes() const
{
    // The returned shared pointer keeps this snapshot alive after the lock is released, even if a
    // newer one is published meanwhile.
    Lock lock (mutex);
    return currentLanesOwner;
}
