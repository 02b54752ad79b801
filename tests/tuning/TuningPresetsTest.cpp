/*
 * Checks the built-in tuning list against fixed names, categories and cent offsets, then checks
 * how a tuning turns a note number into a shift in cents. Tests of single rows fetch them by name
 * through preset(), which hands out references into one shared list, while the test of the whole
 * list builds its own. Equal divisions come straight from makeEdoTuning(). Tables of typed-in
 * numbers are compared exactly; offsets derived from ratios get a tolerance.
 */
#include "tuning/TuningPresets.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
const Tuning& preset (const char* name)
{
    // Static because the returned reference points into the list and the tests keep using it after
    // the call; a plain local would leave them with a dangling reference.
    static const auto list = builtInTuningPresets();
    for (const auto& t : list)
        if (t.name == name)
            return t;
    throw std::runtime_error (std::string ("no preset ") + name);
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
    // Only a change of category opens a new run, so one that comes back later is listed again: EDO
    // and World each appear twice.
    juce::StringArray runs;
    for (int i = 0; i < categories.size(); ++i)
        if (i == 0 || categories[i] != categories[i - 1])
            runs.add (categories[i]);
    EXPECT_EQ (runs.joinIntoString (","), "Just Intonation,EDO,Historical,World,EDO,Special,World");
}

TEST (TuningPresets, theFixedRowsHoldTheirTablesDegreeForDegree)
{
    struct Case { const char* name; std::vector<double> offsets; };
    const Case cases[] = {
        { "5-Limit Major", { 0, 11.7, 3.9, 15.6, -13.7, -2.0, -10.3, 2.0, 13.7, -15.6, 18.2, -11.7 } },
        { "5-Limit Minor", { 0, 11.7, 3.9, 15.6, -13.7, -2.0, -10.3, 2.0, 13.7, -15.6, -17.6, -11.7 } },
        { "7-Limit", { 0, 11.7, 3.9, 15.6, -13.7, -2.0, -17.5, 2.0, 13.7, -15.6, -31.2, -11.7 } },
        { "11-Limit", { 0, 11.7, 3.9, 15.6, -13.7, -2.0, -48.7, 2.0, 13.7, -15.6, -31.2, -11.7 } },
        { "13-Limit", { 0, 11.7, 3.9, 15.6, -13.7, -2.0, -48.7, 2.0, 40.5, -15.6, -31.2, -11.7 } },
        { "Pythagorean", { 0, -9.8, 3.9, -5.9, 7.8, -2.0, 11.7, 2.0, -7.8, 5.9, -3.9, 9.8 } },
        { "Werckmeister III", { 0, -10.1, -7.8, -5.9, -9.8, -2.0, -11.7, -3.9, -7.8, -11.7, -3.9, -7.8 } },
        { "Kirnberger III", { 0, -10.1, -6.8, -5.9, -13.7, -2.0, -10.1, -3.4, -7.8, -15.6, -3.9, -11.7 } },
        { "Slendro (Gamelan)", { 0, 40, -20, 20, -40 } },
        { "Pelog (Gamelan)", { 0, -30, 14.3, -14.3, 42.9, -42.9, 28.6 } },
    };
    for (const auto& c : cases)
    {
        const auto& t = preset (c.name);
        EXPECT_EQ (t.centOffsets, c.offsets) << c.name;
        EXPECT_EQ ((size_t) t.numIntervals, c.offsets.size()) << c.name;
    }
    EXPECT_FALSE (preset ("Slendro (Gamelan)").rootDependent);
    EXPECT_FALSE (preset ("Pelog (Gamelan)").rootDependent);
}

