/*
 * Builds the wavetables by adding up sines and picks the mip level to play. Each waveform's
 * builder hands buildTable a function that gives the amplitude and phase of harmonic k, and
 * buildTable does the summing, scaling and copying. levelForIncrement relies on the same
 * harmonicLimit that decided what went into each level.
 */
#include "instruments/BuiltInWavetables.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

namespace BuiltInWavetables
{
namespace
{
constexpr double kPi = 3.14159265358979323846;

struct Harmonic
{
    double amplitude = 0.0;
    double phase = 0.0;
};

// Sums every harmonic into the levels whose limit admits it, then normalises all levels by the
// peak of level 0 so that the levels keep their relative loudness.
void buildTable (Table& table, const std::function<Harmonic (int)>& harmonicFor)
{
    // The sums need 64 KiB, so they are kept on the heap; the caller's table changes only in the
    // final copy.
    auto scratch = std::make_unique<Table>();
    scratch->fill (0.0f);

    for (int k = 1; k <= maxHarmonics; ++k)
    {
        const auto h = harmonicFor (k);
        if (h.amplitude == 0.0)
            continue;

        for (int n = 0; n < tableSize; ++n)
        {
            const auto s = (float) (std::sin (2.0 * kPi * k * n / tableSize + h.phase) * h.amplitude);
            // Limits fall from level to level, so the loop can stop at the first one that is too
            // low: harmonic 100 enters levels 0 and 1 (256 and 128) but not level 2 (64).
            for (int level = 0; level < numLevels && harmonicLimit (level) >= k; ++level)
                (*scratch)[(std::size_t) (level * tableSize + n)] += s;
        }
    }

    float peak = 0.0f;
    for (int n = 0; n < tableSize; ++n)
        peak = std::max (peak, std::abs ((*scratch)[(std::size_t) n]));

    if (peak > 0.0f)
        for (auto& s : *scratch)
            s /= peak;

    table = *scratch;
}
}

void buildSineWavetable (Table& table)
{
    buildTable (table, [] (int k) { return Harmonic { k == 1 ? 1.0 : 0.0, 0.0 }; });
}

void buildSawWavetable (Table& table)
{
    buildTable (table, [] (int k) { return Harmonic { (k % 2 == 1 ? 1.0 : -1.0) / k, 0.0 }; });
}

void buildTriangleWavetable (Table& table)
{
    buildTable (table, [] (int k)
    {
        if (k % 2 == 0)
            return Harmonic {};
        return Harmonic { (k % 4 == 1 ? 1.0 : -1.0) / ((double) k * k), 0.0 };
    });
}

void buildSquareWavetable (Table& table)
{
    buildTable (table, [] (int k) { return Harmonic { k % 2 == 1 ? 1.0 / k : 0.0, 0.0 }; });
}

void buildPulseWavetable (Table& table, double duty)
{
    buildTable (table, [duty] (int k)
    {
        // The zeros of sin (pi k d) fall exactly on multiples of 1/d; those harmonics are absent.
        const auto nearestZero = duty > 0.0 ? std::round (k * duty) : 0.0;
        if (duty > 0.0 && std::abs (k * duty - nearestZero) < 1.0e-12)
            return Harmonic {};
        // The phase centres the pulse on duty / 2, so its high part starts at the beginning of the
        // cycle. A duty of 0.25 has no harmonics 4, 8, 12 and so on.
        return Harmonic { std::sin (kPi * k * duty) / k, kPi / 2.0 - kPi * k * duty };
    });
}

int levelForIncrement (double increment) noexcept
{
    // Written as a negation so that NaN also ends up at level 0.
    if (! (increment > 0.0))
        return 0;

    const auto harmonicsThatFit = 0.5 / increment;
    int level = 0;
    // An increment of 0.01 leaves room for 50 harmonics, which gives level 3 with its limit of 32.
    while (level < numLevels - 1 && harmonicsThatFit < harmonicLimit (level))
        ++level;
    return level;
}
}
