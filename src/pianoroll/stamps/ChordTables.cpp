// The chord tables of the Stamp tool and the inversion rule.
#include "pianoroll/stamps/ChordTables.h"

#include <algorithm>

// Holds the Stamp tool's built-in chords as constant tables, one per family, with lookups from a
// family id to its table or name and the rule that inverts a chord. Ids out of range fall back to
// the single note. Rows start at 0 and ascend, which chordApplyInversion relies on to find the
// lowest note. The tables are built during static initialisation, so another file's static
// initialisers cannot count on them.
const std::vector<ChordShape> singleChords { { "Single", { 0 } } };

const std::vector<ChordShape> intervalChords { { "Power", { 0, 7 } }, { "Octave", { 0, 12 } } };

const std::vector<ChordShape> triadChords {
    { "Major", { 0, 4, 7 } }, { "Minor", { 0, 3, 7 } }, { "Dim", { 0, 3, 6 } },
    { "Aug", { 0, 4, 8 } },   { "Sus2", { 0, 2, 7 } },  { "Sus4", { 0, 5, 7 } },
};

const std::vector<ChordShape> seventhChords {
    { "Dom7", { 0, 4, 7, 10 } },    { "Maj7", { 0, 4, 7, 11 } }, { "Min7", { 0, 3, 7, 10 } },
    { "m7b5", { 0, 3, 6, 10 } },    { "Dim7", { 0, 3, 6, 9 } },  { "MinMaj7", { 0, 3, 7, 11 } },
    { "Aug7", { 0, 4, 8, 10 } },    { "Maj6", { 0, 4, 7, 9 } },  { "Min6", { 0, 3, 7, 9 } },
};

const std::vector<ChordShape> extendedChords {
    { "Add9", { 0, 4, 7, 14 } },          { "Maj9", { 0, 4, 7, 11, 14 } },      { "Min9", { 0, 3, 7, 10, 14 } },
    { "Dom9", { 0, 4, 7, 10, 14 } },      { "7#9", { 0, 4, 7, 10, 15 } },        { "Add11", { 0, 4, 7, 17 } },
    { "Maj11", { 0, 4, 7, 11, 14, 17 } }, { "Min11", { 0, 3, 7, 10, 14, 17 } }, { "Dom13", { 0, 4, 7, 10, 14, 21 } },
    { "Min13", { 0, 3, 7, 10, 14, 21 } },
};

const std::vector<ChordShape> specialChords {
    { "Quartal", { 0, 5, 10 } }, { "Quintal", { 0, 7, 14 } }, { "Cluster", { 0, 2, 4 } },
    { "So What", { 0, 5, 10, 15, 19 } },
};

const std::vector<ChordShape>& builtInChordTable (ChordFamily family) noexcept
{
    switch (family)
    {
        case ChordFamilies::intervals: return intervalChords;
        case ChordFamilies::triads:    return triadChords;
        case ChordFamilies::sevenths:  return seventhChords;
        case ChordFamilies::extended:  return extendedChords;
        case ChordFamilies::special:   return specialChords;
        default:                       return singleChords;
    }
}

const char* chordFamilyName (ChordFamily family) noexcept
{
    // Indexed by family id, so the order must follow the ChordFamilies constants.
    static const char* const names[] { "Single", "Intervals", "Triads", "7ths", "Extended", "Special", "Custom" };
    return family >= 0 && family < ChordFamilies::count ? names[family] : names[0];
}

std::vector<int> chordApplyInversion (const std::vector<int>& intervals, int n)
{
    auto result = intervals;

    if (result.size() < 2 || n <= 0)
        return result;

    // One turn per note would raise the whole chord, giving root position again, so the turns stop
    // one short.
    const auto times = std::min (n, (int) result.size() - 1);

    for (int i = 0; i < times; ++i)
    {
        // front() is the lowest note only while the list is sorted, hence the sort after each
        // turn.
        result.front() += 12;
        std::sort (result.begin(), result.end());
    }

    // Results may be negative: {0, 4, 7} inverted twice becomes {7, 12, 16}, then {-5, 0, 4}.
    for (auto& interval : result)
        interval -= 12;

    return result;
}

const char* chordInversionName (int n) noexcept
{
    switch (n)
    {
        case 1:  return "1st Inv";
        case 2:  return "2nd Inv";
        case 3:  return "3rd Inv";
        default: return "Root";
    }
}
