// Vibrato capture: extrema, runs of significant swings, stretches of regular half-periods, one
// candidate per stretch (centre line, speed, depth, ends), the shape fit and the write-back.
#include "modulation/VibratoDetection.h"

#include "model/CurveEvaluation.h"
#include "modulation/CurveFitting.h"
#include "modulation/LfoRendering.h"
#include "modulation/LfoShapes.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace
{
// Turns a wobble in a note's pitch points into LFO spans over a smoother centre line.
// detectLfoOnNote drives the stages and writes to the note only after a candidate has passed the
// shape fit. Three index spaces meet here: runs and stretches count extrema, firstIndex and
// lastIndex count the note's original points, and ai0 and ai1 count a rebuilt list. Candidates are
// first fitted on a list where all of them are replaced by their centre lines; the list is then
// rebuilt with the accepted ones alone, and their spans are anchored and rendered again on it.
constexpr std::size_t kMinPitchPoints = 16;
constexpr double kTinyTime = 1.0e-9;
constexpr double kTinySlope = 1.0e-12;
constexpr double kMinSpeed = 0.25;
constexpr double kMaxSpeed = 4.0;
constexpr double kSpeedScatter = 0.18;        // above this, each cycle keeps its own speed
constexpr int kMinCyclesPerCycleEnvelope = 3;
constexpr int kMaxCyclesPerCycleEnvelope = 24;
constexpr double kSpeedTrendMinimum = 0.05;   // a smaller change of speed is no envelope
constexpr double kMinMeanSpeedDivisor = 0.05;
constexpr double kDepthOutlierFactor = 4.4478; // median + this x MAD caps the depth
constexpr double kDepthEnvelopeEvenness = 0.9;
constexpr int kMaxDepthEnvelopePoints = 4;
constexpr double kMinDepthEnvelopeValue = 0.05;
constexpr double kTailPeriods = 1.25;         // a note end this close after the last crossing joins
constexpr double kTailDepthFactor = 1.15;
constexpr double kTailMargin = 0.05;
constexpr double kTinyPeriod = 1.0e-6;
constexpr double kMinSpanCycles = 0.05;
constexpr double kCentreTolerance = 0.12;
constexpr double kFlatCentreRange = 0.5;
constexpr double kSemitoneCatch = 0.15;
constexpr double kCentreCurveTolerance = 0.12;
constexpr std::size_t kMaxCentrePoints = 5;
constexpr double kCentreToleranceStart = 0.15;
constexpr double kCentreToleranceGrowth = 1.5;
constexpr double kCentreToleranceLimit = 0.45;
constexpr int kMinMeasuredPoints = 8;
constexpr double kNoError = 1.0e9;

// A confirmed turning point of the pitch curve. Maxima and minima alternate in the list, and later
// stages rely on that when they take a neighbour as the opposite extreme.
struct Extremum
{
    // Position in the note's pitch points, not in the extremum list.
    int index = 0;
    double time = 0.0;
    double value = 0.0;
    bool isMax = false;
};

/** A stretch of extrema m..e (indices into the extremum list). */
struct Stretch
{
    int first = 0;
    int last = 0;
};

/** Gathers the stretches of regular half-periods inside one run. */
struct RunCollector
{
    const LfoDetectParams& params;
    std::vector<Stretch>& stretches;
    int runStart = 0;      // the run's first extremum
    int stretchStart = 0;  // the stretch's first half-period, relative to the run
    int length = 0;        // half-periods in the stretch

    // Stores the open stretch if it is long enough and closes it either way. A cycle has two
    // half-periods, hence the factor 2. n half-periods join n + 1 extrema: runStart 3,
    // stretchStart 1 and length 6 give extrema 4 to 10.
    void flush()
    {
        if (length >= 2 * params.minCycles)
            stretches.push_back ({ runStart + stretchStart, runStart + stretchStart + length });

        // Zero also tells the loop in findRegularStretches that the next regular half-period must
        // set stretchStart.
        length = 0;
    }
};

// Sorts its own copy, so the caller's order survives; fitDepth needs that because its deviations
// pair up with positions. An even count gives the upper middle value: 1, 2, 3, 4 gives 3. The list
// must not be empty.
double median (std::vector<double> values)
{
    std::sort (values.begin(), values.end());
    return values[values.size() / 2];
}

// Confirms an extremum only once the curve has moved back from it by more than half of minSwing,
// so small jitter adds none. With minSwing 0.4, the values 0, 0.5, 0.4, 0.25 give a minimum at 0
// and a maximum at 0.5; the maximum is confirmed by 0.25, since 0.4 is not yet below 0.3. An
// extremum still unconfirmed at the last point is dropped. The point list must not be empty.
std::vector<Extremum> findExtrema (const std::vector<PitchPoint>& pts, double minSwing)
{
    const double h = minSwing / 2.0;
    std::vector<Extremum> extrema;
    double maxV = pts[0].value, minV = pts[0].value;
    // While direction is 0 the first extremum may be of either kind; after that, 1 waits for a
    // maximum and -1 for a minimum, which keeps the list alternating.
    int maxI = 0, minI = 0, direction = 0;

    for (int k = 1; k < (int) pts.size(); ++k)
    {
        const double v = pts[(std::size_t) k].value;

        if (v > maxV) { maxV = v; maxI = k; }
        if (v < minV) { minV = v; minI = k; }

        if (direction >= 0 && v < maxV - h)
        {
            extrema.push_back ({ maxI, pts[(std::size_t) maxI].time, maxV, true });
            direction = -1;
            // The minimum restarts from this point, because an older and lower one would hide the
            // trough that follows.
            minV = v;
            minI = k;
        }
        else if (direction <= 0 && v > minV + h)
        {
            extrema.push_back ({ minI, pts[(std::size_t) minI].time, minV, false });
            direction = 1;
            maxV = v;
            maxI = k;
        }
    }

    return extrema;
}

/** Runs of significant swings as (first extremum, last extremum). */
std::vector<Stretch> findRuns (const std::vector<Extremum>& ex, const LfoDetectParams& params, LfoDetectReport& report)
{
    // Swing i joins extrema i and i + 1, so there is one swing fewer than extrema.
    const int swings = (int) ex.size() - 1;
    const auto significant = [&] (int i)
    {
        return std::abs (ex[(std::size_t) i + 1].value - ex[(std::size_t) i].value) >= params.minSwing;
    };

    std::vector<Stretch> runs;
    int i = 0;

    while (i < swings)
    {
        if (! significant (i))
        {
            ++i;
            continue;
        }

        // Up to maxGap weak swings in a row are bridged, and a significant one resets the count.
        // The run ends at the last significant swing, so weak swings trailing behind it are left
        // out.
        int last = i, gap = 0;

        for (int j = i + 1; j < swings; ++j)
        {
            if (significant (j))
            {
                last = j;
                gap = 0;
            }
            else if (++gap > params.maxGap)
            {
                break;
            }
        }

        // Converts swings to extrema: swings 2 to 7 become extrema 2 to 8, and longestRun counts
        // those as 7 + 2 - 2 = 7.
        runs.push_back ({ i, last + 1 });
        ++report.runs;
        report.longestRun = std::max (report.longestRun, last + 2 - i);
        i = last + 1;
    }

    return runs;
}

// Measures regularity against the run's own median half-period, so no absolute vibrato rate is
// needed. A half-period outside periodLow to periodHigh times the median closes the open stretch,
// and one run can therefore yield several stretches that share no extremum.
std::vector<Stretch> findRegularStretches (const std::vector<Extremum>& ex, const std::vector<Stretch>& runs,
                                           const LfoDetectParams& params, LfoDetectReport& report)
{
    std::vector<Stretch> stretches;

    for (const auto& run : runs)
    {
        const int swings = run.last - run.first;

        if (swings < 2 * params.minCycles)
        {
            ++report.shortRuns;
            continue;
        }

        std::vector<double> halfPeriods;

        for (int k = run.first; k < run.last; ++k)
            halfPeriods.push_back (ex[(std::size_t) k + 1].time - ex[(std::size_t) k].time);

        const double m = median (halfPeriods);

        // Without a usable median the range test below has no reference, so the run is passed
        // over.
        if (m <= kTinyTime)
            continue;

        const auto before = stretches.size();
        RunCollector collector { params, stretches, run.first };

        for (int k = 0; k < (int) halfPeriods.size(); ++k)
        {
            const double hp = halfPeriods[(std::size_t) k];

            if (m * params.periodLow <= hp && hp <= m * params.periodHigh)
            {
                if (collector.length == 0)
                    collector.stretchStart = k;

                ++collector.length;
            }
            else
            {
                collector.flush();
            }
        }

        // A stretch that lasts to the end of the run has no irregular half-period behind it to
        // close it.
        collector.flush();

        if (stretches.size() == before)
            ++report.irregularRuns;
    }

    return stretches;
}

/** Time at which the pitch curve passes `mid` between points from..to (rising or falling), or a
    negative value when it does not. */
double crossingTime (const std::vector<PitchPoint>& pts, int from, int to, double mid, bool rising)
{
    // Interpolates on straight lines between points and ignores their handles. For points (1.0,
    // 60.0) and (1.2, 60.5) with mid 60.2, f is 0.4 and the time 1.08. The result -1 can mean
    // "none" because callers accept only times from 0 up.
    for (int p = from; p < to && p + 1 < (int) pts.size(); ++p)
    {
        const auto& a = pts[(std::size_t) p];
        const auto& b = pts[(std::size_t) p + 1];
        // One side of each test is strict, so a point lying exactly on mid does not count as a
        // crossing in both of its segments.
        const bool crosses = rising ? (a.value < mid && mid <= b.value) : (a.value >= mid && mid > b.value);

        if (! crosses)
            continue;

        const double rise = b.value - a.value;
        const double f = std::abs (rise) > kTinySlope ? (mid - a.value) / rise : 0.0;
        return a.time + (b.time - a.time) * f;
    }

    return -1.0;
}

/** Linear value of the crossings' line at time t (the first crossing's value outside them). */
double centreValueAt (const std::vector<PitchPoint>& centre, double t)
{
    for (std::size_t c = 0; c + 1 < centre.size(); ++c)
    {
        const auto& a = centre[c];
        const auto& b = centre[c + 1];

        if (a.time <= t && t <= b.time)
        {
            const double w = b.time - a.time;
            // Two crossings at the same time would otherwise divide by zero.
            return w > 0.0 ? a.value + (b.value - a.value) * (t - a.time) / w : a.value;
        }
    }

    return centre.front().value;
}

// Thins the line to the points that deviate by more than the tolerance requires, copying the kept
// ones whole with handles and flags. Both ends are marked beforehand, since fitShape takes the
// span's ends from them.
void simplifyCentre (std::vector<PitchPoint>& centre, double tolerance)
{
    if (centre.size() <= 2)
        return;

    const int n = (int) centre.size();
    std::vector<double> times ((std::size_t) n), values ((std::size_t) n);

    for (int i = 0; i < n; ++i)
    {
        times[(std::size_t) i] = centre[(std::size_t) i].time;
        values[(std::size_t) i] = centre[(std::size_t) i].value;
    }

    std::vector<std::uint8_t> keep ((std::size_t) n, 0);
    keep.front() = keep.back() = 1;
    markKeptPointsByDeviation (times.data(), values.data(), 0, n - 1, tolerance, keep);

    std::vector<PitchPoint> kept;

    for (int i = 0; i < n; ++i)
        if (keep[(std::size_t) i] != 0)
            kept.push_back (centre[(std::size_t) i]);

    centre.swap (kept);
}

/** A centre line that hardly moves becomes a level (caught on a whole semitone when close); one
    that moves becomes one fitted Bezier when that follows the points closely enough. */
void shapeCentre (std::vector<PitchPoint>& centre)
{
    if (centre.size() <= 2)
        return;

    const auto [lo, hi] = std::minmax_element (centre.begin(), centre.end(),
                                               [] (const PitchPoint& a, const PitchPoint& b) { return a.value < b.value; });

    // Example: values 60.0, 60.1 and 60.26 span 0.26, average 60.12 and settle on 60, whereas an
    // average of 60.2 would stay as it is.
    if (hi->value - lo->value <= kFlatCentreRange)
    {
        double level = 0.0;

        for (const auto& p : centre)
            level += p.value;

        level /= (double) centre.size();
        const double nearest = std::round (level);

        if (std::abs (level - nearest) <= kSemitoneCatch)
            level = nearest;

        // The new ends keep their times, because the span is anchored by time; they get the level
        // and the old flags but no handles.
        PitchPoint first (centre.front().time, level), last (centre.back().time, level);
        first.handlesBroken = centre.front().handlesBroken;
        first.origin = centre.front().origin;
        last.handlesBroken = centre.back().handlesBroken;
        last.origin = centre.back().origin;
        centre = { first, last };
        return;
    }

    const double t0 = centre.front().time, t1 = centre.back().time;
    const double y0 = centre.front().value, y1 = centre.back().value;
    const double span = t1 - t0;

    if (! (span > kTinyTime))
        return;

    const int n = (int) centre.size();
    std::vector<double> params ((std::size_t) n), times ((std::size_t) n), values ((std::size_t) n);

    for (int i = 0; i < n; ++i)
    {
        times[(std::size_t) i] = centre[(std::size_t) i].time;
        values[(std::size_t) i] = centre[(std::size_t) i].value;
        // The share of elapsed time serves as the curve parameter for both fits below, so the
        // horizontal and vertical controls belong to the same parameter values.
        params[(std::size_t) i] = (times[(std::size_t) i] - t0) / span;
    }

    double c1x = 0.0, c2x = 0.0, c1y = 0.0, c2y = 0.0;

    if (! fitBezierInnerControls (params.data(), times.data(), n, t0, t1, c1x, c2x)
        || ! fitBezierInnerControls (params.data(), values.data(), n, y0, y1, c1y, c2y))
        return;

    PitchPoint first = centre.front(), last = centre.back();
    // The fit returns absolute control positions, while points store offsets from themselves.
    // Clamping both handle widths to the segment keeps time from running backwards along the
    // curve.
    first.handleOutX = std::clamp (c1x - t0, 0.0, span);
    first.handleOutY = c1y - y0;
    first.handlesBroken = true;
    last.handleInX = std::clamp (c2x - t1, -span, 0.0);
    last.handleInY = c2y - y1;
    last.handlesBroken = true;

    // Tests the Bezier against the points it would replace. If the root mean square distance
    // exceeds the tolerance, the centre line stays a chain of points, which buildCandidate may
    // thin further.
    const std::vector<PitchPoint> curve { first, last };
    double sum = 0.0;

    for (const auto& p : centre)
    {
        const double d = pitchCurveValueAt (curve, p.time) - p.value;
        sum += d * d;
    }

    if (std::sqrt (sum / n) <= kCentreCurveTolerance)
        centre = curve;
}

/** Speed of every cycle between consecutive crossings, fitted by a line; sets the speed envelope
    and returns the envelope's mean speed (1 without one). */
double fitSpeed (const std::vector<PitchPoint>& crossings, int cycles, LfoSpan& span)
{
    // Needs one more crossing than cycles and at least one cycle. A cycle's speed is the mean
    // period over its own length: crossings at 0, 0.3 and 0.5 have a mean period of 0.25 and
    // speeds of 0.83 and 1.25, placed at the cycle middles 0.3 and 0.8.
    const double t0 = crossings.front().time;
    const double w = crossings.back().time - t0;
    const double period = w / cycles;
    std::vector<double> speeds, positions;

    for (int c = 0; c < cycles; ++c)
    {
        const double a = crossings[(std::size_t) c].time, b = crossings[(std::size_t) c + 1].time;
        speeds.push_back (std::clamp (period / std::max (b - a, kTinyTime), kMinSpeed, kMaxSpeed));
        positions.push_back (((a + b) / 2.0 - t0) / std::max (w, kTinyTime));
    }

    const double n = cycles;
    double sx = 0.0, sy = 0.0, sxx = 0.0, sxy = 0.0;

    for (int c = 0; c < cycles; ++c)
    {
        sx += positions[(std::size_t) c];
        sy += speeds[(std::size_t) c];
        sxx += positions[(std::size_t) c] * positions[(std::size_t) c];
        sxy += positions[(std::size_t) c] * speeds[(std::size_t) c];
    }

    // Least-squares line through the speeds. With a single cycle the denominator is 0, so the
    // slope becomes 0 and the line is level at the mean speed. The example above gives a slope of
    // 0.83 from 0.58 at the start to 1.42 at the end.
    const double denom = n * sxx - sx * sx;
    const double b = denom > kTinySlope ? (n * sxy - sx * sy) / denom : 0.0;
    const double a = (sy - b * sx) / n;
    const double sStart = std::clamp (a, kMinSpeed, kMaxSpeed);
    const double sEnd = std::clamp (a + b, kMinSpeed, kMaxSpeed);
    // The largest distance of a cycle's speed from the line decides whether a straight trend
    // describes the run well enough.
    double scatter = 0.0;

    for (int c = 0; c < cycles; ++c)
        scatter = std::max (scatter, std::abs (speeds[(std::size_t) c] - (a + b * positions[(std::size_t) c])));

    span.speedEnv.clear();

    if (scatter > kSpeedScatter && cycles >= kMinCyclesPerCycleEnvelope && cycles <= kMaxCyclesPerCycleEnvelope)
    {
        // Samples sit at cycle middles, so the first and last speeds are repeated at 0 and 1 to
        // cover the whole span.
        span.speedEnv.emplace_back (0.0, speeds.front());

        for (int c = 0; c < cycles; ++c)
            span.speedEnv.emplace_back (positions[(std::size_t) c], speeds[(std::size_t) c]);

        span.speedEnv.emplace_back (1.0, speeds.back());
    }
    else if (std::abs (sStart - sEnd) > kSpeedTrendMinimum)
    {
        span.speedEnv = { PitchPoint (0.0, sStart), PitchPoint (1.0, sEnd) };
    }

    if (span.speedEnv.empty())
        return 1.0;

    // Area under the envelope by trapezoids; as its times run from 0 to 1, the area is the mean
    // speed.
    double mean = 0.0;

    for (std::size_t i = 1; i < span.speedEnv.size(); ++i)
    {
        const auto& p = span.speedEnv[i - 1];
        const auto& q = span.speedEnv[i];
        mean += (q.time - p.time) * (p.value + q.value) / 2.0;
    }

    return mean;
}

/** Depth and depth envelope from the extrema's distances to the centre line; false when the
    wobble is too shallow. */
bool fitDepth (const std::vector<Extremum>& ex, const Stretch& s, const std::vector<PitchPoint>& crossings,
               const LfoDetectParams& params, LfoSpan& span)
{
    const double t0 = crossings.front().time, t1 = crossings.back().time;
    const double w = std::max (t1 - t0, kTinyTime);
    std::vector<double> deviations, positions;

    for (int i = s.first; i <= s.last; ++i)
    {
        const auto& e = ex[(std::size_t) i];

        // The centre line is known only between the first and last crossing, so extrema beyond
        // them cannot be measured.
        if (e.time < t0 || e.time > t1)
            continue;

        deviations.push_back (std::abs (e.value - centreValueAt (crossings, e.time)));
        positions.push_back ((e.time - t0) / w);
    }

    if (deviations.empty())
        return false;

    const double maxDev = *std::max_element (deviations.begin(), deviations.end());
    const double minDev = *std::min_element (deviations.begin(), deviations.end());

    if (maxDev < params.minSwing / 2.0)
        return false;

    const double med = median (deviations);
    std::vector<double> spread;

    for (const double d : deviations)
        spread.push_back (std::abs (d - med));

    const double mad = median (spread);
    // Keeps a stray peak from setting the depth. Deviations 0.4, 0.5, 0.5, 0.6 and 2.0 have median
    // 0.5 and median spread 0.1, so the depth is about 0.945 instead of 2.0. The result lies
    // between the median and the largest deviation.
    const double depth = std::max (std::min (med + kDepthOutlierFactor * mad, maxDev), med);

    // Checked again because the cap can pull the depth below the limit that the largest deviation
    // passed.
    if (depth < params.minSwing / 2.0)
        return false;

    span.depth = depth;
    span.depthEnv.clear();

    if (maxDev > kTinyTime && minDev / maxDev < kDepthEnvelopeEvenness && deviations.size() >= 3)
    {
        // Picks a measured extremum without interpolating; on a tie the earlier one wins.
        const auto nearestSample = [&] (double pos)
        {
            std::size_t best = 0;

            for (std::size_t i = 1; i < positions.size(); ++i)
                if (std::abs (positions[i] - pos) < std::abs (positions[best] - pos))
                    best = i;

            return best;
        };

        // With at least three deviations k is 3 or 4, so k - 1 below is not zero. Four points sit
        // at 0, 1/3, 2/3 and 1.
        const int k = std::min ((int) deviations.size(), kMaxDepthEnvelopePoints);

        for (int i = 0; i < k; ++i)
        {
            const double pos = (double) i / (k - 1);
            const double d = deviations[nearestSample (pos)] / depth;
            span.depthEnv.emplace_back (pos, std::clamp (d, kMinDepthEnvelopeValue, 1.0));
        }

        std::size_t peak = 0;

        // Must stop, because maxDev was taken from this same list.
        while (deviations[peak] < maxDev - kTinySlope)
            ++peak;

        std::size_t nearest = 0;

        for (std::size_t i = 1; i < span.depthEnv.size(); ++i)
            if (std::abs (span.depthEnv[i].time - positions[peak]) < std::abs (span.depthEnv[nearest].time - positions[peak]))
                nearest = i;

        // The even spacing may miss the strongest extremum, so the envelope point closest to it is
        // raised to full depth.
        span.depthEnv[nearest].value = 1.0;
    }

    return true;
}

/** Half cycles at the ends and a tail up to the note's end; only without a speed envelope. */
void extendEnds (const std::vector<PitchPoint>& pts, const std::vector<Extremum>& ex, const Stretch& s,
                 LfoDetectResult& r)
{
    // Runs on the raw crossings, before simplifyCentre, and after fitDepth because the tail test
    // needs the depth. Added stretches are counted at one common period, which is why a speed
    // envelope rules this step out.
    auto& centre = r.centrePoints;
    double extension = 0.0;
    const auto& first = ex[(std::size_t) s.first];
    const auto& last = ex[(std::size_t) s.last];

    // buildCandidate collects rising crossings only. A stretch that starts on a maximum has a
    // falling crossing half a cycle before the first of them; starting there means the shape must
    // begin downwards, hence inverted.
    if (first.isMax && s.last > s.first)
    {
        const auto& next = ex[(std::size_t) s.first + 1];
        const double mid = (first.value + next.value) / 2.0;
        const double t = crossingTime (pts, first.index, next.index, mid, false);

        if (t >= 0.0)
        {
            centre.insert (centre.begin(), PitchPoint (t, mid));
            r.inverted = true;
            extension += 0.5;
        }
    }

    // Likewise, a stretch that ends on a minimum has a falling crossing half a cycle after the
    // last rising one. It lies at the end, so the shape's direction is unaffected.
    if (! last.isMax && s.last > s.first)
    {
        const auto& previous = ex[(std::size_t) s.last - 1];
        const double mid = (previous.value + last.value) / 2.0;
        const double t = crossingTime (pts, previous.index, last.index, mid, false);

        if (t >= 0.0)
        {
            centre.push_back (PitchPoint (t, mid));
            extension += 0.5;
        }
    }

    if (extension > 0.0)
    {
        r.span.cycles += extension;

        // Widens the replaced range to the original points that now lie within the new ends.
        while (r.firstIndex > 0 && pts[(std::size_t) r.firstIndex - 1].time >= centre.front().time)
            --r.firstIndex;

        while (r.lastIndex + 1 < (int) pts.size() && pts[(std::size_t) r.lastIndex + 1].time <= centre.back().time)
            ++r.lastIndex;
    }

    if (centre.size() < 2)
        return;

    const double period = r.span.cycles > kMinSpanCycles
                              ? (centre.back().time - centre.front().time) / r.span.cycles
                              : 0.0;
    const auto& end = pts.back();
    const double tail = end.time - centre.back().time;

    // Written as negated comparisons so that a NaN also ends the step here.
    if (! (period > kTinyPeriod) || ! (tail > kTinyPeriod) || ! (tail < kTailPeriods * period))
        return;

    // The tail joins only if the remaining points stay near the last centre value: a depth of 0.5
    // allows 1.15 x 0.5 + 0.05 = 0.625 either way.
    const double reach = kTailDepthFactor * r.span.depth + kTailMargin;
    const double level = centre.back().value;

    for (std::size_t i = (std::size_t) r.lastIndex; i < pts.size(); ++i)
        if (std::abs (pts[i].value - level) > reach)
            return;

    // The span now ends on the note's own last point. The added cycles may be a fraction: a tail
    // of 0.1 at a period of 0.2 adds 0.5.
    centre.push_back (PitchPoint (end.time, end.value));
    r.span.cycles += tail / period;
    r.lastIndex = (int) pts.size() - 1;
}

/** Stage 4: one candidate for a stretch of extrema, or false when it does not hold up. */
bool buildCandidate (const std::vector<PitchPoint>& pts, const std::vector<Extremum>& ex, const Stretch& s,
                     const LfoDetectParams& params, LfoDetectResult& r)
{
    r = {};

    // Each rise from a minimum to a maximum gives one crossing, halfway between the two values.
    // Neighbouring crossings are thus one cycle apart, and together they trace the centre line.
    for (int i = s.first; i < s.last; ++i)
    {
        const auto& a = ex[(std::size_t) i];
        const auto& b = ex[(std::size_t) i + 1];

        if (a.isMax)
            continue;

        const double mid = (a.value + b.value) / 2.0;
        const double t = crossingTime (pts, a.index, b.index, mid, true);

        if (t >= 0.0)
            r.centrePoints.push_back (PitchPoint (t, mid));
    }

    // The cast comes before the subtraction, so an empty list gives -1 rather than wrapping
    // around.
    const int cycles = (int) r.centrePoints.size() - 1;

    if (cycles < params.minCycles)
        return false;

    const double firstCross = r.centrePoints.front().time;
    const double lastCross = r.centrePoints.back().time;
    r.firstIndex = ex[(std::size_t) s.first].index;
    r.lastIndex = ex[(std::size_t) s.last].index;

    // Pulls the range in from the outer extrema to the points between the first and last crossing,
    // since the centre line replaces only those.
    while (r.firstIndex < (int) pts.size() - 1 && pts[(std::size_t) r.firstIndex].time < firstCross)
        ++r.firstIndex;

    while (r.lastIndex > 0 && pts[(std::size_t) r.lastIndex].time > lastCross)
        --r.lastIndex;

    if (r.lastIndex <= r.firstIndex)
        return false;

    const double meanSpeed = fitSpeed (r.centrePoints, cycles, r.span);
    // Cycles times mean speed must give the counted cycles again: 6 counted at a mean speed of 1.2
    // are stored as 5.
    r.span.cycles = cycles / std::max (meanSpeed, kMinMeanSpeedDivisor);

    if (! fitDepth (ex, s, r.centrePoints, params, r.span))
        return false;

    r.span.tiedEndpoints = true;

    if (r.span.speedEnv.empty())
        extendEnds (pts, ex, s, r);

    // Thinning waits until here because fitSpeed, fitDepth and extendEnds work from the individual
    // crossings.
    simplifyCentre (r.centrePoints, kCentreTolerance);
    shapeCentre (r.centrePoints);

    // Tries 0.15, 0.225 and 0.3375 and stops before 0.506. The point limit is a goal: a line that
    // still has more points afterwards is kept.
    for (double tol = kCentreToleranceStart; r.centrePoints.size() > kMaxCentrePoints && tol <= kCentreToleranceLimit;
         tol *= kCentreToleranceGrowth)
        simplifyCentre (r.centrePoints, tol);

    return true;
}

// The function owns its points, so it stays valid after the caller's list is gone.
LfoBaseCurve baseOver (std::vector<PitchPoint> points)
{
    return [pts = std::move (points)] (double t) { return pitchCurveValueAt (pts, t); };
}

std::vector<PitchPoint> shapeFor (int shapeIndex, bool inverted)
{
    auto shape = shapeIndex == 0 ? makeSineShapePoints()
               : shapeIndex == 1 ? makeTriangleShapePoints()
                                 : makeVibratoSquareShapePoints();

    if (inverted)
    {
        // Mirrors the shape about 0. Handle heights flip with the values, while handle widths run
        // along time and stay.
        for (auto& p : shape)
        {
            p.value = -p.value;
            p.handleInY = -p.handleInY;
            p.handleOutY = -p.handleOutY;
        }
    }

    return shape;
}

/** Stage 5 for one candidate: the best of the three shapes; true when it fits well enough. */
bool fitShape (const std::vector<PitchPoint>& original, const std::vector<PitchPoint>& rebuilt,
               const LfoDetectParams& params, LfoDetectResult& r, LfoDetectReport& report)
{
    auto& span = r.span;
    span.t0 = r.centrePoints.front().time;
    span.startValue = r.centrePoints.front().value;
    span.t1 = r.centrePoints.back().time;
    span.endValue = r.centrePoints.back().value;
    // Anchors are looked up by time in the rebuilt list. Where several points share a time, the
    // start takes the first and the end the last, so the span encloses them all.
    span.ai0 = spanAnchorIndex (rebuilt, span.t0, false);
    span.ai1 = spanAnchorIndex (rebuilt, span.t1, true);

    if (! (span.ai0 >= 0 && span.ai0 < span.ai1))
        return false;

    const double allowed = std::max (params.fitDepthFactor * span.depth, params.fitFloor);
    // A triangle or square must beat the sine clearly: it takes the prize only below this share
    // of the best error so far.
    constexpr double weights[] = { 1.0, 0.85, 0.8 };
    double bestError = kNoError;
    bool measured = false;
    std::vector<PitchPoint> bestShape, bestRendering;

    for (int shapeIndex = 0; shapeIndex < 3; ++shapeIndex)
    {
        // Each shape is tried on a copy, so a rejected one leaves no trace in the candidate's
        // span.
        LfoSpan trial = span;
        trial.shape = shapeFor (shapeIndex, r.inverted);
        auto rendered = renderLfoToPoints (trial, baseOver (rebuilt));

        if (rendered.size() <= 2)
            continue;

        double sum = 0.0;
        int count = 0;

        // Compares with the original points, wobble included, and only where the span covers them.
        for (int i = r.firstIndex; i <= r.lastIndex; ++i)
        {
            const auto& p = original[(std::size_t) i];

            if (p.time < span.t0 || p.time > span.t1)
                continue;

            const double d = pitchCurveValueAt (rendered, p.time) - p.value;
            sum += d * d;
            ++count;
        }

        if (count < kMinMeasuredPoints)
            continue;

        measured = true;
        const double error = std::sqrt (sum / count);

        // With a sine error of 0.10 the triangle has to get below 0.085; if it reaches 0.08, the
        // square has to get below 0.064.
        if (error < weights[shapeIndex] * bestError)
        {
            bestError = error;
            bestShape = std::move (trial.shape);
            bestRendering = std::move (rendered);
        }
    }

    if (! measured)
        return false;

    // A negative bestFit means nothing has been recorded yet. The smallest error is noted together
    // with its own limit before the acceptance test, so the report also shows near misses.
    if (report.bestFit < 0.0 || report.bestFit > bestError)
    {
        report.bestFit = bestError;
        report.allowedFit = allowed;
    }

    if (bestError > allowed)
        return false;

    span.shape = std::move (bestShape);
    span.renderedPoints = std::move (bestRendering);
    return true;
}
} // namespace

