// Rendering of an LFO span into the ordinary curve points that playback evaluates inside the span.
// Pure functions on the message thread: they read their inputs and build a new list.
//
// Every span is rendered in the pitch frame (values in semitones). Expression and lane callers
// hand in a copy mapped into that frame (v x 12 - 6, lane times normalised to 0..1 over the span)
// and map the result back.
#pragma once

#include "model/NoteData.h"

#include <functional>
#include <vector>

/** The curve under an LFO span: a value at a time in the span's own time unit. */
using LfoBaseCurve = std::function<double (double)>;

/** The base under a pitch span: the pitch curve of its own copy of the points, in semitones. */
struct PitchBaseCurve
{
    std::vector<PitchPoint> points;
    double operator() (double x) const;
};

/** The base under a lane span, in the pitch frame over the span's normalised time: x (clamped to
    0..1) reads the lane at tA + (tB - tA) x, as 12 x the lane value - 6. */
struct LaneBaseCurve
{
    std::vector<PitchPoint> points;
    double tA = 0.0, tB = 0.0;
    double operator() (double x) const;
};

/** The pitch and lane bases as the renderer and the LFO dialog take them. */
LfoBaseCurve pitchBaseCurve (std::vector<PitchPoint> points);
LfoBaseCurve laneBaseCurve (std::vector<PitchPoint> points, double tA, double tB);
/** The base under an expression span, in the pitch frame: 12 x the expression curve - 6, over its
    own copy of the points. */
LfoBaseCurve expressionBaseCurve (std::vector<PitchPoint> points);

/** Value of a plain point curve at x, for the depth and speed envelopes: held ends, no implicit
    start segment, origin flags ignored; 0 for an empty list. A curved segment's parameter comes
    from at most eight Newton steps that stop within 1e-4 of x. */
double curveValueAt (const std::vector<PitchPoint>& points, double x) noexcept;

/** The span's rendered points: `cycles` repetitions of `shape` across [t0, t1], scaled by `depth`
    and the depth envelope, spaced by the speed envelope, laid on the base curve (the straight line
    from startValue to endValue when `baseCurve` is empty) and, in perpendicular mode, turned with
    the line from (t0, startValue) to (t1, endValue). Every point has origin false and the
    handlesBroken flag of the shape point it came from. Empty for a degenerate span (cycles below
    0.05, t1 not after t0, depth below 0.001, or no shape). */
std::vector<PitchPoint> renderLfoToPoints (const LfoSpan& span, LfoBaseCurve baseCurve);

/** Index of the first point (or, with `last`, the last one) whose time lies within 1e-9 of t, or -1:
    the point that anchors a span's end at t. */
int spanAnchorIndex (const std::vector<PitchPoint>& points, double t, bool last) noexcept;
