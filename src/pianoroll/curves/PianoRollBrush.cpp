// Curve tools: the Brush commit, which turns a painted stroke into one note with a fitted pitch curve.
#include "pianoroll/core/PianoRollEditor.h"

#include "model/NoteSequence.h"
#include "pianoroll/curves/BrushStrokeFit.h"
#include "pianoroll/curves/BudgetReduction.h"
#include "settings/UserSettings.h"
#include "pianoroll/curves/RollCurveTools.h"

#include <algorithm>
#include <cmath>
#include "pianoroll/curves/RollCurveCommands.h"
#include "pianoroll/core/RollSnapSteps.h"

namespace
{
constexpr double kMinBrushNoteBeats = 0.25;
constexpr int kRefinePasses = 3;
constexpr double kRefineShare = 0.4;          // of "brushSimplify": a segment that misses by more gets a point
constexpr int kHandleReach = 3;               // samples either side that set a new point's tangent
constexpr double kHandleFraction = 1.0 / 3.0;

/** A point at sample k with a tangent from the samples a and b (in handle omitted for the first
    point of the curve, out handle for the last). */
PitchPoint tangentPoint (const std::vector<CurveSample>& s, int k, int a, int b, bool withIn, bool withOut)
{
    PitchPoint p (s[(std::size_t) k].x, s[(std::size_t) k].y);
    const double dx = (s[(std::size_t) b].x - s[(std::size_t) a].x) / 2.0;
    const double dy = (s[(std::size_t) b].y - s[(std::size_t) a].y) / 2.0;

    if (withIn)
    {
        p.handleInX = -dx * kHandleFraction;
        p.handleInY = -dy * kHandleFraction;
    }

    if (withOut)
    {
        p.handleOutX = dx * kHandleFraction;
        p.handleOutY = dy * kHandleFraction;
    }

    return p;
}

/** One refinement pass: a point at the farthest sample of every segment whose Bezier misses its
    samples by more than the allowance. False when nothing was inserted. */
bool refineOnce (std::vector<PitchPoint>& curve, const std::vector<CurveSample>& s, double allowance)
{
    const int m = (int) s.size();
    std::vector<PitchPoint> next;
    bool inserted = false;

    for (std::size_t i = 0; i < curve.size(); ++i)
    {
        next.push_back (curve[i]);

        if (i + 1 >= curve.size())
            break;

        const auto& p = curve[i];
        const auto& q = curve[i + 1];
        int first = -1, last = -1;

        for (int k = 0; k < m; ++k)
        {
            if (s[(std::size_t) k].x >= p.time && s[(std::size_t) k].x <= q.time)
            {
                if (first < 0)
                    first = k;

                last = k;
            }
        }

        if (first < 0
            || maxBezierDeviation (s, first, last, p.time, p.value, p.handleOutX, p.handleOutY,
                                   q.time, q.value, q.handleInX, q.handleInY) <= allowance)
            continue;

        const double w = q.time - p.time;
        int o = -1;
        double farthest = 0.0;

        for (int k = first + 1; k < last; ++k)
        {
            const double line = w > 0.0 ? p.value + (q.value - p.value) * (s[(std::size_t) k].x - p.time) / w : p.value;
            const double d = std::abs (s[(std::size_t) k].y - line);

            if (d > farthest)
            {
                farthest = d;
                o = k;
            }
        }

        if (o < 0)
            o = (first + last) / 2;

        next.push_back (tangentPoint (s, o, std::max (o - kHandleReach, 0), std::min (o + kHandleReach, m - 1), true, true));
        inserted = true;
    }

    if (inserted)
    {
        std::stable_sort (next.begin(), next.end(), [] (const PitchPoint& a, const PitchPoint& b) { return a.time < b.time; });
        curve.swap (next);
    }

    return inserted;
}
} // namespace

void RollCurveCommands::commitBrushStroke()
{
    if (roll.curveTools->brushStroke.size() < 2)
    {
        roll.curveTools->brushStroke.clear();
        return;
    }

    const auto& settings = UserSettings::instance();
    const double simplify = settings.brushSimplify;
    const auto [lowest, highest] = std::minmax_element (roll.curveTools->brushStroke.begin(), roll.curveTools->brushStroke.end(),
                                                        [] (const RollBrushSample& a, const RollBrushSample& b) { return a.beat < b.beat; });
    const double b0 = lowest->beat, b1 = highest->beat;

    // snapBeat leaves the beat alone while the grid snap is off and snaps on the grooved grid
    // while a groove is active.
    double start = settings.getBrushSnapStart() ? RollSnapSteps { roll }.snapBeat (b0, false) : b0;
    start = std::max (start, 0.0);

    double pitchSum = 0.0;

    for (const auto& sample : roll.curveTools->brushStroke)
        pitchSum += sample.pitch;

    const int noteNumber = std::clamp ((int) std::round (pitchSum / (double) roll.curveTools->brushStroke.size()), 0, 127);
    const double length = std::max (b1 - b0, kMinBrushNoteBeats);

    auto sorted = roll.curveTools->brushStroke;
    std::stable_sort (sorted.begin(), sorted.end(), [] (const RollBrushSample& a, const RollBrushSample& b) { return a.beat < b.beat; });

    std::vector<CurveSample> samples;
    samples.reserve (sorted.size());

    for (const auto& sample : sorted)
        samples.push_back ({ std::clamp ((sample.beat - start) / length, 0.0, 1.0), sample.pitch - noteNumber });

    const int m = (int) samples.size();
    KeepMask mask ((std::size_t) m);
    mask.set (0);
    mask.set ((std::size_t) m - 1);
    markDouglasPeuckerKeeps (samples, 0, m - 1, simplify, mask);

    std::vector<int> kept;

    for (int k = 0; k < m; ++k)
        if (mask.test ((std::size_t) k))
            kept.push_back (k);

    std::vector<PitchPoint> curve;

    for (std::size_t i = 0; i < kept.size(); ++i)
    {
        const int p = i > 0 ? kept[i - 1] : kept[i];
        const int q = i + 1 < kept.size() ? kept[i + 1] : kept[i];
        curve.push_back (tangentPoint (samples, kept[i], p, q, i > 0, i + 1 < kept.size()));
    }

    curve.front().time = 0.0;
    curve.back().time = 1.0;

    for (int pass = 0; pass < kRefinePasses; ++pass)
        if (! refineOnce (curve, samples, kRefineShare * simplify))
            break;

    const int id = roll.sequence->addNoteAt (noteNumber, start, length);
    roll.applyKeyColourToNote (id, noteNumber);

    roll.sequence->setPitchPoints (id, curve);

    roll.noteSelection.selectedNoteIds.clear();
    roll.noteSelection.selectedNoteIds.insert (id);
    roll.noteSelection.primaryNoteId = id;
    roll.curveTools->brushStroke.clear();
    roll.syncNotesFromModel();
}
