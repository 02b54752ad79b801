// Mouse handling: the drags that edit an LFO span in place: the Bezier handles and points of its
// depth envelope, the points of its speed envelope in the speed bar, and the span itself, whose
// body scales the wave's height and whose badge sets its cycles. Every step publishes through the
// note store and re-renders the note's spans; the press took the undo snapshot.
#include "pianoroll/core/PianoRollEditor.h"

#include "model/CurveEvaluation.h"
#include "model/NoteSequence.h"
#include "pianoroll/core/CanvasMath.h"
#include "pianoroll/mouse/LfoDepthSnap.h"
#include "pianoroll/mouse/RollLfoOverlay.h"
#include "pianoroll/panels/RollCursors.h"
#include "pianoroll/mouse/RollGesture.h"

#include <algorithm>
#include <cmath>
#include "pianoroll/core/RollCoordinateSteps.h"
#include "pianoroll/core/RollNoteEditSteps.h"
#include "pianoroll/core/RollNoteQueries.h"
#include "pianoroll/core/RollSnapSteps.h"
#include "pianoroll/mouse/RollLfoGeometry.h"

namespace
{
// Narrower spans ignore the drag, since pixel offsets are divided by a width that has to be well
// above zero.
constexpr double kMinSpanPixels = 1.0;
// Depths at or below the first value are not divided by; the second is the floor for a depth that
// a drag writes.
constexpr double kMinDepth = 1.0e-6, kMinSetDepth = 0.01;
constexpr double kTiny = 1.0e-9, kHandleEpsilon = 1.0e-12;
constexpr double kNeighbourGap = 0.01;          // envelope points keep this far from their neighbours
constexpr double kDepthGrowThreshold = 1.02;    // a point dragged above the span's top raises the depth
constexpr float kPendingDistance = 5.0f;
constexpr float kPixelsPerCycle = 24.0f;
constexpr double kMinCycles = 0.25, kMaxCycles = 1000.0;
// The lower bound stays above zero, so a body drag can neither flatten the wave completely nor
// turn it upside down.
constexpr double kMinFactor = 0.02, kMaxFactor = 8.0;

/** A handle no longer than limit along time; its height shrinks with it. */
void limitHandle (double& hx, double& hy, double limit) noexcept
{
    // Both parts shrink by the same ratio, so the handle keeps its direction: (-0.5, 0.2) with
    // limit 0.25 becomes (-0.25, 0.1). A negative limit counts as zero, and the epsilon keeps the
    // division away from zero.
    if (std::abs (hx) > limit && std::abs (hx) > kHandleEpsilon)
    {
        const double scale = std::max (limit, 0.0) / std::abs (hx);
        hx *= scale;
        hy *= scale;
    }
}

/** An inner point's time between its neighbours; neighbours closer than twice the gap give their middle. */
double timeBetweenNeighbours (const std::vector<PitchPoint>& points, int index, double time) noexcept
{
    // The first and last points stay pinned to the span's ends, 0 and 1, whatever time is asked
    // for, so dragging them changes their value alone.
    const int last = static_cast<int> (points.size()) - 1;
    if (index == 0)
        return 0.0;
    if (index == last)
        return 1.0;
    // With neighbours at 0.2 and 0.6 the point may move from 0.21 to 0.59, which keeps the points
    // in time order.
    return nonInvertingClamp (time, points[(size_t) index - 1].time + kNeighbourGap, points[(size_t) index + 1].time - kNeighbourGap);
}

// Gives null for a missing note or an index out of range. The result points into the note's own
// vector, so it must not be used after that vector changes.
const LfoSpan* spanOf (const NoteData* note, int spanIndex) noexcept
{
    return note != nullptr && spanIndex >= 0 && spanIndex < static_cast<int> (note->lfoSpans.size())
               ? &note->lfoSpans[(size_t) spanIndex] : nullptr;
}
} // namespace

bool RollLfoOverlay::dragLfoSpanRows (const juce::MouseEvent& e)
{
    const bool active = roll.gesture->activeLfoSpan.first >= 0;

    // Handles are tested before points because a handle drag sets the point index too; the side is
    // what tells them apart.
    if (active && roll.gesture->lfoDepthPointDragged >= 0 && roll.gesture->lfoDepthHandleSide != 0)
    {
        dragLfoDepthHandle (e);
        return true;
    }

    // A false result means the speed bar is not there, and the press can still be a depth point
    // drag.
    if (active && roll.gesture->lfoSpeedPointDragged >= 0 && dragLfoSpeedPoint (e))
        return true;

    if (active && roll.gesture->lfoDepthPointDragged >= 0)
    {
        dragLfoDepthPoint (e);
        return true;
    }

    if (roll.gesture->draggedLfoSpan.first >= 0)
    {
        dragLfoSpanBodyOrBadge (e);
        return true;
    }

    return false;
}

