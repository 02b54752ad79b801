// The project settings a processor holds: the packed time signature and the bend range the output uses.
#include "processor/GlimmerodeAudioProcessor.h"
#include "processor/SavedViewSettings.h"

#include <gtest/gtest.h>

TEST (TimeSignaturePacking, SevenEightPacksUnpacksAndMeasuresABar)
{
    // The numerator goes into the upper 16 bits and the denominator into the lower 16, so 7 and 8
    // give 0x0007 and 0x0008 side by side.
    const auto packed = packTimeSignature (7, 8);
    EXPECT_EQ (packed, 0x00070008u);
    const auto signature = unpackTimeSignature (packed);
    EXPECT_EQ (signature.numerator, 7);
    EXPECT_EQ (signature.denominator, 8);
    // Beats are quarter notes: an eighth is 4 / 8 = 0.5 beats, and seven of them make a bar of
    // 3.5.
    EXPECT_EQ (barLengthBeats (signature), 3.5);
    EXPECT_EQ (beatUnitBeats (signature), 0.5);
}

TEST (TimeSignaturePacking, OnlyNumeratorsOneTo32OverPowersOfTwoUpTo32AreValid)
{
    // The refused rows lie just outside the limits: numerators 0 and 33, denominators 0 and 64,
    // and 3, which is no power of two. 1/1 and 32/32 are the accepted ends.
    struct Case { int numerator, denominator; bool valid; };
    const Case cases[] = { { 0, 4, false }, { 33, 4, false }, { 4, 3, false }, { 4, 64, false }, { 4, 0, false },
                           { 1, 1, true }, { 32, 32, true }, { 4, 4, true }, { 6, 8, true }, { 5, 16, true }, { 3, 2, true } };
    for (const auto& c : cases)
        EXPECT_EQ (isValidTimeSignature (c.numerator, c.denominator), c.valid) << c.numerator << "/" << c.denominator;
}

TEST (ProjectSettings, ANewProcessorStartsInFourFourWithItsDefaults)
{
    GlimmerodeAudioProcessor processor;
    EXPECT_EQ (processor.getTimeSignature().numerator, 4);
    EXPECT_EQ (processor.getTimeSignature().denominator, 4);
    EXPECT_EQ (processor.getBarLengthBeats(), 4.0);
    EXPECT_EQ (processor.loopStartBar.load(), 1.0);
    EXPECT_EQ (processor.loopEndBeat.load(), -1.0);
    EXPECT_EQ (processor.savedView->playheadColor, 0xFFFBBF24u);
    EXPECT_EQ (processor.getActiveBendRange(), 48);

    // Storing the packed value is enough, as the bar length follows from it: 6 x 0.5 = 3 beats.
    processor.timeSignaturePacked = packTimeSignature (6, 8);
    EXPECT_EQ (processor.getBarLengthBeats(), 3.0);
}

// A positive override wins in both modes, as the rows with 24 show. Without one, mode 0 uses the
// MPE range and mode 1 the mono range. A range of 0 or below is not used: an MPE range of 0 gives
// 48, and so do mono ranges of 0 and -3 beside an MPE range of 48.
TEST (ProjectSettings, TheActiveBendRangeFollowsTheOverrideThenTheOutputMode)
{
    struct Case { int mode, mpeRange, monoRange, overrideRange, expected; };
    const Case cases[] = {
        { 0, 48, 12, 0, 48 }, { 0, 24, 12, 0, 24 }, { 1, 48, 12, 0, 12 },
        { 1, 48, 0, 0, 48 },  { 0, 0, 12, 0, 48 },  { 0, 48, 12, 24, 24 }, { 1, 48, 2, 24, 24 },
        { 1, 48, -3, 0, 48 },
    };

    GlimmerodeAudioProcessor processor;
    // One processor serves all the rows, so each row sets all four values and leaves none over
    // from the row before.
    for (const auto& c : cases)
    {
        processor.midiOutputMode = c.mode;
        processor.mpePitchBendRange = c.mpeRange;
        processor.monoBendRange = c.monoRange;
        processor.bendRangeOverride = c.overrideRange;
        EXPECT_EQ (processor.getActiveBendRange(), c.expected)
            << "mode " << c.mode << ", ranges " << c.mpeRange << "/" << c.monoRange << ", override " << c.overrideRange;
    }
}

TEST (ProjectSettings, RememberingMidiInputIdsOpensNothing)
{
    GlimmerodeAudioProcessor processor;
    processor.rememberMidiInputIds ({ "port-a", "port-b" });
    EXPECT_EQ (processor.getMidiInputIds(), juce::StringArray ({ "port-a", "port-b" }));
    EXPECT_FALSE (processor.midiInputsOpen.load());
}
