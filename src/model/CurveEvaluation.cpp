// Curve evaluation and the note and lane readers built on it.
#include "model/CurveEvaluation.h"
#include "model/CCLane.h"

#include <algorithm>
#include <cmath>

namespace
{
    /** A segment (or a first point's distance from time 0) narrower than this holds its left value:
        no division by a near-zero width. */
    constexpr double minSegmentWidth = 1.0e-4;
    /** What an expression or lane curve without points reads. */
    constexpr double emptyExpressionValue = 0.5;
    /** The straightness test's margins: a piece narrower than this is treated as this wide, and
        points this close to an end belong to that end. */
    constexpr double minStraightPieceWidth = 1.0e-12;
    constexpr double straightEndMargin = 1.0e-9;

    /** Clamp to lo..hi; a NaN becomes lo, so that it cannot spread into the Bezier inversion. */
    inline double clampOrLow (double v, double lo, double hi) noexcept
    {
        return v > lo ? (v < hi ? v : hi) : lo;
    }

    inline double bezierX (double s, double x1, double x2) noexcept
    {
        const double m = 1.0 - s;
        return 3.0 * m * m * s * x1 + 3.0 * m * s * s * x2 + s * s * s;
    }

    /** X'(s), the slope of the horizontal Bezier. */
    inline double bezierXDerivative (double s, double x1, double x2) noexcept
    {
        const double m = 1.0 - s;
        return 3.0 * m * m * x1 + 6.0 * m * s * (x2 - x1) + 3.0 * s * s * (1.0 - x2);
    }

    /** Bezier segment in unit time: horizontal controls 0, x1, x2, 1, vertical y0..y3, at fraction u. */
    inline double bezierSegment (double u, double x1, double x2,
                                 double y0, double y1, double y2, double y3) noexcept
    {
        const double s = solveBezierParameter (u, x1, x2);
        return bezierValue (s, y0, y1, y2, y3);
    }

    /** Index i in 1..n-1 of the first of the first n points whose time is greater than x
        (bisection). Callers have made sure that points[0].time < x < points[n - 1].time. */
    inline std::size_t firstPointAfter (const std::vector<PitchPoint>& points, std::size_t n, double x) noexcept
    {
        std::size_t lo = 0, hi = n; // the answer lies in [lo, hi)

        while (lo < hi)
        {
            const std::size_t mid = lo + (hi - lo) / 2;

            if (points[mid].time > x)
                hi = mid;
            else
                lo = mid + 1;
        }

        // Guards against unsorted input or a NaN x: stay inside the curve.
        return std::clamp<std::size_t> (lo, 1, n - 1);
    }

    template <typename Span>
    const Span* firstSpanAt (const std::vector<Span>& spans, double t) noexcept
    {
        for (const auto& span : spans)
            if (span.t0 <= t && t <= span.t1 && ! span.renderedPoints.empty())
                return &span;

        return nullptr;
    }

    const ExpressionLfoSpan* firstExpressionSpanAt (const std::vector<ExpressionLfoSpan>& spans,
                                                    std::int32_t type, double t) noexcept
    {
        for (const auto& span : spans)
            if (span.type == type && span.t0 <= t && t <= span.t1 && ! span.renderedPoints.empty())
                return &span;

        return nullptr;
    }
} // namespace

// ====================================================================================== primitives

double bezierValue (double t, double p0, double p1, double p2, double p3) noexcept
{
    const double m = 1.0 - t;
    return m * m * m * p0 + 3.0 * m * m * t * p1 + 3.0 * m * t * t * p2 + t * t * t * p3;
}