void RollLfoOverlay::dragLfoDepthHandle (const juce::MouseEvent& e)
{
    roll.setMouseCursor (roll.cursors->moveCursor);
    const auto [noteId, spanIndex] = roll.gesture->activeLfoSpan;
    const NoteData* note = RollNoteQueries { roll }.findLocalNote (noteId);
    const LfoSpan* span = spanOf (note, spanIndex);
    // The envelope is looked up afresh on each step, so an index recorded at the press has to be
    // checked against its present size.
    if (span == nullptr || roll.gesture->lfoDepthPointDragged >= static_cast<int> (span->depthEnv.size()))
        return;

    // The span's width in pixels: at 100 pixels per beat, a span from 0.25 to 0.75 of a two-beat
    // note is 100 wide.
    const double w = RollCoordinateSteps { roll }.getPixelsPerBeat() * (span->t1 - span->t0) * note->lengthBeats;
    float px, py;
    if (w <= kMinSpanPixels || span->depth <= kMinDepth || ! RollLfoGeometry { roll }.getSegmentPointScreenPos (*note, spanIndex, roll.gesture->lfoDepthPointDragged, px, py))
        return;

    auto points = span->depthEnv;
    auto& point = points[(size_t) roll.gesture->lfoDepthPointDragged];
    const bool first = roll.gesture->lfoDepthPointDragged == 0, last = roll.gesture->lfoDepthPointDragged == static_cast<int> (points.size()) - 1;
    // Handles are stored relative to their point, as a fraction of the span along time and of the
    // depth in height: 25 pixels on a 100 pixel span give 0.25.
    double hx = (static_cast<double> (e.position.x) - px) / w;
    double hy = RollCoordinateSteps { roll }.pixelsToSemitones (e.position.y - py) / span->depth;

    if (roll.gesture->lfoDepthHandleSide < 0)
    {
        // The incoming handle may not point forward in time, nor reach back past the span's start,
        // which lies point.time away.
        hx = std::min (0.0, hx);
        limitHandle (hx, hy, point.time);
        point.handleInX = hx;
        point.handleInY = hy;

        // The opposite handle mirrors this one but is shortened for the room on its own side. For
        // a point at 0.8, an incoming -0.5 mirrors to 0.5 and is cut to 0.2, its height shrinking
        // with it.
        double ox = -hx, oy = -hy;
        limitHandle (ox, oy, 1.0 - point.time);
        // Nothing follows the last point, so its outgoing handle is cleared even when the handles
        // are broken. Elsewhere broken handles leave the opposite side alone.
        if (last)
            point.handleOutX = point.handleOutY = 0.0;
        else if (! point.handlesBroken)
        {
            point.handleOutX = ox;
            point.handleOutY = oy;
        }
    }
    else
    {
        // The same rules with the sides swapped: no pointing backwards, and no reach past the
        // span's end.
        hx = std::max (0.0, hx);
        limitHandle (hx, hy, 1.0 - point.time);
        point.handleOutX = hx;
        point.handleOutY = hy;

        double ix = -hx, iy = -hy;
        limitHandle (ix, iy, point.time);
        if (first)
            point.handleInX = point.handleInY = 0.0;
        else if (! point.handlesBroken)
        {
            point.handleInX = ix;
            point.handleInY = iy;
        }
    }

    writeLfoDepthPoints (noteId, spanIndex, points);
    roll.repaint();
}

