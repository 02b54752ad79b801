// Vibrato capture on generated pitch curves: guards, the report's counts, and captures whose span
// renders back onto the sung curve.
#include "model/CurveEvaluation.h"
#include "modulation/LfoShapes.h"
#include "modulation/VibratoDetection.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace
{
constexpr double kTwoPi = 6.283185307179586;

/** A note whose pitch curve samples f(t) at `count` evenly spaced note times 0..1. */
NoteData sungNote (int count, const std::function<double (double)>& f, double lengthBeats = 2.0)
{
    NoteData note;
    note.lengthBeats = lengthBeats;

    for (int i = 0; i < count; ++i)
    {
        const double t = (double) i / (count - 1);
        note.pitchPoints.emplace_back (t, f (t));
    }

    return note;
}

/** Rms distance between the note's playback (spans included) and the sung samples inside [a, b]. */
double renderedError (const NoteData& note, const NoteData& sung, double a, double b)
{
    double sum = 0.0;
    int count = 0;

    for (const auto& p : sung.pitchPoints)
    {
        if (p.time < a || p.time > b)
            continue;

        const double d = note.pitchAtNormalizedTime (p.time) - p.value;
        sum += d * d;
        ++count;
    }

    return std::sqrt (sum / count);
}

bool sameShape (const std::vector<PitchPoint>& a, const std::vector<PitchPoint>& b)
{
    if (a.size() != b.size())
        return false;

    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].time != b[i].time || a[i].value != b[i].value || a[i].handleOutY != b[i].handleOutY)
            return false;

    return true;
}
} // namespace

TEST (VibratoDetection, ShortCurvesAndNotesWithASpanAreLeftAloneWithTheReportUntouched)
{
    const auto wobble = [] (double t) { return 0.5 * std::sin (kTwoPi * 5.0 * t); };
    auto fifteen = sungNote (15, wobble);
    auto withSpan = sungNote (200, wobble);
    withSpan.lfoSpans.emplace_back();

    for (auto* note : { &fifteen, &withSpan })
    {
        const auto before = note->pitchPoints;
        LfoDetectReport report;
        EXPECT_EQ (detectLfoOnNote (*note, LfoDetectParams::standard(), &report), 0);
        EXPECT_EQ (report.swings, 0);
        EXPECT_EQ (report.bestFit, -1.0);
        EXPECT_EQ (note->pitchPoints.size(), before.size());
    }
}

TEST (VibratoDetection, SixExtremaAreTooFewForThreeCycles)
{
    // The start counts as a trough; five turns follow, and the fall at the end turns no more.
    auto note = sungNote (120, [] (double t) { return 0.5 * std::sin (kTwoPi * 2.75 * t); });
    const auto before = note.pitchPoints;
    LfoDetectReport report;

    EXPECT_EQ (detectLfoOnNote (note, LfoDetectParams::standard(), &report), 0);
    EXPECT_EQ (report.swings, 6);
    EXPECT_EQ (report.captured, 0);
    EXPECT_EQ (note.pitchPoints.size(), before.size());
    EXPECT_TRUE (note.lfoSpans.empty());
}

TEST (VibratoDetection, SwingsBelowTheHysteresisAreNoExtrema)
{
    // 0.11 semitone swings: found as extrema (above 0.06) but never significant, so no run.
    auto small = sungNote (200, [] (double t) { return 0.055 * std::sin (kTwoPi * 6.0 * t); });
    LfoDetectReport report;
    EXPECT_EQ (detectLfoOnNote (small, LfoDetectParams::standard(), &report), 0);
    EXPECT_GE (report.swings, 10);
    EXPECT_EQ (report.runs, 0);

    auto tiny = sungNote (200, [] (double t) { return 0.025 * std::sin (kTwoPi * 6.0 * t); });
    LfoDetectReport none;
    EXPECT_EQ (detectLfoOnNote (tiny, LfoDetectParams::standard(), &none), 0);
    EXPECT_EQ (none.swings, 0);
}

