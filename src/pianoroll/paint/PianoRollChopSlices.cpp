// Painting: chopped notes drawn as what they play. The pieces (the part before the chop range, the
// sounding part of each slice, the part after it) are built once per note into a cache that lives
// until the notes or the horizontal zoom change, and each piece is drawn by the note renderer.
#include "pianoroll/core/PianoRollEditor.h"

#include "model/CurveEvaluation.h"
#include "pianoroll/paint/RollChopCache.h"
#include "pianoroll/paint/RollPaintSteps.h"

#include <algorithm>
#include <cmath>
#include "pianoroll/core/RollCoordinateSteps.h"

namespace
{
constexpr double kRangeEdge = 0.001;          // a chop range this close to a note end leaves no outer piece
constexpr double kMinRangeSpan = 0.001;
constexpr double kMinSounding = 0.001;        // note time: shorter slices are dropped
constexpr int kMinCurveSamples = 16, kMaxCurveSamples = 1024;
constexpr double kSamplesPerNote = 128.0;
constexpr double kSamplesPerCycle = 16.0;
constexpr double kMinLfoSpan = 1.0e-6;

/** A piece of a chopped note: its design, none of its curves, span or chop. */
NoteData makePiece (const NoteData& source, double startBeat, double lengthBeats)
{
    NoteData piece;
    piece.noteNumber = source.noteNumber;
    piece.microPitch = source.microPitch;
    piece.velocity = source.velocity;
    piece.ghosted = source.ghosted;
    piece.opacity = source.opacity;
    piece.hasCustomColours = source.hasCustomColours;
    piece.colourA = source.colourA;
    piece.colourB = source.colourB;
    piece.hasPointColour = source.hasPointColour;
    piece.pointColour = source.pointColour;
    piece.lineWidth = source.lineWidth;
    piece.expressionColourMode = source.expressionColourMode;
    piece.expressionGradient = source.expressionGradient;
    piece.gradientStops = source.gradientStops;
    piece.exprCCLane = source.exprCCLane;
    piece.startBeat = startBeat;
    piece.lengthBeats = lengthBeats;
    return piece;
}

/** The densest LFO of the note in cycles per note length (0 when it has none with rendered points). */
double lfoDensity (const NoteData& note)
{
    double density = 0.0;
    for (const auto& span : note.lfoSpans)
        if (! span.renderedPoints.empty())
            density = std::max (density, span.cycles / std::max (kMinLfoSpan, span.t1 - span.t0));
    return density;
}

/** Curve samples for a piece x long (note time): enough for its LFO cycles, at most 1024. */
int curveSampleCount (double x, double density)
{
    int n = std::max (kMinCurveSamples, static_cast<int> (x * kSamplesPerNote));
    if (density > 0.0)
        n = std::clamp (std::max (n, static_cast<int> (std::ceil (density * x * kSamplesPerCycle))), kMinCurveSamples,
                        kMaxCurveSamples);
    return n;
}

/** The chopped note's curve sampled over [from, from + width] of it, as a piece's own curve. */
void sampleCurve (const NoteData& source, double from, double width, double density, std::vector<PitchPoint>& out)
{
    const int n = curveSampleCount (width, density) + 1;
    out.clear();
    out.reserve ((size_t) n);
    for (int k = 0; k < n; ++k)
    {
        const double f = static_cast<double> (k) / (n - 1);
        out.emplace_back (f, source.pitchAtNormalizedTime (std::clamp (from + width * f, 0.0, 1.0)));
    }
}
} // namespace

bool RollPaintSteps::renderChopPieces (juce::Graphics& g, const NoteData& note, bool highlighted)
{
    const float ppb = RollCoordinateSteps { roll }.getPixelsPerBeat();

    if (roll.chopCache->chopSliceCacheVersion != roll.localNotesVersion || roll.chopCache->chopSliceCachePixelsPerBeat != ppb)
    {
        roll.chopCache->chopSliceCache.clear();
        roll.chopCache->chopSliceCacheVersion = roll.localNotesVersion;
        roll.chopCache->chopSliceCachePixelsPerBeat = ppb;
    }

    const auto [entry, inserted] = roll.chopCache->chopSliceCache.try_emplace (note.id);
    if (inserted)
        roll.chopCache->buildChopPieces (note, entry->second);

    if (! entry->second.built)
        return false;

    for (const auto& piece : entry->second.pieces)
        roll.renderNote (g, piece, highlighted);

    paintSelectedPointHandles (g, note, highlighted);
    return true;
}

void RollChopCache::buildChopPieces (const NoteData& note, RollChopCache::ChopCacheEntry& entry)
{
    const auto& chop = note.chop;
    const double rs = chop.rangeStart;
    const double re = chop.rangeEnd;
    const double t = re - rs;

    // Slices in note time, in order.
    std::vector<std::pair<double, double>> slices;
    if (chop.mode >= 1 && ! chop.ranges.empty())
    {
        for (const auto& range : chop.ranges)
            slices.emplace_back (rs + t * range.start, rs + t * range.end);
    }
    else if (chop.sliceTimes.size() >= 2)
    {
        for (size_t k = 0; k + 1 < chop.sliceTimes.size(); ++k)
            slices.emplace_back (rs + t * chop.sliceTimes[k], rs + t * chop.sliceTimes[k + 1]);
    }

    if (slices.empty())
        return;

    const bool curved = ! note.pitchPoints.empty() || ! note.lfoSpans.empty();
    const double density = lfoDensity (note);
    auto& pieces = entry.pieces;

    if (rs > kRangeEdge)
    {
        pieces.push_back (makePiece (note, note.startBeat, rs * note.lengthBeats));
        if (curved)
            sampleCurve (note, 0.0, rs, density, pieces.back().pitchPoints);
    }

    for (const auto& [a, b] : slices)
    {
        const double centre = t > kMinRangeSpan ? ((a + b) / 2.0 - rs) / t : 0.5;
        const double sounding = (1.0 - chop.gapAt (centre)) * (b - a);

        if (! (sounding >= kMinSounding))
            continue;

        auto piece = makePiece (note, note.startBeat + a * note.lengthBeats, sounding * note.lengthBeats);

        if (! chop.velocityPoints.empty())
        {
            const double factor = std::clamp (evaluateCurveHeld (chop.velocityPoints, centre), 0.0, 1.0);
            piece.velocity = static_cast<std::int32_t> (std::clamp (std::round (note.velocity * factor), 1.0, 127.0));
        }

        if (curved)
        {
            if (chop.curve)
            {
                sampleCurve (note, a, sounding, density, piece.pitchPoints);
            }
            else
            {
                piece.pitchPoints.emplace_back (0.0, note.pitchAtNormalizedTime (a));
                piece.pitchPoints.emplace_back (1.0, note.pitchAtNormalizedTime (a + sounding));
            }
        }

        pieces.push_back (std::move (piece));
    }

    if (re < 1.0 - kRangeEdge)
    {
        pieces.push_back (makePiece (note, note.startBeat + re * note.lengthBeats, (1.0 - re) * note.lengthBeats));
        if (curved)
            sampleCurve (note, re, 1.0 - re, density, pieces.back().pitchPoints);
    }

    entry.built = true;
}
