// Douglas-Peucker to a point budget: the segment-distance marking, the tolerance bisection and the
// refits of whole notes, pitch spans, expression curves and lanes.
#include "pianoroll/curves/BudgetReduction.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace
{
// Thins curves to a wanted number of points. Pitch curves are first sampled evenly, while
// expression curves and lanes use their own points as samples. One Douglas-Peucker pass then gives
// every sample the tolerance at which it drops out, a bisection over those thresholds finds a
// tolerance that meets the budget, and the surviving samples become the new points. Pitch refits
// get fresh handles; the other curves keep only time and value. The mask-based functions do the
// same reduction for one known tolerance, without the thresholds.
constexpr double kDegenerateChordSquared = 1.0e-12;
constexpr int kSearchRounds = 50;
constexpr double kPitchToleranceRange = 24.0;   // semitones
constexpr double kCurveToleranceRange = 1.0;    // value units (and beats, for lanes)
// The widening multiplies the tolerance, and 0 x 1.1 stays 0, so the first step has to jump to a
// floor.
constexpr double kPitchWidenFloor = 0.001;
constexpr double kCurveWidenFloor = 0.0001;
constexpr double kWidenFactor = 1.1;
constexpr int kNoteSamples = 500;               // intervals; 501 samples
constexpr int kSpanSamples = 300;               // intervals; 301 samples
constexpr double kMinSpanWidth = 0.001;
constexpr double kFlatThreshold = 0.08;          // semitones
constexpr double kHandleFraction = 1.0 / 3.0;

/** The tolerance in [0, range] whose kept count is the target, or the last one found below it;
    with a widening floor, then raised until the count no longer exceeds the target. */
double toleranceForTarget (const DouglasPeuckerThresholds& keeps, int target, double range, double widenFloor)
{
    // best stays 0 until some midpoint keeps the target count or fewer; 0 keeps every sample that
    // lies off its chord at all.
    double lo = 0.0, hi = range, best = 0.0;
    bool exact = false;

    // Halving works because a higher tolerance never keeps more points. An exact hit may not
    // exist: when several samples share a threshold they drop out together, and the count can step
    // from 7 to 5 past a target of 6. Then best ends at the lowest midpoint tried that keeps
    // fewer.
    for (int round = 0; round < kSearchRounds && ! exact; ++round)
    {
        const double mid = (lo + hi) / 2.0;
        const int kept = keeps.count (mid);

        if (kept == target)
        {
            best = mid;
            exact = true;
        }
        else if (kept < target)
        {
            best = mid;
            hi = mid;
        }
        else
        {
            lo = mid;
        }
    }

    // Only does something when no midpoint came down to the target and best is still 0. The range
    // bounds the loop, so the count can remain above the target if even that tolerance keeps too
    // many.
    if (widenFloor > 0.0)
        while (best < range && keeps.count (best) > target)
            best = std::max (best * kWidenFactor, widenFloor);

    return best;
}

struct Split
{
    // Index of the farthest sample in the whole vector, not relative to the stretch.
    int index = 0;
    double distance = -1.0;
};

/** The interior point of [i0, i1] farthest from the chord taken as a segment (the first of equals). */
Split farthestFromSegment (const std::vector<CurveSample>& points, int i0, int i1)
{
    // Needs at least one point between i0 and i1; the callers skip shorter stretches first.
    const auto& a = points[(std::size_t) i0];
    const auto& b = points[(std::size_t) i1];
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double lengthSquared = dx * dx + dy * dy;
    // Squared distances order the points as the distances do; one root per stretch is enough.
    double largestSquared = -1.0;
    int candidate = i0 + 1;

    for (int k = i0 + 1; k < i1; ++k)
    {
        const auto& p = points[(std::size_t) k];
        double ex = p.x - a.x, ey = p.y - a.y;

        // With both ends practically in one place there is no direction to project on, and the
        // distance to the first end is used.
        if (lengthSquared >= kDegenerateChordSquared)
        {
            // The clamp makes this a distance to the segment, not to the endless line. For a chord
            // from (0, 0) to (1, 1) and the point (0.2, 3), the projection 1.6 becomes 1, and the
            // distance is measured to (1, 1): about 2.15.
            const double u = std::clamp ((ex * dx + ey * dy) / lengthSquared, 0.0, 1.0);
            ex -= u * dx;
            ey -= u * dy;
        }

        const double dSquared = ex * ex + ey * ey;

        if (dSquared > largestSquared)
        {
            largestSquared = dSquared;
            candidate = k;
        }
    }

    return { candidate, std::sqrt (largestSquared) };
}

/** New points at the kept samples with Catmull-Rom-like handles, flat sides without handles. */
std::vector<PitchPoint> pointsAtKeptSamples (const std::vector<CurveSample>& samples, const std::vector<int>& kept,
                                             double timeOffset, double timeScale, bool clampTime)
{
    std::vector<PitchPoint> out;
    out.reserve (kept.size());

    for (std::size_t i = 0; i < kept.size(); ++i)
    {
        const int k = kept[i];
        const int p = i > 0 ? kept[i - 1] : k;
        const int n = i + 1 < kept.size() ? kept[i + 1] : k;
        // Half the step between the kept neighbours. At either end the missing neighbour is the
        // point itself, which leaves half of the single step. Kept times 0, 0.3 and 0.9 give 0.45
        // in the middle, hence a handle of 0.15, and 0.15 at the start, hence 0.05.
        const double dx = p != n ? (samples[(std::size_t) n].x - samples[(std::size_t) p].x) / 2.0 : 0.0;
        const double dy = p != n ? (samples[(std::size_t) n].y - samples[(std::size_t) p].y) / 2.0 : 0.0;
        const bool first = i == 0, last = i + 1 == kept.size();
        const bool flatOut = isFlatRange (samples, k, n);
        const bool flatIn = isFlatRange (samples, p, k);

        const double x = samples[(std::size_t) k].x;
        PitchPoint point (timeOffset + timeScale * (clampTime ? std::clamp (x, 0.0, 1.0) : x), samples[(std::size_t) k].y);

        if (! last && ! flatOut)
        {
            // Only X is scaled: sample times run from 0 to 1 over the span, while the values are
            // already in the point's units.
            point.handleOutX = dx * kHandleFraction * timeScale;
            point.handleOutY = dy * kHandleFraction;
        }

        if (! first && ! flatIn)
        {
            point.handleInX = -dx * kHandleFraction * timeScale;
            point.handleInY = -dy * kHandleFraction;
        }

        // An inner point with a handle on one side only must be marked broken; the two ends never
        // are.
        point.handlesBroken = ! first && ! last && (flatOut != flatIn);
        out.push_back (point);
    }

    return out;
}

/** The note's pitch offset at note times offset + scale x m for m = i / intervals. */
std::vector<CurveSample> samplePitch (const NoteData& note, int intervals, double offset, double scale)
{
    std::vector<CurveSample> samples ((std::size_t) intervals + 1);

    for (int i = 0; i <= intervals; ++i)
    {
        const double m = (double) i / intervals;
        // Offset and scale are fractions of the note's length. For a note at beat 4 with length 2,
        // offset 0.25 and scale 0.5, m = 0.5 is note time 0.5, which is beat 5.
        const double beat = note.startBeat + (offset + m * scale) * note.lengthBeats;
        samples[(std::size_t) i] = { m, note.pitchAtBeat (beat) };
    }

    return samples;
}
} // namespace

