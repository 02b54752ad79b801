// Hold flattening and the line-or-Bezier fit of stretches between landmarks.
#include "pianoroll/curves/StretchFitting.h"

#include "model/CurveEvaluation.h"
#include "modulation/CurveFitting.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace
{
constexpr int kStretchIntervals = 48;                 // 49 samples per stretch
constexpr double kMinStretchDuration = 1.0e-9;
constexpr double kCurvedErrorFactor = 1.35;
constexpr double kHandleThird = 1.0 / 3.0;           // fitted handles sit at a third in time

/** Rms and largest error of a two-point candidate against the samples. */
void measure (const PitchPoint& left, const PitchPoint& right, const std::array<double, kStretchIntervals + 1>& times,
              const std::array<double, kStretchIntervals + 1>& samples, double& rms, double& largest)
{
    // The candidate is measured as the segment it is: an automatic end point among the originals
    // must not make the evaluator hold the left value across it.
    std::vector<PitchPoint> candidate { left, right };
    candidate[0].origin = candidate[1].origin = false;
    double sum = 0.0;
    largest = 0.0;

    for (int i = 0; i <= kStretchIntervals; ++i)
    {
        const double d = std::abs (pitchCurveValueAt (candidate, times[(std::size_t) i]) - samples[(std::size_t) i]);
        sum += d * d;
        largest = std::max (largest, d);
    }

    // The loop includes both ends, so the mean is over 49 samples, one more than the number of
    // intervals.
    rms = std::sqrt (sum / (kStretchIntervals + 1));
}

void appendUnchanged (const std::vector<PitchPoint>& curve, int o, int a, std::vector<PitchPoint>& output)
{
    // Copies o + 1 up to and including a. Point o is left out because the output already ends with
    // it, and copying it again would duplicate that time.
    output.insert (output.end(), curve.begin() + o + 1, curve.begin() + a + 1);
}
} // namespace

std::vector<bool> markStretchLandmarks (const std::vector<PitchPoint>& curve, double peakDepth, double flatRange)
{
    const auto n = curve.size();
    std::vector<bool> landmark (n, false);

    if (n == 0)
        return landmark;

    // The last entry also serves as a stop: callers scan forward to the next landmark without a
    // bounds check of their own.
    landmark.front() = landmark.back() = true;

    for (std::size_t l = 1; l + 1 < n; ++l)
    {
        const double v = curve[l].value, a = curve[l - 1].value, c = curve[l + 1].value;
        const bool flatBefore = std::abs (v - a) <= flatRange;
        const bool flatAfter = std::abs (c - v) <= flatRange;

        // With a peak depth of 0.8, the middle of 0, 1, 0 is a landmark. With a flat range of 0.1,
        // the middle of 0, 0, 2 is one too, as the flat side ends there, while the middle of 0, 2,
        // 4 is not, because both sides move.
        landmark[l] = v - std::max (a, c) > peakDepth || std::min (a, c) - v > peakDepth || flatBefore != flatAfter;
    }

    return landmark;
}

bool fitStretchBetweenLandmarks (const std::vector<PitchPoint>& curve, int o, int a,
                                 const StretchFitTolerances& tol, std::vector<PitchPoint>& output)
{
    const auto& first = curve[(std::size_t) o];
    const auto& last = curve[(std::size_t) a];
    const double dur = last.time - first.time;

    // A stretch with practically no duration has no shape to sample, so its points are kept as
    // they are.
    if (dur < kMinStretchDuration)
    {
        appendUnchanged (curve, o, a, output);
        return false;
    }

    std::array<double, kStretchIntervals + 1> times {}, samples {}, params {};

    for (int i = 0; i <= kStretchIntervals; ++i)
    {
        // With inner controls at one and two thirds of the duration, a cubic Bezier's time runs
        // linearly with its parameter. Evenly spaced parameters therefore match the evenly spaced
        // times below.
        params[(std::size_t) i] = (double) i / kStretchIntervals;
        times[(std::size_t) i] = first.time + i * dur / kStretchIntervals;
        samples[(std::size_t) i] = pitchCurveValueAt (curve, times[(std::size_t) i]);
    }

    const auto [lo, hi] = std::minmax_element (samples.begin(), samples.end());
    const double g = first.value, h = last.value, rise = std::abs (h - g);

    // Taken from the output, not from the curve, because a fit of the previous stretch may already
    // have set this point's in handle.
    PitchPoint left = output.back();
    PitchPoint right = last;
    left.handleOutX = left.handleOutY = 0.0;
    right.handleInX = right.handleInY = 0.0;
    bool accepted = false, curved = false;

    // The line is tried only on small rises. A larger rise goes straight to the Bezier, and so
    // does a line that fails its tolerances.
    if (tol.straightRange > rise)
    {
        // The line is measured from the original point o, like the curve below.
        PitchPoint lineStart = first;
        lineStart.handleOutX = lineStart.handleOutY = 0.0;
        double rms = 0.0, largest = 0.0;
        measure (lineStart, right, times, samples, rms, largest);
        accepted = rms <= tol.rmsTolerance && largest <= tol.maxTolerance;
    }

    if (! accepted)
    {
        double y1 = 0.0, y2 = 0.0;

        if (fitBezierInnerControls (params.data(), samples.data(), kStretchIntervals + 1, g, h, y1, y2))
        {
            // Keeps the inner controls within the sampled values, so that they cannot pull the
            // fitted curve into an overshoot the take never had.
            y1 = std::clamp (y1, *lo, *hi);
            y2 = std::clamp (y2, *lo, *hi);

            PitchPoint curveStart = first;
            curveStart.handleOutX = dur * kHandleThird;
            curveStart.handleOutY = y1 - g;
            PitchPoint curveEnd = last;
            curveEnd.handleInX = -dur * kHandleThird;
            curveEnd.handleInY = y2 - h;

            double rms = 0.0, largest = 0.0;
            measure (curveStart, curveEnd, times, samples, rms, largest);
            // With the pitch polish defaults, a rise of 6 semitones allows an rms of 6 x 0.06 =
            // 0.36 and a largest error of 1.35 x 0.36 = 0.486. A rise of 2 gives only 0.12, so the
            // floors of 0.2 and 0.28 apply.
            const double allowance = std::max (rise * tol.rmsPerUnit, tol.rmsTolerance);

            if (rms <= allowance && largest <= std::max (kCurvedErrorFactor * allowance, tol.maxTolerance))
            {
                accepted = curved = true;
                left.handleOutX = curveStart.handleOutX;
                left.handleOutY = curveStart.handleOutY;
                right.handleInX = curveEnd.handleInX;
                right.handleInY = curveEnd.handleInY;
                right.handlesBroken = true;
            }
        }
    }

    if (! accepted)
    {
        appendUnchanged (curve, o, a, output);
        return false;
    }

    // Only the outgoing side of the shared point is written; its in handle still shapes the
    // stretch before it.
    auto& shared = output.back();
    shared.handleOutX = left.handleOutX;
    shared.handleOutY = left.handleOutY;

    if (curved)
        shared.handlesBroken = true;

    output.push_back (right);
    return true;
}

