// Band-limited single-cycle wavetables of the built-in synthesizer: one table per waveform, each
// with 8 mip levels whose harmonic limit halves from level to level.
#pragma once

#include <array>
#include <cstddef>

namespace BuiltInWavetables
{
constexpr int tableSize = 2048;
constexpr int numLevels = 8;
/** Level j holds harmonics 1 to (maxHarmonics >> j). */
constexpr int maxHarmonics = 256;
constexpr double pulseDuty = 0.25;

enum Waveform
{
    sine = 0,
    saw = 1,
    triangle = 2,
    square = 3,
    pulse = 4,
    numWaveforms = 5
};

/** Level 0 first, one cycle per level. */
using Table = std::array<float, (std::size_t) (tableSize * numLevels)>;

/** Highest harmonic present in a level. */
constexpr int harmonicLimit (int level) noexcept { return maxHarmonics >> level; }

void buildSineWavetable (Table& table);
void buildSawWavetable (Table& table);
void buildTriangleWavetable (Table& table);
void buildSquareWavetable (Table& table);
void buildPulseWavetable (Table& table, double duty);

/** The level that plays a phase increment (cycles per sample) without harmonics above Nyquist. */
int levelForIncrement (double increment) noexcept;
}
