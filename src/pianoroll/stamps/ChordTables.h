// The chords the Stamp tool can place: the six built-in families, the family ids and the inversion rule.
#pragma once

#include <vector>

/** One chord of a family table. `name` is borrowed: constant text for the built-in rows, the text of a
    CustomChord's name for the Custom rows (so the Custom table is rebuilt whenever that list changes). */
struct ChordShape
{
    const char* name = "";
    std::vector<int> intervals;   // semitones above the stamped root; may exceed 12
};

/** A family id; any value outside 0..6 reads as Single. */
using ChordFamily = int;

namespace ChordFamilies
{
constexpr ChordFamily single = 0, intervals = 1, triads = 2, sevenths = 3, extended = 4, special = 5, custom = 6;
constexpr int count = 7;
} // namespace ChordFamilies

extern const std::vector<ChordShape> singleChords;
extern const std::vector<ChordShape> intervalChords;
extern const std::vector<ChordShape> triadChords;
extern const std::vector<ChordShape> seventhChords;
extern const std::vector<ChordShape> extendedChords;
extern const std::vector<ChordShape> specialChords;

/** The built-in table of a family 0..5; every other id (Custom included) gives singleChords. */
const std::vector<ChordShape>& builtInChordTable (ChordFamily family) noexcept;

/** "Single", "Intervals", "Triads", "7ths", "Extended", "Special", "Custom"; "Single" outside 0..6. */
const char* chordFamilyName (ChordFamily family) noexcept;

/** The intervals inverted n times: the lowest raised an octave and sorted back in, min(n, size - 1)
    times, then the whole chord lowered an octave. Fewer than 2 intervals or n <= 0: unchanged. */
std::vector<int> chordApplyInversion (const std::vector<int>& intervals, int n);

/** "Root", "1st Inv", "2nd Inv", "3rd Inv"; "Root" for every other count. */
const char* chordInversionName (int n) noexcept;
