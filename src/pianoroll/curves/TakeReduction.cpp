// Take reduction: tolerances and parameter records from the strength settings, the pitch paths
// (musical, geometric, LFO-protected) and the reduction of expression curves and lanes.
#include "pianoroll/curves/TakeReduction.h"

#include "modulation/LfoRendering.h"
#include "pianoroll/curves/GeometricReduction.h"
#include "pianoroll/curves/StretchFitting.h"

#include <algorithm>
#include <cmath>

namespace
{
// Turns a strength setting into tolerances and parameter records, then thins recorded curves with
// them. simplifyTakeCurve handles a whole note: it picks one path for the pitch curve, then sends
// pressure, slide and pan through reduceCapturedCurve, which also works alone on a single curve.
// Where a pitch curve has LFO spans, only the runs between them are reduced, and the spans' point
// indexes are looked up again afterwards. Strength shapes the thresholds in value and a few in
// time; the extra scale factor touches value thresholds only.
constexpr double kHighSamplePitchTolerance = 0.002;
constexpr double kHighSampleMusicalTolerance = 0.004;
constexpr double kPitchToleranceBase = 0.008;          // 0.8 cent at strength 0, ten times that at 1
constexpr double kHighSampleExprTolerance = 0.002;
constexpr std::size_t kFirstCutAbove = 4000;           // longer curves are cut geometrically first
constexpr double kPitchFirstCut = 0.002;
constexpr double kExprFirstCut = 0.0015;
// Widens a span at both ends, so a point lying on its boundary still counts as inside after
// rounding.
constexpr double kSpanMargin = 1.0e-9;
constexpr double kJoinToleranceFactor = 1.2;
// The floor decides at most strengths: 1.2 times the pitch tolerance passes 0.08 only once the
// tolerance exceeds about 0.067, near strength 0.92.
constexpr double kMinJoinAllowance = 0.08;
constexpr double kDegenerateLine = 1.0e-12;

double pitchTolerance (bool highSample, double s)
{
    // The tolerance grows exponentially: strength 0.5 gives 0.008 * 3.16, about 0.025. Clamping
    // keeps it between 0.008 and 0.08 for a strength outside 0..1.
    return highSample ? kHighSamplePitchTolerance : kPitchToleranceBase * std::pow (10.0, std::clamp (s, 0.0, 1.0));
}

double expressionTolerance (bool highSample, double s, double c)
{
    // Linear and without a clamp, unlike the pitch tolerance: strength 0.5 at scale 1 gives 0.033.
    // The scale also applies to the high-sample value.
    return (highSample ? kHighSampleExprTolerance : 0.05 * s + 0.008) * c;
}

MusicalReductionSettings pitchSettings (const NoteData& note, bool highSample, double s, double gridBeats)
{
    MusicalReductionSettings p;
    p.holdRange = highSample ? 0.04 : 0.06 * s + 0.04;
    p.minHoldBeats = 0.1;
    p.landmarkDepth = highSample ? 0.05 : 0.3 * s + 0.06;
    p.tolerance = highSample ? kHighSampleMusicalTolerance : pitchTolerance (false, s);
    p.gridBeats = gridBeats;
    // Follows the strength even for high-sample takes, and serves a second time in
    // reduceAroundLfoSpans as the distance below which two points count as squeezed together.
    p.minGapBeats = 0.05 * s + 0.015;
    p.gridSnapBeats = 0.045;
    p.startBeat = note.startBeat;
    p.lengthBeats = note.lengthBeats;
    p.straightRange = 0.3;
    return p;
}

MusicalReductionSettings expressionSettings (double s, double c, double tolerance, double startBeat,
                                             double lengthBeats, double gridBeats)
{
    MusicalReductionSettings e;
    e.holdRange = (0.03 * s + 0.02) * c;
    e.minHoldBeats = 0.1;
    e.landmarkDepth = (0.18 * s + 0.05) * c;
    // Arrives already multiplied by the scale from expressionTolerance, so it must not be scaled
    // again here.
    e.tolerance = tolerance;
    e.gridBeats = gridBeats;
    e.minGapBeats = 0.03;
    e.gridSnapBeats = 0.045;
    e.startBeat = startBeat;
    e.lengthBeats = lengthBeats;
    e.straightRange = (0.07 * s + 0.05) * c;
    return e;
}

// The ranges, tolerances and peak depth are measured in curve values and so carry the scale c; the
// lengths in beats and the edge snap do not.
SegmentPassSettings segmentSettings (double s, double c, double lengthBeats, double maxSpanBeats)
{
    SegmentPassSettings g;
    g.holdRange = (0.05 * s + 0.04) * c;
    g.straightRange = (0.07 * s + 0.05) * c;
    g.rmsTolerance = (0.05 * s + 0.03) * c;
    g.maxTolerance = (0.07 * s + 0.06) * c;
    g.rmsPerUnit = 0.1 * c;
    g.peakDepth = 0.18 * c;
    g.minHoldBeats = 0.12;
    g.edgeSnap = 0.05;
    g.lengthBeats = lengthBeats;
    g.maxSpanBeats = maxSpanBeats;
    return g;
}

bool insideAnySpan (const std::vector<LfoSpan>& spans, double t)
{
    for (const auto& span : spans)
        if (span.t0 - kSpanMargin <= t && t <= span.t1 + kSpanMargin)
            return true;

    return false;
}

/** The pitch curve reduced between the note's LFO spans; the points inside a span stay. */
void reduceAroundLfoSpans (NoteData& note, const MusicalReductionSettings& p)
{
    std::vector<PitchPoint> output, run;

    for (const auto& point : note.pitchPoints)
    {
        if (insideAnySpan (note.lfoSpans, point.time))
        {
            // The run is flushed before the span's point is added, which keeps the output in time
            // order. Between neighbouring points of one span the run is empty and adds nothing.
            flushReductionRun (run, p, output);
            output.push_back (point);
        }
        else
        {
            run.push_back (point);
        }
    }

    flushReductionRun (run, p, output);

    // Points squeezed against a span's ends by the separate reductions of their runs go when the
    // line past them says the same.
    const double allowance = std::max (kJoinToleranceFactor * p.tolerance, kMinJoinAllowance);

    // Each removal changes the line its neighbours are measured against, so passes repeat until
    // one removes nothing. The first and last points are never candidates.
    for (bool removed = true; removed && output.size() > 2;)
    {
        removed = false;

        for (std::size_t i = 1; i + 1 < output.size();)
        {
            const auto& a = output[i - 1];
            const auto& q = output[i];
            const auto& c = output[i + 1];

            // Point times are fractions of the note, so the smaller gap is turned into beats
            // first. In a 4-beat note a gap of 0.01 is 0.04 beats: close enough at strength 1
            // (limit 0.065), too far at strength 0 (limit 0.015).
            if (insideAnySpan (note.lfoSpans, q.time)
                || std::min (q.time - a.time, c.time - q.time) * note.lengthBeats > p.minGapBeats)
            {
                ++i;
                continue;
            }

            const double w = c.time - a.time;
            // Interpolates between the neighbours: from 0 at time 0.2 to 1 at 0.4, the line at
            // 0.25 is 0.25, so with an allowance of 0.08 a value of 0.30 goes and 0.40 stays.
            // Neighbours at practically the same time would divide by zero, hence the fallback.
            const double line = w > kDegenerateLine ? a.value + (c.value - a.value) * (q.time - a.time) / w : a.value;

            if (std::abs (q.value - line) <= allowance)
            {
                // The index stays put, so the next point is tested against the same left
                // neighbour. The references q and c must not be read after the erase.
                output.erase (output.begin() + (std::ptrdiff_t) i);
                removed = true;
            }
            else
            {
                ++i;
            }
        }
    }

    note.pitchPoints.swap (output);

    for (auto& span : note.lfoSpans)
    {
        // The anchors are indexes into the pitch points, which the swap has just replaced.
        span.ai0 = spanAnchorIndex (note.pitchPoints, span.t0, false);
        span.ai1 = spanAnchorIndex (note.pitchPoints, span.t1, true);
    }
}

bool hasExpressionSpan (const NoteData& note, ExpressionKind kind)
{
    for (const auto& span : note.expressionLfoSpans)
        if (span.type == static_cast<std::int32_t> (kind))
            return true;

    return false;
}
} // namespace

