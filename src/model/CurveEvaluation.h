// Curve evaluation. Curves are PitchPoint lists sorted by time, joined by straight lines or, where
// handles are set, cubic Bezier segments. Every function is pure, allocates nothing and never throws,
// so that the audio thread, the roll and the exporters all get the same values from the same code.
#pragma once

#include "model/NoteData.h"

#include <vector>

/** (1 - t)^3 p0 + 3 (1 - t)^2 t p1 + 3 (1 - t) t^2 p2 + t^3 p3. */
double bezierValue (double t, double p0, double p1, double p2, double p3) noexcept;

/** Inverts the horizontal Bezier X(s) = 3 (1 - s)^2 s x1 + 3 (1 - s) s^2 x2 + s^3 (controls 0, x1, x2, 1,
    with x1 and x2 in 0..1, so X is monotone): returns s in 0..1 with X(s) near u (u clamped to
    0..1). At most 8 Newton steps from s = u, stopping within 1e-4 of u or where X is flatter than
    1e-5; every caller gets the same value for the same curve. No allocation. */
double solveBezierParameter (double u, double x1, double x2) noexcept;

/** Value of the segment from L to R at time x: straight line, or cubic Bezier where handles are set. */
double curveSegmentValue (const PitchPoint& left, const PitchPoint& right, double x) noexcept;

/** Pitch curve (semitone offset): 0 when empty, a segment from (0, 0) to the first point, holds its
    last real value (origin points at the end ignored). */
double pitchCurveValueAt (const std::vector<PitchPoint>& points, double x) noexcept;

/** Expression or lane curve: 0.5 when empty, held ends, result clamped to 0..1. */
double expressionCurveValueAt (const std::vector<PitchPoint>& points, double x) noexcept;

/** General curve with held ends, unclamped; 0 when empty. */
double evaluateCurveHeld (const std::vector<PitchPoint>& points, double x) noexcept;

/** Curve joined by straight lines only (handles ignored); 0 when empty. */
double curveLinearValueAt (const std::vector<PitchPoint>& points, double x) noexcept;

/** Whether the piece [a, b] of a pitch curve can be replaced by a straight line. */
bool curveIsStraightBetween (const std::vector<PitchPoint>& points, const std::vector<LfoSpan>& spans,
                             double a, double b, double tolerance) noexcept;
