// Curve evaluation: edge values, the Bezier inversion against its Newton steps, the note and
// lane readers, and the guard of the expression readers against notes of zero or negative length.
#include <gtest/gtest.h>

#include "model/CCLane.h"
#include "model/CurveEvaluation.h"
#include "model/NoteData.h"

#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <string>

namespace
{
    PitchPoint pt (double t, double v)
    {
        return PitchPoint (t, v);
    }

    // Sets the origin flag. The table below shows that pitchCurveValueAt drops trailing points
    // with this flag, while expressionCurveValueAt treats them like any other point.
    PitchPoint originPt (double t, double v)
    {
        PitchPoint p (t, v);
        p.origin = true;
        return p;
    }

    // Handles are offsets from their own point, not absolute positions. The point is passed by
    // value, so the caller's point keeps its handles.
    PitchPoint withOut (PitchPoint p, double hx, double hy)
    {
        p.handleOutX = hx;
        p.handleOutY = hy;
        return p;
    }

    PitchPoint withIn (PitchPoint p, double hx, double hy)
    {
        p.handleInX = hx;
        p.handleInY = hy;
        return p;
    }

    using CurveFn = double (*) (const std::vector<PitchPoint>&, double) noexcept;

    // One table row. The function pointer lets readers with the same signature share one loop, and
    // the name identifies the row when its check fails.
    struct CurveCase
    {
        const char* name;
        CurveFn fn;
        std::vector<PitchPoint> points;
        double x;
        double expected;
    };

    // ---- reference: the inversion as the curve rules give it, step by step. Newton's method from
    // s = u, at most 8 steps; stop once |X(s) - u| < 1e-4 or |X'(s)| < 1e-5; each step is clamped to
    // 0..1. The value is then the vertical Bezier at s.
    double referenceParameter (double u, double x1, double x2)
    {
        double s = u;
        for (int step = 0; step < 8; ++step)
        {
            const double m = 1.0 - s;
            // X(s) - u for a time curve that runs from 0 to 1: the control at 0 adds no term, and
            // the control at 1 gives the bare s * s * s.
            const double e = 3.0 * m * m * s * x1 + 3.0 * m * s * s * x2 + s * s * s - u;
            // The residual is tested before the slope. A parameter that already fits is therefore
            // kept even where the curve is flat, and u = 0 and u = 1 come back exactly.
            if (std::abs (e) < 1e-4)
                break;
            const double d = 3.0 * m * m * x1 + 6.0 * m * s * (x2 - x1) + 3.0 * s * s * (1.0 - x2);
            // A step divides by this slope. Near zero it would throw s far away, so the search
            // ends and the current s stands, even if the residual is still large.
            if (std::abs (d) < 1e-5)
                break;
            // The clamp keeps a long step inside the segment. For x1 = x2 = 0 and u = 0.001, s
            // stays put because the slope is too small, but a slightly larger u would overshoot 1
            // without it.
            s = std::min (1.0, std::max (0.0, s - e / d));
        }
        return s;
    }

    // Precondition: r lies later than l, because dt is a divisor here. The minimum-width rule of
    // the readers is not repeated in this function, so callers must deal with very narrow segments
    // first.
    double referenceSegmentValue (const PitchPoint& l, const PitchPoint& r, double x)
    {
        const double dt = r.time - l.time;
        const double u = (x - l.time) / dt; // as the evaluator computes it
        // Horizontal controls are scaled to the segment width and held in 0..1. With both in that
        // range X(s) does not run backwards, so a time maps to one value. A handle of 1.5 * dt
        // counts as 1.
        const double x1 = std::min (1.0, std::max (0.0, l.handleOutX / dt));
        const double x2 = std::min (1.0, std::max (0.0, 1.0 + r.handleInX / dt));
        const double s = referenceParameter (u, x1, x2);
        const double m = 1.0 - s;
        // The vertical controls are not clamped, so a curve may rise above or fall below both of
        // its end values.
        const double y0 = l.value, y1 = l.value + l.handleOutY, y2 = r.value + r.handleInY, y3 = r.value;
        return m * m * m * y0 + 3.0 * m * m * s * y1 + 3.0 * m * s * s * y2 + s * s * s * y3;
    }
} // namespace

// ======================================================================================== edge values

