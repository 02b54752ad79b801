// The vertical Douglas-Peucker marking and the least-squares fit of a Bezier's inner controls.
#include "modulation/CurveFitting.h"

#include <cmath>
#include <utility>

namespace
{
// Thins sampled curves and fits cubic segments to samples. The marking splits a range at its
// farthest point from the chord, then treats both halves the same way until no interior point lies
// beyond the tolerance. The fit gathers its sums in one pass and solves the two-by-two normal
// equations directly. The two functions share no state and do not call each other.
constexpr double kDegenerateChord = 1.0e-12;
constexpr double kSingularSystem = 1.0e-12;
} // namespace

void markKeptPointsByDeviation (const double* times, const double* values, int first, int last,
                                double tolerance, std::vector<std::uint8_t>& keep)
{
    // An explicit stack: a long monotone curve would otherwise recurse once per kept point.
    std::vector<std::pair<int, int>> stack;
    stack.emplace_back (first, last);

    while (! stack.empty())
    {
        const auto [i, j] = stack.back();
        stack.pop_back();

        if (j - i < 2)
            continue;

        const double span = times[j] - times[i];
        double largest = 0.0;
        int candidate = i;

        for (int k = i + 1; k < j; ++k)
        {
            const double chord = span > kDegenerateChord
                                     ? values[i] + (values[j] - values[i]) * (times[k] - times[i]) / span
                                     : values[i];
            const double d = std::abs (values[k] - chord);

            if (d > largest)
            {
                largest = d;
                candidate = k;
            }
        }

        if (candidate != i && largest > tolerance)
        {
            // The candidate lies strictly between i and j, so both halves are shorter and the loop
            // must end. The outer ends first and last are not marked here; a caller that wants
            // them kept sets them itself.
            keep[(std::size_t) candidate] = 1;
            stack.emplace_back (i, candidate);
            stack.emplace_back (candidate, j);
        }
    }
}

bool fitBezierInnerControls (const double* params, const double* coords, int count, double start, double end,
                             double& c1, double& c2) noexcept
{
    double a11 = 0.0, a12 = 0.0, a22 = 0.0, r1 = 0.0, r2 = 0.0;

    for (int i = 0; i < count; ++i)
    {
        const double t = params[i];
        const double m = 1.0 - t;
        const double b1 = 3.0 * m * m * t;
        const double b2 = 3.0 * m * t * t;
        // What is left once the fixed ends' share is taken away; only this part is fitted by c1
        // and c2.
        const double r = coords[i] - (m * m * m * start + t * t * t * end);
        a11 += b1 * b1;
        a12 += b1 * b2;
        a22 += b2 * b2;
        r1 += b1 * r;
        r2 += b2 * r;
    }

    const double det = a11 * a22 - a12 * a12;

    // The negated comparison also refuses a NaN determinant. A single sample gives a11 * a22 equal
    // to a12 * a12, hence no unique answer.
    if (! (std::abs (det) > kSingularSystem))
        return false;

    c1 = (a22 * r1 - a12 * r2) / det;
    c2 = (a11 * r2 - a12 * r1) / det;
    return true;
}