double solveBezierParameter (double u, double x1, double x2) noexcept
{
    // Newton's method from s = u, at most 8 steps: it stops once X(s) is within 1e-4 of u, or
    // where X is too flat for a step (|X'| < 1e-5), and each step is kept inside 0..1. Bounded and
    // allocation-free: the audio thread calls it for every sounding curve.
    constexpr int maxSteps = 8;
    constexpr double residualTolerance = 1.0e-4;
    constexpr double flatDerivative = 1.0e-5;

    x1 = clampOrLow (x1, 0.0, 1.0);
    x2 = clampOrLow (x2, 0.0, 1.0);
    u = clampOrLow (u, 0.0, 1.0);
    double s = u;

    for (int i = 0; i < maxSteps; ++i)
    {
        const double e = bezierX (s, x1, x2) - u;

        if (std::abs (e) < residualTolerance)
            break;

        const double d = bezierXDerivative (s, x1, x2);

        if (std::abs (d) < flatDerivative)
            break;

        s = std::clamp (s - e / d, 0.0, 1.0);
    }

    return s;
}

double curveSegmentValue (const PitchPoint& left, const PitchPoint& right, double x) noexcept
{
    const double dt = right.time - left.time;

    if (! (dt >= minSegmentWidth))
        return left.value;

    const double u = (x - left.time) / dt;

    if (left.handleOutX == 0.0 && left.handleOutY == 0.0 && right.handleInX == 0.0 && right.handleInY == 0.0)
        return left.value + (right.value - left.value) * u;

    const double x1 = clampOrLow (left.handleOutX / dt, 0.0, 1.0);
    const double x2 = clampOrLow (1.0 + right.handleInX / dt, 0.0, 1.0);

    return bezierSegment (u, x1, x2,
                          left.value, left.value + left.handleOutY,
                          right.value + right.handleInY, right.value);
}

// ====================================================================================== curves

double pitchCurveValueAt (const std::vector<PitchPoint>& points, double x) noexcept
{
    if (points.empty())
        return 0.0;

    // Origin points at the end only hold the last value: leave them out (keep at least one point).
    std::size_t n = points.size();
    while (n > 1 && points[n - 1].origin)
        --n;

    const PitchPoint& first = points.front();
    const double firstTime = first.time;

    if (x <= firstTime)
    {
        if (firstTime < minSegmentWidth)
            return first.value;

        // Segment from the virtual point (0, 0) without handles.
        const double u = x / firstTime;

        if (first.handleInX == 0.0 && first.handleInY == 0.0)
            return u * first.value;

        const double x2 = clampOrLow (1.0 + first.handleInX / firstTime, 0.0, 1.0);
        return bezierSegment (u, 0.0, x2, 0.0, 0.0, first.value + first.handleInY, first.value);
    }

    const PitchPoint& last = points[n - 1];

    if (x >= last.time || n < 2)
        return last.value;

    const std::size_t i = firstPointAfter (points, n, x);
    return curveSegmentValue (points[i - 1], points[i], x);
}

double expressionCurveValueAt (const std::vector<PitchPoint>& points, double x) noexcept
{
    if (points.empty())
        return emptyExpressionValue;

    double v;
    const std::size_t n = points.size();

    if (x <= points.front().time)
        v = points.front().value;
    else if (x >= points.back().time || n < 2)
        v = points.back().value;
    else
    {
        const std::size_t i = firstPointAfter (points, n, x);
        v = curveSegmentValue (points[i - 1], points[i], x);
    }

    return std::clamp (v, 0.0, 1.0);
}

double evaluateCurveHeld (const std::vector<PitchPoint>& points, double x) noexcept
{
    if (points.empty())
        return 0.0;

    if (x <= points.front().time)
        return points.front().value;

    if (x >= points.back().time)
        return points.back().value;

    for (std::size_t i = 1; i < points.size(); ++i)
        if (points[i - 1].time <= x && x <= points[i].time)
            return curveSegmentValue (points[i - 1], points[i], x);

    return 0.0;
}

double curveLinearValueAt (const std::vector<PitchPoint>& points, double x) noexcept
{
    if (points.empty())
        return 0.0;

    if (x <= points.front().time)
        return points.front().value;

    if (points.size() >= 2 && x < points.back().time)
    {
        for (std::size_t i = 1; i < points.size(); ++i)
        {
            const auto& l = points[i - 1];
            const auto& r = points[i];

            if (l.time <= x && x <= r.time)
            {
                const double width = r.time - l.time;

                if (width < minSegmentWidth)
                    return l.value;

                return l.value + (r.value - l.value) * (x - l.time) / width;
            }
        }
    }

    return points.back().value;
}