bool flattenHoldsAndFitSegments (std::vector<PitchPoint>& curve, const SegmentPassSettings& s)
{
    const int n0 = (int) curve.size();

    if (n0 < 3)
        return false;

    bool changed = false;
    std::vector<PitchPoint> held;
    held.reserve ((std::size_t) n0);

    // Greedy scan for holds: each run grows from `index` as far as it can. When it is too short,
    // only its first point is copied and the next one gets its own try as a start.
    for (int index = 0; index < n0;)
    {
        int k = index;
        double sum = curve[(std::size_t) index].value;
        double lo = sum, hi = sum;

        while (k + 1 < n0)
        {
            const auto& next = curve[(std::size_t) k + 1];

            // Tested with the next point included, before it joins, so the spread of the whole run
            // stays within the range and a slow drift cannot pass as a hold. With a range of 0.05,
            // the run 0.50, 0.53 stops before 0.56.
            if (std::max (hi, next.value) - std::min (lo, next.value) > s.holdRange)
                break;

            if (s.maxSpanBeats > 0.0 && (next.time - curve[(std::size_t) index].time) * s.lengthBeats > s.maxSpanBeats)
                break;

            lo = std::min (lo, next.value);
            hi = std::max (hi, next.value);
            ++k;
            sum += next.value;
        }

        // At least three points are needed, since replacing two by two would save nothing.
        if (k >= index + 2 && (curve[(std::size_t) k].time - curve[(std::size_t) index].time) * s.lengthBeats >= s.minHoldBeats)
        {
            // A plain mean over the points, not weighted by time. With an edge snap of 0.02, a
            // mean of 0.01 becomes 0 and one of 0.985 becomes 1.
            double m = sum / (k - index + 1);

            if (m <= s.edgeSnap)
                m = 0.0;
            else if (m >= 1.0 - s.edgeSnap)
                m = 1.0;

            // Limits this pass to curves in 0..1; a hold at 5 semitones would come out as 1.
            m = std::clamp (m, 0.0, 1.0);

            PitchPoint start = curve[(std::size_t) index];
            start.value = m;
            // Only the handles facing into the hold are cleared, which makes it a straight level.
            // The outer ones still belong to the neighbouring segments.
            start.handleOutX = start.handleOutY = 0.0;
            PitchPoint end = curve[(std::size_t) k];
            end.value = m;
            end.handleInX = end.handleInY = 0.0;
            held.push_back (start);
            held.push_back (end);
            changed = true;
            index = k + 1;
        }
        else
        {
            held.push_back (curve[(std::size_t) index]);
            ++index;
        }
    }

    curve.swap (held);
    const int n = (int) curve.size();

    if (n <= 2)
        return changed;

    // Marked on the flattened curve, because the indices have changed and the new hold edges have
    // to be seen as flat on one side.
    const auto landmark = markStretchLandmarks (curve, s.peakDepth, s.holdRange);
    const StretchFitTolerances tol { s.straightRange, s.rmsTolerance, s.maxTolerance, s.rmsPerUnit };
    std::vector<PitchPoint> output { curve.front() };

    for (int o = 0; o < n - 1;)
    {
        const int m = o + 1;
        int a = m;

        while (! landmark[(std::size_t) a])
            ++a;

        // Neighbouring landmarks have no points between them to drop, so the segment is copied
        // along with its handles. Flattened holds between two moving sides pass through here.
        if (a == m)
        {
            output.push_back (curve[(std::size_t) m]);
            o = m;
            continue;
        }

        // Shortens the stretch to the longest prefix within the limit. With a limit of 4 beats, a
        // point on every beat and landmarks at 0 and 10, the stretches become 0 to 4, 4 to 8 and 8
        // to 10.
        if (s.maxSpanBeats > 0.0)
            while (a > m && (curve[(std::size_t) a].time - curve[(std::size_t) o].time) * s.lengthBeats > s.maxSpanBeats)
                --a;

        if (a == m)
        {
            output.push_back (curve[(std::size_t) m]);
            o = m;
            continue;
        }

        // The call stands left of `||` so that it runs even when `changed` is already true;
        // swapped, it would be skipped and its points lost from the output.
        changed = fitStretchBetweenLandmarks (curve, o, a, tol, output) || changed;
        o = a;
    }

    curve.swap (output);
    return changed;
}
