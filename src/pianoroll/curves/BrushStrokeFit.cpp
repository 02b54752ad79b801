// The Brush fit's deviation of stroke samples from one Bezier segment.
#include "pianoroll/curves/BrushStrokeFit.h"

#include "model/CurveEvaluation.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double kMinSegmentWidth = 1.0e-10;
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
        const double t = solveBezierParameter (u, a, b);
        largest = std::max (largest, std::abs (bezierValue (t, y0, y0 + outY, y1 + inY, y1) - s.y));
    }

    return largest;
}
