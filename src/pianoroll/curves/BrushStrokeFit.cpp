// The Brush fit's deviation of stroke samples from one Bezier segment.
#include "pianoroll/curves/BrushStrokeFit.h"

#include "model/CurveEvaluation.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double kMinSegmentWidth = 1.0e-10;
constexpr int kNewtonSteps = 6;
constexpr double kTimeTolerance = 1.0e-4;
constexpr double kFlatSlope = 1.0e-6;

/** The curve time whose X is u, for control times a and b: a few Newton steps from t = u, enough
    for a fit tolerance measured in tenths of a semitone. */
double curveTimeAt (double u, double a, double b)
{
    double t = u;

    for (int step = 0; step < kNewtonSteps; ++step)
    {
        const double m = 1.0 - t;
        const double x = 3.0 * m * m * t * a + 3.0 * m * t * t * b + t * t * t;

        if (std::abs (x - u) < kTimeTolerance)
            break;

        const double slope = 3.0 * m * m * a + 6.0 * m * t * (b - a) + 3.0 * t * t * (1.0 - b);

        if (std::abs (slope) < kFlatSlope)
            break;

        t = std::clamp (t - (x - u) / slope, 0.0, 1.0);
    }

    return t;
}
} // namespace

double maxBezierDeviation (const std::vector<CurveSample>& samples, int first, int last,
                           double x0, double y0, double outX, double outY,
                           double x1, double y1, double inX, double inY)
{
    const double w = x1 - x0;

    if (w < kMinSegmentWidth || last < first)
        return 0.0;

    const double a = std::clamp (outX / w, 0.0, 1.0);
    const double b = std::clamp (1.0 + inX / w, 0.0, 1.0);
    double largest = 0.0;

    for (int k = first; k <= last; ++k)
    {
        const auto& s = samples[(std::size_t) k];
        const double u = std::clamp ((s.x - x0) / w, 0.0, 1.0);
        const double t = curveTimeAt (u, a, b);
        largest = std::max (largest, std::abs (bezierValue (t, y0, y0 + outY, y1 + inY, y1) - s.y));
    }

    return largest;
}
