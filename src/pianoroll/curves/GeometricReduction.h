// The shape-preserving reduction of captured curves: Douglas-Peucker measured to the infinite
// line through each chord. Pure functions on the message thread.
#pragma once

#include "model/NoteData.h"
#include "pianoroll/curves/CurveSample.h"

#include <cstdint>
#include <vector>

/** Resizes the mask to the number of points and sets 1 for every point that Douglas-Peucker
    keeps at the tolerance: the ends always, an interior point when its perpendicular distance to
    the line through its stretch's ends is strictly above the tolerance (the largest distance
    first, the lowest index among equals; the distance to the first end when the ends coincide).
    A negative tolerance acts as 0. */
void douglasPeuckerKeepMask (const std::vector<CurveSample>& points, std::vector<std::uint8_t>& mask, double tolerance);

/** The curve's points that douglasPeuckerKeepMask keeps over their (time, value) pairs, in order,
    each copied whole. */
std::vector<PitchPoint> reduceCurveGeometric (const std::vector<PitchPoint>& curve, double tolerance);
