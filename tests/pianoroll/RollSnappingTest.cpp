// Grid divisions, beat snapping (straight and through the groove), bar length, preview bend
// units, and the scale table with scale-lock ties.
#include "RollTestSupport.h"

#include "tuning/ScaleDefinition.h"
#include "processor/GlimmerodeAudioProcessor.h"
#include "pianoroll/tools/RollNoteToolPreviews.h"

#include <gtest/gtest.h>
#include "pianoroll/core/RollCoordinateSteps.h"
#include "pianoroll/core/RollSnapSteps.h"

using namespace RollTestSupport;

namespace
{
// Checks how beats are pulled to a grid and pitches to a scale. The tests write settings into the
// roll's grid state, its live groove or the processor, then build a short-lived step object around
// the roll and ask it for one result, so a setting has to be in place before the call. The helper
// here has no gtest base, which lets the parameterised grid test create it as a local. The groove
// warp functions are tested on their own, without a roll.
struct SnappingRoll : RollFixture<>
{
    /** Gives the default 64-beat timeline at zoom 1 exactly `pixelsPerBeat` px per beat. */
    void setPixelsPerBeat (double pixelsPerBeat)
    {
        roll->viewModel.horizontalZoom = 1.0f;
        // The timeline gets 64 beats of pixels on top of a fixed 46. The rates used below are
        // multiples of 1/8, so the product is whole and the cast drops nothing: 13.875 x 64 = 888.
        roll->setSize (46 + static_cast<int> (pixelsPerBeat * 64.0), kDefaultRollHeight);
        ASSERT_FLOAT_EQ (RollCoordinateSteps { *roll }.getPixelsPerBeat(), static_cast<float> (pixelsPerBeat));
    }
};

struct RollSnapping : ::testing::Test, SnappingRoll
{
};

struct AdaptiveCase
{
    bool triplet;
    double pixelsPerBeat;
    int divisions;
};

class AdaptiveGrid : public ::testing::TestWithParam<AdaptiveCase>
{
};
} // namespace

TEST_P (AdaptiveGrid, ChoosesDivisionsFromThePixelsPerBeat)
{
    const auto c = GetParam();
    SnappingRoll f;
    // The grid division is left at the fixture's starting value, which has to be the adaptive
    // setting for the zoom to decide the result.
    f.roll->gridState.tripletGrid = c.triplet;
    f.setPixelsPerBeat (c.pixelsPerBeat);
    EXPECT_EQ (RollSnapSteps { *f.roll }.getGridDivisionsPerBeat(), c.divisions);
}

// The first limit belongs to the finer side: 14.0 already gives 1. The later limits tested exactly
// belong to the coarser side: 40.0 still gives 1 and 40.5 gives 2; with triplets, 60.0 gives 1 and
// 60.5 gives 3. A result of 0 means no division within the beat.
INSTANTIATE_TEST_SUITE_P (Thresholds, AdaptiveGrid, ::testing::Values (
    AdaptiveCase { false, 13.875, 0 }, AdaptiveCase { false, 14.0, 1 }, AdaptiveCase { false, 40.0, 1 },
    AdaptiveCase { false, 40.5, 2 }, AdaptiveCase { false, 96.0, 2 }, AdaptiveCase { false, 96.5, 4 },
    AdaptiveCase { false, 220.5, 8 }, AdaptiveCase { false, 500.5, 16 }, AdaptiveCase { false, 1100.0, 16 },
    AdaptiveCase { false, 1100.5, 32 },
    AdaptiveCase { true, 13.875, 0 }, AdaptiveCase { true, 14.0, 1 }, AdaptiveCase { true, 60.0, 1 },
    AdaptiveCase { true, 60.5, 3 }, AdaptiveCase { true, 140.5, 6 }, AdaptiveCase { true, 320.5, 12 },
    AdaptiveCase { true, 720.5, 24 }));

