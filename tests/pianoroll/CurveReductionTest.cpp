// The curve reductions: both Douglas-Peucker keep masks against a plain recursive reference, the
// budget search and refits, the landmark reduction and the hold and stretch pass.
#include "model/CurveEvaluation.h"
#include "pianoroll/curves/BudgetReduction.h"
#include "pianoroll/curves/GeometricReduction.h"
#include "pianoroll/curves/LandmarkReduction.h"
#include "pianoroll/curves/StretchFitting.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

namespace
{
/** A random walk in x and y; continuous values make equal distances (ties) practically impossible. */
std::vector<CurveSample> randomWalk (int count, unsigned seed)
{
    std::mt19937 rng (seed);
    std::uniform_real_distribution<double> step (0.001, 0.02), jump (-0.3, 0.3);
    std::vector<CurveSample> s;
    double x = 0.0, y = 0.0;

    for (int i = 0; i < count; ++i)
    {
        s.push_back ({ x, y });
        x += step (rng);
        y += jump (rng);
    }

    return s;
}

enum class Distance { line, segment };

double referenceDistance (const CurveSample& p, const CurveSample& a, const CurveSample& b, Distance kind)
{
    const double dx = b.x - a.x, dy = b.y - a.y, l2 = dx * dx + dy * dy;

    if (l2 < 1.0e-12)
        return std::hypot (p.x - a.x, p.y - a.y);

    if (kind == Distance::line)
        return std::abs ((p.x - a.x) * dy - (p.y - a.y) * dx) / std::sqrt (l2);

    const double u = std::clamp (((p.x - a.x) * dx + (p.y - a.y) * dy) / l2, 0.0, 1.0);
    return std::hypot (p.x - a.x - u * dx, p.y - a.y - u * dy);
}

/** The textbook recursion. */
void referenceKeep (const std::vector<CurveSample>& s, int i, int j, double tol, Distance kind, std::vector<bool>& keep)
{
    if (j - i < 2)
        return;

    int best = -1;
    double largest = -1.0;

    for (int k = i + 1; k < j; ++k)
    {
        const double d = referenceDistance (s[(std::size_t) k], s[(std::size_t) i], s[(std::size_t) j], kind);

        if (d > largest)
        {
            largest = d;
            best = k;
        }
    }

    if (largest > tol)
    {
        keep[(std::size_t) best] = true;
        referenceKeep (s, i, best, tol, kind, keep);
        referenceKeep (s, best, j, tol, kind, keep);
    }
}

std::vector<bool> reference (const std::vector<CurveSample>& s, double tol, Distance kind)
{
    std::vector<bool> keep (s.size(), false);
    keep.front() = keep.back() = true;
    referenceKeep (s, 0, (int) s.size() - 1, tol, kind, keep);
    return keep;
}

std::vector<PitchPoint> toPoints (const std::vector<CurveSample>& s)
{
    std::vector<PitchPoint> points;

    for (const auto& p : s)
        points.emplace_back (p.x, p.y);

    return points;
}
} // namespace

TEST (CurveReduction, BothKeepMasksMatchAPlainRecursiveReference)
{
    for (unsigned seed = 1; seed <= 6; ++seed)
    {
        const auto curve = randomWalk (300, seed);
        const DouglasPeuckerThresholds allTolerances (curve);

        for (const double tol : { 0.0, 0.05, 0.3, 1.0, 3.0 })
        {
            std::vector<std::uint8_t> lineMask;
            douglasPeuckerKeepMask (curve, lineMask, tol);
            const auto lineRef = reference (curve, tol, Distance::line);

            KeepMask segmentMask (curve.size());
            segmentMask.set (0);
            segmentMask.set (curve.size() - 1);
            markDouglasPeuckerKeeps (curve, 0, (int) curve.size() - 1, tol, segmentMask);
            const auto segmentRef = reference (curve, tol, Distance::segment);

            int segmentCount = 0;

            for (std::size_t i = 0; i < curve.size(); ++i)
            {
                ASSERT_EQ (lineMask[i] != 0, (bool) lineRef[i]) << "line, seed " << seed << " tol " << tol << " at " << i;
                ASSERT_EQ (segmentMask.test (i), (bool) segmentRef[i]) << "segment, seed " << seed << " tol " << tol << " at " << i;
                segmentCount += segmentRef[i] ? 1 : 0;
            }

            EXPECT_EQ (countDouglasPeuckerKeeps (curve, tol), segmentCount);
            EXPECT_EQ (allTolerances.count (tol), segmentCount);
            EXPECT_EQ (allTolerances.indices (tol), douglasPeuckerKeepIndices (curve, tol));
        }
    }
}