// Marks inner points only; the callers set both ends themselves. An explicit stack replaces
// recursion, and the order in which stretches are taken does not affect the mask.
void markDouglasPeuckerKeeps (const std::vector<CurveSample>& points, int first, int last, double tolerance, KeepMask& mask)
{
    std::vector<std::pair<int, int>> stack;
    stack.emplace_back (first, last);

    while (! stack.empty())
    {
        const auto [i0, i1] = stack.back();
        stack.pop_back();

        if (i1 - i0 <= 1)
            continue;

        const auto split = farthestFromSegment (points, i0, i1);

        // Written as a negation so that a NaN distance also ends the stretch. A distance equal to
        // the tolerance does not split.
        if (! (split.distance > tolerance))
            continue;

        mask.set ((std::size_t) split.index);
        stack.emplace_back (i0, split.index);
        stack.emplace_back (split.index, i1);
    }
}

DouglasPeuckerThresholds::DouglasPeuckerThresholds (const std::vector<CurveSample>& points)
    : threshold (points.size(), -1.0)
{
    const int n = (int) points.size();

    if (n == 0)
        return;

    // The ends survive any finite tolerance. They are left out of sorted, which is why count adds
    // 2.
    threshold.front() = threshold.back() = std::numeric_limits<double>::infinity();

    struct Stretch { int first, last; double chain; };
    std::vector<Stretch> stack { { 0, n - 1, std::numeric_limits<double>::infinity() } };

    while (! stack.empty())
    {
        const auto s = stack.back();
        stack.pop_back();

        if (s.last - s.first <= 1)
            continue;

        const auto split = farthestFromSegment (points, s.first, s.last);

        if (! (split.distance > 0.0))
            continue;

        // A sample is reached only if every split above it happened, so its threshold is the
        // smallest distance on the way down. If a stretch splits at distance 2 and a half of it at
        // 3, the second sample also gets 2: at tolerance 2.5 the first split never takes place.
        const double chain = std::min (s.chain, split.distance);
        threshold[(std::size_t) split.index] = chain;
        sorted.push_back (chain);
        stack.push_back ({ s.first, split.index, chain });
        stack.push_back ({ split.index, s.last, chain });
    }

    std::sort (sorted.begin(), sorted.end());
}

