// The engine's kit at its edges: how many pads reach it, which numbers two takes or a hand-edited
// type give a record, the guard in frames, and how a fresh take recording is trimmed.
#include "voice/pads/TriggerKitSync.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
/** A taught pad whose takes differ in level, brightness and their first features. */
TriggerPad padWithTakes (int takes, int type = (int) TriggerPadType::automatic)
{
    // Levels rise by 4 dB a take (-20, -16, -12) and brightness by 0.05 (0.45, 0.50, 0.55), so the
    // tests can write the expected ranges as plain numbers. The takeDbE of a take is 3 dB under
    // its takeDb, which is where the expected decay of 3 dB comes from.
    TriggerPad pad;
    pad.name = "Pad";
    pad.type = type;
    pad.takeCount = takes;
    pad.tmplN = takes;
    for (int t = 0; t < takes; ++t)
    {
        // The remainder spreads the features over 0.40 to 0.52 and shifts them per take: take 0
        // starts 0.40, 0.50, 0.46, while take 1 starts 0.46, 0.42, 0.52.
        for (int i = 0; i < TriggerPad::kFeatures; ++i)
            pad.bank[(size_t) t][(size_t) i] = 0.4f + 0.02f * (float) ((i * 5 + t * 3) % 7);
        pad.takeBr[(size_t) t] = 0.45f + 0.05f * (float) t;
        pad.takeDb[(size_t) t] = -20.0f + 4.0f * (float) t;
        pad.takeDbE[(size_t) t] = pad.takeDb[(size_t) t] - 3.0f;
    }
    return pad;
}

// The mean of features 0 to 3 minus the mean of features 12 to 15, worked out here independently
// of the kit builder. For padWithTakes it gives about -0.01 for take 0 and 0.025 for take 1, so
// the two ends of the range differ.
float tiltOf (const TriggerPad& pad, int take)
{
    const auto& v = pad.bank[(size_t) take];
    return (v[0] + v[1] + v[2] + v[3] - v[12] - v[13] - v[14] - v[15]) * 0.25f;
}
} // namespace

TEST (TriggerKitEdges, onlyTheFirstEightPadsReachTheEngine)
{
    // One pad more than the records can hold. The notes run from 40 to 48, so a last record with
    // note 47 shows that the order is kept and that the ninth pad is the one dropped.
    std::vector<TriggerPad> pads (9);
    for (int i = 0; i < 9; ++i)
        pads[(size_t) i].note = 40 + i;
    TriggerKitPad records[TriggerKitPad::kMaxPads];
    ASSERT_EQ (buildTriggerKit (pads, 5.8, records), 8);
    EXPECT_EQ (records[7].note, 47);
}

TEST (TriggerKitEdges, twoTakesSetTheRangesButKeepTheWeightsAndTheThreshold)
{
    // Two takes are enough for minimum and maximum values, but the threshold stays at the fixed
    // 0.7 and every weight at 1.
    const auto pad = padWithTakes (2);
    TriggerKitPad records[TriggerKitPad::kMaxPads];
    ASSERT_EQ (buildTriggerKit ({ pad }, 5.8, records), 1);
    const auto& r = records[0];
    EXPECT_FLOAT_EQ (r.decayDb, 3.0f);
    EXPECT_FLOAT_EQ (r.brightnessMin, 0.45f);
    EXPECT_FLOAT_EQ (r.brightnessMax, 0.5f);
    EXPECT_FLOAT_EQ (r.levelMinDb, -20.0f);
    EXPECT_FLOAT_EQ (r.levelMaxDb, -16.0f);
    EXPECT_NEAR (r.tiltMin, std::min (tiltOf (pad, 0), tiltOf (pad, 1)), 1e-6f);
    EXPECT_NEAR (r.tiltMax, std::max (tiltOf (pad, 0), tiltOf (pad, 1)), 1e-6f);
    EXPECT_FLOAT_EQ (r.similarityThreshold, 0.7f);
    for (float w : r.weights)
        ASSERT_FLOAT_EQ (w, 1.0f);
    EXPECT_EQ (r.templateCount, 2);
    // Slot 32 of a template carries the take's brightness scaled by a quarter: 0.50 * 0.25 = 0.125
    // for the second take.
    EXPECT_FLOAT_EQ (r.templates[1][32], pad.takeBr[1] * 0.25f);
}

TEST (TriggerKitEdges, aTakeAboveFullScaleStillGivesALowestLevelOfAtMostZero)
{
    auto pad = padWithTakes (2);
    // Clears the levels of all takes before two of them are set above 0 dB. The lowest level is
    // then held at 0 instead of 3, while the highest keeps its 5.
    pad.takeDb = {};
    pad.takeDb[0] = 3.0f;
    pad.takeDb[1] = 5.0f;
    TriggerKitPad records[TriggerKitPad::kMaxPads];
    buildTriggerKit ({ pad }, 5.8, records);
    EXPECT_FLOAT_EQ (records[0].levelMinDb, 0.0f);
    EXPECT_FLOAT_EQ (records[0].levelMaxDb, 5.0f);
}