TEST (CurveReduction, TheTwoDistancesDifferBeyondAChordsEnd)
{
    // The middle point lies on the chord's line but past its end: the line distance drops it,
    // the segment distance keeps it.
    const std::vector<CurveSample> s { { 0.0, 0.0 }, { 2.0, 0.0 }, { 1.0, 0.0 } };
    std::vector<std::uint8_t> mask;
    douglasPeuckerKeepMask (s, mask, 0.5);
    EXPECT_EQ (mask, (std::vector<std::uint8_t> { 1, 0, 1 }));
    EXPECT_EQ (douglasPeuckerKeepIndices (s, 0.5), (std::vector<int> { 0, 1, 2 }));

    // Small inputs and points exactly on the chord at tolerance 0.
    douglasPeuckerKeepMask ({}, mask, 0.0);
    EXPECT_TRUE (mask.empty());
    douglasPeuckerKeepMask ({ { 0, 0 }, { 1, 1 } }, mask, 0.0);
    EXPECT_EQ (mask, (std::vector<std::uint8_t> { 1, 1 }));
    douglasPeuckerKeepMask ({ { 0, 0 }, { 0.5, 0.5 }, { 1, 1 } }, mask, 0.0);
    EXPECT_EQ (mask, (std::vector<std::uint8_t> { 1, 0, 1 }));
}

TEST (CurveReduction, TheGeometricReductionKeepsEveryFieldOfAKeptPoint)
{
    auto curve = toPoints (randomWalk (50, 9));
    curve[10].handleOutX = 0.01;
    curve[10].handleInY = -0.2;
    curve[10].handlesBroken = true;
    curve[10].origin = true;
    curve[10].value += 50.0;   // far off: certainly kept

    const auto reduced = reduceCurveGeometric (curve, 0.5);
    const auto it = std::find_if (reduced.begin(), reduced.end(), [&] (const PitchPoint& p) { return p.time == curve[10].time; });
    ASSERT_NE (it, reduced.end());
    EXPECT_EQ (it->handleOutX, 0.01);
    EXPECT_EQ (it->handleInY, -0.2);
    EXPECT_TRUE (it->handlesBroken);
    EXPECT_TRUE (it->origin);
}

TEST (CurveReduction, ThreeEqualPointsHeldPastTheLeadInWindowBecomeTwoPointsAtTheirMean)
{
    MusicalReductionSettings s;
    s.holdRange = 0.1;
    s.minHoldBeats = 0.1;
    s.minGapBeats = 0.06;   // lead-in window max(0.15, 0.05) beats
    s.tolerance = 0.01;
    s.lengthBeats = 1.0;

    PitchPoint a (0.0, 0.5), b (0.5, 0.52), c (1.0, 0.54);
    b.handleOutY = 0.3;
    const auto held = reduceCurveByLandmarks ({ a, b, c }, s);
    ASSERT_EQ (held.size(), 2u);

    for (const auto& p : held)
    {
        EXPECT_NEAR (p.value, 0.52, 1.0e-12);
        EXPECT_FALSE (p.hasHandles());
    }

    EXPECT_EQ (held[0].time, 0.0);
    EXPECT_EQ (held[1].time, 1.0);

    // The same three points within the window: the lead-in and the tail each take one end, one
    // point would be left, and the input comes back unchanged.
    s.lengthBeats = 0.12;
    const auto unchanged = reduceCurveByLandmarks ({ a, b, c }, s);
    ASSERT_EQ (unchanged.size(), 3u);
    EXPECT_EQ (unchanged[1].handleOutY, 0.3);
}

