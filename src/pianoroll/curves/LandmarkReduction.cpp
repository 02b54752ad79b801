// Landmark reduction: holds, lead-in and tail, turning points, on-beat points, vertical detail,
// thinning, greedy Bezier spans and the refinement of plain stretches.
#include "pianoroll/curves/LandmarkReduction.h"

#include "model/CurveEvaluation.h"
#include "modulation/CurveFitting.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace
{
// Bits of LandmarkState::flags. A point reaches the result while kKept is set. Thinning and span
// fitting clear that bit alone, so the other two still tell later steps what the point was.
constexpr std::uint8_t kKept = 1;
constexpr std::uint8_t kLandmark = 2;
constexpr std::uint8_t kHoldBoundary = 4;
constexpr std::uint8_t kHoldFlags = kKept | kLandmark | kHoldBoundary;
constexpr std::uint8_t kLandmarkFlags = kKept | kLandmark;

// Returned in place of an error when a span cannot be fitted. It is so large that the callers'
// comparison with maxError rejects the span without a separate failure result.
constexpr double kNoFit = 1.0e9;
constexpr double kMinFitDuration = 1.0e-9;
constexpr int kMinFitSteps = 3;
constexpr int kMaxFitSteps = 4000;
constexpr double kRampRunBeats = 0.35;        // a shorter run on a steady ramp is no hold
constexpr double kLeadInGapFactor = 2.5;
constexpr double kMinLeadInBeats = 0.05;
constexpr double kLeadInReach = 0.5;          // a scoop within this of the hold level joins it
constexpr double kMinGrid = 1.0e-6;
constexpr double kMinLength = 1.0e-9;
constexpr double kGridLineSlack = 1.0e-9;
constexpr double kSameLevel = 1.0e-9;
constexpr double kLandmarkNearHold = 1.2;
constexpr double kMinThinAllowance = 0.05;
constexpr double kThinToleranceFactor = 1.5;
constexpr double kMaxErrorFactor = 1.4;
constexpr double kMinMaxError = 0.02;
constexpr double kRefineThreshold = 0.4;      // of maxError: a line that misses by more is refitted
constexpr double kRefineGain = 0.8;           // the refit must cut the error by a fifth
constexpr double kDegenerateLine = 1.0e-12;

// Working state with one entry per input point, shared by all the passes. Points are never erased
// from it, only unflagged, so an index means the same sample in every array. level counts only
// where hasLevel is set; covered marks points inside a hold, which the later passes must not
// promote; table receives the handles of fitted spans.
struct LandmarkState
{
    explicit LandmarkState (std::size_t n)
        : flags (n, 0), level (n, 0.0), hasLevel (n, false), covered (n, false), table (n)
    {
    }

    std::vector<std::uint8_t> flags;
    std::vector<double> level;
    std::vector<bool> hasLevel;
    std::vector<bool> covered;
    std::vector<BezierSegmentFit> table;

    bool kept (std::size_t i) const noexcept { return (flags[i] & kKept) != 0; }
    bool holdBoundary (std::size_t i) const noexcept { return (flags[i] & kHoldBoundary) != 0; }

    std::vector<int> keptIndices() const
    {
        std::vector<int> k;

        for (std::size_t i = 0; i < flags.size(); ++i)
            if (kept (i))
                k.push_back ((int) i);

        return k;
    }
};

// Value at time t on the straight line from point a to point c. Ends that practically share one
// time would divide by zero, so a's value is returned for them.
double lineValue (const std::vector<double>& T, const std::vector<double>& V, int a, int c, double t) noexcept
{
    const double w = T[(std::size_t) c] - T[(std::size_t) a];
    return w > kDegenerateLine ? V[(std::size_t) a] + (V[(std::size_t) c] - V[(std::size_t) a]) * (t - T[(std::size_t) a]) / w
                               : V[(std::size_t) a];
}

// Grows a run from each start point as long as its spread stays within holdRange, then accepts it
// as a hold if it has at least three points and lasts minHoldBeats. Both ends of a hold get the
// mean of its values as their level. Times are taken as ascending; nothing here sorts them.
void findHolds (const std::vector<double>& T, const std::vector<double>& V, const MusicalReductionSettings& s,
                LandmarkState& st)
{
    const int n = (int) T.size();
    int b = 0;

    while (b < n - 1)
    {
        int off = b;
        double sum = V[(std::size_t) b], lo = sum, hi = sum;

        while (off + 1 < n)
        {
            const double v = V[(std::size_t) off + 1];

            // The spread of the whole run is tested, not the step from one point to the next, so a
            // slow drift cannot pass as a hold. With a holdRange of 0.3 the values 0, 0.2, 0.4 end
            // the run at 0.2.
            if (std::max (hi, v) - std::min (lo, v) > s.holdRange)
                break;

            lo = std::min (lo, v);
            hi = std::max (hi, v);
            ++off;
            sum += v;
        }

        const double dur = (T[(std::size_t) off] - T[(std::size_t) b]) * s.lengthBeats;

        if (dur < kRampRunBeats)
        {
            // Equal values met on a steady climb (or fall) are a moment of the ramp, not a hold.
            const int f = std::max (2 * b - off - 1, 0);
            const int g = std::min (2 * off - b + 1, n - 1);
            // f and g lie one run length outside the run, clipped to the curve: a run from 10 to
            // 12 is compared with points 7 and 15.
            const double before = V[(std::size_t) b] - V[(std::size_t) f];
            const double after = V[(std::size_t) g] - V[(std::size_t) off];

            // A positive product means that the curve moves the same way before and after the run.
            // A run at the very start has f equal to b, hence a difference of 0, and is not taken
            // for a ramp.
            if (before * after > 0.0 && std::abs (before) > s.holdRange && std::abs (after) > s.holdRange)
            {
                // A run of a single point has off equal to b; the maximum still moves on by one,
                // so the loop ends.
                b = std::max (b + 1, off);
                continue;
            }
        }

        if (off - b >= 2 && dur >= s.minHoldBeats)
        {
            const double mean = sum / (off - b + 1);
            st.flags[(std::size_t) b] = st.flags[(std::size_t) off] = kHoldFlags;
            // Where two holds share a point, the later hold overwrites the level that the earlier
            // one stored there.
            st.level[(std::size_t) b] = st.level[(std::size_t) off] = mean;
            st.hasLevel[(std::size_t) b] = st.hasLevel[(std::size_t) off] = true;

            for (int i = b + 1; i < off; ++i)
                st.covered[(std::size_t) i] = true;

            b = off;   // the hold's last point may begin the next hold
        }
        else
        {
            ++b;
        }
    }
}

/** A hold that starts (or ends) within the lead-in window reaches back to the curve's start (or on
    to its end) when the scoop before it stays near its level. */
void extendHoldsToEnds (const std::vector<double>& T, const std::vector<double>& V, const MusicalReductionSettings& s,
                        LandmarkState& st)
{
    const int n = (int) T.size();
    // The window grows with the gap setting but has a floor: a minGapBeats of 0.1 gives 0.25
    // beats, one of 0.01 gives 0.05 rather than 0.025.
    const double window = std::max (kLeadInGapFactor * s.minGapBeats, kMinLeadInBeats);
    const auto within = [&] (int from, int to, double level)
    {
        for (int i = from; i <= to; ++i)
            if (std::abs (V[(std::size_t) i] - level) > kLeadInReach)
                return false;

        return true;
    };

    // Only the first boundary after point 0 is examined; the break below ends the search whether
    // or not the hold could be extended.
    for (int j = 1; j < n; ++j)
    {
        if (! st.holdBoundary ((std::size_t) j))
            continue;

        if (st.hasLevel[(std::size_t) j] && (T[(std::size_t) j] - T[0]) * s.lengthBeats <= window
            && within (0, j, st.level[(std::size_t) j]))
        {
            // The boundary at j is given up and its level moves to point 0. Covering the points on
            // the way keeps markTurningPoints from marking the scoop as a landmark.
            for (int i = 1; i <= j; ++i)
            {
                st.flags[(std::size_t) i] = 0;
                st.covered[(std::size_t) i] = true;
            }

            st.flags[0] = kHoldFlags;
            st.level[0] = st.level[(std::size_t) j];
            st.hasLevel[0] = true;
        }

        break;
    }

    // The mirror image for the tail, working on the flags as the lead-in step left them.
    for (int k = n - 2; k >= 0; --k)
    {
        if (! st.holdBoundary ((std::size_t) k))
            continue;

        if (st.hasLevel[(std::size_t) k] && (T[(std::size_t) n - 1] - T[(std::size_t) k]) * s.lengthBeats <= window
            && within (k, n - 1, st.level[(std::size_t) k]))
        {
            for (int i = k; i <= n - 2; ++i)
            {
                st.flags[(std::size_t) i] = 0;
                st.covered[(std::size_t) i] = true;
            }

            st.flags[(std::size_t) n - 1] = kHoldFlags;
            st.level[(std::size_t) n - 1] = st.level[(std::size_t) k];
            st.hasLevel[(std::size_t) n - 1] = true;
        }

        break;
    }
}

// Collects the local peaks and dips outside holds, then keeps those that stand out from both
// neighbouring turns by landmarkDepth. Needs the covered marks of the two hold passes, so it must
// run after them.
void markTurningPoints (const std::vector<double>& V, const MusicalReductionSettings& s, LandmarkState& st)
{
    const int n = (int) V.size();
    std::vector<int> turns;

    for (int l = 1; l <= n - 2; ++l)
    {
        if (st.covered[(std::size_t) l])
            continue;

        const double v = V[(std::size_t) l], a = V[(std::size_t) l - 1], c = V[(std::size_t) l + 1];
        // One side may be level, so the edges of a plateau count as turns, while a point equal to
        // both neighbours does not.
        const bool peak = v >= a && v >= c && (v > a || v > c);
        const bool dip = v <= a && v <= c && (v < a || v < c);

        if (peak || dip)
            turns.push_back (l);
    }

    for (std::size_t i = 0; i < turns.size(); ++i)
    {
        const double v = V[(std::size_t) turns[i]];
        const double previous = i > 0 ? V[(std::size_t) turns[i - 1]] : V.front();
        const double next = i + 1 < turns.size() ? V[(std::size_t) turns[i + 1]] : V.back();

        // The smaller of the two swings decides. With a depth of 0.5 the values 0, 2, 1.9, 3, 0
        // keep only the 3: the 2 and the 1.9 differ by just 0.1, whereas the 3 stands 1.1 above
        // the dip and 3 above the end.
        if (std::min (std::abs (v - previous), std::abs (v - next)) >= s.landmarkDepth)
            st.flags[(std::size_t) turns[i]] |= kLandmarkFlags;
    }
}

void markOnBeatPoints (const std::vector<double>& T, const MusicalReductionSettings& s, LandmarkState& st)
{
    // A zero grid would divide by zero below and a minute one would step through a huge number of
    // lines. The negated comparisons also turn away NaN.
    if (! (s.gridBeats > kMinGrid) || ! (s.lengthBeats > kMinLength))
        return;

    const int n = (int) T.size();
    const auto beat = [&] (int i) { return T[(std::size_t) i] * s.lengthBeats + s.startBeat; };
    const double lastBeat = beat (n - 1) + kGridLineSlack;
    int l = 0;

    // Starts at the first grid line at or after the curve's first beat: a curve starting at beat
    // 1.5 on a grid of 1 begins with k = 2.
    for (auto k = static_cast<long long> (std::ceil (beat (0) / s.gridBeats));; ++k)
    {
        const double line = (double) k * s.gridBeats;

        if (line > lastBeat)
            break;

        // Lines and samples both ascend, so l never has to go back. The >= lets it step past
        // samples of equal time, where a strict comparison would get stuck, and gives a tie to the
        // later sample.
        while (l + 1 < n && std::abs (beat (l) - line) >= std::abs (beat (l + 1) - line))
            ++l;

        if (! st.covered[(std::size_t) l] && std::abs (beat (l) - line) <= s.gridSnapBeats && st.kept ((std::size_t) l))
            st.flags[(std::size_t) l] = kLandmarkFlags;
    }
}

// Adds the points needed to follow the curve between the marks set so far, one stretch at a time.
// They get kKept without kLandmark, so thinning judges them by their distance from the line alone.
void keepDetail (const std::vector<double>& T, const std::vector<double>& V, const MusicalReductionSettings& s,
                 LandmarkState& st)
{
    std::vector<int> marked;

    for (std::size_t i = 0; i < st.flags.size(); ++i)
        if (st.flags[i] != 0)
            marked.push_back ((int) i);

    // The finds go into a mask of their own and are merged at the end, which leaves the flags
    // unchanged while the stretches are worked through.
    std::vector<std::uint8_t> keep (st.flags.size(), 0);

    for (std::size_t p = 0; p + 1 < marked.size(); ++p)
    {
        const auto i = (std::size_t) marked[p], j = (std::size_t) marked[p + 1];

        // Both ends of a hold carry a copy of the same mean, so equal levels identify the stretch
        // between them.
        if (st.hasLevel[i] && st.hasLevel[j] && std::abs (st.level[i] - st.level[j]) < kSameLevel)
            continue;   // a hold keeps no detail

        markKeptPointsByDeviation (T.data(), V.data(), (int) i, (int) j, s.tolerance, keep);
    }

    for (std::size_t i = 0; i < keep.size(); ++i)
        if (keep[i] != 0)
            st.flags[i] |= kKept;
}

// Removes kept points that sit within minGapBeats of a kept neighbour when the curve loses little
// by it. The first and last kept points are not candidates.
void thinCrowdedPoints (const std::vector<double>& T, const std::vector<double>& V, const MusicalReductionSettings& s,
                        LandmarkState& st)
{
    if (! (s.minGapBeats > kMinLength))
        return;

    auto K = st.keptIndices();
    // A tolerance of 0.02 gives the floor of 0.05; one of 0.1 gives 0.15.
    const double allowance = std::max (kMinThinAllowance, kThinToleranceFactor * s.tolerance);
    const auto nearHoldLevel = [&] (int neighbour, int p)
    {
        return st.holdBoundary ((std::size_t) neighbour) && st.hasLevel[(std::size_t) neighbour]
               && std::abs (V[(std::size_t) p] - st.level[(std::size_t) neighbour]) <= kLandmarkNearHold * s.landmarkDepth;
    };

    // A removal gives the neighbours new distances and a new line, so the passes repeat until one
    // removes nothing. Each repeat follows a shorter list, so this ends.
    for (bool removed = true; removed;)
    {
        removed = false;

        for (std::size_t o = 1; o + 1 < K.size();)
        {
            const int p = K[o], a = K[o - 1], c = K[o + 1];
            const bool crowded = (T[(std::size_t) p] - T[(std::size_t) a]) * s.lengthBeats <= s.minGapBeats
                                 || (T[(std::size_t) c] - T[(std::size_t) p]) * s.lengthBeats <= s.minGapBeats;
            bool remove = false;

            if (crowded && ! st.holdBoundary ((std::size_t) p))
            {
                const bool landmark = (st.flags[(std::size_t) p] & kLandmark) != 0;

                // A crowded landmark close to an adjoining hold's level goes without the line
                // test, as a small wobble at the edge of the hold. Other crowded points go only if
                // the line between their neighbours passes within the allowance.
                if (landmark && (nearHoldLevel (a, p) || nearHoldLevel (c, p)))
                    remove = true;
                else
                    remove = std::abs (V[(std::size_t) p] - lineValue (T, V, a, c, T[(std::size_t) p])) <= allowance;
            }

            if (remove)
            {
                st.flags[(std::size_t) p] &= (std::uint8_t) ~kKept;
                // The next point moves into position o, so o advances only when nothing was
                // removed.
                K.erase (K.begin() + (std::ptrdiff_t) o);
                removed = true;
            }
            else
            {
                ++o;
            }
        }
    }
}

/** Joins runs of kept points into single fitted segments, never across a hold boundary. */
void fitGreedySpans (const BezierFitContext& context, LandmarkState& st)
{
    const auto K = st.keptIndices();
    std::size_t u = 0;

    while (u + 1 < K.size())
    {
        std::size_t best = u + 1;
        bool found = false;
        BezierSegmentFit remembered;

        for (std::size_t w = u + 1; w < K.size(); ++w)
        {
            // K[w - 1] would now become an inner point of the span and be dropped, which a hold
            // boundary must not be.
            if (w > u + 1 && st.holdBoundary ((std::size_t) K[w - 1]))
                break;

            BezierSegmentFit fit;

            if (fitBezierSegment (context, K[u], K[w], fit) <= context.maxError)
            {
                best = w;
                remembered = fit;
                // A fit to the very next kept point counts as found but changes nothing here; such
                // stretches are left to refinePlainStretches.
                found = true;
            }
            else if (w > u + 1)
            {
                // The first failure beyond the next kept point ends the search, so best is the end
                // of an unbroken row of successful fits. A failure on the next point itself does
                // not stop the search, since a longer span may still fit.
                break;
            }
        }

        if (found && best > u + 1)
        {
            for (std::size_t m = u + 1; m < best; ++m)
                st.flags[(std::size_t) K[m]] &= (std::uint8_t) ~kKept;

            // A span accepted as a straight line has no handles: its inner points are dropped and
            // the table stays as it was. The start point takes only the out handle and the end
            // point only the in handle, since their other sides belong to the neighbouring spans.
            if (remembered.hasOut)
            {
                auto& out = st.table[(std::size_t) K[u]];
                out.handleOutX = remembered.handleOutX;
                out.handleOutY = remembered.handleOutY;
                out.hasOut = true;
            }

            if (remembered.hasIn)
            {
                auto& in = st.table[(std::size_t) K[best]];
                in.handleInX = remembered.handleInX;
                in.handleInY = remembered.handleInY;
                in.hasIn = true;
            }
        }

        u = best;
    }
}

/** A plain stretch whose straight line misses its inner points clearly gets a fitted curve when
    that does markedly better. */
void refinePlainStretches (const BezierFitContext& context, LandmarkState& st)
{
    const auto& T = context.T;
    const auto& V = context.V;
    const auto K = st.keptIndices();

    for (std::size_t i = 0; i + 1 < K.size(); ++i)
    {
        const int e = K[i], l = K[i + 1];

        // Stretches that already have a fitted handle are left alone, and those with fewer than
        // three steps would be refused by fitBezierSegment anyway.
        if (st.table[(std::size_t) e].hasOut || st.table[(std::size_t) l].hasIn || l - e < 3
            || ! (T[(std::size_t) l] - T[(std::size_t) e] >= kMinFitDuration))
            continue;

        double sum = 0.0;

        for (int k = e + 1; k < l; ++k)
        {
            const double d = V[(std::size_t) k] - lineValue (T, V, e, l, T[(std::size_t) k]);
            sum += d * d;
        }

        // The two ends lie on the line and are left out of the mean; at least two inner points
        // remain, so the divisor is not zero.
        const double lineError = std::sqrt (sum / (l - e - 1));

        if (! (lineError > kRefineThreshold * context.maxError))
            continue;

        BezierSegmentFit fit;
        const double curveError = fitBezierSegment (context, e, l, fit);

        // With a maxError of 0.07, a line error of 0.03 passes the threshold of 0.028, and the fit
        // is then taken only if its error is below 0.024.
        if (curveError <= context.maxError && curveError < kRefineGain * lineError)
        {
            auto& out = st.table[(std::size_t) e];
            out.handleOutX = fit.handleOutX;
            out.handleOutY = fit.handleOutY;
            out.hasOut = true;

            auto& in = st.table[(std::size_t) l];
            in.handleInX = fit.handleInX;
            in.handleInY = fit.handleInY;
            in.hasIn = true;
        }
    }
}
} // namespace

