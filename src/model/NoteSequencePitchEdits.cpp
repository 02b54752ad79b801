// The note store's pitch-curve point edits: insert, move, remove and handles, with the LFO span and
// chop range anchors kept naming the points they named, and the automatic end point kept last.
#include "model/NoteSequence.h"
#include "model/NoteTimeMap.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace
{
    using Lock = std::lock_guard<std::mutex>;

    /** Neighbouring points stay this far apart (note time) when a point is moved between them. */
    constexpr double neighbourGap = 0.001;
    /** A curve whose first point lies later than this gets a start point at 0. */
    constexpr double startPointThreshold = 0.01;
    /** A curve whose last point lies later than this needs no automatic end point. */
    constexpr double endPointThreshold = 0.99;
    /** A trailing origin point this close to the point before it is redundant. */
    constexpr double redundantOriginGap = 1.0e-4;
    /** The smallest end fraction that still trims a note when its first or last point goes. */
    constexpr double minTrimFraction = 1.0e-6;
    /** Remap offsets and scales closer than this to identity leave the times alone. */
    constexpr double identityTolerance = 1.0e-12;

    bool isValidIndex (int index, std::size_t count) noexcept
    {
        return index >= 0 && static_cast<std::size_t> (index) < count;
    }

    /** Raises every pitch anchor at or above `from` by one (a point was inserted at `from`). */
    void shiftAnchorsFrom (NoteData& note, std::int32_t from)
    {
        const auto shift = [from] (std::int32_t& anchor) { if (anchor >= from) ++anchor; };

        for (auto& span : note.lfoSpans)
        {
            shift (span.ai0);
            shift (span.ai1);
        }

        if (note.hasChop)
        {
            shift (note.chop.ra0);
            shift (note.chop.ra1);
        }
    }

    /** Stable reorder of the pitch points by time; the anchors follow their points. Returns the
        old-to-new index table. */
    std::vector<std::int32_t> reorderPitchPointsStably (NoteData& note)
    {
        auto& points = note.pitchPoints;
        std::vector<std::size_t> order (points.size());
        std::iota (order.begin(), order.end(), std::size_t { 0 });
        std::stable_sort (order.begin(), order.end(),
                          [&points] (std::size_t a, std::size_t b) { return points[a].time < points[b].time; });

        std::vector<PitchPoint> sorted;
        sorted.reserve (points.size());
        std::vector<std::int32_t> oldToNew (points.size(), 0);

        for (std::size_t newIndex = 0; newIndex < order.size(); ++newIndex)
        {
            sorted.push_back (points[order[newIndex]]);
            oldToNew[order[newIndex]] = static_cast<std::int32_t> (newIndex);
        }

        points = std::move (sorted);
        note.remapPitchPointAnchors (oldToNew);
        return oldToNew;
    }

    /** The time `requested` kept between lo and hi, lo winning when the two cross. */
    double keepBetween (double requested, double lo, double hi) noexcept
    {
        return lo > requested ? lo : std::min (hi, requested);
    }

    const std::vector<PitchPoint>& expressionCurveOfType (const NoteData& note, std::int32_t type)
    {
        return type == 0 ? note.pressurePoints : type == 1 ? note.slidePoints : note.panPoints;
    }
} // namespace

int NoteSequence::insertPitchPoint (std::int32_t id, double time, double value)
{
    Lock lock (mutex);
    auto* note = findNoteLocked (id);
    if (note == nullptr)
        return -1;

    auto& points = note->pitchPoints;
    const auto at = std::lower_bound (points.begin(), points.end(), time,
                                      [] (const PitchPoint& p, double t) { return p.time < t; });
    const auto k = static_cast<std::int32_t> (at - points.begin());

    points.insert (at, PitchPoint (time, value));
    shiftAnchorsFrom (*note, k);
    publishNotes();
    return k;
}

void NoteSequence::ensurePitchCurveEnds (std::int32_t id)
{
    Lock lock (mutex);
    auto* note = findNoteLocked (id);
    if (note == nullptr)
        return;

    auto& points = note->pitchPoints;
    bool changed = false;

    if (points.empty() || points.front().time > startPointThreshold)
    {
        points.insert (points.begin(), PitchPoint (0.0, 0.0));
        shiftAnchorsFrom (*note, 0);
        changed = true;
    }

    // Dropping trailing points leaves the anchors alone: users of an anchor check it against the
    // point count and treat one beyond the curve as absent.
    while (points.size() >= 2 && points.back().origin
           && std::abs (points.back().time - points[points.size() - 2].time) <= redundantOriginGap)
    {
        points.pop_back();
        changed = true;
    }

    if (points.back().time > endPointThreshold)
    {
        if (! changed)
            return;
    }
    else
    {
        double holdValue = 0.0;
        for (auto i = points.size(); i-- > 0;)
            if (! points[i].origin)
            {
                holdValue = points[i].value;
                break;
            }

        PitchPoint end (1.0, holdValue);
        end.origin = true;
        points.push_back (end);
    }

    note->sortPitchPoints();
    publishNotes();
}