TEST (CurveReduction, DeepTurningPointsStayAndBezierSpansAbsorbDetail)
{
    // Two seconds of a slow swell with two deep turning points.
    std::vector<PitchPoint> curve;

    for (int i = 0; i <= 400; ++i)
    {
        const double t = i / 400.0;
        curve.emplace_back (t, 2.0 * std::sin (6.283185307179586 * 2.0 * t));
    }

    MusicalReductionSettings s;
    s.holdRange = 0.01;   // the peaks turn too fast to hold
    s.minHoldBeats = 0.1;
    s.landmarkDepth = 0.36;
    s.tolerance = 0.08;
    s.minGapBeats = 0.065;
    s.gridSnapBeats = 0.045;
    s.lengthBeats = 4.0;
    s.straightRange = 0.3;

    const auto reduced = reduceCurveByLandmarks (curve, s);
    EXPECT_LT (reduced.size(), 20u);

    // Every peak and trough (t = 0.125, 0.375, 0.625, 0.875) stays a point.
    for (const double peak : { 0.125, 0.375, 0.625, 0.875 })
        EXPECT_TRUE (std::any_of (reduced.begin(), reduced.end(), [&] (const PitchPoint& p) { return std::abs (p.time - peak) < 1.0e-9; }))
            << peak;

    // The reduced curve stays within a few tolerances of the original.
    double worst = 0.0;
    for (const auto& p : curve)
        worst = std::max (worst, std::abs (pitchCurveValueAt (reduced, p.time) - p.value));
    EXPECT_LT (worst, 0.25);
}

TEST (CurveReduction, BudgetRefitsKeepTheirEndsAndHandleFlatSides)
{
    NoteData note;
    note.lengthBeats = 2.0;
    note.pitchPoints = { PitchPoint (0.0, 0.0), PitchPoint (0.3, 0.0), PitchPoint (0.5, 1.0),
                         PitchPoint (0.7, 2.0), PitchPoint (1.0, 2.0) };

    // A straight line reduces to its two ends at any budget of 2 or more; budget 1 acts as 2.
    NoteData straight = note;
    straight.pitchPoints = { PitchPoint (0.0, 0.0), PitchPoint (0.5, 0.5), PitchPoint (1.0, 1.0) };
    for (const int budget : { 1, 2 })
        EXPECT_EQ (fitPitchCurveToBudget (straight, budget).size(), 2u) << budget;

    // A hold, a glide and a hold: kept points at the corners get one-sided, broken handles.
    const auto fitted = fitPitchCurveToBudget (note, 4);
    ASSERT_EQ (fitted.size(), 4u);
    EXPECT_EQ (fitted.front().time, 0.0);
    EXPECT_EQ (fitted.back().time, 1.0);
    EXPECT_TRUE (fitted[1].handlesBroken);
    EXPECT_EQ (fitted[1].handleInX, 0.0);
    EXPECT_GT (fitted[1].handleOutX, 0.0);

    // A budget covering the curve returns it unchanged; a span refit keeps the points outside.
    EXPECT_EQ (fitPitchCurveToBudget (note, 5).size(), 5u);
    const auto span = fitPitchSpanToBudget (note, note.pitchPoints, 1, 3, 2, true, true);
    ASSERT_EQ (span.size(), 4u);
    EXPECT_EQ (span[0].time, 0.0);
    EXPECT_NEAR (span[1].time, 0.3, 1.0e-12);
    EXPECT_NEAR (span[2].time, 0.7, 1.0e-12);
    EXPECT_FALSE (span[1].hasHandles());
    EXPECT_EQ (span[3].time, 1.0);

    // Expression curves and lanes keep a subset of their own points, without handles.
    std::vector<PitchPoint> lane;
    for (int i = 0; i < 40; ++i)
        lane.emplace_back (i * 0.25, 0.5 + 0.4 * std::sin (i * 0.5));
    lane[5].handleOutX = 0.1;
    const auto reducedLane = reduceCurveToBudget (lane, 8);
    EXPECT_LE (reducedLane.size(), 8u);
    EXPECT_GE (reducedLane.size(), 2u);
    for (const auto& p : reducedLane)
        EXPECT_FALSE (p.hasHandles());
}

