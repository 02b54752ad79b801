// Take polish: level snap, landmarks and plateaus inside glides, stretch refits, time snap.
#include "pianoroll/curves/TakePolish.h"

#include "pianoroll/curves/StretchFitting.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double kFlatCurveValue = 0.02;
constexpr double kSpanEdge = 1.0e-6;
constexpr double kGlideRise = 0.15;            // a plateau sits in a glide when both sides rise this much
constexpr double kMinGrid = 1.0e-9;
constexpr double kGridStepShare = 0.35;
constexpr double kMinTimeMove = 1.0e-9;
constexpr double kNeighbourGap = 1.0e-4;
constexpr double kAnchorReach = 1.0e-4;
constexpr double kMinLength = 1.0e-9;

// True inside a span and on its ends, with a tolerance of 1e-6 either way. Span ends count because
// the spans refer to those points by index.
bool isProtected (const NoteData& note, double t)
{
    for (const auto& span : note.lfoSpans)
        if ((span.t0 + kSpanEdge < t && t < span.t1 - kSpanEdge)
            || std::abs (t - span.t0) <= kSpanEdge || std::abs (t - span.t1) <= kSpanEdge)
            return true;

    return false;
}

/** Index of the point nearest to t when closer than the anchor reach (the first of equals), else
    the anchor as it was. */
std::int32_t nearestAnchor (const std::vector<PitchPoint>& points, double t, std::int32_t current)
{
    std::int32_t best = -1;
    double bestDistance = kAnchorReach;

    for (std::size_t i = 0; i < points.size(); ++i)
    {
        const double d = std::abs (points[i].time - t);

        if (d < bestDistance)
        {
            bestDistance = d;
            best = (std::int32_t) i;
        }
    }

    return best >= 0 ? best : current;
}
} // namespace

bool clearFlatPitchCurve (NoteData& note)
{
    // A note with LFO spans keeps its points even when they are flat, since the spans are anchored
    // to them.
    if (! note.lfoSpans.empty() || note.pitchPoints.empty())
        return false;

    for (const auto& p : note.pitchPoints)
        if (std::abs (p.value) > kFlatCurveValue || p.hasHandles())
            return false;

    note.pitchPoints.clear();
    return true;
}