int DouglasPeuckerThresholds::count (double tolerance) const
{
    const int n = (int) threshold.size();

    if (n <= 2)
        return n;

    // upper_bound skips equal thresholds, matching the strict comparison in indices. With sorted
    // 0.5, 1, 2 and tolerance 1, one lies above and the count is 3.
    const auto above = sorted.end() - std::upper_bound (sorted.begin(), sorted.end(), tolerance);
    return 2 + (int) above;
}

std::vector<int> DouglasPeuckerThresholds::indices (double tolerance) const
{
    std::vector<int> kept;

    for (std::size_t i = 0; i < threshold.size(); ++i)
        if (threshold[i] > tolerance)
            kept.push_back ((int) i);

    return kept;
}

int countDouglasPeuckerKeeps (const std::vector<CurveSample>& points, double tolerance)
{
    const auto n = points.size();

    if (n < 2)
        return (int) n;

    KeepMask mask (n);
    mask.set (0);
    mask.set (n - 1);
    markDouglasPeuckerKeeps (points, 0, (int) n - 1, tolerance, mask);

    int count = 0;

    for (std::size_t i = 0; i < n; ++i)
        count += mask.test (i) ? 1 : 0;

    return count;
}

// Returns the indices in rising order, as the mask is read from front to back. A single point is
// marked as both ends and kept once.
std::vector<int> douglasPeuckerKeepIndices (const std::vector<CurveSample>& points, double tolerance)
{
    const auto n = points.size();
    KeepMask mask (n);
    mask.set (0);
    mask.set (n - 1);
    markDouglasPeuckerKeeps (points, 0, (int) n - 1, tolerance, mask);

    std::vector<int> kept;

    for (std::size_t i = 0; i < n; ++i)
        if (mask.test (i))
            kept.push_back ((int) i);

    return kept;
}

bool isFlatRange (const std::vector<CurveSample>& samples, int a, int b)
{
    if (a >= b)
        return true;

    // Looks at every sample in the range, not just its ends, so a bump between two equal ends
    // counts as not flat.
    double lo = samples[(std::size_t) a].y, hi = lo;

    for (int i = a + 1; i <= b; ++i)
    {
        lo = std::min (lo, samples[(std::size_t) i].y);
        hi = std::max (hi, samples[(std::size_t) i].y);
    }

    return hi - lo < kFlatThreshold;
}