TEST (CurveReduction, HoldsFlattenToTheirMeanSnappingToTheEdges)
{
    SegmentPassSettings s;
    s.holdRange = 0.05;
    s.straightRange = 0.1;
    s.rmsTolerance = 0.05;
    s.maxTolerance = 0.1;
    s.rmsPerUnit = 0.1;
    s.peakDepth = 0.18;
    s.minHoldBeats = 0.12;
    s.edgeSnap = 0.05;
    s.lengthBeats = 1.0;

    struct Case { double level; double expected; };
    for (const Case c : { Case { 0.97, 1.0 }, Case { 0.5, 0.5 }, Case { 0.03, 0.0 } })
    {
        std::vector<PitchPoint> curve;
        for (int i = 0; i <= 10; ++i)
            curve.emplace_back (i * 0.1, c.level + (i % 2 == 0 ? 0.004 : -0.004));

        EXPECT_TRUE (flattenHoldsAndFitSegments (curve, s));
        ASSERT_EQ (curve.size(), 2u) << c.level;
        EXPECT_NEAR (curve[0].value, c.expected, 0.005) << c.level;
        EXPECT_EQ (curve[0].value, curve[1].value);
    }

    // With a longest span of 0.75 beat a long flat lane is cut into holds of at most that.
    s.maxSpanBeats = 0.75;
    std::vector<PitchPoint> lane;
    for (int i = 0; i <= 40; ++i)
        lane.emplace_back (i * 0.1, 0.5);
    flattenHoldsAndFitSegments (lane, s);
    for (std::size_t i = 1; i < lane.size(); i += 2)
        EXPECT_LE (lane[i].time - lane[i - 1].time, 0.75 + 1.0e-9);

    // Two points are never a hold.
    std::vector<PitchPoint> two { PitchPoint (0.0, 0.5), PitchPoint (1.0, 0.5) };
    EXPECT_FALSE (flattenHoldsAndFitSegments (two, s));
}

TEST (CurveReduction, ConsecutiveFittedStretchesShareAPointWithBothHandles)
{
    // Two rises of 0.5 with a flat landmark edge between them are each fitted as a curve.
    std::vector<PitchPoint> curve;
    for (int i = 0; i <= 20; ++i)
    {
        const double t = i / 20.0;
        curve.emplace_back (t, 0.5 * (1.0 - std::cos (3.141592653589793 * std::min (t, 0.5) * 2.0)) / 2.0
                                   + (t > 0.5 ? 0.5 * (1.0 - std::cos (3.141592653589793 * (t - 0.5) * 2.0)) / 2.0 : 0.0));
    }

    std::vector<PitchPoint> output { curve.front() };
    const StretchFitTolerances tol { 0.1, 0.02, 0.05, 0.05 };
    ASSERT_TRUE (fitStretchBetweenLandmarks (curve, 0, 10, tol, output));
    ASSERT_TRUE (fitStretchBetweenLandmarks (curve, 10, 20, tol, output));
    ASSERT_EQ (output.size(), 3u);
    EXPECT_LT (output[1].handleInX, 0.0);
    EXPECT_GT (output[1].handleOutX, 0.0);
    EXPECT_TRUE (output[1].handlesBroken);
    EXPECT_NEAR (output[0].handleOutX, 0.5 / 3.0, 1.0e-12);
}