TEST (TriggerKitEdges, theGuardCountsFramesOfTheFramePeriodOrMillisecondsBelowOne)
{
    // 30 / 5.8 is about 5.2 and gives 5 frames; 1 / 5.8 is under one frame and still gives 1.
    // Periods of 0.5 and 0 ms count as 1 ms, hence 30 frames, where a plain division would give 60
    // or divide by zero.
    const struct { float guardMs; double periodMs; int frames; } cases[] = {
        { 30.0f, 5.8, 5 }, { 30.0f, 0.5, 30 }, { 30.0f, 0.0, 30 }, { 1.0f, 5.8, 1 }, { 120.0f, 5.0, 24 },
    };
    for (const auto& c : cases)
    {
        TriggerPad pad;
        pad.guardMs = c.guardMs;
        TriggerKitPad records[TriggerKitPad::kMaxPads];
        buildTriggerKit ({ pad }, c.periodMs, records);
        EXPECT_EQ (records[0].guardFrames, c.frames) << c.guardMs << " ms at " << c.periodMs << " ms a frame";
    }
}

TEST (TriggerKitEdges, aTypeOutsideTheListIsTheAutoRowWithoutDetection)
{
    // Bright takes that detection would call a hi-hat (one confirm frame, 12 dB of slack).
    auto pad = padWithTakes (3, 9);
    for (int t = 0; t < 3; ++t)
        pad.takeBr[(size_t) t] = 0.7f;
    // Detection looks at the takes even though the pad's type is 9. This has to hold first, or the
    // values below could not show that the builder left detection out.
    ASSERT_EQ (pad.detectType(), TriggerPadType::hiHat);

    TriggerKitPad records[TriggerKitPad::kMaxPads];
    buildTriggerKit ({ pad }, 5.8, records);
    EXPECT_EQ (records[0].confirmFrames, 2);
    EXPECT_FLOAT_EQ (records[0].maxConfidence, 0.8f);
    EXPECT_FLOAT_EQ (records[0].levelSlackDb, 20.0f);
    EXPECT_FLOAT_EQ (records[0].sustainRatio, 0.0f);
    EXPECT_FALSE (records[0].isReject);
}

TEST (TriggerKitEdges, theThresholdStaysBetweenItsBoundsForUnlikeAndAlikeTakes)
{
    auto unlike = padWithTakes (3);
    // Each take is 1 at every third feature and -1 elsewhere, with the ones at different places.
    // Two takes therefore have opposite signs at two features in three, which drives the threshold
    // down to its lower bound.
    for (int t = 0; t < 3; ++t)
        for (int i = 0; i < TriggerPad::kFeatures; ++i)
            unlike.bank[(size_t) t][(size_t) i] = (i % 3 == t) ? 1.0f : -1.0f;
    TriggerKitPad records[TriggerKitPad::kMaxPads];
    buildTriggerKit ({ unlike }, 5.8, records);
    EXPECT_FLOAT_EQ (records[0].similarityThreshold, 0.52f);
}

TEST (TriggerKitEdges, aFreshTakeIsTrimmedAroundItsSound)
{
    // Both ends are kept, hence the + 1: the second case keeps samples 4520 to 8400, which is
    // 3881. In the first case 300 - 480 would be negative, so the start is held at 0.
    const struct { const char* what; int length; int onset; int loudUntil; int keptFrom; int keptLength; } cases[] = {
        { "an onset at sample 300 keeps the start", 20000, 300, 2000, 0, 2000 + 2400 + 1 },
        { "an onset later keeps 480 samples before it", 20000, 5000, 6000, 5000 - 480, 6000 + 2400 - (5000 - 480) + 1 },
        { "a silent take keeps its last 480 samples", 20000, -1, -1, 20000 - 480, 480 },
    };
    for (const auto& c : cases)
    {
        juce::AudioBuffer<float> take (1, c.length);
        take.clear();
        for (int i = 0; c.onset >= 0 && i < c.length; ++i)
            take.setSample (0, i, i >= c.onset && i <= c.loudUntil ? 0.5f * (float) ((i % 2) * 2 - 1) : 0.0f);
        auto marked = take;
        // A silent take gets a faint ramp, so the first kept sample reveals its old position:
        // 19520 * 1e-9.
        if (c.onset < 0)
            for (int i = 0; i < c.length; ++i)
                marked.setSample (0, i, (float) i * 1e-9f);    // below every threshold, but tells the samples apart
        trimTakeAudio (c.onset < 0 ? marked : take);
        const auto& trimmed = c.onset < 0 ? marked : take;
        ASSERT_EQ (trimmed.getNumSamples(), c.keptLength) << c.what;
        if (c.onset < 0)
        {
            EXPECT_FLOAT_EQ (trimmed.getSample (0, 0), (float) c.keptFrom * 1e-9f) << c.what;
        }
    }
}

TEST (TriggerKitEdges, takeAudioBelowEightKilohertzIsConvertedAsIfAtEightKilohertz)
{
    EXPECT_EQ (takeAudioRate (0.0), 8000.0);
    EXPECT_EQ (takeAudioRate (4000.0), 8000.0);
    EXPECT_EQ (takeAudioRate (44100.0), 44100.0);

    // 8000 samples make exactly one second only if the rate of 0 is taken as 8000, so the byte
    // count checks the substituted rate as well.
    juce::AudioBuffer<float> take (1, 8000);
    for (int i = 0; i < 8000; ++i)
        take.setSample (0, i, 0.25f);
    const auto text = encodeTakeAudio (take, takeAudioRate (0.0));
    juce::MemoryBlock bytes;
    ASSERT_TRUE (bytes.fromBase64Encoding (text));
    EXPECT_EQ (bytes.getSize(), 2u * 22050u) << "one second of audio is 22050 samples of two bytes";
}
