// The repeated chop's cut positions from the speed curve's cumulative area, and the parts of a note.
#include "pianoroll/tools/RepeatedChop.h"

#include "model/CurveEvaluation.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace
{
// Cuts a note into slices whose lengths follow a speed curve. repeatedChopPositions sums the speed
// into a table of running area and reads it backwards to find where each equal share ends.
// repeatedChopParts maps those positions into the chopped range, shortens each slice by its gap
// and scales its velocity, while partOf builds the actual notes. When no positions come back, only
// the parts outside the range remain.
constexpr int kTableSteps = 256;
constexpr double kNoArea = 0.001;
constexpr double kEdge = 0.001;           // a range this close to an end leaves no part there
constexpr double kShortestSlice = 0.001;  // of the note, whatever the gap
constexpr double kTinySegment = 1e-4;

/** The speed at x: straight lines between the points (handles ignored), 0.05..4 inside the curve,
    the end values clamped to 0..1 outside it; 1 without a curve. */
double speedAt (const std::vector<PitchPoint>& points, double x)
{
    if (points.size() < 2)
        return 1.0;
    if (x <= points.front().time)
        return std::clamp (points.front().value, 0.0, 1.0);
    if (x >= points.back().time)
        return std::clamp (points.back().value, 0.0, 1.0);
    for (size_t i = 0; i + 1 < points.size(); ++i)
    {
        const auto& l = points[i];
        const auto& r = points[i + 1];
        if (x < l.time || x > r.time)
            continue;
        const double width = r.time - l.time;
        // Two points at almost the same time form a step; taking the left value avoids dividing by
        // a width near zero.
        if (width < kTinySegment)
            return std::clamp (l.value, 0.0, 1.0);
        // The 0.05 floor keeps the area growing between the points even where the curve touches
        // zero or goes below it.
        return std::clamp (l.value + (r.value - l.value) * (x - l.time) / width, 0.05, 4.0);
    }
    return 1.0;
}

NoteData partOf (const NoteData& source, double from, double to)
{
    // Starts from a default note, so whatever is not copied here, the id included, keeps its
    // default.
    NoteData part;
    part.noteNumber = source.noteNumber;
    part.microPitch = source.microPitch;
    part.velocity = source.velocity;
    part.ghosted = source.ghosted;
    part.hasCustomColours = source.hasCustomColours;
    part.colourA = source.colourA;
    part.colourB = source.colourB;
    part.lineWidth = source.lineWidth;
    part.hasPointColour = source.hasPointColour;
    part.pointColour = source.pointColour;
    // `from` and `to` are fractions of the source: a note at beat 8 of length 4, cut from 0.25 to
    // 0.5, gives a part at beat 9 of length 1.
    part.startBeat = source.startBeat + from * source.lengthBeats;
    part.lengthBeats = (to - from) * source.lengthBeats;

    const auto& curve = source.pitchPoints;
    if (! curve.empty())
    {
        // The curve is sampled at both cuts, so parts that touch meet at the same pitch. Inner
        // points are rescaled to the part, 0.375 becoming 0.5 in the example above, and carry only
        // time and value, not their handles.
        part.pitchPoints.push_back (PitchPoint (0.0, pitchCurveValueAt (curve, from)));
        for (const auto& p : curve)
            if (p.time > from + kEdge && p.time < to - kEdge)
                part.pitchPoints.push_back (PitchPoint (std::clamp ((p.time - from) / (to - from), 0.0, 1.0), p.value));
        part.pitchPoints.push_back (PitchPoint (1.0, pitchCurveValueAt (curve, to)));
    }
    return part;
}
} // namespace

std::vector<double> repeatedChopPositions (const std::vector<PitchPoint>& speedPoints, int slices)
{
    std::vector<double> positions;
    if (slices < 1)
        return positions;

    std::array<double, kTableSteps + 1> area {};
    // Each strip takes the speed at its middle, and entry i + 1 holds the area up to (i + 1) /
    // 256.
    for (int i = 0; i < kTableSteps; ++i)
        area[static_cast<size_t> (i + 1)] = area[static_cast<size_t> (i)] + speedAt (speedPoints, (i + 0.5) / kTableSteps) / kTableSteps;
    const double total = area.back();
    if (total < kNoArea)
        return positions;

    for (int k = 0; k <= slices; ++k)
    {
        // Finds the first strip whose area reaches the k-th share and interpolates inside it. At
        // constant speed 1 with 4 slices, k = 1 looks for 0.25, stops in strip 63 and gives 64 /
        // 256 = 0.25. Higher speed gathers area sooner, so slices there are shorter.
        const double c = total * k / slices;
        // Stays at the end if rounding puts the last share just above the table's total.
        double p = 1.0;
        for (int j = 0; j < kTableSteps; ++j)
        {
            const double lo = area[static_cast<size_t> (j)], hi = area[static_cast<size_t> (j + 1)];
            if (hi >= c)
            {
                // The tiny addend keeps the division defined for a strip without area, which a
                // speed of 0 outside the curve's points can produce.
                p = (j + (c - lo) / (hi - lo + 1e-12)) / kTableSteps;
                break;
            }
        }
        positions.push_back (p);
    }
    return positions;
}

std::vector<NoteData> repeatedChopParts (const NoteData& source, double a, double b, int slices, double gapFraction,
                                         const std::vector<PitchPoint>& speedPoints,
                                         const std::vector<PitchPoint>& velocityPoints,
                                         const std::vector<PitchPoint>& gapPoints)
{
    std::vector<NoteData> parts;
    const double w = b - a;
    if (a > kEdge)
        parts.push_back (partOf (source, 0.0, a));

    const auto positions = repeatedChopPositions (speedPoints, slices);
    for (size_t k = 0; k + 1 < positions.size(); ++k)
    {
        const double mid = 0.5 * (positions[k] + positions[k + 1]);
        double gap = gapFraction;
        // The curve is clamped to 0..1, so it can narrow the gap but not widen it.
        if (gapPoints.size() >= 2)
            gap *= std::clamp (evaluateCurveHeld (gapPoints, mid), 0.0, 1.0);
        const double t0 = a + positions[k] * w;
        // With a = 0.5, b = 1, two even slices and a gap of 0.2, the second slice starts at 0.75
        // and lasts 0.8 * 0.25 = 0.2 of the note.
        const double t1 = std::max (kShortestSlice, (1.0 - gap) * (a + positions[k + 1] * w - t0));
        auto slice = partOf (source, t0, t0 + t1);
        if (! velocityPoints.empty())
        {
            const double scale = std::clamp (evaluateCurveHeld (velocityPoints, mid), 0.0, 1.0);
            // A scale of 0 still leaves velocity 1.
            slice.velocity = std::clamp (static_cast<int> (std::lround (source.velocity * scale)), 1, 127);
        }
        parts.push_back (std::move (slice));
    }

    // Starts at `b` itself, so the last slice's gap stays silent before it.
    if (b < 1.0 - kEdge)
        parts.push_back (partOf (source, b, 1.0));
    return parts;
}