TEST_F (RollSnapping, FixedGridsDoubleFromTwoPerBeatOrTripleFromThree)
{
    // Straight setting n gives 2^(n-1) and triplet setting n gives 3 x 2^(n-2) from 2 up, so 5
    // makes 3 x 8 = 24. Settings 0 and 1 ignore the triplet flag.
    const std::tuple<int, bool, int> cases[] = { { 0, false, 0 }, { 1, false, 1 }, { 1, true, 1 }, { 2, false, 2 },
                                                 { 3, false, 4 }, { 4, false, 8 }, { 2, true, 3 }, { 3, true, 6 },
                                                 { 5, true, 24 } };
    for (const auto& [setting, triplet, divisions] : cases)
    {
        roll->gridState.gridDivision = setting;
        roll->gridState.tripletGrid = triplet;
        EXPECT_EQ (RollSnapSteps { *roll }.getGridDivisionsPerBeat(), divisions) << setting << (triplet ? " triplet" : "");
    }
}

TEST_F (RollSnapping, ABarGridSnapsToWholeBarsOfTheTimeSignature)
{
    roll->gridState.gridDivision = 0;
    roll->gridState.timeSigNumerator = 3;
    roll->gridState.timeSigDenominator = 4;

    EXPECT_DOUBLE_EQ (RollSnapSteps { *roll }.getBeatsPerBar(), 3.0);
    // With bars of 3 beats, 4.4 is 1.47 bars and rounds to bar 1, while 4.6 is 1.53 bars and
    // rounds to bar 2.
    EXPECT_DOUBLE_EQ (RollSnapSteps { *roll }.snapBeatToGrid (4.4), 3.0);
    EXPECT_DOUBLE_EQ (RollSnapSteps { *roll }.snapBeatToGrid (4.6), 6.0);
}

TEST_F (RollSnapping, BarAndCountLengthsFollowTheTimeSignature)
{
    // A count is 4 / denominator beats and a bar is numerator counts: 7/8 gives 7 x 0.5 = 3.5. In
    // 6/8 the count stays the eighth, not the dotted quarter.
    const std::tuple<int, int, double, double> cases[] = { { 4, 4, 4.0, 1.0 }, { 7, 8, 3.5, 0.5 }, { 6, 8, 3.0, 0.5 },
                                                           { 3, 2, 6.0, 2.0 } };
    for (const auto& [numerator, denominator, bar, count] : cases)
    {
        roll->gridState.timeSigNumerator = numerator;
        roll->gridState.timeSigDenominator = denominator;
        EXPECT_DOUBLE_EQ (RollSnapSteps { *roll }.getBeatsPerBar(), bar);
        EXPECT_DOUBLE_EQ (RollSnapSteps { *roll }.getCountLengthBeats(), count);
    }
}

TEST_F (RollSnapping, BypassOrTimeSnapOffLeavesTheBeatEvenWithAGroove)
{
    roll->gridState.gridDivision = 2;
    roll->toolPreviews->liveGrooveSettings.enabled = true;
    roll->toolPreviews->liveGrooveSettings.swing = 1.0f;

    EXPECT_DOUBLE_EQ (RollSnapSteps { *roll }.snapBeat (0.3, true), 0.3);
    roll->gridState.timeSnap = false;
    EXPECT_DOUBLE_EQ (RollSnapSteps { *roll }.snapBeat (0.3, false), 0.3);
}

TEST_F (RollSnapping, WithASwingGrooveAClickNearTheDelayedEighthLandsOnIt)
{
    roll->gridState.gridDivision = 2;
    auto& groove = roll->toolPreviews->liveGrooveSettings;
    groove.enabled = true;
    groove.stepsPerBeat = 2;
    groove.swing = 1.0f;

    // Full swing delays the off-beat eighth by a third of its half-beat step, to about 0.667. The
    // beat itself stays put, so 1.1 still goes to 1.0, and the pattern repeats in beat 2.
    const double delayedEighth = 0.5 + 0.5 / 3.0;
    EXPECT_NEAR (RollSnapSteps { *roll }.snapBeat (0.65, false), delayedEighth, 1e-6);
    EXPECT_NEAR (RollSnapSteps { *roll }.snapBeat (2.7, false), 2.0 + delayedEighth, 1e-6);
    EXPECT_NEAR (RollSnapSteps { *roll }.snapBeat (1.1, false), 1.0, 1e-6);

    groove.enabled = false;
    EXPECT_DOUBLE_EQ (RollSnapSteps { *roll }.snapBeat (0.65, false), 0.5);
}