TEST (CurveEvaluation, EdgeValueTable)
{
    // The rows pin down where the readers differ. Before its first point the pitch reader draws a
    // line from (0, 0): for a point (0.5, 2), time 0.25 gives 2 * 0.25 / 0.5 = 1. It skips that
    // line when the first point is as close to 0 as 0.00005, where the point's own value holds.
    // The other readers hold the first value instead. Points 0.00005 apart count as a step and
    // give the left value. Expression results are clamped to 0..1, and an empty expression curve
    // reads 0.5 where the others read 0.
    const std::vector<CurveCase> cases = {
        { "single point: line from (0,0) at 0.25", pitchCurveValueAt, { pt (0.5, 2.0) }, 0.25, 1.0 },
        { "single point: at the point", pitchCurveValueAt, { pt (0.5, 2.0) }, 0.5, 2.0 },
        { "single point: held after", pitchCurveValueAt, { pt (0.5, 2.0) }, 0.9, 2.0 },
        { "origin end point ignored", pitchCurveValueAt, { pt (0.0, 0.0), pt (0.5, 3.0), originPt (1.0, 3.0) }, 0.75, 3.0 },
        { "origin end point with other value ignored", pitchCurveValueAt, { pt (0.0, 0.0), pt (0.5, 3.0), originPt (1.0, -7.0) }, 0.75, 3.0 },
        { "origin end point ignored at 1", pitchCurveValueAt, { pt (0.0, 0.0), pt (0.5, 3.0), originPt (1.0, -7.0) }, 1.0, 3.0 },
        { "several origin points ignored", pitchCurveValueAt, { pt (0.0, 1.0), originPt (0.5, 5.0), originPt (1.0, 9.0) }, 0.8, 1.0 },
        { "only origin points: the first one is kept", pitchCurveValueAt, { originPt (0.0, 0.0), originPt (1.0, 4.0) }, 0.5, 0.0 },
        { "first point at 0.00005: its value before", pitchCurveValueAt, { pt (0.00005, 4.0), pt (1.0, 0.0) }, 0.0, 4.0 },
        { "first point at 0.00005: its value at", pitchCurveValueAt, { pt (0.00005, 4.0), pt (1.0, 0.0) }, 0.00005, 4.0 },
        { "points 0.00005 apart: left value", pitchCurveValueAt, { pt (0.0, 0.0), pt (0.5, 1.0), pt (0.50005, 6.0), pt (1.0, 6.0) }, 0.50002, 1.0 },
        { "empty pitch curve", pitchCurveValueAt, {}, 0.3, 0.0 },
        { "pitch linear middle", pitchCurveValueAt, { pt (0.0, 0.0), pt (1.0, 4.0) }, 0.25, 1.0 },
        { "pitch before the first point, x = 0", pitchCurveValueAt, { pt (0.5, 2.0), pt (1.0, 2.0) }, 0.0, 0.0 },
        { "empty expression curve", expressionCurveValueAt, {}, 0.3, 0.5 },
        { "expression single point 1.4 clamps (before)", expressionCurveValueAt, { pt (0.5, 1.4) }, 0.0, 1.0 },
        { "expression single point 1.4 clamps (after)", expressionCurveValueAt, { pt (0.5, 1.4) }, 0.9, 1.0 },
        { "expression negative clamps", expressionCurveValueAt, { pt (0.0, -0.5), pt (1.0, -0.5) }, 0.5, 0.0 },
        { "expression held before first (no segment from 0,0)", expressionCurveValueAt, { pt (0.5, 0.8), pt (1.0, 0.2) }, 0.1, 0.8 },
        { "expression held after last, origin ignored", expressionCurveValueAt, { pt (0.0, 0.2), originPt (0.5, 0.6) }, 0.9, 0.6 },
        { "expression middle", expressionCurveValueAt, { pt (0.0, 0.2), pt (1.0, 0.6) }, 0.5, 0.4 },
        { "held: before the first point", evaluateCurveHeld, { pt (0.5, 2.0), pt (1.0, 3.0) }, 0.25, 2.0 },
        { "held: after the last point", evaluateCurveHeld, { pt (0.0, 2.0), pt (0.5, 3.0) }, 0.75, 3.0 },
        { "held: middle", evaluateCurveHeld, { pt (0.0, 2.0), pt (1.0, 4.0) }, 0.5, 3.0 },
        { "held: unclamped", evaluateCurveHeld, { pt (0.0, 2.0), pt (1.0, 40.0) }, 1.0, 40.0 },
        { "held: empty", evaluateCurveHeld, {}, 0.5, 0.0 },
        { "linear: empty", curveLinearValueAt, {}, 0.5, 0.0 },
        { "linear: before", curveLinearValueAt, { pt (0.2, 5.0), pt (1.0, 1.0) }, 0.1, 5.0 },
        { "linear: handles ignored", curveLinearValueAt, { withOut (pt (0.0, 0.0), 0.5, 3.0), pt (1.0, 1.0) }, 0.5, 0.5 },
        { "linear: narrow segment gives left", curveLinearValueAt, { pt (0.0, 0.0), pt (0.5, 1.0), pt (0.50005, 6.0), pt (1.0, 6.0) }, 0.50002, 1.0 },
        { "linear: after", curveLinearValueAt, { pt (0.0, 0.0), pt (0.5, 1.0) }, 0.9, 1.0 },
        { "linear: single point after", curveLinearValueAt, { pt (0.5, 3.0) }, 0.9, 3.0 },
    };

    // The tolerance leaves room for rounding in interpolated results such as 0.4, yet is far too
    // small to hide a wrong branch.
    for (const auto& c : cases)
        EXPECT_NEAR (c.fn (c.points, c.x), c.expected, 1e-12) << c.name;
}