TEST (VibratoDetection, ASteadyVibratoBecomesOneSineSpanOverAFlatCentre)
{
    // 5.25 cycles of +-0.5 st around +2, from a trough to the centre line at the note's end.
    auto note = sungNote (400, [] (double t) { return 2.0 - 0.5 * std::cos (kTwoPi * 5.25 * t); });
    const auto sung = note;
    LfoDetectReport report;

    ASSERT_EQ (detectLfoOnNote (note, LfoDetectParams::standard(), &report), 1);
    ASSERT_EQ (note.lfoSpans.size(), 1u);
    const auto& span = note.lfoSpans.front();

    EXPECT_TRUE (sameShape (span.shape, makeSineShapePoints()));
    EXPECT_NEAR (span.depth, 0.5, 0.02);
    EXPECT_TRUE (span.speedEnv.empty());
    EXPECT_LE (report.bestFit, report.allowedFit);
    EXPECT_EQ (report.captured, 1);

    // The centre line is a level exactly on the semitone, and the span's anchors name its ends.
    ASSERT_GE (span.ai0, 0);
    ASSERT_GT (span.ai1, span.ai0);
    EXPECT_DOUBLE_EQ (note.pitchPoints[(std::size_t) span.ai0].value, 2.0);
    EXPECT_DOUBLE_EQ (note.pitchPoints[(std::size_t) span.ai0].time, span.t0);
    EXPECT_DOUBLE_EQ (note.pitchPoints[(std::size_t) span.ai1].time, span.t1);
    // Everything from the first rising crossing to the note's end is now the two-point level.
    EXPECT_EQ (span.ai1, span.ai0 + 1);
    EXPECT_EQ ((std::size_t) span.ai1, note.pitchPoints.size() - 1);

    EXPECT_LE (renderedError (note, sung, span.t0, span.t1), report.allowedFit);
}

TEST (VibratoDetection, AVibratoStartingOnAPeakGainsAHalfCycleAndAnInvertedShape)
{
    // A cosine starts on its maximum: the capture reaches back to the falling crossing before
    // the first rising one.
    auto note = sungNote (400, [] (double t) { return 0.5 * std::cos (kTwoPi * 5.0 * (t + 0.02)); });
    const auto sung = note;
    LfoDetectReport report;

    ASSERT_GE (detectLfoOnNote (note, LfoDetectParams::standard(), &report), 1);
    const auto& span = note.lfoSpans.front();

    EXPECT_LT (span.t0, 0.1);   // the first rising crossing lies near 0.13
    ASSERT_GE (span.shape.size(), 2u);
    EXPECT_LT (span.shape[1].value, 0.0);   // negated: the shape starts downwards
    EXPECT_LE (renderedError (note, sung, span.t0, span.t1), report.allowedFit);
}

TEST (VibratoDetection, AVibratoThatSpeedsUpEvenlyGetsATwoPointSpeedEnvelope)
{
    // The rate climbs linearly from 5 to 7 cycles per unit of note time.
    auto note = sungNote (600, [] (double t) { return 0.4 * std::sin (kTwoPi * (5.0 * t + t * t)); });
    const auto sung = note;
    LfoDetectReport report;

    ASSERT_EQ (detectLfoOnNote (note, LfoDetectParams::standard(), &report), 1);
    const auto& span = note.lfoSpans.front();

    ASSERT_EQ (span.speedEnv.size(), 2u);
    EXPECT_LT (span.speedEnv[0].value, 1.0);
    EXPECT_GT (span.speedEnv[1].value, 1.0);
    EXPECT_LE (renderedError (note, sung, span.t0, span.t1), report.allowedFit);
}

TEST (VibratoDetection, RebuildingReplacesOnlySelectedRanges)
{
    std::vector<PitchPoint> points;

    for (int i = 0; i < 10; ++i)
        points.emplace_back (i / 9.0, (double) i);

    LfoDetectResult a, b;
    a.firstIndex = 2;
    a.lastIndex = 4;
    a.centrePoints = { PitchPoint (0.25, 100.0), PitchPoint (0.4, 101.0) };
    b.firstIndex = 6;
    b.lastIndex = 8;
    b.centrePoints = { PitchPoint (0.7, 200.0) };

    const auto rebuilt = rebuildPointsFromSegments (points, { a, b }, { true, false });
    std::vector<double> values;

    for (const auto& p : rebuilt)
        values.push_back (p.value);

    EXPECT_EQ (values, (std::vector<double> { 0, 1, 100, 101, 5, 6, 7, 8, 9 }));
}