bool polishNotePitchCurve (NoteData& note, double gridBeats, const TakePolishSettings& s)
{
    if (clearFlatPitchCurve (note))
        return true;

    // A curve kept for its handles stays a curve, even when the polish leaves it flat and plain.
    const bool keptForHandles = std::any_of (note.pitchPoints.begin(), note.pitchPoints.end(),
                                             [] (const PitchPoint& p) { return p.hasHandles(); });

    // The work is done on copies, and the note receives the result only at the end, so the paths
    // that return false leave its curve as it was.
    auto pts = note.pitchPoints;
    const int n = (int) pts.size();

    if (n < 3)
        return false;

    // Keeps the division by the length in the time snap defined for a note of zero length.
    const double len = std::max (note.lengthBeats, kMinLength);
    bool changed = false;
    std::vector<bool> guarded ((std::size_t) n);

    for (int i = 0; i < n; ++i)
        guarded[(std::size_t) i] = isProtected (note, pts[(std::size_t) i].time);

    for (int i = 0; i < n; ++i)
    {
        if (guarded[(std::size_t) i])
            continue;

        auto& v = pts[(std::size_t) i].value;
        // With a step of 1 and a fraction of 0.35, 4.7 is 0.3 from level 5 and moves there, while
        // 4.6 is 0.4 away and stays.
        const double level = std::round (v / s.levelStep) * s.levelStep;

        if (v != level && std::abs (v - level) <= s.levelStep * s.levelSnapFraction)
        {
            v = level;
            changed = true;
        }
    }

    // Comes after the level snap, so that neighbours pulled onto the same level count as flat.
    auto landmark = markStretchLandmarks (pts, s.peakDepth, s.holdEdgeRange);

    // Making every protected point a landmark keeps the refit from dropping it; a stretch may end
    // on one but not run across it.
    for (int i = 0; i < n; ++i)
        landmark[(std::size_t) i] = landmark[(std::size_t) i] || guarded[(std::size_t) i];

    // A short stop on the way up (or down) of a glide: the glide is fitted through it.
    const auto T = [&] (int i) { return pts[(std::size_t) i].time; };
    const auto V = [&] (int i) { return pts[(std::size_t) i].value; };

    for (int j = 1; j < n - 1;)
    {
        if (! landmark[(std::size_t) j] || guarded[(std::size_t) j])
        {
            ++j;
            continue;
        }

        int k = j;

        // Each point is compared with the one before it, not with the first, so a plateau may
        // drift a little along its length.
        while (k + 1 < n && std::abs (V (k + 1) - V (k)) <= s.plateauStep)
            ++k;

        if (k == j || k == n - 1)
        {
            ++j;
            continue;
        }

        const double d1 = V (j) - V (j - 1);
        const double d2 = V (k + 1) - V (k);

        // With the defaults, 0, 2, 2, 4 with a stop of 0.1 beats loses both plateau landmarks and
        // is fitted as one glide, provided each side lasts over 0.03 beats. In 0, 2, 2, 0 the
        // direction turns, so the landmarks stay.
        if (! guarded[(std::size_t) k] && (T (k) - T (j)) * len < s.shortPlateauBeats
            && std::abs (d1) > kGlideRise && std::abs (d2) > kGlideRise && (d1 > 0.0) == (d2 > 0.0)
            && (T (j) - T (j - 1)) * len > s.glideGapBeats && (T (k + 1) - T (k)) * len > s.glideGapBeats)
        {
            landmark[(std::size_t) j] = false;
            landmark[(std::size_t) k] = false;
        }

        // Resumes at the plateau's last point; the `j + 1` guarantees progress.
        j = std::max (k, j + 1);
    }

    const StretchFitTolerances tol { s.straightRange, s.rmsTolerance, s.maxTolerance, s.rmsPerUnit };
    std::vector<PitchPoint> output { pts.front() };

    for (int o = 0; o < n - 1;)
    {
        int l = o + 1;

        while (l < n - 1 && ! landmark[(std::size_t) l])
            ++l;

        if (l == o + 1)
            output.push_back (pts[(std::size_t) l]);
        else
            changed = fitStretchBetweenLandmarks (pts, o, l, tol, output) || changed;

        o = l;
    }

    if (gridBeats > kMinGrid && output.size() > 2)
    {
        // On a grid of 0.25 beats the reach is 0.35 x 0.25 = 0.0875, below the 0.1 default cap.
        const double reach = std::min (kGridStepShare * gridBeats, s.gridTimeSnapBeats);

        // The first and last points are left out, so the curve keeps its full extent.
        for (std::size_t k = 1; k + 1 < output.size(); ++k)
        {
            auto& p = output[k];

            if (isProtected (note, p.time))
                continue;

            // Point times are fractions of the note's length, and adding the start beat measures
            // them against the song's grid. In a note at beat 1 lasting 2 beats, time 0.27 is beat
            // 1.54; it moves by -0.04 to 1.5, which is time 0.25.
            const double beat = p.time * len + note.startBeat;
            const double d = std::round (beat / gridBeats) * gridBeats - beat;

            if (std::abs (d) < kMinTimeMove || std::abs (d) > reach)
                continue;

            const double t = p.time + d / len;

            // A move that would reach or pass a neighbour is dropped, so the points stay in time
            // order. The left neighbour is compared at its already snapped time.
            if (t > output[k - 1].time + kNeighbourGap && t < output[k + 1].time - kNeighbourGap)
            {
                p.time = t;
                changed = true;
            }
        }
    }

    if (! changed)
        return false;

    note.pitchPoints.swap (output);

    // The refit may have removed points, which shifts the indices, so each span finds its end
    // points again by time. Those points are protected and have not moved.
    for (auto& span : note.lfoSpans)
    {
        span.ai0 = nearestAnchor (note.pitchPoints, span.t0, span.ai0);
        span.ai1 = nearestAnchor (note.pitchPoints, span.t1, span.ai1);
    }

    // The level snap can flatten a curve that was not flat before: with the defaults, 0.3, 0.1,
    // -0.2 all become 0, and the curve is emptied here.
    if (! keptForHandles)
        clearFlatPitchCurve (note);
    return true;
}
