// LFO span rendering: cycle counting with partial cycles, the speed envelope's phase table,
// envelopes, perpendicular mode and the clean-up of the point list.
#include "model/CurveEvaluation.h"
#include "modulation/LfoRendering.h"
#include "modulation/LfoShapes.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
/** A straight four-point shape at times 0, 0.25, 0.75, 1 (values 0, 1, -1, 0). */
std::vector<PitchPoint> fourPointShape()
{
    return { PitchPoint (0.0, 0.0), PitchPoint (0.25, 1.0), PitchPoint (0.75, -1.0), PitchPoint (1.0, 0.0) };
}

LfoSpan spanOverNote (double cycles, std::vector<PitchPoint> shape = fourPointShape())
{
    LfoSpan span;
    span.t0 = 0.0;
    span.t1 = 1.0;
    span.startValue = span.endValue = 0.0;
    span.cycles = cycles;
    span.depth = 1.0;
    span.shape = std::move (shape);
    return span;
}

/** The phase (cycles from the span's start) of every rendered point of a span whose speed is
    even: times run linearly with the phase over [t0, t1]. */
std::vector<double> phasesOf (const std::vector<PitchPoint>& points, double drawnCycles)
{
    std::vector<double> phases;

    for (const auto& p : points)
        phases.push_back (p.time * drawnCycles);

    return phases;
}
} // namespace

TEST (LfoRendering, DegenerateSpansRenderNothing)
{
    struct Case { const char* name; double cycles, depth, t1; bool emptyShape; };
    const Case cases[] = {
        { "cycles 0.04", 0.04, 1.0, 1.0, false },
        { "depth 0.0009", 2.0, 0.0009, 1.0, false },
        { "t1 equal to t0", 2.0, 1.0, 0.0, false },
        { "empty shape", 2.0, 1.0, 1.0, true },
    };

    for (const auto& c : cases)
    {
        auto span = spanOverNote (c.cycles, c.emptyShape ? std::vector<PitchPoint> {} : fourPointShape());
        span.depth = c.depth;
        span.t1 = c.t1;
        EXPECT_TRUE (renderLfoToPoints (span, {}).empty()) << c.name;
    }
}

TEST (LfoRendering, APartialCycleDrawsOnlyTheShapePointsItReaches)
{
    // 2.5 cycles: two whole cycles and the part of the third up to phase 0.5 (+0.001), which
    // holds only the shape point at 0.25: the rendering ends at phase 2.25, on the peak.
    const auto points = renderLfoToPoints (spanOverNote (2.5), {});
    const std::vector<double> expected { 0.0, 0.25, 0.75, 1.0, 1.25, 1.75, 2.0, 2.25 };
    const auto phases = phasesOf (points, 2.5);

    ASSERT_EQ (phases.size(), expected.size());

    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR (phases[i], expected[i], 1.0e-6) << i;

    EXPECT_DOUBLE_EQ (points.back().value, 1.0);
}

TEST (LfoRendering, ARemainderOfAHundredthOrLessDrawsNoPartialCycle)
{
    const auto points = renderLfoToPoints (spanOverNote (3.005), {});
    const auto phases = phasesOf (points, 3.005);

    ASSERT_EQ (points.size(), 10u);   // 4 points, then 3 per further cycle
    EXPECT_NEAR (phases.back(), 3.0, 1.0e-6);
}

TEST (LfoRendering, ASpeedEnvelopeFlatAtTwoDoublesTheCyclesAcrossTheWholeSpan)
{
    auto span = spanOverNote (4.0);
    span.speedEnv = { PitchPoint (0.0, 2.0), PitchPoint (1.0, 2.0) };

    const auto points = renderLfoToPoints (span, {});
    const auto phases = phasesOf (points, 8.0);

    ASSERT_EQ (points.size(), 4u + 7u * 3u);

    for (std::size_t i = 0; i < phases.size(); ++i)
    {
        const double shapeTime = i == 0 ? 0.0 : fourPointShape()[(i - 1) % 3 + 1].time;
        const double cycle = i == 0 ? 0.0 : (double) ((i - 1) / 3);
        EXPECT_NEAR (phases[i], cycle + shapeTime, 1.0e-9) << i;
    }

    EXPECT_DOUBLE_EQ (points.back().time, 1.0);
    // Handles are scaled by the local cycle length: half the nominal one at double speed.
    auto sine = spanOverNote (4.0, makeSineShapePoints());
    sine.speedEnv = span.speedEnv;
    EXPECT_NEAR (renderLfoToPoints (sine, {}).front().handleOutX, 0.091 / 8.0, 1.0e-12);
}

TEST (LfoRendering, TheDepthEnvelopeIsClampedAndSilencesWhereNegative)
{
    auto span = spanOverNote (1.0);
    span.depth = 2.0;

    struct Case { double envValue; double expectedPeak; };
    const Case cases[] = { { 0.5, 1.0 }, { 3.0, 2.0 }, { -1.0, 0.0 } };

    for (const auto& c : cases)
    {
        span.depthEnv = { PitchPoint (0.0, c.envValue), PitchPoint (1.0, c.envValue) };
        const auto points = renderLfoToPoints (span, {});
        ASSERT_EQ (points.size(), 4u);
        EXPECT_DOUBLE_EQ (points[1].value, c.expectedPeak) << c.envValue;
    }
}