// Copies the points in order, but swaps the range firstIndex to lastIndex of each selected
// candidate for its centre points. Ten points with range 3 to 6 and two centre points give 3 + 2 +
// 3 = 8. A candidate beyond the end of selected counts as not selected.
std::vector<PitchPoint> rebuildPointsFromSegments (const std::vector<PitchPoint>& points,
                                                   const std::vector<LfoDetectResult>& candidates,
                                                   const std::vector<bool>& selected)
{
    std::vector<const LfoDetectResult*> order;

    for (std::size_t c = 0; c < candidates.size(); ++c)
        if (c < selected.size() && selected[c])
            order.push_back (&candidates[c]);

    std::stable_sort (order.begin(), order.end(),
                      [] (const LfoDetectResult* a, const LfoDetectResult* b) { return a->firstIndex < b->firstIndex; });

    std::vector<PitchPoint> out;
    out.reserve (points.size());
    std::size_t next = 0;

    for (int i = 0; i < (int) points.size(); ++i)
    {
        // Candidates are sorted by firstIndex, so one forward pass suffices and next never has to
        // go back.
        while (next < order.size() && order[next]->lastIndex < i)
            ++next;

        if (next < order.size() && order[next]->firstIndex <= i)
        {
            if (i == order[next]->firstIndex)
                out.insert (out.end(), order[next]->centrePoints.begin(), order[next]->centrePoints.end());

            continue;
        }

        out.push_back (points[(std::size_t) i]);
    }

    return out;
}