bool curveIsStraightBetween (const std::vector<PitchPoint>& points, const std::vector<LfoSpan>& spans,
                             double a, double b, double tolerance) noexcept
{
    for (const auto& span : spans)
        if (! span.renderedPoints.empty() && b > span.t0 && span.t1 > a)
            return false;

    if (points.empty())
        return true;

    const double va = pitchCurveValueAt (points, a);
    const double vb = pitchCurveValueAt (points, b);
    const double w = b > a + minStraightPieceWidth ? b - a : minStraightPieceWidth;

    for (const auto& p : points)
    {
        if (p.time <= a + straightEndMargin)
        {
            if (p.handleOutY != 0.0)
                return false;
        }
        else if (p.time >= b - straightEndMargin)
        {
            if (p.handleInY != 0.0)
                return false;
        }
        else
        {
            if (p.handleInX != 0.0 || p.handleInY != 0.0 || p.handleOutX != 0.0 || p.handleOutY != 0.0)
                return false;

            const double line = va + (p.time - a) / w * (vb - va);

            if (! (std::abs (p.value - line) <= tolerance))
                return false;
        }
    }

    return true;
}

// ====================================================================================== note readers

double NoteData::normalizedTimeAtBeat (double beat) const noexcept
{
    // A zero or negative length (addNoteAt takes its values unchanged; a restored document may carry
    // one) or a NaN never reaches the division: such a note is read at its start.
    if (! (lengthBeats >= minReadableLength))
        return 0.0;

    const double origin = curveOriginBeat >= 0.0 ? curveOriginBeat : startBeat;
    const double t = (beat - origin) / lengthBeats;

    if (! (t > 0.0))
        return 0.0; // also a NaN

    return t < 1.0 ? t : 1.0;
}

double NoteData::pitchAtNormalizedTime (double t) const noexcept
{
    t = clampOrLow (t, 0.0, 1.0);

    if (const auto* span = firstSpanAt (lfoSpans, t))
        return pitchCurveValueAt (span->renderedPoints, t);

    return pitchCurveValueAt (pitchPoints, t);
}

double NoteData::pitchAtBeat (double beat) const noexcept
{
    if (! (lengthBeats >= minReadableLength))
        return 0.0;

    return pitchAtNormalizedTime (normalizedTimeAtBeat (beat));
}

namespace
{
    double expressionAt (const NoteData& note, const std::vector<PitchPoint>& curve, std::int32_t type,
                         double noCurveValue, double beat) noexcept
    {
        if (curve.empty() && note.expressionLfoSpans.empty())
            return noCurveValue;

        // normalizedTimeAtBeat guards a zero or negative length (read at note time 0).
        const double t = note.normalizedTimeAtBeat (beat);

        if (const auto* span = firstExpressionSpanAt (note.expressionLfoSpans, type, t))
            return expressionCurveValueAt (span->renderedPoints, t);

        return expressionCurveValueAt (curve, t);
    }
} // namespace

double NoteData::pressureAtBeat (double beat) const noexcept
{
    return expressionAt (*this, pressurePoints, static_cast<std::int32_t> (ExpressionKind::pressure), defaultPressure, beat);
}

double NoteData::slideAtBeat (double beat) const noexcept
{
    return expressionAt (*this, slidePoints, static_cast<std::int32_t> (ExpressionKind::slide), defaultSlide, beat);
}

double NoteData::panAtBeat (double beat) const noexcept
{
    return expressionAt (*this, panPoints, static_cast<std::int32_t> (ExpressionKind::pan), defaultPan, beat);
}

// ====================================================================================== lane reader

double CCLane::valueAtBeat (double beat) const noexcept
{
    if (points.empty() && lfoSpans.empty())
        return defaultValue;

    if (const auto* span = firstSpanAt (lfoSpans, beat))
        return expressionCurveValueAt (span->renderedPoints, beat);

    return points.empty() ? defaultValue : expressionCurveValueAt (points, beat);
}
