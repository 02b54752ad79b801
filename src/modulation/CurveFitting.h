// Two fitting primitives shared by vibrato capture and the reduction of recorded curves: a
// Douglas-Peucker marking that measures vertically, and the least-squares inner controls of one
// cubic Bezier segment with fixed ends. Pure, message thread, no state.
#pragma once

#include <cstdint>
#include <vector>

/** Marks inside [first, last] the interior points that Douglas-Peucker keeps when a point's
    distance is |value - chord value at the point's time| (the chord's first value when the chord
    spans no more than 1e-12 in time). The strictly largest distance wins, the lowest index among
    equals; a point is kept when its distance is strictly above the tolerance. Sets keep[k] = 1
    for kept points and leaves every other entry alone. `keep` must cover [first, last]. */
void markKeptPointsByDeviation (const double* times, const double* values, int first, int last,
                                double tolerance, std::vector<std::uint8_t>& keep);

/** One coordinate of the two inner control points of a cubic Bezier from `start` to `end` that
    best fits `count` samples in the least-squares sense, sample i lying at curve parameter
    params[i] (0..1) with coordinate coords[i]. False, with c1 and c2 untouched, when the system is
    singular (|determinant| not above 1e-12). */
bool fitBezierInnerControls (const double* params, const double* coords, int count, double start, double end,
                             double& c1, double& c2) noexcept;