int NoteSequence::movePitchPoint (std::int32_t id, int index, double time, double value)
{
    Lock lock (mutex);
    auto* note = findNoteLocked (id);
    if (note == nullptr || ! isValidIndex (index, note->pitchPoints.size()))
        return -1;

    auto& points = note->pitchPoints;
    const auto i = static_cast<std::size_t> (index);
    points[i].time = std::clamp (time, 0.0, 1.0);
    points[i].value = value;

    const bool beforeLeft = i >= 1 && points[i].time < points[i - 1].time;
    const bool afterRight = i + 1 < points.size() && points[i].time > points[i + 1].time;
    int result = index;

    if (beforeLeft || afterRight)
        result = reorderPitchPointsStably (*note)[i];

    note->syncOriginEndPoints();
    note->refitLfoSpans();
    publishNotes();
    return result;
}

void NoteSequence::movePitchPointBetweenNeighbours (std::int32_t id, int index, double time, double value)
{
    Lock lock (mutex);
    auto* note = findNoteLocked (id);
    if (note == nullptr || ! isValidIndex (index, note->pitchPoints.size()))
        return;

    auto& points = note->pitchPoints;
    const auto i = static_cast<std::size_t> (index);
    const double lo = i > 0 ? points[i - 1].time + neighbourGap : 0.0;
    const double hi = i + 1 < points.size() ? points[i + 1].time - neighbourGap : 1.0;

    points[i].time = keepBetween (time, lo, hi);
    points[i].value = value;

    note->syncOriginEndPoints();
    note->refitLfoSpans();
    publishNotes();
}

void NoteSequence::movePitchPoints (std::int32_t id, const std::vector<PitchPointMove>& moves)
{
    Lock lock (mutex);
    auto* note = findNoteLocked (id);
    if (note == nullptr)
        return;

    auto& points = note->pitchPoints;
    const auto count = points.size();
    std::vector<bool> moving (count, false);

    for (const auto& m : moves)
        if (isValidIndex (m.index, count))
            moving[static_cast<std::size_t> (m.index)] = true;

    // The bounds come only from points that do not move, so the order of the moves does not matter.
    for (const auto& m : moves)
    {
        if (! isValidIndex (m.index, count))
            continue;

        const auto i = static_cast<std::size_t> (m.index);
        double lo = 0.0, hi = 1.0;

        for (auto j = i; j-- > 0;)
            if (! moving[j])
            {
                lo = points[j].time + neighbourGap;
                break;
            }

        for (auto j = i + 1; j < count; ++j)
            if (! moving[j] && ! points[j].origin)
            {
                hi = points[j].time - neighbourGap;
                break;
            }

        points[i].time = keepBetween (m.time, lo, hi);
        points[i].value = m.value;
    }

    reorderPitchPointsStably (*note);
    note->syncOriginEndPoints();
    note->refitLfoSpans();
    publishNotes();
}

void NoteSequence::removePitchPoint (std::int32_t id, int index)
{
    Lock lock (mutex);
    auto* note = findNoteLocked (id);
    if (note == nullptr || ! isValidIndex (index, note->pitchPoints.size()))
        return;

    auto& points = note->pitchPoints;
    const auto n = points.size();
    const auto k = static_cast<std::size_t> (index);
    const double s = note->startBeat;
    const double l = note->lengthBeats;

    points.erase (points.begin() + index);

    double d = 0.0, e = 1.0;

    if (! points.empty() && l > 0.0)
    {
        if (k == n - 1)
        {
            const double f = points.back().time;

            if (f > minTrimFraction && f < 1.0)
            {
                const double newLength = std::max (l * f, NoteData::minLengthBeats);
                note->lengthBeats = newLength;
                e = l / newLength;
            }
        }
        else if (k == 0)
        {
            d = points.front().time;

            if (d > minTrimFraction && 1.0 - d > minTrimFraction)
            {
                note->startBeat = s + l * d;
                const double newLength = std::max (l * (1.0 - d), NoteData::minLengthBeats);
                note->lengthBeats = newLength;
                e = l / newLength;
            }
            else
            {
                d = 0.0;
            }
        }
    }

    note->removePitchPointAnchors (static_cast<std::int32_t> (k));

    if (std::abs (e - 1.0) >= identityTolerance || std::abs (d) >= identityTolerance)
    {
        // Re-normalise the whole note to its trimmed extent, so that nothing moves in time.
        const NoteTimeMap map { d, e };

        map.apply (note->pitchPoints);
        map.apply (note->pressurePoints);
        map.apply (note->slidePoints);
        map.apply (note->panPoints);
        note->remapRelativeRange (d, e);

        const auto remapAnchoredSpan = [&map] (auto& span, const std::vector<PitchPoint>& curve)
        {
            span.t0 = isValidIndex (span.ai0, curve.size()) ? curve[(std::size_t) span.ai0].time : map (span.t0);
            span.t1 = isValidIndex (span.ai1, curve.size()) ? curve[(std::size_t) span.ai1].time : map (span.t1);
            map.apply (span.renderedPoints);
        };

        for (auto& span : note->lfoSpans)
            remapAnchoredSpan (span, note->pitchPoints);

        for (auto& span : note->expressionLfoSpans)
            remapAnchoredSpan (span, expressionCurveOfType (*note, span.type));

        note->refitLfoSpans();
    }

    note->syncOriginEndPoints();
    publishNotes();
}

