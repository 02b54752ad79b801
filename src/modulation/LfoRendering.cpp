// LFO span rendering: the phase table that a speed envelope bends, one output point per placed
// shape point, and the perpendicular turn.
#include "modulation/LfoRendering.h"

#include "model/CurveEvaluation.h"
#include "modulation/LfoValueFrame.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace
{
constexpr double kMinCycles = 0.05;
constexpr double kMinDepth = 0.001;
constexpr double kMinMeanSpeed = 0.001;
constexpr int kPlainTableSize = 256;
constexpr int kSpeedTableSize = 2048;   // a real speed envelope needs a finer phase table
constexpr double kMinSpeed = 0.01;
constexpr double kMaxSpeed = 4.0;
constexpr double kFlatSpeedTolerance = 0.01;
constexpr double kPartialCycleMinimum = 0.01;   // a smaller remainder draws no partial cycle
constexpr double kPartialCycleSlack = 0.001;
constexpr double kBisectionGuard = 1.0e-12;
constexpr double kDegenerateSpan = 1.0e-12;
// Perpendicular mode treats one time unit as four value units when it measures the angle.
constexpr double kPerpValueScale = 0.25;
constexpr double kMinPerpWidth = 0.001;
constexpr double kDuplicateTime = 1.0e-6;
constexpr double kAnchorTime = 1.0e-9;
constexpr double kShortEnvelopeSegment = 1.0e-4;   // shorter segments hold their left value
constexpr int kEnvelopeNewtonSteps = 8;
constexpr double kEnvelopeNewtonTolerance = 1.0e-4;
constexpr double kEnvelopeFlatSlope = 1.0e-5;

/** A two-point envelope at 1 is the untouched default: it spaces the cycles evenly. */
bool speedEnvelopeInUse (const std::vector<PitchPoint>& env) noexcept
{
    if (env.empty())
        return false;

    const bool flatDefault = env.size() == 2
                             && std::abs (env[1].value - env[0].value) < kFlatSpeedTolerance
                             && std::abs (env[0].value - 1.0) < kFlatSpeedTolerance;
    return ! flatDefault;
}

/** Span fraction 0..1 at which the accumulated phase reaches k (table entries ascending). */
double spanFractionAtPhase (const std::vector<double>& phase, double k) noexcept
{
    const int n = static_cast<int> (phase.size()) - 1;

    if (k <= 0.0)
        return 0.0;

    if (k >= phase[(std::size_t) n])
        return 1.0;

    int lo = 0, hi = n;

    while (hi - lo > 1)
    {
        const int mid = (lo + hi) / 2;

        if (k > phase[(std::size_t) mid])
            lo = mid;
        else
            hi = mid;
    }

    const double pLo = phase[(std::size_t) lo];
    const double pHi = phase[(std::size_t) hi];
    return (lo + (k - pLo) / (pHi - pLo + kBisectionGuard)) / n;
}

void rotateAbout (PitchPoint& p, double t0, double v0, double cosA, double sinA) noexcept
{
    const double dt = p.time - t0;
    const double dv = (p.value - v0) * kPerpValueScale;
    p.time = t0 + dt * cosA - dv * sinA;
    p.value = v0 + (dv * cosA + dt * sinA) / kPerpValueScale;

    const auto turn = [cosA, sinA] (double& hx, double& hy)
    {
        const double sx = hx;
        const double sy = hy * kPerpValueScale;
        hx = sx * cosA - sy * sinA;
        hy = (sy * cosA + sx * sinA) / kPerpValueScale;
    };

    turn (p.handleInX, p.handleInY);
    turn (p.handleOutX, p.handleOutY);
}
} // namespace

double curveValueAt (const std::vector<PitchPoint>& points, double x) noexcept
{
    if (points.empty())
        return 0.0;

    if (x <= points.front().time)
        return points.front().value;

    if (x >= points.back().time)
        return points.back().value;

    for (std::size_t k = 0; k + 1 < points.size(); ++k)
    {
        const auto& left = points[k];
        const auto& right = points[k + 1];

        if (! (left.time <= x && x <= right.time))
            continue;

        const double dt = right.time - left.time;

        if (dt < kShortEnvelopeSegment)
            return left.value;

        const double s = (x - left.time) / dt;

        if (left.handleOutX == 0.0 && left.handleOutY == 0.0 && right.handleInX == 0.0 && right.handleInY == 0.0)
            return left.value + (right.value - left.value) * s;

        const double a = std::clamp (left.handleOutX / dt, 0.0, 1.0);
        const double b = std::clamp (1.0 + right.handleInX / dt, 0.0, 1.0);

        // A short, loose Newton search: envelopes only scale or pace the wave, so a parameter
        // within 1e-4 of the segment's x is as close as they need.
        double u = s;

        for (int step = 0; step < kEnvelopeNewtonSteps; ++step)
        {
            const double error = bezierValue (u, 0.0, a, b, 1.0) - s;

            if (std::abs (error) < kEnvelopeNewtonTolerance)
                break;

            const double m = 1.0 - u;
            const double slope = 3.0 * m * m * a + 6.0 * m * u * (b - a) + 3.0 * u * u * (1.0 - b);

            if (std::abs (slope) < kEnvelopeFlatSlope)
                break;

            u = std::clamp (u - error / slope, 0.0, 1.0);
        }

        return bezierValue (u, left.value, left.value + left.handleOutY, right.value + right.handleInY, right.value);
    }

    return 0.0;
}

double PitchBaseCurve::operator() (double x) const
{
    return pitchCurveValueAt (points, x);
}