// Fits one segment to the samples s to e and returns its root mean square error in value, or
// kNoFit. A straight line is tried first when the ends are close in value; its success shows as a
// small error with hasOut and hasIn unset.
double fitBezierSegment (const BezierFitContext& context, int s, int e, BezierSegmentFit& fit)
{
    const auto& T = context.T;
    const auto& V = context.V;
    fit = {};

    const double dur = T[(std::size_t) e] - T[(std::size_t) s];

    if (dur < kMinFitDuration || e - s < kMinFitSteps || e - s > kMaxFitSteps)
        return kNoFit;

    const double g = V[(std::size_t) s], f = V[(std::size_t) e];
    const int h = e - s + 1;

    if (context.settings.straightRange > std::abs (f - g))
    {
        double sum = 0.0;

        for (int i = s; i <= e; ++i)
        {
            const double d = V[(std::size_t) i] - (g + (f - g) * (T[(std::size_t) i] - T[(std::size_t) s]) / dur);
            sum += d * d;
        }

        const double rms = std::sqrt (sum / h);

        if (rms <= context.maxError)
            return rms;
    }

    // A scratch buffer owned by the caller and overwritten by each call, so fits sharing a context
    // cannot run at the same time.
    auto& params = context.params;
    params.resize ((std::size_t) h);
    double lo = g, hi = g;

    for (int i = s; i <= e; ++i)
    {
        // Each sample's curve parameter is its share of the span's time; the time and value
        // controls are then solved separately against the same parameters.
        params[(std::size_t) (i - s)] = (T[(std::size_t) i] - T[(std::size_t) s]) / dur;
        lo = std::min (lo, V[(std::size_t) i]);
        hi = std::max (hi, V[(std::size_t) i]);
    }

    double p1x = 0.0, p2x = 0.0, p1y = 0.0, p2y = 0.0;

    if (! fitBezierInnerControls (params.data(), T.data() + s, h, T[(std::size_t) s], T[(std::size_t) e], p1x, p2x)
        || ! fitBezierInnerControls (params.data(), V.data() + s, h, g, f, p1y, p2y))
        return kNoFit;

    // Handles are offsets from their own point. Keeping both control times inside the span stops
    // the curve from running backwards in time. Keeping the control values within the sampled
    // range stops it from overshooting: a start of 2 in a range of 1 to 5 allows an out handle of
    // -1 to 3.
    fit.handleOutX = std::clamp (p1x - T[(std::size_t) s], 0.0, dur);
    fit.handleInX = std::clamp (p2x - T[(std::size_t) e], -dur, 0.0);
    fit.handleOutY = std::clamp (p1y - g, lo - g, hi - g);
    fit.handleInY = std::clamp (p2y - f, lo - f, hi - f);
    fit.hasOut = fit.hasIn = true;

    PitchPoint left (T[(std::size_t) s], g), right (T[(std::size_t) e], f);
    left.handleOutX = fit.handleOutX;
    left.handleOutY = fit.handleOutY;
    right.handleInX = fit.handleInX;
    right.handleInY = fit.handleInY;

    // The error is measured on the clamped handles, since clamping may have moved the curve away
    // from the solved fit.
    double sum = 0.0;

    for (int i = s; i <= e; ++i)
    {
        const double d = curveSegmentValue (left, right, T[(std::size_t) i]) - V[(std::size_t) i];
        sum += d * d;
    }

    return std::sqrt (sum / h);
}