// The same points read in two ways at 0.25: the held reader extends the first value 2 to the left,
// while the pitch reader is halfway up the line from (0, 0) to (0.5, 2), at 1.
TEST (CurveEvaluation, PitchCurveBeforeFirstPointDiffersFromHeldCurve)
{
    const std::vector<PitchPoint> curve { pt (0.5, 2.0), pt (1.0, 2.0) };
    EXPECT_DOUBLE_EQ (evaluateCurveHeld (curve, 0.25), 2.0);
    EXPECT_DOUBLE_EQ (pitchCurveValueAt (curve, 0.25), 1.0);
}

// At 0 and 1 the inner controls have no weight. At 0.5 the weights are 1/8, 3/8, 3/8, 1/8, so 0,
// 0, 1, 1 gives 3/8 + 1/8 = 0.5 and 0, 1, 1, 0 gives 3/8 + 3/8 = 0.75.
TEST (CurveEvaluation, BezierValuePolynomial)
{
    EXPECT_DOUBLE_EQ (bezierValue (0.0, 1.0, 2.0, 3.0, 4.0), 1.0);
    EXPECT_DOUBLE_EQ (bezierValue (1.0, 1.0, 2.0, 3.0, 4.0), 4.0);
    EXPECT_DOUBLE_EQ (bezierValue (0.5, 0.0, 0.0, 1.0, 1.0), 0.5);
    EXPECT_DOUBLE_EQ (bezierValue (0.5, 0.0, 1.0, 1.0, 0.0), 0.75);
}

TEST (CurveEvaluation, EaseInSegmentStaysBelowLineAndInRange)
{
    // The horizontal controls become 0, 0.5, 1, 1 and the vertical ones 0, 0, 1, 1. X(0.5) is
    // 0.6875, so time 0.5 is reached at an s below 0.5, where the value is still below one half.
    const std::vector<PitchPoint> curve { withOut (pt (0.0, 0.0), 0.5, 0.0), pt (1.0, 1.0) };
    const double mid = pitchCurveValueAt (curve, 0.5);
    EXPECT_LT (mid, 0.5);
    EXPECT_GT (mid, 0.0);

    // The vertical controls lie in 0..1 and the Bezier value is a weighted mean of them, so no
    // sample, the two ends included, may leave that range.
    for (int i = 0; i <= 100; ++i)
    {
        const double v = pitchCurveValueAt (curve, i / 100.0);
        EXPECT_GE (v, 0.0);
        EXPECT_LE (v, 1.0);
    }
}

TEST (CurveEvaluation, NanHandleTakesBezierPathAndStaysBounded)
{
    PitchPoint l = pt (0.0, 0.0);
    l.handleOutX = std::numeric_limits<double>::quiet_NaN(); // not 0: Bezier path; clamped control
    const PitchPoint r = pt (1.0, 1.0);
    // NaN compares unequal to 0, so a test for a zero handle does not catch it, and what a clamp
    // makes of NaN depends on its argument order. The test therefore asks for a finite result and
    // fixes no value.
    const double v = curveSegmentValue (l, r, 0.5);
    EXPECT_TRUE (std::isfinite (v));
}

