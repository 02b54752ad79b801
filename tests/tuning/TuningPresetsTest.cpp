#include "tuning/TuningPresets.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
const Tuning& preset (const char* name)
{
    static const auto list = builtInTuningPresets();
    for (const auto& t : list)
        if (t.name == name)
            return t;
    throw std::runtime_error (std::string ("no preset ") + name);
}

double cents (double ratio) { return 1200.0 * std::log2 (ratio); }

/** Each degree's offset must put it at the given cents above the root, to the table's 0.1 cent. */
void expectDegreesAt (const Tuning& t, const std::vector<double>& centsAboveRoot)
{
    ASSERT_EQ (t.centOffsets.size(), centsAboveRoot.size()) << t.name;
    for (size_t d = 0; d < centsAboveRoot.size(); ++d)
        EXPECT_NEAR (100.0 * (double) d + t.centOffsets[d], centsAboveRoot[d], 0.06) << t.name << " degree " << d;
}
} // namespace

TEST (TuningPresets, theListKeepsItsTwentyThreeRowsInTheirStoredOrder)
{
    const auto list = builtInTuningPresets();
    ASSERT_EQ (list.size(), 23u);
    juce::StringArray names, categories;
    for (const auto& t : list)
    {
        names.add (t.name);
        categories.add (t.category);
        EXPECT_TRUE (t.builtIn);
        EXPECT_TRUE (t.sourcePath.isEmpty());
        EXPECT_EQ ((size_t) t.numIntervals, t.centOffsets.size()) << t.name;
    }
    EXPECT_EQ (names.joinIntoString (","),
               "5-Limit Major,5-Limit Minor,7-Limit,11-Limit,13-Limit,12-EDO,17-EDO,19-EDO,22-EDO,24-EDO,31-EDO,53-EDO,"
               "Pythagorean,Meantone (1/4 comma),Werckmeister III,Kirnberger III,Slendro (Gamelan),Pelog (Gamelan),"
               "Maqam Rast,7-EDO,Harmonic Series,Carlos Harmonic,22 Shruti (Indian)");
    juce::StringArray runs;
    for (int i = 0; i < categories.size(); ++i)
        if (i == 0 || categories[i] != categories[i - 1])
            runs.add (categories[i]);
    EXPECT_EQ (runs.joinIntoString (","), "Just Intonation,EDO,Historical,World,EDO,Special,World");
}

TEST (TuningPresets, theJustAndHistoricalRowsMatchTheRatiosTheyAreNamedFor)
{
    const std::vector<double> fiveLimit { 0, cents (16.0 / 15), cents (9.0 / 8), cents (6.0 / 5), cents (5.0 / 4), cents (4.0 / 3),
                                          cents (45.0 / 32), cents (3.0 / 2), cents (8.0 / 5), cents (5.0 / 3), cents (9.0 / 5), cents (15.0 / 8) };
    expectDegreesAt (preset ("5-Limit Major"), fiveLimit);
    expectDegreesAt (preset ("5-Limit Minor"), fiveLimit);

    // Quarter-comma meantone, Db to B: degree d lies k fifths of 696.578 cents away, folded.
    const double fifth = cents (3.0 / 2) - cents (81.0 / 80) / 4.0;
    const int fifthsAway[] = { 0, -5, 2, -3, 4, -1, -6, 1, -4, 3, -2, 5 };
    std::vector<double> meantone;
    for (int k : fifthsAway)
        meantone.push_back (std::fmod (k * fifth + 1200.0 * 8, 1200.0));
    expectDegreesAt (preset ("Meantone (1/4 comma)"), meantone);

    const auto& werckmeister = preset ("Werckmeister III");
    EXPECT_NEAR (100 + werckmeister.centOffsets[1], cents (256.0 / 243), 0.06);
    const auto& kirnberger = preset ("Kirnberger III");
    EXPECT_NEAR (100 + kirnberger.centOffsets[1], cents (256.0 / 243), 0.06);
    EXPECT_NEAR (600 + kirnberger.centOffsets[6], cents (45.0 / 32), 0.06);
    EXPECT_NEAR (900 + kirnberger.centOffsets[9], meantone[9], 0.06);   // Kirnberger's A is the meantone A
    const auto& rast = preset ("Maqam Rast");
    EXPECT_DOUBLE_EQ (300 + rast.centOffsets[3], 349.0);   // neutral third
    EXPECT_DOUBLE_EQ (1000 + rast.centOffsets[10], 1050.0);   // neutral seventh
}

TEST (TuningPresets, computedRowsAndEqualDivisions)
{
    EXPECT_NEAR (preset ("Carlos Harmonic").centOffsets[1], 4.955, 0.001);
    EXPECT_NEAR (preset ("Carlos Harmonic").centOffsets[6], -48.682, 0.001);
    EXPECT_NEAR (preset ("22 Shruti (Indian)").centOffsets[1], -9.775, 0.001);
    EXPECT_NEAR (preset ("22 Shruti (Indian)").centOffsets[2], 11.731, 0.001);
    EXPECT_NEAR (preset ("Harmonic Series").centOffsets[1], 1100.0, 1e-9);
    EXPECT_NEAR (preset ("Harmonic Series").centOffsets[11], 3201.955, 0.001);

    const auto quarterTones = makeEdoTuning (24);
    for (int i = 0; i < 24; ++i)
        EXPECT_DOUBLE_EQ (quarterTones.centOffsets[(size_t) i], i % 2 == 1 ? -50.0 : 0.0) << i;
    for (int note = 0; note < 24; ++note)
        EXPECT_DOUBLE_EQ (quarterTones.centsForNote (note, 0, 440.0), 0.0);
    EXPECT_EQ (makeEdoTuning (19).name, "19-EDO");
    EXPECT_FALSE (makeEdoTuning (19).rootDependent);
    EXPECT_TRUE (makeEdoTuning (0).centOffsets.empty());
    for (auto offset : makeEdoTuning (12).centOffsets)
        EXPECT_DOUBLE_EQ (offset, 0.0);
}

TEST (TuningPresets, centsForNoteCountsDegreesFromTheRootOrThePitchClass)
{
    const auto& fiveLimit = preset ("5-Limit Major");
    EXPECT_DOUBLE_EQ (fiveLimit.centsForNote (62, 0, 440.0), 3.9);
    EXPECT_DOUBLE_EQ (fiveLimit.centsForNote (62, 2, 440.0), 0.0);
    EXPECT_DOUBLE_EQ (fiveLimit.centsForNote (0, 2, 440.0), fiveLimit.centOffsets[10]);   // below the root: degree 10
    EXPECT_NEAR (makeEdoTuning (12).centsForNote (69, 0, 442.0), 1200.0 * std::log2 (442.0 / 440.0), 1e-9);
    EXPECT_NEAR (makeEdoTuning (12).centsForNote (69, 0, 442.0), 7.85, 0.01);
    EXPECT_DOUBLE_EQ (makeEdoTuning (12).centsForNote (69, 0, 440.005), 0.0);

    const auto& slendro = preset ("Slendro (Gamelan)");
    EXPECT_DOUBLE_EQ (slendro.centsForNote (61, 7, 440.0), slendro.centOffsets[0]);   // pitch class 1: degree 0
    EXPECT_DOUBLE_EQ (slendro.centsForNote (62, 7, 440.0), slendro.centOffsets[1]);   // pitch class 2: degree 1
}
