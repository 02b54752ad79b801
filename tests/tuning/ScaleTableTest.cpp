// The built-in scale table's labels and degree counts: the short labels beside the same names, the
// root names the Scale Highlight dialog shows, and where the fifth and the tritone fall.
#include "tuning/ScaleDefinition.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <numeric>

TEST (BuiltInScales, ShortLabelsStandBesideTheSameNames)
{
    const char* const shortNames[] = { "Maj", "Min", "Dor", "Phr", "Lyd", "Mix", "Loc", "HMi", "MMi", "PMj", "PMn", "Blu" };
    const int degreeCounts[] = { 7, 7, 7, 7, 7, 7, 7, 7, 7, 5, 5, 6 };

    // Both expected arrays need one entry for each row of builtInScales, in the table's order,
    // because i indexes them directly.
    for (size_t i = 0; i < builtInScales.size(); ++i)
    {
        // EXPECT_EQ on two C strings compares pointers, so equal text stored twice would fail
        // here.
        EXPECT_EQ (builtInScaleLabels[i].name, builtInScales[i].name) << "the same text, not a copy";
        EXPECT_STREQ (builtInScaleLabels[i].shortName, shortNames[i]);
        // Each tone of the scale is stored as 1, so the sum is the number of degrees.
        EXPECT_EQ (std::accumulate (builtInScales[i].inScale.begin(), builtInScales[i].inScale.end(), 0), degreeCounts[i])
            << builtInScales[i].name;
        EXPECT_EQ (builtInScales[i].inScale[0], 1);
    }
}

TEST (BuiltInScales, TheFifthAndTheTritoneFallWhereTheyShould)
{
    for (const auto& scale : builtInScales)
    {
        const juce::String name (scale.name);
        // The index counts semitones above the root: 7 is the perfect fifth, 6 the tritone.
        EXPECT_EQ (scale.inScale[7] != 0, name != "Locrian") << name;
        EXPECT_EQ (scale.inScale[6] != 0, name == "Lydian" || name == "Locrian" || name == "Blues") << name;
    }
    EXPECT_STREQ (getBuiltInScale (11).name, "Blues");
    EXPECT_STREQ (getBuiltInScale (42).name, "Blues") << "a mode beyond the table reads its last row";
    EXPECT_STREQ (rootNoteNames[1], "C#");
    EXPECT_STREQ (rootNoteNames[11], "B");
}

TEST (BuiltInScales, DegreeNumbersCountTheScalesOwnDegreesFromTheRoot)
{
    struct Case
    {
        int mode, root, note, degree;
    };
    // In D major (mode 0, root 2) note 73 lies 11 semitones above D, the seventh degree, and 63
    // lies outside the scale, which gives 0. Note 7 on root 9 sits below its root: -2 wraps to 10
    // semitones, the fifth degree of the minor pentatonic.
    const Case cases[] = {
        { 0, 2, 62, 1 }, { 0, 2, 64, 2 }, { 0, 2, 73, 7 }, { 0, 2, 63, 0 }, { 0, 2, 50, 1 },
        { 11, 0, 66, 4 }, { 11, 0, 70, 6 }, { 10, 9, 7, 5 }, { 6, 0, 66, 5 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (scaleDegreeNumber (getBuiltInScale (c.mode), c.root, c.note), c.degree)
            << "mode " << c.mode << " root " << c.root << " note " << c.note;
}
