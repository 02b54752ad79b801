// Record operations of a note: default curves, sorting, and keeping LFO spans and the chop range
// attached to the pitch points that anchor them.
#include "model/NoteData.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace
{
    /** A span end is re-anchored to a pitch point only when one lies closer than this (note time). */
    constexpr double spanAnchorRadius = 0.02;
    /** A chop range end is re-anchored only to a pitch point at (practically) the same time. */
    constexpr double chopAnchorTolerance = 1.0e-6;
    /** Widths and value offsets at or below this count as zero when refitting spans. */
    constexpr double refitEpsilon = 1.0e-9;

    void appendDefaultCurve (std::vector<PitchPoint>& points, double value)
    {
        if (! points.empty())
            return;

        points.emplace_back (0.0, value);
        points.emplace_back (1.0, value);
    }

    /** Index of the point nearest to t among those closer than `radius`, the lower index on ties; -1 if none. */
    std::int32_t nearestPointWithin (const std::vector<PitchPoint>& points, double t, double radius)
    {
        std::int32_t best = -1;
        double bestDistance = 0.0;

        for (std::size_t i = 0; i < points.size(); ++i)
        {
            const double d = std::abs (points[i].time - t);

            if (d < radius && (best < 0 || d < bestDistance))
            {
                best = static_cast<std::int32_t> (i);
                bestDistance = d;
            }
        }

        return best;
    }

    std::int32_t reanchorSpanEnd (const std::vector<PitchPoint>& points, double t, std::int32_t oldIndex)
    {
        const auto n = static_cast<std::int32_t> (points.size());
        const auto nearest = nearestPointWithin (points, t, spanAnchorRadius);

        if (nearest >= 0)
            return nearest;

        return (oldIndex >= 0 && oldIndex < n) ? oldIndex : -1;
    }

    /** Chop range anchor: the first point at t; else the old index while it is below the count, else -1. */
    std::int32_t reanchorChopEnd (const std::vector<PitchPoint>& points, double t, std::int32_t oldIndex)
    {
        for (std::size_t i = 0; i < points.size(); ++i)
            if (std::abs (points[i].time - t) <= chopAnchorTolerance)
                return static_cast<std::int32_t> (i);

        return oldIndex < static_cast<std::int32_t> (points.size()) ? oldIndex : -1;
    }

    bool isValidIndex (std::int32_t index, std::size_t count) noexcept
    {
        return index >= 0 && static_cast<std::size_t> (index) < count;
    }

    /** Moves the span's ends to [e, f]; its rendered times follow proportionally unless either width
        is degenerate (a zero-width span takes the new ends without rescaling). */
    template <typename Span>
    void moveSpanEnds (Span& span, double e, double f)
    {
        if (span.t1 - span.t0 > refitEpsilon && f - e > refitEpsilon)
        {
            const double ratio = (f - e) / (span.t1 - span.t0);

            for (auto& p : span.renderedPoints)
                p.time = ratio * (p.time - span.t0) + e;
        }

        span.t0 = e;
        span.t1 = f;
    }
} // namespace

void NoteData::copyDesignFrom (const NoteData& other)
{
    ghosted = other.ghosted;
    hasCustomColours = other.hasCustomColours;
    colourA = other.colourA;
    colourB = other.colourB;
    usesDefaultDesign = other.usesDefaultDesign;
    expressionColourMode = other.expressionColourMode;
    expressionGradient = other.expressionGradient;
    gradientStops = other.gradientStops;
    exprCCLane = other.exprCCLane;
    lineWidth = other.lineWidth;
    hasPointColour = other.hasPointColour;
    pointColour = other.pointColour;
}

void NoteData::ensurePressureCurve() { appendDefaultCurve (pressurePoints, defaultPressure); }
void NoteData::ensureSlideCurve()    { appendDefaultCurve (slidePoints, defaultSlide); }
void NoteData::ensurePanCurve()      { appendDefaultCurve (panPoints, defaultPan); }

void NoteData::sortPitchPoints()
{
    std::sort (pitchPoints.begin(), pitchPoints.end(),
               [] (const PitchPoint& a, const PitchPoint& b) { return a.time < b.time; });
}

void NoteData::reanchorLfoSpans()
{
    for (auto& span : lfoSpans)
    {
        span.ai0 = reanchorSpanEnd (pitchPoints, span.t0, span.ai0);
        span.ai1 = reanchorSpanEnd (pitchPoints, span.t1, span.ai1);
    }

    if (hasChop)
    {
        if (chop.ra0 >= 0)
            chop.ra0 = reanchorChopEnd (pitchPoints, chop.rangeStart, chop.ra0);

        if (chop.ra1 >= 0)
            chop.ra1 = reanchorChopEnd (pitchPoints, chop.rangeEnd, chop.ra1);
    }
}