void NoteSequence::setPitchPointValue (std::int32_t id, int index, double value)
{
    Lock lock (mutex);
    auto* note = findNoteLocked (id);
    if (note == nullptr || ! isValidIndex (index, note->pitchPoints.size()))
        return;

    auto& p = note->pitchPoints[(std::size_t) index];
    p.value = value;
    p.origin = false;
    publishNotes();
}

void NoteSequence::clearPitchPointOrigin (std::int32_t id, int index)
{
    Lock lock (mutex);
    auto* note = findNoteLocked (id);
    if (note == nullptr || ! isValidIndex (index, note->pitchPoints.size()))
        return;

    auto& p = note->pitchPoints[(std::size_t) index];
    if (! p.origin)
        return;

    p.origin = false;
    publishNotes();
}

void NoteSequence::setPitchPointHandles (std::int32_t id, int index, double handleInX, double handleInY,
                                         double handleOutX, double handleOutY)
{
    Lock lock (mutex);
    auto* note = findNoteLocked (id);
    if (note == nullptr || ! isValidIndex (index, note->pitchPoints.size()))
        return;

    auto& p = note->pitchPoints[(std::size_t) index];
    p.handleInX = handleInX;
    p.handleInY = handleInY;
    p.handleOutX = handleOutX;
    p.handleOutY = handleOutY;
    publishNotes();
}

void NoteSequence::setPitchPointHandle (std::int32_t id, int index, bool incoming, double x, double y)
{
    Lock lock (mutex);
    auto* note = findNoteLocked (id);
    if (note == nullptr || ! isValidIndex (index, note->pitchPoints.size()))
        return;

    auto& p = note->pitchPoints[(std::size_t) index];
    (incoming ? p.handleInX : p.handleOutX) = x;
    (incoming ? p.handleInY : p.handleOutY) = y;
    publishNotes();
}

void NoteSequence::setPitchPointHandlesBroken (std::int32_t id, int index, bool broken)
{
    Lock lock (mutex);
    auto* note = findNoteLocked (id);
    if (note == nullptr || ! isValidIndex (index, note->pitchPoints.size()))
        return;

    // Painting-only state: it reaches the audio thread with the next publication, not its own.
    note->pitchPoints[(std::size_t) index].handlesBroken = broken;
}

void NoteSequence::clearPitchPointHandles (std::int32_t id, int index)
{
    setPitchPointHandles (id, index, 0.0, 0.0, 0.0, 0.0);
    setPitchPointHandlesBroken (id, index, false);
}

void NoteSequence::offsetPitchCurve (std::int32_t id, double semitones)
{
    Lock lock (mutex);
    auto* note = findNoteLocked (id);
    if (note == nullptr)
        return;

    for (auto& p : note->pitchPoints)
        p.value += semitones;

    publishNotes();
}

void NoteSequence::rebaseNoteToNearestSemitone (std::int32_t id)
{
    Lock lock (mutex);
    auto* note = findNoteLocked (id);
    if (note == nullptr || note->pitchPoints.empty())
        return;

    const double r = std::round (note->pitchPoints.front().value);   // halves away from zero

    // A non-finite first value has no semitone to move to.
    if (! std::isfinite (r) || r == 0.0)
        return;

    // Any shift beyond the note range lands on its edge; bounding it first keeps the int exact.
    const double range = static_cast<double> (maxNoteNumber - minNoteNumber + 1);
    const auto shift = static_cast<std::int32_t> (std::clamp (r, -range, range));
    const auto target = std::clamp (note->noteNumber + shift, minNoteNumber, maxNoteNumber);
    const auto diff = target - note->noteNumber;
    if (diff == 0)
        return;

    note->noteNumber = target;

    for (auto& p : note->pitchPoints)
        p.value -= diff;

    for (auto& span : note->lfoSpans)
    {
        span.startValue -= diff;
        span.endValue -= diff;

        for (auto& p : span.renderedPoints)
            p.value -= diff;
    }

    publishNotes();
}