bool RollLfoOverlay::dragLfoSpeedPoint (const juce::MouseEvent& e)
{
    // Without a painted speed bar there is nothing to drag in: the chain goes on.
    if (roll.lfoOverlay->lfoSpeedBarBounds.isEmpty())
        return false;

    const auto [noteId, spanIndex] = roll.gesture->activeLfoSpan;
    const NoteData* note = RollNoteQueries { roll }.findLocalNote (noteId);
    const LfoSpan* span = spanOf (note, spanIndex);
    // Returning true ends the chain, so a vanished speed point does not turn into a depth point
    // drag.
    if (span == nullptr || roll.gesture->lfoSpeedPointDragged >= static_cast<int> (span->speedEnv.size()))
        return true;

    auto points = span->speedEnv;
    const auto bar = roll.lfoOverlay->lfoSpeedBarBounds;
    double u = (static_cast<double> (e.position.x) - bar.getX()) / bar.getWidth();
    const double spanLength = span->t1 - span->t0;

    if (spanLength > kTiny && note->lengthBeats > kTiny)
    {
        // The grid lives in song beats, so the bar position is converted there, snapped and
        // converted back. For a two-beat note at beat 4 with a span from 0.25 to 0.75, u = 0.4 is
        // beat 4.9; if that snaps to 5, u becomes 0.5.
        const double beat = (spanLength * u + span->t0) * note->lengthBeats + note->startBeat;
        u = ((RollSnapSteps { roll }.snapBeat (beat, e.mods.isAltDown()) - note->startBeat) / note->lengthBeats - span->t0) / spanLength;
    }

    auto& point = points[(size_t) roll.gesture->lfoSpeedPointDragged];
    // Applied after the snap, so the distance from the neighbours wins over the grid.
    point.time = timeBetweenNeighbours (points, roll.gesture->lfoSpeedPointDragged, u);
    // The bar's bottom is 0 and its top is 1; a pointer outside the bar holds the nearer limit.
    point.value = std::clamp ((static_cast<double> (bar.getBottom()) - e.position.y) / bar.getHeight(), 0.0, 1.0);

    roll.sequence->setNoteLfoSpeedPoints (noteId, spanIndex, points);
    RollNoteEditSteps { roll }.refitNoteLfos (noteId);
    roll.syncNotesFromModel();
    roll.repaint();
    return true;
}

void RollLfoOverlay::dragLfoDepthPoint (const juce::MouseEvent& e)
{
    const auto [noteId, spanIndex] = roll.gesture->activeLfoSpan;
    const NoteData* note = RollNoteQueries { roll }.findLocalNote (noteId);
    const LfoSpan* span = spanOf (note, spanIndex);
    if (span == nullptr || roll.gesture->lfoDepthPointDragged >= static_cast<int> (span->depthEnv.size()))
        return;

    const auto geo = RollNoteQueries { roll }.getNoteGeometry (*note);
    if (geo.width <= kMinSpanPixels || span->depth <= kMinDepth)
        return;

    const bool alt = e.mods.isAltDown(), ctrl = e.mods.isCtrlDown();
    // Here u is a fraction of the whole note, not of the span as in the speed bar.
    double u = (static_cast<double> (e.position.x) - geo.x) / geo.width;
    if (note->lengthBeats > kTiny && ! alt && ! ctrl)
        u = (RollSnapSteps { roll }.snapBeat (u * note->lengthBeats + note->startBeat, false) - note->startBeat) / note->lengthBeats;

    auto points = span->depthEnv;
    auto& point = points[(size_t) roll.gesture->lfoDepthPointDragged];
    // Turns the note fraction into a span fraction: u = 0.5 in a span from 0.25 to 0.75 gives 0.5.
    point.time = timeBetweenNeighbours (points, roll.gesture->lfoDepthPointDragged, (u - span->t0) / std::max (kTiny, span->t1 - span->t0));

    const float baseY = RollCoordinateSteps { roll }.fractionalPitchToY (note->noteNumber + note->microPitch) + RollCoordinateSteps { roll }.getKeyHeight() / 2.0f;
    // The envelope rides on the note's pitch curve, which is read at the point's final time rather
    // than under the pointer, as the two differ once the time is snapped or pinned.
    const double base = pitchCurveValueAt (note->pitchPoints, (span->t1 - span->t0) * point.time + span->t0);
    // Height above the curve as a share of the depth: 1.5 semitones at depth 2 give 0.75. It stays
    // unclamped because the growth test below needs the excess.
    const double raw = (RollCoordinateSteps { roll }.pixelsToSemitones (e.position.y - baseY) - base) / span->depth;
    point.value = std::clamp (raw, 0.0, 1.0);
    // The snap works in semitones, not in shares: at depth 2 a value of 0.49 is 0.98 semitones,
    // and if that snaps to 1 the value becomes 0.5. Ctrl leaves it free.
    if (! ctrl)
        point.value = std::clamp (snapToWholeIfClose (point.value * span->depth) / span->depth, 0.0, 1.0);

    // Read before the store is written, so the growth uses the same depth that raw was divided by.
    const double depth = span->depth;
    roll.sequence->setNoteLfoDepthPoints (noteId, spanIndex, points);
    // At depth 2 a raw of 1.3 sets depth 2.6 while the point stays at 1. Between 1 and 1.02 the
    // point just rests at the top, and dragging down again does not lower the depth.
    if (raw > kDepthGrowThreshold)
        roll.sequence->setNoteLfoDepth (noteId, spanIndex, std::max (kMinSetDepth, raw * depth));

    RollNoteEditSteps { roll }.refitNoteLfos (noteId);
    roll.syncNotesFromModel();
    roll.repaint();
}