// Runs the passes over one LandmarkState and builds the result from the points still kept. The
// order matters: holds set the covered marks, turning points and holds divide the curve for the
// detail pass, and the fits join only what thinning has left.
std::vector<PitchPoint> reduceCurveByLandmarks (const std::vector<PitchPoint>& points, const MusicalReductionSettings& settings)
{
    const auto n = points.size();

    if (n <= 2)
        return points;

    std::vector<double> T (n), V (n);

    for (std::size_t i = 0; i < n; ++i)
    {
        T[i] = points[i].time;
        V[i] = points[i].value;
    }

    LandmarkState st (n);
    st.flags.front() = st.flags.back() = kLandmarkFlags;

    findHolds (T, V, settings, st);
    extendHoldsToEnds (T, V, settings, st);
    markTurningPoints (V, settings, st);
    markOnBeatPoints (T, settings, st);
    keepDetail (T, V, settings, st);
    thinCrowdedPoints (T, V, settings, st);

    std::vector<double> params;
    params.reserve (n);
    // maxError follows the tolerance with a floor: 0.05 gives 0.07, and 0.01 gives 0.02 instead of
    // 0.014. The context refers to the local vectors, so it must not outlive this call.
    const BezierFitContext context { T, V, settings, std::max (kMaxErrorFactor * settings.tolerance, kMinMaxError), params };

    fitGreedySpans (context, st);
    refinePlainStretches (context, st);

    std::vector<PitchPoint> out;

    for (std::size_t i = 0; i < n; ++i)
    {
        if (! st.kept (i))
            continue;

        // Starts from a copy of the whole input point, so whatever neither a hold nor a fit
        // replaces stays as it was.
        PitchPoint p = points[i];

        if (st.hasLevel[i])
        {
            // A hold's ends take its mean, which makes it level. The old handles are cleared
            // before the fitted ones are written; the other way round would wipe a curve that
            // leaves or enters the hold.
            p.value = st.level[i];
            p.handleInX = p.handleInY = p.handleOutX = p.handleOutY = 0.0;
            p.handlesBroken = false;
        }

        const auto& fit = st.table[i];

        if (fit.hasOut)
        {
            p.handleOutX = fit.handleOutX;
            p.handleOutY = fit.handleOutY;
            // The two handles come from separate fits and need not line up, so the point is marked
            // as broken.
            p.handlesBroken = true;
        }

        if (fit.hasIn)
        {
            p.handleInX = fit.handleInX;
            p.handleInY = fit.handleInY;
            p.handlesBroken = true;
        }

        out.push_back (p);
    }

    // Fewer than two points make no curve, so the input is returned unchanged.
    if (out.size() < 2)
        return points;

    return out;
}
