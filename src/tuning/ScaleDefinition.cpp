// The built-in scale table.
#include "tuning/ScaleDefinition.h"

#include <algorithm>

namespace
{
constexpr bool X = true;
constexpr bool o = false;

// Degrees 0 (root) to 11 semitones above it.
constexpr std::array<ScaleDefinition, kNumBuiltInScales> kScales { {
    { "Major (Ionian)", { X, o, X, o, X, X, o, X, o, X, o, X } },
    { "Natural Minor",  { X, o, X, X, o, X, o, X, X, o, X, o } },
    { "Dorian",         { X, o, X, X, o, X, o, X, o, X, X, o } },
    { "Phrygian",       { X, X, o, X, o, X, o, X, X, o, X, o } },
    { "Lydian",         { X, o, X, o, X, o, X, X, o, X, o, X } },
    { "Mixolydian",     { X, o, X, o, X, X, o, X, o, X, X, o } },
    { "Locrian",        { X, X, o, X, o, X, X, o, X, o, X, o } },
    { "Harmonic Minor", { X, o, X, X, o, X, o, X, X, o, o, X } },
    { "Melodic Minor",  { X, o, X, X, o, X, o, X, o, X, o, X } },
    { "Pentatonic Maj", { X, o, X, o, X, o, o, X, o, X, o, o } },
    { "Pentatonic Min", { X, o, o, X, o, X, o, X, o, o, X, o } },
    { "Blues",          { X, o, o, X, o, X, X, X, o, o, X, o } },
} };
} // namespace

const std::array<ScaleDefinition, kNumBuiltInScales>& getBuiltInScales() noexcept
{
    return kScales;
}

const ScaleDefinition& getBuiltInScale (int mode) noexcept
{
    return kScales[static_cast<size_t> (std::clamp (mode, 0, kNumBuiltInScales - 1))];
}