void NoteData::refitLfoSpans()
{
    const auto n = pitchPoints.size();

    for (auto& span : lfoSpans)
    {
        const bool valid0 = isValidIndex (span.ai0, n);
        const bool valid1 = isValidIndex (span.ai1, n);

        // 1. Values to follow.
        double b = 0.0, a = 0.0;
        bool follow = false;

        if (valid0 && valid1)
        {
            b = pitchPoints[(std::size_t) span.ai0].value - span.startValue;
            a = pitchPoints[(std::size_t) span.ai1].value - span.endValue;
            follow = std::abs (b) > refitEpsilon || std::abs (a) > refitEpsilon;
        }

        // 2.-3. New ends.
        const double e = valid0 ? pitchPoints[(std::size_t) span.ai0].time : span.t0;
        const double f = valid1 ? pitchPoints[(std::size_t) span.ai1].time : span.t1;

        if (e != span.t0 || f != span.t1)
            moveSpanEnds (span, e, f);

        // 4. Follow the values, ramping from b at t0 to a at t1.
        if (follow)
        {
            const double width = span.t1 - span.t0;

            for (auto& p : span.renderedPoints)
            {
                const double g = width > refitEpsilon ? std::clamp ((p.time - span.t0) / width, 0.0, 1.0) : 0.0;
                p.value += b + (a - b) * g;
            }

            span.startValue += b;
            span.endValue += a;
        }
    }

    for (auto& span : expressionLfoSpans)
    {
        const auto& curve = span.type == 0 ? pressurePoints
                          : span.type == 1 ? slidePoints
                                           : panPoints;
        const auto count = curve.size();

        const double e = isValidIndex (span.ai0, count) ? curve[(std::size_t) span.ai0].time : span.t0;
        const double d = isValidIndex (span.ai1, count) ? curve[(std::size_t) span.ai1].time : span.t1;

        if (e == span.t0 && d == span.t1)
            continue;

        moveSpanEnds (span, e, d);
    }

    if (hasChop)
    {
        if (isValidIndex (chop.ra0, n))
            chop.rangeStart = pitchPoints[(std::size_t) chop.ra0].time;

        if (isValidIndex (chop.ra1, n))
            chop.rangeEnd = pitchPoints[(std::size_t) chop.ra1].time;
    }
}

void NoteData::remapRelativeRange (double offset, double scale)
{
    if (! hasChop || chop.ra0 >= 0 || chop.ra1 >= 0)
        return;

    chop.rangeStart = std::clamp ((chop.rangeStart - offset) * scale, 0.0, 1.0);
    chop.rangeEnd = std::clamp ((chop.rangeEnd - offset) * scale, 0.0, 1.0);
}

void NoteData::removePitchPointAnchors (std::int32_t removedIndex)
{
    const auto k = removedIndex;

    for (auto i = lfoSpans.size(); i-- > 0;)
    {
        auto& span = lfoSpans[i];

        if (span.ai0 == k || span.ai1 == k)
        {
            lfoSpans.erase (lfoSpans.begin() + static_cast<std::ptrdiff_t> (i));
            continue;
        }

        if (span.ai0 > k) --span.ai0;
        if (span.ai1 > k) --span.ai1;
    }

    if (! hasChop)
        return;

    // The range end falls back to the point before the deleted one; the start keeps its index and
    // so names the point that followed the deleted one.
    if (chop.ra1 == k)
        chop.ra1 = k - 1;
    else if (chop.ra1 > k)
        --chop.ra1;

    if (chop.ra0 > k)
        --chop.ra0;

    if (chop.ra0 >= 0 && chop.ra1 >= 0 && chop.ra0 >= chop.ra1)
    {
        hasChop = false;
        chop.ra0 = -1;
        chop.ra1 = -1;
    }
}

void NoteData::remapPitchPointAnchors (const std::vector<std::int32_t>& oldToNew)
{
    const auto remap = [&oldToNew] (std::int32_t& anchor)
    {
        if (anchor >= 0 && static_cast<std::size_t> (anchor) < oldToNew.size())
            anchor = oldToNew[static_cast<std::size_t> (anchor)];
    };

    for (auto& span : lfoSpans)
    {
        remap (span.ai0);
        remap (span.ai1);
    }

    if (hasChop)
    {
        remap (chop.ra0);
        remap (chop.ra1);
    }
}

void NoteData::syncOriginEndPoints()
{
    std::size_t lastOrdinary = pitchPoints.size();

    for (auto i = pitchPoints.size(); i-- > 0;)
    {
        if (! pitchPoints[i].origin)
        {
            lastOrdinary = i;
            break;
        }
    }

    if (lastOrdinary == pitchPoints.size())
        return;

    const double holdValue = pitchPoints[lastOrdinary].value;

    for (auto i = lastOrdinary + 1; i < pitchPoints.size(); ++i)
    {
        pitchPoints[i].time = 1.0;
        pitchPoints[i].value = holdValue;
    }
}