void flushReductionRun (std::vector<PitchPoint>& run, const MusicalReductionSettings& settings,
                        std::vector<PitchPoint>& output)
{
    if (run.size() > 3)
        run = reduceCurveByLandmarks (run, settings);

    output.insert (output.end(), run.begin(), run.end());
    run.clear();
}

void simplifyTakeCurve (NoteData& note, bool highSample, RecordSimplifyMode mode, double gridBeats,
                        double strength, double strengthExpr, bool lfoDetected)
{
    if (! note.hasRecordedCurves)
        return;

    note.hasRecordedCurves = false;

    if (mode == RecordSimplifyMode::off)
        return;

    const auto p = pitchSettings (note, highSample, strength, gridBeats);
    auto& pitch = note.pitchPoints;
    const auto n = pitch.size();

    if (! lfoDetected)
    {
        if (mode == RecordSimplifyMode::musical && n >= 4)
        {
            if (n > kFirstCutAbove)
                pitch = reduceCurveGeometric (pitch, kPitchFirstCut);

            pitch = reduceCurveByLandmarks (pitch, p);
        }
        else if (n >= 3)
        {
            // Also reached in Musical mode with exactly 3 points, too few for the landmark pass.
            pitch = reduceCurveGeometric (pitch, pitchTolerance (highSample, strength));
        }
    }
    else if (mode == RecordSimplifyMode::musical && ! note.lfoSpans.empty() && n >= 4)
    {
        reduceAroundLfoSpans (note, p);
    }

    const auto reduce = [&] (std::vector<PitchPoint>& curve, ExpressionKind kind)
    {
        reduceCapturedCurve (curve, mode, strengthExpr, note.startBeat, note.lengthBeats, gridBeats,
                             hasExpressionSpan (note, kind), highSample, 1.0, 0.0);
    };

    reduce (note.pressurePoints, ExpressionKind::pressure);
    reduce (note.slidePoints, ExpressionKind::slide);
    reduce (note.panPoints, ExpressionKind::pan);
}

