// The error measure of the Brush's Bezier fit. Pure.
#pragma once

#include "pianoroll/curves/CurveSample.h"

#include <vector>

/** The largest vertical distance between the samples first..last and the cubic Bezier segment
    from (x0, y0) with out handle (outX, outY) to (x1, y1) with in handle (inX, inY); 0 when the
    segment has no width or the range is empty. */
double maxBezierDeviation (const std::vector<CurveSample>& samples, int first, int last,
                           double x0, double y0, double outX, double outY,
                           double x1, double y1, double inX, double inY);