TEST (LfoRendering, TheBaseCurveCarriesTheWaveAndBendsItsHandles)
{
    auto span = spanOverNote (1.0, makeSineShapePoints());
    span.startValue = 0.0;
    span.endValue = 4.0;

    // Without a base function the wave rides the line from startValue to endValue.
    const auto onLine = renderLfoToPoints (span, {});
    ASSERT_EQ (onLine.size(), 5u);
    EXPECT_NEAR (onLine[2].value, 2.0, 1.0e-9);
    // The out handle at the peak (0.25) follows the line's slope: 4 per unit over 0.091.
    EXPECT_NEAR (onLine[1].handleOutY, 4.0 * 0.091, 1.0e-12);

    // A base function replaces the line; in perpendicular mode the line ends at startValue.
    const auto onBase = renderLfoToPoints (span, [] (double t) { return 10.0 * t * t; });
    EXPECT_NEAR (onBase[2].value, 2.5, 1.0e-9);

    span.perpMode = true;
    span.t1 = 0.0005;   // too narrow to turn: the points stay unrotated on a flat base
    const auto narrow = renderLfoToPoints (span, {});
    ASSERT_EQ (narrow.size(), 5u);
    EXPECT_DOUBLE_EQ (narrow[2].value, 0.0);
    EXPECT_DOUBLE_EQ (narrow[1].value, 1.0);
}

TEST (LfoRendering, PerpendicularModeTurnsTheWaveWithTheSpansSlope)
{
    auto span = spanOverNote (1.0);
    span.perpMode = true;
    span.startValue = 0.0;
    span.endValue = 1.0;   // one time unit counts as four value units: a slope of 0.25

    const auto points = renderLfoToPoints (span, {});
    ASSERT_EQ (points.size(), 4u);

    // The peak at (0.25, 1) turns about (0, 0) in the scaled frame; the base under it is flat
    // (perpendicular mode draws along the start value and lets the turn do the rising).
    const double a = std::atan2 (0.25, 1.0);
    const double dt = 0.25, dv = 0.25;
    EXPECT_NEAR (points[1].time, dt * std::cos (a) - dv * std::sin (a), 1.0e-12);
    EXPECT_NEAR (points[1].value, 4.0 * (dv * std::cos (a) + dt * std::sin (a)), 1.0e-12);
}

TEST (LfoRendering, AShortSpanDropsAHookAndDuplicatePhasesCollapse)
{
    // Half a cycle of a shape whose last placed point is back near the centre: dropped.
    const std::vector<PitchPoint> shape { PitchPoint (0.0, 0.0), PitchPoint (0.2, 1.0), PitchPoint (0.45, 0.1),
                                          PitchPoint (1.0, 0.0) };
    const auto half = renderLfoToPoints (spanOverNote (0.5, shape), {});
    ASSERT_EQ (half.size(), 2u);
    EXPECT_DOUBLE_EQ (half.back().value, 1.0);

    // Two shape points at one phase give one output point.
    const std::vector<PitchPoint> doubled { PitchPoint (0.0, 0.0), PitchPoint (0.5, 1.0), PitchPoint (0.5, -1.0),
                                            PitchPoint (1.0, 0.0) };
    const auto once = renderLfoToPoints (spanOverNote (1.0, doubled), {});
    ASSERT_EQ (once.size(), 3u);
    EXPECT_DOUBLE_EQ (once[1].value, 1.0);
}

TEST (LfoRendering, EnvelopesReadHeldEndsWithoutAStartSegment)
{
    const std::vector<PitchPoint> env { PitchPoint (0.2, 0.4), PitchPoint (0.6, 0.8) };
    EXPECT_DOUBLE_EQ (curveValueAt (env, 0.0), 0.4);   // no segment from (0, 0)
    EXPECT_DOUBLE_EQ (curveValueAt (env, 0.4), 0.6);
    EXPECT_DOUBLE_EQ (curveValueAt (env, 0.9), 0.8);
    EXPECT_DOUBLE_EQ (curveValueAt ({}, 0.5), 0.0);

    auto withOrigin = env;
    withOrigin.back().origin = true;   // origin flags are not skipped here
    EXPECT_DOUBLE_EQ (curveValueAt (withOrigin, 0.9), 0.8);
}

// The envelope evaluator finds a curved segment's parameter with Newton's method from u = s, at
// most eight steps, stopping once |X(u) - s| falls below 1e-4 (or the slope below 1e-5); the value
// is the Bezier's height at that u, not at the exact inverse.
TEST (LfoRendering, CurvedEnvelopeSegmentsStopNewtonAtTheTolerance)
{
    // The fall envelope: (0, 1) with out handle (0.12, -0.8), (1, 0) with in handle (-0.45, 0), so
    // the control x are 0.12 and 0.55 and the control heights 1, 0.2, 0, 0.
    PitchPoint start (0.0, 1.0), end (1.0, 0.0);
    start.handleOutX = 0.12;
    start.handleOutY = -0.8;
    end.handleInX = -0.45;
    const std::vector<PitchPoint> fall { start, end };

    // At x = 0.006: X(0.006) = 0.0021934, off by 0.0038; one step gives u = 0.0162568 with
    // X(u) = 0.0060970, within 1e-4 of s, so the search stops there. The height at that u is
    // 0.9614577 (the exact inverse would give 0.9620405).
    EXPECT_NEAR (curveValueAt (fall, 0.006), 0.9614577349522427, 1.0e-9);

    // A segment shorter than 1e-4 gives its left point's value whatever its handles.
    PitchPoint a (0.5, 0.3), b (0.50005, 0.9);
    a.handleOutX = 0.00002;
    a.handleOutY = 0.4;
    EXPECT_DOUBLE_EQ (curveValueAt ({ a, b }, 0.50002), 0.3);
}
