// The built-in scale table that scale highlight, scale lock and the scale menus read.
#pragma once

#include <array>

/** One scale: a name and, per semitone above the root, whether that degree is in the scale. */
struct ScaleDefinition
{
    const char* name;
    std::array<bool, 12> degrees;
};

static constexpr int kNumBuiltInScales = 12;

/** The twelve built-in scales, row 0 "Major (Ionian)" to row 11 "Blues". */
const std::array<ScaleDefinition, kNumBuiltInScales>& getBuiltInScales() noexcept;

/** The row of a scale mode, clamped to the table. */
const ScaleDefinition& getBuiltInScale (int mode) noexcept;
