// Reverse, invert and time-stretch of note copies, with the curve mirror they share.
#include "pianoroll/tools/NoteTransforms.h"

#include "model/PitchPointMirror.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace
{
// Rewrites vectors of notes in place. Reversing, inverting and stretching each take a first pass
// over the notes to find a shared reference (time span, pitch range or earliest start) and a
// second pass that moves every note against it. Reversal also reorders curve points, so the index
// maps returned by mirrorCurveInTime have to be carried into the LFO spans and the chop, whose
// anchors are point indices.
constexpr double kFarAway = 1.0e9;
constexpr double kShortestStretchedLength = 0.01;

void mirrorPoints (std::vector<PitchPoint>& points)
{
    mirrorCurveInTime (points);
}

// An anchor of -1, or one past the end of the map, comes back as -1, so a missing anchor stays
// missing.
int mapped (const std::vector<int>& map, int index)
{
    return index >= 0 && index < static_cast<int> (map.size()) ? map[static_cast<size_t> (index)] : -1;
}

template <typename Span>
void mirrorSpan (Span& span, const std::vector<int>& map)
{
    // The old start is saved because the next line overwrites it. A span of 0.2 to 0.5 becomes 0.5
    // to 0.8, so start stays before end.
    const double t0 = span.t0;
    span.t0 = 1.0 - span.t1;
    span.t1 = 1.0 - t0;
    std::swap (span.startValue, span.endValue);
    // Anchors trade places as well as being renumbered, since the point that ended the span now
    // comes first.
    const int a0 = span.ai0;
    span.ai0 = mapped (map, span.ai1);
    span.ai1 = mapped (map, a0);
    mirrorPoints (span.shape);
    mirrorPoints (span.depthEnv);
    mirrorPoints (span.speedEnv);
    mirrorPoints (span.renderedPoints);
}

void reverseNote (NoteData& note, double from, double to)
{
    // The mirrored old end is the new start: in a span of 0 to 8, a note at 1 with length 2 starts
    // at 0 + 8 - 1 - 2 = 5.
    note.startBeat = std::max (0.0, from + to - note.startBeat - note.lengthBeats);

    // Curves go first because the spans and the chop below need their index maps.
    const auto pitchMap = mirrorCurveInTime (note.pitchPoints);
    const std::vector<int> expressionMaps[] { mirrorCurveInTime (note.pressurePoints), mirrorCurveInTime (note.slidePoints),
                                              mirrorCurveInTime (note.panPoints) };

    for (auto& span : note.lfoSpans)
        mirrorSpan (span, pitchMap);

    for (auto& span : note.expressionLfoSpans)
    {
        static const std::vector<int> none;
        // The type indexes expressionMaps as pressure, slide, pan. Another type gets the empty
        // map, which turns both anchors into -1 while times and values are still mirrored.
        const bool known = span.type >= 0 && span.type < 3;
        mirrorSpan (span, known ? expressionMaps[span.type] : none);
    }

    if (note.hasChop)
    {
        auto& chop = note.chop;
        const double rangeStart = chop.rangeStart;
        chop.rangeStart = 1.0 - chop.rangeEnd;
        chop.rangeEnd = 1.0 - rangeStart;
        const int a0 = chop.ra0;
        chop.ra0 = mapped (pitchMap, chop.ra1);
        chop.ra1 = mapped (pitchMap, a0);

        for (auto& t : chop.sliceTimes)
            t = 1.0 - t;
        // Mirroring turns ascending times into descending ones; sorting restores the order.
        std::sort (chop.sliceTimes.begin(), chop.sliceTimes.end());

        for (auto& range : chop.ranges)
            range = { 1.0 - range.end, 1.0 - range.start };
        std::sort (chop.ranges.begin(), chop.ranges.end(), [] (const auto& a, const auto& b) { return a.start < b.start; });

        mirrorPoints (chop.shapePoints);
        mirrorPoints (chop.velocityPoints);
        mirrorPoints (chop.gapPoints);
    }
}
} // namespace

std::vector<int> mirrorCurveInTime (std::vector<PitchPoint>& points)
{
    for (auto& p : points)
        mirrorPointInTime (p);

    std::vector<int> order (points.size());
    // Sorting indices instead of points keeps track of where each point came from: order[k] is the
    // old index of the point now at k, and newIndexOf is its inverse.
    std::iota (order.begin(), order.end(), 0);
    std::stable_sort (order.begin(), order.end(), [&points] (int a, int b) { return points[static_cast<size_t> (a)].time < points[static_cast<size_t> (b)].time; });

    std::vector<PitchPoint> sorted;
    sorted.reserve (points.size());
    std::vector<int> newIndexOf (points.size());
    for (std::size_t k = 0; k < order.size(); ++k)
    {
        sorted.push_back (points[static_cast<size_t> (order[k])]);
        newIndexOf[static_cast<size_t> (order[k])] = static_cast<int> (k);
    }
    points = std::move (sorted);
    return newIndexOf;
}

void reverseNotes (std::vector<NoteData>& notes)
{
    double from = kFarAway, to = -kFarAway;
    for (const auto& n : notes)
    {
        from = std::min (from, n.startBeat);
        to = std::max (to, n.startBeat + n.lengthBeats);
    }

    for (auto& n : notes)
        reverseNote (n, from, to);
}

void invertNotes (std::vector<NoteData>& notes)
{
    double lo = kFarAway, hi = -kFarAway;
    const auto take = [&lo, &hi] (double pitch) { lo = std::min (lo, pitch); hi = std::max (hi, pitch); };

    for (const auto& n : notes)
    {
        // Curve values are offsets from the note number, so bends and rendered LFOs widen the
        // range too.
        take (n.noteNumber);
        for (const auto& p : n.pitchPoints)
            take (n.noteNumber + p.value);
        for (const auto& span : n.lfoSpans)
            for (const auto& p : span.renderedPoints)
                take (n.noteNumber + p.value);
    }

    for (auto& n : notes)
    {
        const double mirrored = lo + hi - n.noteNumber;
        const auto number = static_cast<int> (std::clamp (std::llround (mirrored), 0LL, 127LL));
        // The part the note number cannot hold. With lo 120 and hi 140, note 120 mirrors to 140,
        // is clamped to 127 and leaves r = 13; its point at +20 becomes -7, which sounds at 120.
        const double r = mirrored - number;

        const auto flip = [r] (PitchPoint& p)
        {
            p.value = r - p.value;
            p.handleInY = -p.handleInY;
            p.handleOutY = -p.handleOutY;
        };

        for (auto& p : n.pitchPoints)
            flip (p);
        for (auto& span : n.lfoSpans)
        {
            span.startValue = r - span.startValue;
            span.endValue = r - span.endValue;
            for (auto& p : span.renderedPoints)
                flip (p);
        }
        n.noteNumber = number;
    }
}

double stretchNotes (std::vector<NoteData>& notes, double factor)
{
    double from = kFarAway;
    for (const auto& n : notes)
        from = std::min (from, n.startBeat);

    for (auto& n : notes)
    {
        // Distances from the earliest start are scaled, so that note stays put: from 4, factor 0.5
        // moves a start at 6 to 5.
        n.startBeat = (n.startBeat - from) * factor + from;
        n.lengthBeats = std::max (kShortestStretchedLength, factor * n.lengthBeats);
    }
    return from;
}
