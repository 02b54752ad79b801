// Note commands: the Cut tool's stroke. Every note whose body, or whose curve as drawn, the stroke
// crosses is cut in two there; the right part's curve start is folded into its note number and
// both parts' LFO spans are fitted again.
#include "pianoroll/core/PianoRollEditor.h"

#include "model/CurveEvaluation.h"
#include "model/NoteSequence.h"

#include <algorithm>
#include <cmath>
#include "pianoroll/tools/RollToolCommands.h"
#include "pianoroll/core/RollCoordinateSteps.h"
#include "pianoroll/core/RollNoteEditSteps.h"

namespace
{
constexpr float kStrokeReach = 2.0f;        // px beside a note's ends that still counts
constexpr float kSampleReach = 3.0f;        // px between a curve sample and the stroke
constexpr double kEndGuard = 0.01;          // beats: no cut this close to a note's ends
constexpr int kFewestSamples = 16;
constexpr float kPixelsPerSample = 3.0f;

/** Clips the stroke's parameter range [t0, t1] to lo <= start + t d <= hi; false when empty. */
bool clipSlab (float start, float d, float lo, float hi, float& t0, float& t1)
{
    if (std::abs (d) < 0.001f)
        return start >= lo && start <= hi;

    float a = (lo - start) / d, b = (hi - start) / d;
    if (a > b)
        std::swap (a, b);
    t0 = std::max (t0, a);
    t1 = std::min (t1, b);
    return t0 <= t1;
}
} // namespace

void RollToolCommands::sliceNotesAlongLine (float x0, float y0, float x1, float y1)
{
    const float dx = x1 - x0, dy = y1 - y0;
    const float len = std::hypot (dx, dy);

    if (len < 1.0f)
        return;

    roll.syncNotesFromModel();
    const float kh = RollCoordinateSteps { roll }.getKeyHeight();
    std::vector<std::pair<int, double>> cuts;

    for (const auto& note : roll.localNotes)
    {
        const float xs = roll.beatToX (note.startBeat), xe = roll.beatToX (note.endBeat());
        if (std::min (x0, x1) - kStrokeReach > xe || xs > std::max (x0, x1) + kStrokeReach)
            continue;

        const float yt = RollCoordinateSteps { roll }.fractionalPitchToY (note.noteNumber + note.microPitch);
        double beat = -1.0;

        if (note.pitchPoints.empty())
        {
            float t0 = 0.0f, t1 = 1.0f;
            if (! clipSlab (x0, dx, xs, xe, t0, t1) || ! clipSlab (y0, dy, yt, yt + kh, t0, t1))
                continue;
            beat = RollCoordinateSteps { roll }.xToBeat (x0 + dx * (t0 + t1) / 2.0f);
        }
        else
        {
            const int n = std::max (kFewestSamples, (int) ((xe - xs) / kPixelsPerSample));
            const double origin = note.curveOriginBeat >= 0.0 ? note.curveOriginBeat : note.startBeat;
            float best = kh / 2.0f + 1.0f, bestX = -1.0f;

            for (int i = 0; i <= n; ++i)
            {
                const float x = xs + (xe - xs) * (float) i / (float) n;
                const double u = note.lengthBeats < 1e-4 ? 0.0
                                                         : juce::jlimit (0.0, 1.0, (note.startBeat + note.lengthBeats * i / n - origin) / note.lengthBeats);
                const std::vector<PitchPoint>* curve = &note.pitchPoints;
                for (const auto& span : note.lfoSpans)
                    if (span.t0 <= u && u <= span.t1 && ! span.renderedPoints.empty())
                    {
                        curve = &span.renderedPoints;
                        break;
                    }

                const float y = yt + kh / 2.0f - kh * (float) pitchCurveValueAt (*curve, u);
                const float p = juce::jlimit (0.0f, 1.0f, ((y - y0) * dy + (x - x0) * dx) / (len * len));
                const float px = x0 + p * dx;

                if (std::abs (px - x) < kSampleReach)
                {
                    const float d = std::abs (y0 + p * dy - y);
                    if (d < kh / 2.0f && d < best)
                    {
                        best = d;
                        bestX = px;
                    }
                }
            }

            if (bestX < 0.0f)
                continue;
            beat = RollCoordinateSteps { roll }.xToBeat (bestX);
        }

        if (note.startBeat + kEndGuard < beat && beat < note.endBeat() - kEndGuard)
            cuts.emplace_back (note.id, beat);
    }

    for (const auto& [id, beat] : cuts)
    {
        const auto [left, right] = roll.sequence->splitNoteAt (id, beat);
        if (left < 0)
            continue;

        roll.sequence->rebaseNoteToCurveStart (right);
        RollNoteEditSteps { roll }.refitNoteLfos (left);
        RollNoteEditSteps { roll }.refitNoteLfos (right);
    }

    roll.syncNotesFromModel();
    roll.repaint();
}