TEST (CurveEvaluation, FirstSegmentFromOriginWithInHandle)
{
    // Segment from the virtual (0, 0) into a first point with an incoming handle.
    const std::vector<PitchPoint> curve { withIn (pt (0.5, 2.0), -0.25, 1.0), pt (1.0, 2.0) };
    const double at = pitchCurveValueAt (curve, 0.25);
    const PitchPoint virtualStart = pt (0.0, 0.0);
    const PitchPoint first = withIn (pt (0.5, 2.0), -0.25, 1.0);
    // The virtual start is an ordinary left point without handles. The in-handle gives x2 = 1 -
    // 0.25 / 0.5 = 0.5 and a vertical control of 2 + 1 = 3. The two checks below show that the
    // handle leaves the segment's ends alone.
    EXPECT_NEAR (at, referenceSegmentValue (virtualStart, first, 0.25), 1e-9);
    EXPECT_NEAR (pitchCurveValueAt (curve, 0.0), 0.0, 1e-12);
    EXPECT_NEAR (pitchCurveValueAt (curve, 0.5), 2.0, 1e-12);
}

// ======================================================================================== Bezier inversion

TEST (CurveEvaluation, BezierInversionStopsWhereTheTimeCurveIsFlatOrMet)
{
    // Segment (0, 0) to (1, 1) whose right point pulls its in-handle back by the whole width: the
    // horizontal controls are 0, 0, 0, 1, so X(s) = s^3 and X'(s) = 3 s^2; the vertical ones
    // 0, 0, 1, 1, so the value is 3 (1 - s) s^2 + s^3. Newton's method starts at s = u.
    const std::vector<PitchPoint> curve { pt (0.0, 0.0), withIn (pt (1.0, 1.0), -1.0, 0.0) };
    // The vertical Bezier with controls 0, 0, 1, 1, written out so that the expected values do not
    // depend on bezierValue.
    const auto valueAt = [] (double s) { return 3.0 * (1.0 - s) * s * s + s * s * s; };
    struct Case
    {
        const char* name;
        // The tolerance differs by row. The flat row must return s = u itself, so it is almost
        // exact. The other is compared with the true inverse, while the search stops at a residual
        // below 1e-4. Near s = 0.7937 the value changes by 2 * (1 - s) / s = 0.52 per unit of X,
        // so the error stays below 1e-4.
        double x, expected, tolerance;
    };
    const Case cases[] = {
        // X'(0.001) = 3e-6 is below 1e-5: no step is taken (the exact inverse, s = 0.1, gives 0.028).
        { "flat at the start: s stays at u", 0.001, valueAt (0.001), 1e-15 },
        // Steps from 0.5: clamped to 1, then 5/6, 0.7956, 0.7937: the residual is then below 1e-4.
        { "met within a few steps", 0.5, valueAt (std::cbrt (0.5)), 1e-4 },
    };
    for (const auto& c : cases)
        EXPECT_NEAR (pitchCurveValueAt (curve, c.x), c.expected, c.tolerance) << c.name;
}