void RollLfoOverlay::dragLfoSpanBodyOrBadge (const juce::MouseEvent& e)
{
    const auto [noteId, spanIndex] = roll.gesture->draggedLfoSpan;

    // Phase 0 waits for real movement, 1 scales the body and 2 sets the cycles. Once chosen, the
    // phase holds even if the pointer returns to the press position.
    if (roll.gesture->lfoRegionDragPhase == 0)
    {
        if (e.position.getDistanceFrom (roll.gesture->lfoPressPos) <= kPendingDistance)
            return;
        // The badge sets the cycles; the body scales the wave.
        roll.gesture->lfoRegionDragPhase = roll.gesture->lfoBadgeMoved ? 2 : 1;
    }

    if (roll.gesture->lfoRegionDragPhase == 2)
    {
        const double lfoRegionCyclesAtPress = roll.gesture->lfoRegionSpanAtPress.cycles;
        // Measured from the press rather than step by step, so rounding does not add up: 48 pixels
        // to the right add 2 cycles, and 3.3 becomes 5.3, rounded to 5.
        double cycles = (e.position.x - roll.gesture->lfoPressPos.x) / kPixelsPerCycle + lfoRegionCyclesAtPress;
        if (! e.mods.isAltDown())
            cycles = std::round (cycles);
        // The limits come after the rounding, so a result rounded to 0 is stored as 0.25.
        roll.sequence->setNoteLfoCycles (noteId, spanIndex, std::clamp (cycles, kMinCycles, kMaxCycles));
        RollNoteEditSteps { roll }.refitNoteLfos (noteId);
        roll.syncNotesFromModel();
        roll.repaint();
        return;
    }

    // The empty check also protects the peak search below, whose result is dereferenced.
    if (RollNoteQueries { roll }.findLocalNote (noteId) == nullptr || roll.gesture->lfoRegionSpanAtPress.renderedPoints.empty())
        return;

    const auto& pressPoints = roll.gesture->lfoRegionSpanAtPress.renderedPoints;
    const auto peak = std::max_element (pressPoints.begin(), pressPoints.end(),
                                        [] (const PitchPoint& a, const PitchPoint& b) { return a.value < b.value; });
    // The peak's height above the pitch curve as it was at the press; it is the divisor for the
    // factor, so a nearly flat wave is left alone.
    const double amplitude = peak->value - pitchCurveValueAt (roll.gesture->lfoRegionBaseCurve, peak->time);
    if (std::abs (amplitude) < kMinDepth)
        return;

    const double lfoRegionDepthAtPress = roll.gesture->lfoRegionSpanAtPress.depth;
    // Makes the peak follow the pointer: with an amplitude of 2, a pull of one semitone upwards
    // gives (1 + 2) / 2 = 1.5.
    double factor = std::clamp ((RollCoordinateSteps { roll }.pixelsToSemitones (e.position.y - roll.gesture->lfoPressPos.y) + amplitude) / amplitude, kMinFactor, kMaxFactor);
    // Snaps the resulting depth to a whole semitone when close: 2 * 1.49 = 2.98 may become 3, a
    // factor of 1.5. The second clamp is needed because the snap can step over a limit.
    if (lfoRegionDepthAtPress > kMinDepth)
        factor = std::clamp (snapToWholeIfClose (lfoRegionDepthAtPress * factor) / lfoRegionDepthAtPress, kMinFactor, kMaxFactor);

    // Starts from the points at the press on each step; scaling the current ones would multiply
    // the factors together.
    auto points = pressPoints;
    for (auto& point : points)
    {
        // Just the distance from the pitch curve is scaled, so the wave grows around the note's
        // own bends. Handle heights follow, while their times stay.
        const double base = pitchCurveValueAt (roll.gesture->lfoRegionBaseCurve, point.time);
        point.value = (point.value - base) * factor + base;
        point.handleInY *= factor;
        point.handleOutY *= factor;
    }

    // Points and depth are written with the same factor, and no refit is run here: the scaled
    // points themselves are the new rendering.
    roll.sequence->setNoteLfoRenderedPoints (noteId, spanIndex, points);
    roll.sequence->setNoteLfoDepth (noteId, spanIndex, std::max (kMinSetDepth, factor * lfoRegionDepthAtPress));
    roll.syncNotesFromModel();
    roll.repaint();
}
