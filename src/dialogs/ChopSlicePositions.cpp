// The chop dialog's cut positions: the speed curve integrated into a table, evenly counted slices
// and the ranges of a repeated rhythm, both in 0..1 of the chopped range.
#include "dialogs/ChopDialog.h"

#include "model/CurveEvaluation.h"

#include <cmath>

namespace
{
constexpr int kTableSteps = 256;
constexpr double kMinTotal = 0.001;
constexpr int kMaxRhythmPairs = 500;

// Finds where the rising table reaches h, as a fraction 0..1 of the range. It takes the first step
// whose end is at least h and interpolates inside it; the tiny addend avoids a division by zero on
// a flat step. A height above the last entry gives 1.
double inverse (const std::array<double, kTableSteps + 1>& table, double h)
{
    for (int i = 0; i < kTableSteps; ++i)
        if (table[static_cast<size_t> (i + 1)] >= h)
            return (i + (h - table[static_cast<size_t> (i)])
                            / (table[static_cast<size_t> (i + 1)] - table[static_cast<size_t> (i)] + 1e-12))
                   / kTableSteps;
    return 1.0;
}
} // namespace

// Running sum of the curve, sampled at the middle of each of 256 steps. The positive lower limit
// keeps the table rising so that inverse has one answer. A constant speed of 1 totals 1, or 2 with
// a gain of 2.
std::array<double, 257> ChopDialog::speedTable (double low, double gain) const
{
    std::array<double, kTableSteps + 1> table {};
    const auto& speed = speedCanvas.getPoints();
    for (int i = 0; i < kTableSteps; ++i)
    {
        const double v = evaluateCurveHeld (speed, (i + 0.5) / kTableSteps);
        table[static_cast<size_t> (i + 1)] = table[static_cast<size_t> (i)] + juce::jlimit (low, 4.0, v) * gain / kTableSteps;
    }
    return table;
}

std::vector<double> ChopDialog::computeSlicePositions() const
{
    std::vector<double> positions;
    if (chopMode == 1)
    {
        const auto ranges = rhythmDensity();
        if (ranges.empty())
            return positions;
        // After this leading 0 the list alternates start and end, so a pattern that sounds from 0
        // has 0 twice.
        positions.push_back (0.0);
        for (const auto& [start, end] : ranges)
        {
            positions.push_back (start);
            positions.push_back (end);
        }
        if (positions.back() < 1.0)
            positions.push_back (1.0);
        return positions;
    }

    const int n = getSlices();
    if (n < 2)
        return positions;
    const auto table = speedTable (0.05, 1.0);
    const double total = table.back();
    if (total < kMinTotal)
        return positions;
    // Equal steps of the sum give n + 1 edges, closer together where the curve is high. A flat
    // curve with n = 4 gives 0, 0.25, 0.5, 0.75 and 1.
    for (int c = 0; c <= n; ++c)
        positions.push_back (inverse (table, static_cast<double> (c) / n * total));
    return positions;
}

std::vector<std::pair<double, double>> ChopDialog::rhythmDensity() const
{
    std::vector<std::pair<double, double>> ranges;
    if (chopMode != 1 || selectedRhythm < 0 || selectedRhythm >= static_cast<int> (rhythms.size()))
        return ranges;
    const auto& rhythm = rhythms[static_cast<size_t> (selectedRhythm)];
    const double L = rhythm.lengthBeats;
    if (rhythm.pairs.empty() || L < 0.001)
        return ranges;

    const auto table = speedTable (0.01, juce::jmax (rateValue, 0.1));
    const double total = table.back();
    if (total < kMinTotal)
        return ranges;

    // The pattern repeats once per unit of total; no cycle starts after 500 handled pairs, which
    // bounds the list for user rhythms with many notes.
    int handled = 0;
    const int cycles = static_cast<int> (std::ceil (total));
    for (int j = 0; j < cycles && handled < kMaxRhythmPairs; ++j)
    {
        for (const auto& [a, b] : rhythm.pairs)
        {
            // Position counted in cycles: beat 2 of 4 in the second cycle is 1.5, which on a flat
            // curve with a total of 2 lands at 0.75.
            const double m = a / L + j;
            if (m >= total)
                break;
            const double h = juce::jlimit (0.0, 1.0, inverse (table, m));
            const double o = juce::jmin (total, b / L + j);
            const double e = juce::jlimit (0.0, 1.0, inverse (table, o));
            // Ranges no longer than a thousandth of the whole are dropped, but still count as
            // handled.
            if (e > h + 0.001)
                ranges.emplace_back (h, e);
            ++handled;
        }
    }
    return ranges;
}