std::vector<PitchPoint> fitPitchCurveToBudget (const NoteData& note, int budget)
{
    // A budget that is already met returns the points untouched, handles included, instead of
    // resampling them.
    if (budget >= (int) note.pitchPoints.size())
        return note.pitchPoints;

    const auto samples = samplePitch (note, kNoteSamples, 0.0, 1.0);
    const DouglasPeuckerThresholds keeps (samples);
    const double tolerance = toleranceForTarget (keeps, std::max (budget, 2), kPitchToleranceRange, kPitchWidenFloor);
    return pointsAtKeptSamples (samples, keeps.indices (tolerance), 0.0, 1.0, true);
}

std::vector<PitchPoint> fitPitchSpanToBudget (const NoteData& note, const std::vector<PitchPoint>& savedPoints,
                                              int firstIndex, int lastIndex, int budget,
                                              bool removeBeziers, bool roundToSemitone)
{
    const double e = savedPoints[(std::size_t) firstIndex].time;
    // The minimum width keeps the time scale above zero, otherwise all fitted points would land on
    // the same time.
    const double f = std::max (kMinSpanWidth, savedPoints[(std::size_t) lastIndex].time - e);

    // The pitch is sampled from a copy holding the saved points, so the points the note has at
    // present have no influence on the result.
    NoteData withSaved = note;
    withSaved.pitchPoints = savedPoints;

    const auto samples = samplePitch (withSaved, kSpanSamples, e, f);
    const DouglasPeuckerThresholds keeps (samples);
    const double tolerance = toleranceForTarget (keeps, budget, kPitchToleranceRange, 0.0);
    auto fitted = pointsAtKeptSamples (samples, keeps.indices (tolerance), e, f, false);
    applySimplifyToggles (fitted, removeBeziers, roundToSemitone);

    // The fitted points replace firstIndex to lastIndex inclusive. With ten points and the span 3
    // to 6, points 0 to 2 and 7 to 9 are carried over unchanged, and the toggles above have not
    // touched them.
    std::vector<PitchPoint> out (savedPoints.begin(), savedPoints.begin() + firstIndex);
    out.insert (out.end(), fitted.begin(), fitted.end());
    out.insert (out.end(), savedPoints.begin() + lastIndex + 1, savedPoints.end());
    return out;
}

void applySimplifyToggles (std::vector<PitchPoint>& points, bool removeBeziers, bool roundToSemitone)
{
    for (auto& p : points)
    {
        if (removeBeziers)
        {
            p.handleInX = p.handleInY = p.handleOutX = p.handleOutY = 0.0;
            p.handlesBroken = false;
        }

        // Halves round away from zero: 2.5 becomes 3 and -2.5 becomes -3. Handles are offsets from
        // the point, so any that remain move with it.
        if (roundToSemitone)
            p.value = std::round (p.value);
    }
}

std::vector<PitchPoint> reduceCurveToBudget (const std::vector<PitchPoint>& points, int budget)
{
    if (budget >= (int) points.size())
        return points;

    std::vector<CurveSample> samples;
    samples.reserve (points.size());

    for (const auto& p : points)
        samples.push_back ({ p.time, p.value });

    const DouglasPeuckerThresholds keeps (samples);
    // Both ends are always kept, so a target below 2 could never be reached.
    const double tolerance = toleranceForTarget (keeps, std::max (budget, 2), kCurveToleranceRange, kCurveWidenFloor);
    std::vector<PitchPoint> out;

    // The surviving points are built anew from time and value, so handles of the source points are
    // not carried over.
    for (const int i : keeps.indices (tolerance))
        out.emplace_back (points[(std::size_t) i].time, points[(std::size_t) i].value);

    return out;
}
