// Douglas-Peucker with the distance to the chord's infinite line, over an explicit stack.
#include "pianoroll/curves/GeometricReduction.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace
{
constexpr double kCoincidentEnds = 1.0e-12;
constexpr std::size_t kInitialStackPairs = 64;
} // namespace

void douglasPeuckerKeepMask (const std::vector<CurveSample>& points, std::vector<std::uint8_t>& mask, double tolerance)
{
    const auto n = points.size();
    mask.assign (n, 0);

    if (n == 0)
        return;

    mask.front() = 1;
    mask.back() = 1;

    if (n <= 2)
        return;

    tolerance = std::max (tolerance, 0.0);

    // The pairs live in one growable array so that the recursion depth never reaches the call
    // stack; the kept set does not depend on the order in which the stretches are examined.
    std::vector<std::pair<std::int32_t, std::int32_t>> stack;
    stack.reserve (kInitialStackPairs);
    stack.emplace_back (0, static_cast<std::int32_t> (n - 1));

    while (! stack.empty())
    {
        const auto [i, j] = stack.back();
        stack.pop_back();

        if (j - i < 2)
            continue;

        const auto& a = points[(std::size_t) i];
        const auto& b = points[(std::size_t) j];
        const double dx = b.x - a.x, dy = b.y - a.y;
        const double length = std::sqrt (dx * dx + dy * dy);
        double largest = 0.0;
        std::int32_t g = i;

        for (std::int32_t k = i + 1; k < j; ++k)
        {
            const auto& p = points[(std::size_t) k];
            const double d = length < kCoincidentEnds
                                 ? std::sqrt ((p.x - a.x) * (p.x - a.x) + (p.y - a.y) * (p.y - a.y))
                                 : std::abs ((p.x - a.x) * dy - (p.y - a.y) * dx) / length;

            if (d > largest)
            {
                largest = d;
                g = k;
            }
        }

        if (tolerance < largest)
        {
            mask[(std::size_t) g] = 1;
            stack.emplace_back (i, g);
            stack.emplace_back (g, j);
        }
    }
}

std::vector<PitchPoint> reduceCurveGeometric (const std::vector<PitchPoint>& curve, double tolerance)
{
    std::vector<CurveSample> samples;
    samples.reserve (curve.size());

    for (const auto& p : curve)
        samples.push_back ({ p.time, p.value });

    std::vector<std::uint8_t> mask;
    douglasPeuckerKeepMask (samples, mask, tolerance);

    std::vector<PitchPoint> kept;

    for (std::size_t i = 0; i < curve.size(); ++i)
        if (mask[i] != 0)
            kept.push_back (curve[i]);

    return kept;
}