TEST (TuningPresets, meantoneAndMaqamRastPlaceTheirDegreesWhereTheirNamesPutThem)
{
    // Quarter-comma meantone, Db to Bb: degree d lies k fifths of 696.578 cents from C, folded
    // into the octave; to the table's 0.1 cent.
    const double fifth = 1200.0 * std::log2 (1.5) - 1200.0 * std::log2 (81.0 / 80.0) / 4.0;
    // Degree 1 lies five fifths down: -5 * 696.578 + 9600 = 6117.11, which folds to 117.11 cents.
    // The 9600 is eight octaves; without it fmod would return negative remainders for the downward
    // fifths.
    const int fifthsAway[] = { 0, -5, 2, -3, 4, -1, -6, 1, -4, 3, -2, 5 };
    const auto& meantone = preset ("Meantone (1/4 comma)");
    ASSERT_EQ (meantone.centOffsets.size(), 12u);
    for (size_t d = 0; d < 12; ++d)
        EXPECT_NEAR (100.0 * (double) d + meantone.centOffsets[d], std::fmod (fifthsAway[d] * fifth + 9600.0, 1200.0), 0.06) << d;

    const auto& rast = preset ("Maqam Rast");
    EXPECT_TRUE (rast.rootDependent);
    EXPECT_EQ (rast.centOffsets, (std::vector<double> { 0, 0, 4, 49, 0, -2, 0, 2, 0, 6, 50, 0 }));
}

TEST (TuningPresets, computedRowsAndEqualDivisions)
{
    // Offsets count from a multiple of 100 cents: 17/16 is 104.955 cents, hence 4.955 on degree 1,
    // and 11/8 is 551.318, hence -48.682 on degree 6.
    EXPECT_NEAR (preset ("Carlos Harmonic").centOffsets[1], 4.955, 0.001);
    EXPECT_NEAR (preset ("Carlos Harmonic").centOffsets[6], -48.682, 0.001);
    EXPECT_NEAR (preset ("22 Shruti (Indian)").centOffsets[1], -9.775, 0.001);
    EXPECT_NEAR (preset ("22 Shruti (Indian)").centOffsets[2], 11.731, 0.001);
    // Degree 1 is the second harmonic, 1200 - 100 = 1100, and degree 11 the twelfth, 4301.955 -
    // 1100 = 3201.955.
    EXPECT_NEAR (preset ("Harmonic Series").centOffsets[1], 1100.0, 1e-9);
    EXPECT_NEAR (preset ("Harmonic Series").centOffsets[11], 3201.955, 0.001);

    // An odd degree is stored as -50 from the semitone above it: degree 1 is 100 - 50 = 50 cents.
    // Keyboard notes are whole semitones, so none of them may pick up that -50.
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
    // Note 62 is degree 2 from root 0 but degree 0 from root 2.
    EXPECT_DOUBLE_EQ (fiveLimit.centsForNote (62, 0, 440.0), 3.9);
    EXPECT_DOUBLE_EQ (fiveLimit.centsForNote (62, 2, 440.0), 0.0);
    EXPECT_DOUBLE_EQ (fiveLimit.centsForNote (0, 2, 440.0), fiveLimit.centOffsets[10]);   // below the root: degree 10
    EXPECT_NEAR (makeEdoTuning (12).centsForNote (69, 0, 442.0), 1200.0 * std::log2 (442.0 / 440.0), 1e-9);
    EXPECT_NEAR (makeEdoTuning (12).centsForNote (69, 0, 442.0), 7.85, 0.01);
    // A reference 0.005 Hz off is about 0.02 cents, which has to count as no shift.
    EXPECT_DOUBLE_EQ (makeEdoTuning (12).centsForNote (69, 0, 440.005), 0.0);

    // Not root dependent, so root 7 must change nothing. The expected degrees are 1 * 5 / 12 =
    // 0.42 and 2 * 5 / 12 = 0.83 rounded to the nearest; cutting off the fraction would give 0 for
    // both.
    const auto& slendro = preset ("Slendro (Gamelan)");
    EXPECT_DOUBLE_EQ (slendro.centsForNote (61, 7, 440.0), slendro.centOffsets[0]);   // pitch class 1: degree 0
    EXPECT_DOUBLE_EQ (slendro.centsForNote (62, 7, 440.0), slendro.centOffsets[1]);   // pitch class 2: degree 1
}
