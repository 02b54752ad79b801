// The four ramp cases (inside or extended, at the start or the end) of one note.
#include "pianoroll/tools/RampCurves.h"

#include "model/CurveEvaluation.h"
#include "pianoroll/tools/NoteTransforms.h"

#include <algorithm>

namespace
{
// Computes the new timing and pitch curve of a note that gets a ramp, working on copies only.
// rampNote first carries over the old points that survive, in the 0..1 time of the resulting note,
// and picks the ramp's offset `o`, width `f` and base value. It then lays the shape's points over
// that stretch and sorts the whole by time. defaultRampShape supplies a plain line for callers
// without a shape of their own.
constexpr double kKeepMargin = 0.005;
constexpr double kEdgeNear = 0.01;
constexpr double kShortestRamp = 0.001;

double valueAt (const std::vector<PitchPoint>& points, double x)
{
    return points.empty() ? 0.0 : pitchCurveValueAt (points, x);
}

PitchPoint plainPoint (double time, double value)
{
    return PitchPoint (time, value);
}
} // namespace

std::vector<PitchPoint> defaultRampShape (bool atEnd)
{
    std::vector<PitchPoint> line { PitchPoint (0.0, -1.0), PitchPoint (1.0, 0.0) };
    if (atEnd)
        mirrorCurveInTime (line);
    return line;
}

RampedNote rampNote (const std::vector<PitchPoint>& points, double start, double length, double halfDepth,
                     const RampSettings& settings, double valueFactor)
{
    RampedNote result { start, length, points, false };
    const double T = settings.timeBeats;
    // The note comes back unchanged here, which also keeps the inside case from dividing by a zero
    // length.
    if (! settings.extend && (length <= 0.0 || std::min (length, T) < kShortestRamp))
        return result;
    result.pitchPoints.clear();
    double f = 0.0, o = 0.0, base = 0.0;
    auto& out = result.pitchPoints;

    if (settings.extend)
    {
        const double total = length + T;
        // Old points shrink by `g` to make room. A length of 1 extended by 0.25 gives g = 0.8 and
        // f = 0.2, so a point at 0.5 lands on 0.4 with the ramp at the end and on 0.6 with it at
        // the start.
        const double g = length / total;
        f = T / total;
        result.lengthBeats = total;
        result.retimed = true;

        if (settings.atEnd)
        {
            o = g;
            base = valueAt (points, 1.0);
            if (points.empty())
                out.push_back (plainPoint (0.0, 0.0));
            else if (points.front().time > kEdgeNear)
                out.push_back (plainPoint (0.0, valueAt (points, 0.0)));
            for (auto p : points)
            {
                p.time *= g;
                p.handleInX *= g;
                p.handleOutX *= g;
                out.push_back (p);
            }
            // Pins the old end value at the seam, so the ramp does not bend the stretch before it.
            out.push_back (plainPoint (g, base));
        }
        else
        {
            result.startBeat = start - T;
            base = valueAt (points, 0.0);
            for (auto p : points)
            {
                p.time = g * p.time + f;
                p.handleInX *= g;
                p.handleOutX *= g;
                out.push_back (p);
            }
        }
    }
    else
    {
        // A ramp longer than the note is cut to the whole note, r = 1.
        const double r = std::min (length, T) / length;
        f = r;
        if (settings.atEnd)
        {
            o = 1.0 - r;
            base = valueAt (points, 1.0 - r);
            // Points under the ramp are dropped, and so are those within the margin before it,
            // which would crowd the ramp's first point.
            for (const auto& p : points)
                if (p.time < 1.0 - r - kKeepMargin)
                    out.push_back (p);
            if (out.empty() || out.front().time > kEdgeNear)
                out.insert (out.begin(), plainPoint (0.0, valueAt (points, 0.0)));
        }
        else
        {
            base = valueAt (points, r);
            for (const auto& p : points)
                if (p.time > r + kKeepMargin)
                    out.push_back (p);
        }
    }

    for (const auto& s : settings.shape)
    {
        PitchPoint q;
        q.time = o + f * s.time;
        // With base 2, half depth 3 and a shape value of -1 the point sits at -1; a value factor
        // of 0.5 puts it at 0.5.
        q.value = base + halfDepth * s.value * valueFactor;
        q.handleInX = f * s.handleInX;
        q.handleOutX = f * s.handleOutX;
        q.handleInY = halfDepth * s.handleInY;
        q.handleOutY = halfDepth * s.handleOutY;
        q.handlesBroken = s.handlesBroken;
        out.push_back (q);
    }

    // Stable, so at equal times the carried-over seam point stays ahead of the ramp's first point.
    std::stable_sort (out.begin(), out.end(), [] (const PitchPoint& a, const PitchPoint& b) { return a.time < b.time; });

    // The old points may stop short of the note's end, so the old end value is put back there.
    if (! settings.extend && ! settings.atEnd && (out.empty() || out.back().time < 1.0 - kEdgeNear))
        out.push_back (plainPoint (1.0, valueAt (points, 1.0)));

    return result;
}
