// The built-in scale table.
#include "tuning/ScaleDefinition.h"

#include <algorithm>

namespace
{
// These must stay 1 and 0: scaleDegreeNumber tests for 0 and counts the entries equal to 1.
constexpr int X = 1;
constexpr int o = 0;

// Each name is defined once and used by both tables below, so a scale and its label carry the same
// text.
const char* const kMajor = "Major (Ionian)";
const char* const kNaturalMinor = "Natural Minor";
const char* const kDorian = "Dorian";
const char* const kPhrygian = "Phrygian";
const char* const kLydian = "Lydian";
const char* const kMixolydian = "Mixolydian";
const char* const kLocrian = "Locrian";
const char* const kHarmonicMinor = "Harmonic Minor";
const char* const kMelodicMinor = "Melodic Minor";
const char* const kPentatonicMajor = "Pentatonic Maj";
const char* const kPentatonicMinor = "Pentatonic Min";
const char* const kBlues = "Blues";
} // namespace

// Degrees 0 (root) to 11 semitones above it.
const std::array<ScaleDefinition, kNumBuiltInScales> builtInScales { {
    { kMajor,           { X, o, X, o, X, X, o, X, o, X, o, X } },
    { kNaturalMinor,    { X, o, X, X, o, X, o, X, X, o, X, o } },
    { kDorian,          { X, o, X, X, o, X, o, X, o, X, X, o } },
    { kPhrygian,        { X, X, o, X, o, X, o, X, X, o, X, o } },
    { kLydian,          { X, o, X, o, X, o, X, X, o, X, o, X } },
    { kMixolydian,      { X, o, X, o, X, X, o, X, o, X, X, o } },
    { kLocrian,         { X, X, o, X, o, X, X, o, X, o, X, o } },
    { kHarmonicMinor,   { X, o, X, X, o, X, o, X, X, o, o, X } },
    { kMelodicMinor,    { X, o, X, X, o, X, o, X, o, X, o, X } },
    { kPentatonicMajor, { X, o, X, o, X, o, o, X, o, X, o, o } },
    { kPentatonicMinor, { X, o, o, X, o, X, o, X, o, o, X, o } },
    { kBlues,           { X, o, o, X, o, X, X, X, o, o, X, o } },
} };

// Rows are matched to builtInScales by position alone, so a scale added or moved there needs the
// same change here.
const std::array<ScaleLabel, kNumBuiltInScales> builtInScaleLabels { {
    { kMajor, "Maj" }, { kNaturalMinor, "Min" }, { kDorian, "Dor" }, { kPhrygian, "Phr" },
    { kLydian, "Lyd" }, { kMixolydian, "Mix" }, { kLocrian, "Loc" }, { kHarmonicMinor, "HMi" },
    { kMelodicMinor, "MMi" }, { kPentatonicMajor, "PMj" }, { kPentatonicMinor, "PMn" }, { kBlues, "Blu" },
} };

// Sharps only: pitch class 10 reads "A#", with no flat spelling.
const std::array<const char*, 12> rootNoteNames { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };

const std::array<ScaleDefinition, kNumBuiltInScales>& getBuiltInScales() noexcept
{
    return builtInScales;
}

const ScaleDefinition& getBuiltInScale (int mode) noexcept
{
    // A mode of -3 gives row 0 and 99 gives row 11, so an out-of-range mode still yields a scale.
    return builtInScales[static_cast<size_t> (std::clamp (mode, 0, kNumBuiltInScales - 1))];
}

int scaleDegreeNumber (const ScaleDefinition& scale, int root, int note) noexcept
{
    // The second modulo keeps notes below the root in 0 to 11: note 0 over root 2 gives -2, which
    // becomes 10.
    const int degree = (((note - root) % 12) + 12) % 12;
    if (scale.inScale[static_cast<size_t> (degree)] == 0)
        return 0;
    // Counts the scale's degrees below this one, then adds one for the note itself, so the root is
    // 1. In Natural Minor, 10 semitones above the root has six degrees below it (0, 2, 3, 5, 7, 8)
    // and is degree 7.
    return static_cast<int> (std::count (scale.inScale.begin(), scale.inScale.begin() + degree, 1)) + 1;
}