TEST (CurveEvaluation, BezierInversionFollowsTheNewtonStepsOnRandomSegmentsAndCurves)
{
    // The fixed seed makes a failing curve come up again on the next run with the same standard
    // library, so the curve number in the message can be followed up.
    std::mt19937_64 rng (20240611);
    std::uniform_real_distribution<double> unit (0.0, 1.0);
    const auto range = [&] (double a, double b) { return a + (b - a) * unit (rng); };

    double worst = 0.0;
    int checked = 0;

    for (int c = 0; c < 2000; ++c)
    {
        const double t0 = range (0.0, 0.5);
        // The width stays well above 1e-4. Below that the readers switch to the left value, a rule
        // the reference does not have.
        const double dt = range (0.001, 1.0);
        PitchPoint l = pt (t0, range (-12.0, 12.0));
        PitchPoint r = pt (t0 + dt, range (-12.0, 12.0));

        // Handles mostly inside the segment, sometimes beyond it (clamped controls), sometimes
        // pointing the wrong way (clamped to 0 or 1), sometimes only vertical.
        const int kind = c % 4;
        // For kind 0 both horizontal handles are 0 while the vertical ones are not, so the segment
        // must still be read as a curve, with horizontal controls 0 and 1. For kind 3 the handle
        // may reach 1.5 * dt, past the far point, which the clamp brings back to 1.
        l.handleOutX = kind == 0 ? 0.0 : range (-0.2 * dt, kind == 3 ? 1.5 * dt : dt);
        r.handleInX = kind == 0 ? 0.0 : range (kind == 3 ? -1.5 * dt : -dt, 0.2 * dt);
        l.handleOutY = range (-6.0, 6.0);
        r.handleInY = range (-6.0, 6.0);

        for (int k = 0; k <= 64; ++k)
        {
            // Both ends are forced in, because random numbers would hardly hit them and they are
            // where the slope of the time curve can vanish.
            const double u = k == 0 ? 0.0 : k == 64 ? 1.0 : unit (rng);
            const double x = l.time + u * dt;
            const double mine = curveSegmentValue (l, r, x);
            // The reference gets x rather than u. Both sides then derive u from the same rounded
            // time, and the rounding of l.time + u * dt does not count as a difference.
            const double ref = referenceSegmentValue (l, r, x);
            worst = std::max (worst, std::abs (mine - ref));
            ++checked;
            ASSERT_NEAR (mine, ref, 1e-9) << "curve " << c << " u " << u;
        }
    }

    // Whole curves through the public readers as well (bisection over points + inversion).
    for (int c = 0; c < 200; ++c)
    {
        std::vector<PitchPoint> pts;
        double t = range (0.0, 0.1);
        // Between 2 and 31 points, so the search for the segment runs on the smallest curve with a
        // segment as well as on longer ones.
        const int n = 2 + c % 30;

        for (int i = 0; i < n; ++i)
        {
            PitchPoint p = pt (t, range (-5.0, 5.0));
            p.handleInX = range (-0.05, 0.0);
            p.handleInY = range (-1.0, 1.0);
            p.handleOutX = range (0.0, 0.05);
            p.handleOutY = range (-1.0, 1.0);
            pts.push_back (p);
            // Times rise strictly and may pass 1, so the readers are also exercised beyond the
            // usual note range. Handles of up to 0.05 often exceed a gap as small as 0.001, which
            // brings the clamps into play.
            t += range (0.001, 0.1);
        }

        for (int k = 0; k < 50; ++k)
        {
            const double x = range (pts.front().time, pts.back().time);
            // The scan below has no bounds check. It ends because x lies before the last point, so
            // a draw that rounds up to the last time must be skipped.
            if (x >= pts.back().time)
                continue;
            // A plain linear scan serves as an independent check of the readers' own search. It
            // starts at 1 since x is not before the first point, and a time equal to a point's
            // time belongs to the segment on its right.
            std::size_t i = 1;
            while (pts[i].time <= x)
                ++i;
            const double ref = pts[i].time - pts[i - 1].time < 1e-4 ? pts[i - 1].value
                                                                   : referenceSegmentValue (pts[i - 1], pts[i], x);
            // Both readers must agree here because x is at or after the first point. They differ
            // in front of it, where the pitch reader comes from (0, 0).
            ASSERT_NEAR (pitchCurveValueAt (pts, x), ref, 1e-9);
            ASSERT_NEAR (evaluateCurveHeld (pts, x), ref, 1e-9);
            ++checked;
        }
    }

    // The first part alone makes 2000 * 65 = 130000 comparisons, so a lower count means that a
    // loop was cut short.
    EXPECT_GT (checked, 100000);
    // Stored in the test report to show how much of the 1e-9 tolerance is used. The figure covers
    // the single segments, not the whole curves.
    RecordProperty ("worstBezierError", std::to_string (worst));
}

TEST (CurveEvaluation, BezierInversionDegenerateControls)
{
    // Flat derivative inside (x1 = 1, x2 = 0) and at the ends (x1 = 0 / x2 = 1).
    const double controls[][2] = { { 1.0, 0.0 }, { 0.0, 1.0 }, { 0.0, 0.0 }, { 1.0, 1.0 }, { 0.5, 0.5 } };

    for (const auto& c : controls)
    {
        for (int k = 0; k <= 1000; ++k)
        {
            const double u = k / 1000.0;
            const double s = solveBezierParameter (u, c[0], c[1]);
            ASSERT_GE (s, 0.0);
            ASSERT_LE (s, 1.0);
            // The parameter itself is compared, not the value, so a different number of steps
            // shows up even where the value curve is flat.
            ASSERT_NEAR (s, referenceParameter (u, c[0], c[1]), 1e-12) << c[0] << " " << c[1] << " u " << u;
        }
    }

    // With controls 1 and 0, X(0.5) = 3/8 + 1/8 = 0.5 and the slope there is 0.75 - 1.5 + 0.75 =
    // 0. The residual is 0 at the start, so s returns unchanged. At u = 0 and u = 1 the residual
    // is 0 as well, hence the exact comparisons.
    EXPECT_EQ (solveBezierParameter (0.5, 1.0, 0.0), 0.5);
    EXPECT_EQ (solveBezierParameter (0.0, 0.3, 0.7), 0.0);
    EXPECT_EQ (solveBezierParameter (1.0, 0.3, 0.7), 1.0);
}

