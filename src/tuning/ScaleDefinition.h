// The built-in scale table that scale highlight, scale lock, the degree labels and the scale menus
// read, with its short labels and the root names.
#pragma once

#include <array>

/** One scale: a name and, per semitone above the root, 1 when that degree is in the scale. */
struct ScaleDefinition
{
    const char* name;
    std::array<int, 12> inScale;
};

/** A scale's name (the same text as its ScaleDefinition) and its three-letter label. */
struct ScaleLabel
{
    const char* name;
    const char* shortName;
};

static constexpr int kNumBuiltInScales = 12;

/** The twelve built-in scales, row 0 "Major (Ionian)" to row 11 "Blues"; the row is the saved mode. */
extern const std::array<ScaleDefinition, kNumBuiltInScales> builtInScales;
/** The short labels, in the order of builtInScales. */
extern const std::array<ScaleLabel, kNumBuiltInScales> builtInScaleLabels;
/** "C", "C#", ... "B", by pitch class. */
extern const std::array<const char*, 12> rootNoteNames;

const std::array<ScaleDefinition, kNumBuiltInScales>& getBuiltInScales() noexcept;

/** The row of a scale mode, clamped to the table. */
const ScaleDefinition& getBuiltInScale (int mode) noexcept;

/** The note's degree in the scale over the root, counted 1, 2, ... over the scale's own degrees;
    0 when the note is not in the scale. */
int scaleDegreeNumber (const ScaleDefinition& scale, int root, int note) noexcept;