double LaneBaseCurve::operator() (double x) const
{
    return toLfoFrame (expressionCurveValueAt (points, tA + (tB - tA) * std::clamp (x, 0.0, 1.0)));
}

LfoBaseCurve pitchBaseCurve (std::vector<PitchPoint> points)
{
    return PitchBaseCurve { std::move (points) };
}

LfoBaseCurve expressionBaseCurve (std::vector<PitchPoint> points)
{
    return [points = std::move (points)] (double t) { return toLfoFrame (expressionCurveValueAt (points, t)); };
}

LfoBaseCurve laneBaseCurve (std::vector<PitchPoint> points, double tA, double tB)
{
    return LaneBaseCurve { std::move (points), tA, tB };
}

std::vector<PitchPoint> renderLfoToPoints (const LfoSpan& span, LfoBaseCurve baseCurve)
{
    // Destroying the base function before returning is the contract: it may hold a copy of a
    // whole curve, and the caller expects it gone with the call.
    const LfoBaseCurve base = std::move (baseCurve);
    std::vector<PitchPoint> out;

    const double t0 = span.t0, t1 = span.t1;
    const double v0 = span.startValue, v1 = span.endValue;

    if (span.cycles < kMinCycles || t1 <= t0 || span.depth < kMinDepth || span.shape.empty())
        return out;

    // Phase table: P[k] accumulates the speed over the span, so that equal phase steps fall
    // closer together where the envelope runs fast.
    const int n = speedEnvelopeInUse (span.speedEnv) ? kSpeedTableSize : kPlainTableSize;
    std::vector<double> phase ((std::size_t) n + 1, 0.0);

    for (int k = 0; k < n; ++k)
    {
        const double w = span.speedEnv.empty()
                             ? 1.0
                             : std::clamp (curveValueAt (span.speedEnv, (k + 0.5) / n), kMinSpeed, kMaxSpeed);
        phase[(std::size_t) k + 1] = phase[(std::size_t) k] + w / n;
    }

    if (phase[(std::size_t) n] < kMinMeanSpeed)
        return out;

    for (auto& p : phase)
        p *= span.cycles;

    const double drawnCycles = phase[(std::size_t) n];
    const double whole = std::floor (drawnCycles);
    const double frac = drawnCycles - whole;
    const bool partial = frac > kPartialCycleMinimum;
    const int passes = static_cast<int> (whole) + (partial ? 1 : 0);

    const double width = t1 - t0;
    const double vEnd = span.perpMode ? v0 : v1;
    const auto baseAt = [&] (double t)
    {
        if (base)
            return base (t);

        const double f = width > kDegenerateSpan ? (t - t0) / width : 0.0;
        return v0 + (vEnd - v0) * f;
    };

    for (int pass = 0; pass < passes; ++pass)
    {
        const bool lastPartial = partial && pass == static_cast<int> (whole);

        for (std::size_t j = 0; j < span.shape.size(); ++j)
        {
            const auto& s = span.shape[j];

            if (j == 0 && pass > 0)
                continue;   // the previous cycle's last point stands there already

            if (lastPartial && s.time > frac + kPartialCycleSlack)
                continue;

            const double u = spanFractionAtPhase (phase, pass + s.time);
            const double t = t0 + u * width;
            const double b = baseAt (t);
            const double e = span.depthEnv.empty() ? 1.0 : std::clamp (curveValueAt (span.depthEnv, u), 0.0, 1.0);
            const double speed = span.speedEnv.empty()
                                     ? 1.0
                                     : std::clamp (curveValueAt (span.speedEnv, u), kMinSpeed, kMaxSpeed);
            const double cycleLength = width / (speed * span.cycles);
            const double amplitude = span.depth * e;

            PitchPoint p (t, b + amplitude * s.value);
            p.handleInX = cycleLength * s.handleInX;
            p.handleOutX = cycleLength * s.handleOutX;
            // A handle follows the slope of the curve under it.
            p.handleInY = amplitude * s.handleInY + (baseAt (t + p.handleInX) - b);
            p.handleOutY = amplitude * s.handleOutY + (baseAt (t + p.handleOutX) - b);
            p.handlesBroken = s.handlesBroken;
            p.origin = false;
            out.push_back (p);
        }
    }

    if (span.perpMode && width > kMinPerpWidth)
    {
        const double a = std::atan2 ((v1 - v0) * kPerpValueScale, width);
        const double cosA = std::cos (a), sinA = std::sin (a);

        for (auto& p : out)
            rotateAbout (p, t0, v0, cosA, sinA);
    }

    // A span shorter than one cycle ends mid-swing: a last point that falls back most of the way
    // to the start value would draw a hook.
    if (out.size() > 2 && drawnCycles < 1.0
        && std::abs (out[out.size() - 2].value - v0) * 0.5 > std::abs (out.back().value - v0))
        out.pop_back();

    if (out.size() > 2)
    {
        std::size_t kept = 1;

        for (std::size_t i = 1; i < out.size(); ++i)
            if (std::abs (out[i].time - out[kept - 1].time) > kDuplicateTime)
                out[kept++] = out[i];

        out.resize (kept);
    }

    return out;
}

int spanAnchorIndex (const std::vector<PitchPoint>& points, double t, bool last) noexcept
{
    int found = -1;

    for (std::size_t i = 0; i < points.size(); ++i)
    {
        if (std::abs (points[i].time - t) <= kAnchorTime)
        {
            found = (int) i;

            if (! last)
                break;
        }
    }

    return found;
}