// ======================================================================================== straightness

TEST (CurveEvaluation, CurveIsStraightBetween)
{
    const std::vector<LfoSpan> noSpans;
    // The line from (0, 0) to (1, 2) passes 1.0 at time 0.5. A point at 1.002 is off by 0.002,
    // within the tolerance of 0.005, and one at 1.01 is off by 0.01. In the third case the point
    // lies on the line, but its handle alone bends the curve.
    EXPECT_TRUE (curveIsStraightBetween ({ pt (0.0, 0.0), pt (0.5, 1.002), pt (1.0, 2.0) }, noSpans, 0.0, 1.0, 0.005));
    EXPECT_FALSE (curveIsStraightBetween ({ pt (0.0, 0.0), pt (0.5, 1.01), pt (1.0, 2.0) }, noSpans, 0.0, 1.0, 0.005));
    EXPECT_FALSE (curveIsStraightBetween ({ pt (0.0, 0.0), withOut (pt (0.5, 1.0), 0.1, 0.0), pt (1.0, 2.0) }, noSpans, 0.0, 1.0, 0.005));
    EXPECT_TRUE (curveIsStraightBetween ({}, noSpans, 0.0, 1.0, 0.005));

    // An end point's outward handle is allowed, an inward vertical one is not.
    EXPECT_TRUE (curveIsStraightBetween ({ withIn (pt (0.0, 0.0), -0.1, 3.0), pt (1.0, 2.0) }, noSpans, 0.0, 1.0, 0.005));
    EXPECT_FALSE (curveIsStraightBetween ({ withOut (pt (0.0, 0.0), 0.1, 3.0), pt (1.0, 2.0) }, noSpans, 0.0, 1.0, 0.005));
    EXPECT_FALSE (curveIsStraightBetween ({ pt (0.0, 0.0), withIn (pt (1.0, 2.0), -0.1, 0.5) }, noSpans, 0.0, 1.0, 0.005));

    // An overlapping span with rendered points makes it not straight; one without does not matter.
    LfoSpan span;
    span.t0 = 0.4;
    span.t1 = 0.6;
    std::vector<LfoSpan> spans { span };
    EXPECT_TRUE (curveIsStraightBetween ({ pt (0.0, 0.0), pt (1.0, 2.0) }, spans, 0.0, 1.0, 0.005));
    // A single rendered point is enough for the span to count.
    spans[0].renderedPoints = { pt (0.4, 0.0) };
    EXPECT_FALSE (curveIsStraightBetween ({ pt (0.0, 0.0), pt (1.0, 2.0) }, spans, 0.0, 1.0, 0.005));
    EXPECT_TRUE (curveIsStraightBetween ({ pt (0.0, 0.0), pt (1.0, 2.0) }, spans, 0.6, 1.0, 0.005)); // touching only
}

// ======================================================================================== note readers

TEST (CurveEvaluation, PressureDefaultsAndSpansOfOtherKinds)
{
    NoteData n;
    // With neither points nor spans pressure rests at 1.0, unlike slide and pan, which rest at
    // 0.5.
    EXPECT_EQ (n.pressureAtBeat (0.5), 1.0);
    EXPECT_EQ (n.slideAtBeat (0.5), 0.5);
    EXPECT_EQ (n.panAtBeat (0.5), 0.5);

    ExpressionLfoSpan slideSpan;
    slideSpan.type = 1;
    slideSpan.t0 = 0.25;
    slideSpan.t1 = 0.75;
    slideSpan.renderedPoints = { pt (0.25, 0.9), pt (0.75, 0.9) };
    n.expressionLfoSpans.push_back (slideSpan);

    // The pressure default of 1.0 holds just while the note has no expression spans. One span,
    // even a slide span, moves the reading to the empty-curve value 0.5.
    EXPECT_EQ (n.pressureAtBeat (0.1), 0.5); // outside the span
    EXPECT_EQ (n.pressureAtBeat (0.5), 0.5); // inside: the span is of another type
    EXPECT_EQ (n.slideAtBeat (0.5), 0.9);
    EXPECT_EQ (n.slideAtBeat (0.1), 0.5);
    EXPECT_EQ (n.panAtBeat (0.5), 0.5);
}