void reduceCapturedCurve (std::vector<PitchPoint>& curve, RecordSimplifyMode mode, double strength,
                          double startBeat, double lengthBeats, double gridBeats, bool hasLfoSpans,
                          bool highSample, double scale, double maxSpanBeats)
{
    if (curve.size() <= 2 || mode == RecordSimplifyMode::off)
        return;

    if (curve.size() > kFirstCutAbove)
        curve = reduceCurveGeometric (curve, kExprFirstCut);

    const double et = expressionTolerance (highSample, strength, scale);

    if (mode == RecordSimplifyMode::geometric || curve.size() < 4)
    {
        curve = reduceCurveGeometric (curve, et);
        return;
    }

    // The reduction runs on a copy, so the curve is still whole if the result is refused below.
    auto working = curve;

    for (auto& point : working)
        point.origin = false;

    auto reduced = reduceCurveByLandmarks (working, expressionSettings (strength, scale, et, startBeat, lengthBeats, gridBeats));

    // A curve with an LFO span skips only this pass; the landmark reduction has already run over
    // its full length, span included.
    if (! hasLfoSpans && reduced.size() >= 2)
        flattenHoldsAndFitSegments (reduced, segmentSettings (strength, scale, lengthBeats, maxSpanBeats));

    // A result with fewer than 2 points, or more than went in, is dropped and the curve stays as
    // the first cut left it.
    if (reduced.size() >= 2 && reduced.size() <= working.size())
    {
        for (auto& point : reduced)
            point.origin = false;

        curve.swap (reduced);
    }
}