TEST_F (RollSnapping, NonNegativeSnapNeverReturnsABeatBeforeZero)
{
    roll->gridState.gridDivision = 2;
    // Without the limit, -0.9 would round to -1.0 on this half-beat grid. The third case shows
    // that the limit also holds when snapping is bypassed.
    EXPECT_EQ (RollSnapSteps { *roll }.snapBeatNonNegative (-0.2, false), 0.0);
    EXPECT_EQ (RollSnapSteps { *roll }.snapBeatNonNegative (-0.9, false), 0.0);
    EXPECT_EQ (RollSnapSteps { *roll }.snapBeatNonNegative (-0.2, true), 0.0);
    EXPECT_DOUBLE_EQ (RollSnapSteps { *roll }.snapBeatNonNegative (0.8, false), 1.0);
}

TEST (GrooveWarp, UnwarpTakesAWarpedBeatBackToItsStraightPosition)
{
    GrooveSettings groove;
    groove.enabled = true;
    groove.swing = 1.0f;
    // The default groove works in quarter-beat steps: the odd step at 0.25 moves by a third of a
    // step and the even one at 0.5 stays. Between them the shift is interpolated, so 0.125,
    // halfway to 0.25, moves half as far.
    EXPECT_NEAR (grooveWarpBeat (0.25, groove), 0.25 + 0.25 / 3.0, 1e-12);
    EXPECT_NEAR (grooveWarpBeat (0.5, groove), 0.5, 1e-12);
    EXPECT_NEAR (grooveWarpBeat (0.125, groove), 0.125 + 0.5 / 3.0 * 0.25, 1e-12);

    groove.tighten = 0.6f;
    for (const double beat : { -3.3, -0.125, 0.0, 0.1, 0.26, 1.7, 13.95 })
        EXPECT_NEAR (grooveUnwarpBeat (grooveWarpBeat (beat, groove), groove), beat, 1e-6) << beat;

    groove.amount = 0.0f;
    EXPECT_FALSE (groove.isActive());
    EXPECT_DOUBLE_EQ (grooveWarpBeat (0.25, groove), 0.25);
}

TEST_F (RollSnapping, WithoutAProcessorPreviewsBendFortyEightSemitones)
{
    EXPECT_DOUBLE_EQ (RollSnapSteps { *roll }.getBendUnitsPerSemitone(), 8192.0 / 48.0);
}

TEST_F (RollSnapping, TheProcessorsBendRangeSetsThePreviewBendUnits)
{
    GlimmerodeAudioProcessor processor;
    roll->setProcessor (&processor);

    // The range is held to 1 to 96 semitones before it divides 8192, the half span of a 14-bit
    // bend: 200 counts as 96, while 0 and -5 count as 1, which also avoids a division by zero.
    const std::pair<int, double> cases[] = { { 48, 8192.0 / 48.0 }, { 200, 8192.0 / 96.0 }, { 2, 4096.0 },
                                             { 0, 8192.0 }, { -5, 8192.0 } };
    for (const auto& [range, units] : cases)
    {
        processor.mpePitchBendRange.store (range);
        EXPECT_DOUBLE_EQ (RollSnapSteps { *roll }.getBendUnitsPerSemitone(), units) << range;
    }

    // The processor is a local and is destroyed before the fixture's roll, so the roll must let go
    // of it here.
    roll->setProcessor (nullptr);
}