TEST (CurveEvaluation, NoteReadersUseNoteTime)
{
    NoteData n;
    n.startBeat = 4.0;
    n.lengthBeats = 2.0;
    n.pitchPoints = { pt (0.0, 1.0), pt (1.0, 3.0) };
    n.pressurePoints = { pt (0.0, 0.2), pt (1.0, 0.6) };
    n.slidePoints = { pt (0.0, 0.0), pt (1.0, 1.0) };
    n.panPoints = { pt (0.0, 1.0), pt (1.0, 0.0) };

    // Note time is (beat - start) / length: beat 5 gives (5 - 4) / 2 = 0.5, so pitch is 2.0 and
    // pressure 0.4. Beat 5.5 gives 0.75 and beat 4.5 gives 0.25, where the falling pan curve reads
    // 0.75.
    EXPECT_DOUBLE_EQ (n.pitchAtBeat (5.0), 2.0);
    EXPECT_DOUBLE_EQ (n.pitchAtBeat (3.0), 1.0); // before the start: note time 0
    EXPECT_DOUBLE_EQ (n.pitchAtBeat (9.0), 3.0); // after the end: note time 1
    EXPECT_DOUBLE_EQ (n.pitchAtNormalizedTime (0.25), 1.5);
    EXPECT_DOUBLE_EQ (n.pitchAtNormalizedTime (-3.0), 1.0);
    EXPECT_DOUBLE_EQ (n.pitchAtNormalizedTime (7.0), 3.0);
    EXPECT_DOUBLE_EQ (n.pressureAtBeat (5.0), 0.4);
    EXPECT_DOUBLE_EQ (n.slideAtBeat (5.5), 0.75);
    EXPECT_DOUBLE_EQ (n.panAtBeat (4.5), 0.75);

    // curveOriginBeat moves note time 0.
    n.curveOriginBeat = 5.0;
    EXPECT_DOUBLE_EQ (n.pitchAtBeat (5.0), 1.0);
    // The length still scales the time after the origin moves: (6 - 5) / 2 = 0.5.
    EXPECT_DOUBLE_EQ (n.pitchAtBeat (6.0), 2.0);
    EXPECT_DOUBLE_EQ (n.pressureAtBeat (6.0), 0.4);
}

TEST (CurveEvaluation, PitchLfoSpanTakesPrecedenceOnlyWithRenderedPoints)
{
    NoteData n;
    n.pitchPoints = { pt (0.0, 0.0), pt (1.0, 0.0) };

    LfoSpan empty;
    empty.t0 = 0.0;
    empty.t1 = 1.0;
    n.lfoSpans.push_back (empty);
    EXPECT_EQ (n.pitchAtBeat (0.5), 0.0); // no rendered points: no effect

    LfoSpan span;
    span.t0 = 0.25;
    span.t1 = 0.75;
    span.renderedPoints = { pt (0.25, 0.0), pt (0.5, 1.0), pt (0.75, 0.0) };
    // The empty span stays first in the list and also covers 0.5, so the reader has to pass over
    // it and go on to this one. Time 0.375 is halfway up its first slope, and 0.8 lies outside it
    // and falls back to the flat pitch curve.
    n.lfoSpans.push_back (span);
    EXPECT_DOUBLE_EQ (n.pitchAtBeat (0.5), 1.0);
    EXPECT_DOUBLE_EQ (n.pitchAtBeat (0.375), 0.5);
    EXPECT_DOUBLE_EQ (n.pitchAtBeat (0.8), 0.0);
}

TEST (CurveEvaluation, PitchReaderGuardsTinyLength)
{
    NoteData n;
    // The curve is 5 throughout, so a result of 0 can come from the length guard and not from the
    // curve.
    n.pitchPoints = { pt (0.0, 5.0), pt (1.0, 5.0) };
    n.lengthBeats = 0.00005;
    EXPECT_EQ (n.pitchAtBeat (0.0), 0.0);
    n.lengthBeats = 0.0;
    EXPECT_EQ (n.pitchAtBeat (1.0), 0.0);
    n.lengthBeats = -1.0;
    EXPECT_EQ (n.pitchAtBeat (1.0), 0.0);
}