int detectLfoOnNote (NoteData& note, const LfoDetectParams& params, LfoDetectReport* reportOut)
{
    // A reference into the note, so the original points must stay in place until the final write.
    const auto& pts = note.pitchPoints;

    if (pts.size() < kMinPitchPoints || ! note.lfoSpans.empty())
        return 0;

    LfoDetectReport scratch;
    auto& report = reportOut != nullptr ? *reportOut : scratch;

    const auto extrema = findExtrema (pts, params.minSwing);
    report.swings = (int) extrema.size();

    // minCycles cycles need 2 x minCycles half-periods and one more extremum than that: 3 cycles
    // need 7.
    if ((int) extrema.size() < 2 * params.minCycles + 1)
        return 0;

    const auto runs = findRuns (extrema, params, report);
    const auto stretches = findRegularStretches (extrema, runs, params, report);

    std::vector<LfoDetectResult> candidates;

    for (const auto& s : stretches)
    {
        LfoDetectResult r;

        if (buildCandidate (pts, extrema, s, params, r))
        {
            candidates.push_back (std::move (r));
            ++report.candidates;
        }
    }

    if (candidates.empty())
        return 0;

    // Which candidates will hold is not known yet, so each is judged on a base where the others'
    // wobble is removed as well.
    const std::vector<bool> all (candidates.size(), true);
    const auto rebuilt = rebuildPointsFromSegments (pts, candidates, all);
    std::vector<bool> accepted (candidates.size(), false);
    int captured = 0;

    for (std::size_t c = 0; c < candidates.size(); ++c)
    {
        if (fitShape (pts, rebuilt, params, candidates[c], report))
        {
            accepted[c] = true;
            ++captured;
            ++report.captured;
        }
    }

    if (captured == 0)
        return 0;

    // Rejected candidates get their original points back here, which can shift indices and change
    // the base. Anchors and renderings from the fit are therefore worked out again below.
    auto newPoints = rebuildPointsFromSegments (pts, candidates, accepted);
    note.lfoSpans.clear();

    for (std::size_t c = 0; c < candidates.size(); ++c)
    {
        if (! accepted[c])
            continue;

        LfoSpan span = candidates[c].span;
        span.ai0 = spanAnchorIndex (newPoints, span.t0, false);
        span.ai1 = spanAnchorIndex (newPoints, span.t1, true);

        if (span.ai0 >= 0 && span.ai0 < span.ai1)
        {
            span.renderedPoints = renderLfoToPoints (span, baseOver (newPoints));
            note.lfoSpans.push_back (std::move (span));
        }
    }

    // Comes last because pts refers to this list and the loop above still reads newPoints.
    note.pitchPoints = std::move (newPoints);
    return captured;
}