TEST (ScaleTable, HoldsTwelveNamedScalesWithTheirDegreeMasks)
{
    // Bit n stands for the note n semitones above the root: 0xAB5 has bits 0, 2, 4, 5, 7, 9 and
    // 11, the major scale. The loop runs to the built-in count, so this list needs a row for each
    // scale, in the same order.
    const std::pair<const char*, int> expected[] = {
        { "Major (Ionian)", 0xAB5 }, { "Natural Minor", 0x5AD }, { "Dorian", 0x6AD }, { "Phrygian", 0x5AB },
        { "Lydian", 0xAD5 }, { "Mixolydian", 0x6B5 }, { "Locrian", 0x56B }, { "Harmonic Minor", 0x9AD },
        { "Melodic Minor", 0xAAD }, { "Pentatonic Maj", 0x295 }, { "Pentatonic Min", 0x4A9 }, { "Blues", 0x4E9 },
    };

    RollFixture<> f;
    for (int row = 0; row < kNumBuiltInScales; ++row)
    {
        EXPECT_STREQ (getBuiltInScales()[static_cast<size_t> (row)].name, expected[row].first);
        f.roll->setScaleHighlight (false, 0, row);
        EXPECT_EQ (f.roll->getScaleMaskBits(), expected[row].second) << row;
    }

    // An index past the table reads as its last row, Blues.
    f.roll->setScaleHighlight (false, 0, 40);
    EXPECT_EQ (f.roll->getScaleMaskBits(), 0x4E9);
}

struct ScaleSnapCase
{
    int root, mode;
    int note, expected;
};

class ScaleLockSnap : public ::testing::TestWithParam<ScaleSnapCase>
{
};

TEST_P (ScaleLockSnap, MovesToTheNearestInScaleNoteAndBreaksTiesByDegree)
{
    const auto c = GetParam();
    RollFixture<> f;
    f.roll->setScaleHighlight (true, c.root, c.mode);
    f.roll->gridState.scaleLock = true;
    EXPECT_EQ (RollSnapSteps { *f.roll }.snapPitchToScale (c.note), c.expected);
}

// In the first two ties the lower note wins once and the upper once, so the degree decides and not
// the direction. In the last two, 128 and -1 are in the scale and just as near, but the result has
// to stay within 0 to 127.
INSTANTIATE_TEST_SUITE_P (Examples, ScaleLockSnap, ::testing::Values (
    ScaleSnapCase { 0, 0, 61, 60 },     // C# ties C (root) and D: the root wins
    ScaleSnapCase { 0, 0, 66, 67 },     // F# ties F and G (fifth): the fifth wins
    ScaleSnapCase { 2, 0, 61, 61 },     // in D major C# is in the scale
    ScaleSnapCase { 0, 0, 64, 64 },
    ScaleSnapCase { 0, 9, 61, 60 },     // pentatonic major: C# ties C (root) and D
    ScaleSnapCase { 0, 9, 65, 64 },     // F: E is nearer than G
    ScaleSnapCase { 0, 10, 62, 63 },    // pentatonic minor: D# is nearer than C
    ScaleSnapCase { 1, 0, 127, 126 },   // C# major: nothing above G, so F#
    ScaleSnapCase { 2, 0, 0, 1 }));     // D major: nothing below C, so C#

TEST_F (RollSnapping, ScaleLockWithoutHighlightMovesNothing)
{
    roll->setScaleHighlight (false, 0, 0);
    roll->gridState.scaleLock = true;
    EXPECT_EQ (RollSnapSteps { *roll }.snapPitchToScale (61), 61);

    roll->setScaleHighlight (true, 0, 0);
    roll->gridState.scaleLock = false;
    EXPECT_EQ (RollSnapSteps { *roll }.snapPitchToScale (61), 61);
}

TEST_F (RollSnapping, AnUnclampedRootStillNamesADegreeOfTheScale)
{
    // Pitch 61 lies 47 semitones above 14, and 47 mod 12 = 11 is a degree of the major scale; 60
    // gives 10, which is not.
    roll->setScaleHighlight (true, 14, 0);   // stored as given; reads as D
    EXPECT_TRUE (RollSnapSteps { *roll }.isPitchInScale (61));
    EXPECT_FALSE (RollSnapSteps { *roll }.isPitchInScale (60));
    // In C++ the remainder of a negative number is not positive, so a root of -10 needs wrapping
    // up to 2 rather than a plain % 12.
    roll->setScaleHighlight (true, -10, 0);  // reads as D as well
    EXPECT_TRUE (RollSnapSteps { *roll }.isPitchInScale (61));
}