// Mended fault: a note of zero or negative length (addNoteAt takes values unchanged, a restored
// document may carry one) must not reach a division by its length in the expression readers.
TEST (CurveEvaluation, ExpressionReadersGuardZeroAndNegativeLength)
{
    // NaN is included because it fails every ordered comparison, so a guard written as "length <
    // limit" would let it through. The small positive lengths lie below 1e-4 and must be treated
    // like zero.
    const double lengths[] = { 0.0, -0.0, -1.0, -1.0e-300, 1.0e-9, 0.00009,
                               std::numeric_limits<double>::quiet_NaN(),
                               -std::numeric_limits<double>::infinity() };
    // Beat 2.0 is the note's start, where a zero length would give 0 / 0. The other beats would
    // give infinities of either sign, or start from NaN.
    const double beats[] = { -5.0, 0.0, 2.0, 2.5, 100.0, std::numeric_limits<double>::quiet_NaN() };

    for (const double length : lengths)
    {
        NoteData n;
        n.startBeat = 2.0;
        n.lengthBeats = length;
        // Start and end values differ in each curve, so a read at note time 1 instead of 0 would
        // be noticed.
        n.pressurePoints = { pt (0.0, 0.2), pt (1.0, 0.8) };
        n.slidePoints = { pt (0.0, 0.3), pt (1.0, 0.9) };
        n.panPoints = { pt (0.0, 0.1), pt (1.0, 0.7) };

        for (const double beat : beats)
        {
            // Read at the note's start (note time 0).
            EXPECT_DOUBLE_EQ (n.pressureAtBeat (beat), 0.2) << length << " " << beat;
            EXPECT_DOUBLE_EQ (n.slideAtBeat (beat), 0.3) << length << " " << beat;
            EXPECT_DOUBLE_EQ (n.panAtBeat (beat), 0.1) << length << " " << beat;
            EXPECT_EQ (n.pitchAtBeat (beat), 0.0);
        }

        // With an expression span only (no curve of that kind): still finite, span read at time 0.
        NoteData s;
        s.lengthBeats = length;
        ExpressionLfoSpan span;
        span.type = 2;
        span.t0 = 0.0;
        span.t1 = 0.5;
        span.renderedPoints = { pt (0.0, 0.35), pt (0.5, 0.9) };
        s.expressionLfoSpans.push_back (span);
        // Time 0 gives the span's first value 0.35. Pressure reads 0.5 and not 1.0, because the
        // note now has an expression span, though of another type.
        EXPECT_DOUBLE_EQ (s.panAtBeat (1.0), 0.35);
        EXPECT_DOUBLE_EQ (s.pressureAtBeat (1.0), 0.5);
        EXPECT_DOUBLE_EQ (s.slideAtBeat (1.0), 0.5);

        // Without curves and spans the defaults stand.
        NoteData bare;
        bare.lengthBeats = length;
        EXPECT_EQ (bare.pressureAtBeat (1.0), 1.0);
        EXPECT_EQ (bare.slideAtBeat (1.0), 0.5);
        EXPECT_EQ (bare.panAtBeat (1.0), 0.5);
    }
}

// ======================================================================================== lane reader

TEST (CurveEvaluation, LaneValueAtBeat)
{
    CCLane lane;
    EXPECT_EQ (lane.valueAtBeat (3.0), 0.5);
    lane.defaultValue = 0.25;
    EXPECT_EQ (lane.valueAtBeat (3.0), 0.25);

    // Span without points: inside the span its rendered curve, outside the default.
    LfoSpan span;
    span.t0 = 2.0;
    span.t1 = 4.0;
    // Rendered points of a lane span carry lane beats, like t0 and t1, and are not scaled to 0..1.
    span.renderedPoints = { pt (2.0, 0.0), pt (4.0, 1.0) };
    lane.lfoSpans.push_back (span);
    EXPECT_DOUBLE_EQ (lane.valueAtBeat (3.0), 0.5);
    EXPECT_EQ (lane.valueAtBeat (5.0), 0.25);

    lane.points = { pt (0.0, 0.9), pt (8.0, 0.1) };
    // The points alone would give 0.9 - 0.8 * 3 / 8 = 0.6 at beat 3, so 0.5 can be told apart as
    // the span's value. At beat 6 they give 0.9 - 0.6 = 0.3.
    EXPECT_DOUBLE_EQ (lane.valueAtBeat (3.0), 0.5);  // the span wins
    EXPECT_DOUBLE_EQ (lane.valueAtBeat (6.0), 0.3);  // the points
    EXPECT_DOUBLE_EQ (lane.valueAtBeat (-1.0), 0.9); // held
    EXPECT_DOUBLE_EQ (lane.valueAtBeat (20.0), 0.1);

    lane.points = { pt (0.0, 1.7) };
    lane.lfoSpans.clear();
    EXPECT_EQ (lane.valueAtBeat (1.0), 1.0); // clamped
}
