// The typical voices' table and the profiles made from it.
#include "voice/profiles/TypicalVoices.h"

namespace
{
// Turns a constant table of formants and note limits into ready VoiceProfile objects. Lookups by
// row go through rowAt, which clamps a bad row to the first or last one, while the search by name
// compares exactly and reports a miss as -1. A profile is built afresh for its caller, so changing
// it does not touch the table.
struct Row
{
    const char* name;
    float f1f2[VoiceProfile::numVowels][2];   // OO, OH, AH, EH, EE
    float lowNote, highNote;
};

const Row kRows[TypicalVoices::kCount] = {
    { "Adult male", { { 300, 870 }, { 497, 910 }, { 730, 1090 }, { 530, 1840 }, { 270, 2290 } }, 38, 72 },
    { "Adult female", { { 370, 950 }, { 555, 1035 }, { 850, 1220 }, { 610, 2330 }, { 310, 2790 } }, 48, 84 },
    { "Deep male (bass)", { { 280, 800 }, { 460, 840 }, { 670, 1000 }, { 490, 1690 }, { 250, 2100 } }, 33, 64 },
    { "High female (soprano)", { { 400, 1030 }, { 600, 1120 }, { 920, 1320 }, { 660, 2520 }, { 335, 3020 } }, 53, 89 },
    { "Child", { { 430, 1170 }, { 600, 1410 }, { 1030, 1370 }, { 690, 2610 }, { 370, 3200 } }, 55, 86 },
};

const Row& rowAt (int row)
{
    return kRows[juce::jlimit (0, TypicalVoices::kCount - 1, row)];
}
} // namespace

namespace TypicalVoices
{
juce::String name (int row)
{
    return rowAt (row).name;
}

int rowOfName (const juce::String& name)
{
    for (int row = 0; row < kCount; ++row)
        if (name == kRows[row].name)
            return row;
    return -1;
}

VoiceProfile profile (int row)
{
    const auto& r = rowAt (row);
    VoiceProfile p;
    p.name = r.name;
    // The same index v selects the table column and the profile's vowel, so the columns must stay
    // in the profile's vowel order.
    for (int v = 0; v < VoiceProfile::numVowels; ++v)
    {
        p.vowels[(size_t) v].f1 = r.f1f2[v][0];
        p.vowels[(size_t) v].f2 = r.f1f2[v][1];
        p.vowels[(size_t) v].reps = 1;
    }
    p.pitchLoNote = r.lowNote;
    p.pitchHiNote = r.highNote;
    return p;
}
} // namespace TypicalVoices
