// Pitch, voicing and level of the voice analyser on generated audio.
#include "TestSignals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace testsignals;
using Frame = PitchTracker::Frame;

namespace
{
constexpr double kRate = 48000.0;
constexpr int kLiveHop = 128;

struct TrackResult
{
    int voiced = 0;
    int frames = 0;
    double worstCents = 0.0;
    double meanAbsCents = 0.0;
    int octaveErrors = 0;
};

// Compares every pitched frame with the true pitch at the centre of its window, after the first
// window has filled (so every window holds nothing but the tone).
TrackResult track (const Tone& tone, double rate, int hop, int decimation, double seconds)
{
    PitchTracker tracker;
    tracker.prepare (rate, hop);
    tracker.decimation = decimation;
    const auto signal = render (tone, rate, (int) (seconds * rate));
    const auto frames = analyseAll (tracker, signal);

    TrackResult r;
    double sum = 0.0;
    // A decimated search looks at 1024 samples of the slower ring; skip until that has filled.
    const std::int64_t settled = (std::int64_t) PitchTracker::kWindow * std::max (1, decimation);
    for (const auto& f : frames)
    {
        if (f.samplePos + PitchTracker::kWindow < settled)
            continue;
        ++r.frames;
        if (f.pitch <= 0.0f)
            continue;
        ++r.voiced;
        const double windowSamples = decimation > 1 ? PitchTracker::kWindow * decimation : PitchTracker::kWindow;
        const double centre = (double) (f.samplePos + PitchTracker::kWindow) - windowSamples / 2.0;
        const double cents = centsBetween (f.pitch, hzToMidi (pitchHzAt (tone, centre / rate)));
        if (std::abs (cents) > 50.0)
            ++r.octaveErrors;
        r.worstCents = std::max (r.worstCents, std::abs (cents));
        sum += std::abs (cents);
    }
    r.meanAbsCents = r.voiced > 0 ? sum / r.voiced : 0.0;
    return r;
}
} // namespace

TEST (PitchTrackerPitch, preparingSetsHopAndLagRangeFromTheRate)
{
    struct Case { double rate; int hop; int expectedHop, minLag, maxLag; };
    const Case cases[] = {
        { 48000.0, 128, 128, 48, 512 },
        { 44100.0, 10, 64, 44, 512 },
        { 8000.0, 2000, 1024, 8, 114 },
    };
    for (const auto& c : cases)
    {
        PitchTracker t;
        t.prepare (c.rate, c.hop);
        EXPECT_EQ (t.getHop(), c.expectedHop) << c.rate;
        EXPECT_EQ (t.getMinLag(), c.minLag) << c.rate;
        EXPECT_EQ (t.getMaxLag(), c.maxLag) << c.rate;
    }
}

TEST (PitchTrackerPitch, firstFrameComesWithTheSampleThatFillsTheWindow)
{
    for (int hop : { 64, 256, 1024 })
    {
        PitchTracker t;
        t.prepare (kRate, hop);
        const auto signal = sine (220.0, kRate, 1024);
        std::vector<Frame> frames;
        t.pushSamples (signal.data(), 1023, frames);
        EXPECT_TRUE (frames.empty()) << hop;
        t.pushSamples (signal.data() + 1023, 1, frames);
        ASSERT_EQ (frames.size(), 1u) << hop;
        EXPECT_EQ (frames[0].samplePos, 0);
    }
}

TEST (PitchTrackerPitch, decimatedRingGainsOneSamplePerFactorInputs)
{
    struct Case { int setting; int effective; };
    for (const auto& c : { Case { 4, 4 }, Case { 1, 0 }, Case { 12, 8 }, Case { 0, 0 } })
    {
        PitchTracker t;
        t.prepare (kRate, 1024);
        t.decimation = c.setting;
        const auto signal = sine (220.0, kRate, 800);
        std::vector<Frame> frames;
        t.pushSamples (signal.data(), 800, frames);
        EXPECT_EQ (t.getDecimatedCount(), c.effective == 0 ? 0 : 800 / c.effective) << c.setting;
    }
}

TEST (PitchTrackerPitch, sinesTrackWithinAFewCentsWithHighConfidence)
{
    for (double rate : { 44100.0, 48000.0 })
        for (double hz : { 110.0, 220.0, 261.63, 440.0, 659.25, 900.0 })
        {
            Tone tone;
            tone.f0 = hz;
            const auto r = track (tone, rate, kLiveHop, 1, 0.5);
            EXPECT_EQ (r.voiced, r.frames) << hz << " Hz at " << rate;
            EXPECT_LT (r.worstCents, 3.0) << hz << " Hz at " << rate;

            PitchTracker t;
            t.prepare (rate, kLiveHop);
            const auto frames = analyseAll (t, sine (hz, rate, 4096));
            EXPECT_GT (frames.back().confidence, 0.95f) << hz;
        }
}

TEST (PitchTrackerPitch, pure220HzSineIsMidiNote57)
{
    PitchTracker t;
    t.prepare (kRate, 256);
    const auto frames = analyseAll (t, sine (220.0, kRate, 8192));
    EXPECT_NEAR (frames.back().pitch, 57.0f, 0.03f);
    EXPECT_NEAR (frames.back().confidence, 1.0f, 0.02f);
}

// Harmonic tones with vibrato over the live range; some have a weak or missing fundamental, which
// invites octave errors.
TEST (PitchTrackerPitch, harmonicTonesWithVibratoTrackWithoutOctaveErrors)
{
    const std::vector<std::vector<double>> spectra {
        {},                                   // 1/k rolloff
        { 0.3, 1.0, 0.6, 0.4, 0.3, 0.2 },     // strong second harmonic
        { 0.0, 1.0, 0.8, 0.6, 0.4, 0.3 },     // missing fundamental
        { 1.0, 0.0, 0.5, 0.0, 0.3, 0.0 },     // odd harmonics only
    };
    for (double hz : { 100.0, 130.0, 196.0, 330.0, 523.0, 784.0, 950.0 })
        for (size_t s = 0; s < spectra.size(); ++s)
        {
            Tone tone;
            tone.f0 = hz;
            tone.harmonics = 12;
            tone.harmonicGains = spectra[s];
            tone.vibratoHz = 5.5;
            tone.vibratoCents = 40.0;
            const auto r = track (tone, kRate, kLiveHop, 1, 1.0);
            EXPECT_EQ (r.octaveErrors, 0) << hz << " Hz, spectrum " << s;
            EXPECT_GT (r.voiced, r.frames * 9 / 10) << hz << " Hz, spectrum " << s;
            EXPECT_LT (r.meanAbsCents, 5.0) << hz << " Hz, spectrum " << s;
        }
}

// The live search stops near 94 Hz (two periods must fit into the window); the offline analysis
// decimates by four and so reaches the bottom of the male voice.
TEST (PitchTrackerPitch, decimatedSearchTracksLowVoicesWithoutOctaveErrors)
{
    for (double hz : { 80.0, 90.0, 110.0, 220.0, 440.0 })
    {
        Tone tone;
        tone.f0 = hz;
        tone.harmonics = 20;
        tone.vibratoHz = 5.0;
        tone.vibratoCents = 30.0;
        const auto r = track (tone, kRate, 256, 4, 1.5);
        EXPECT_EQ (r.octaveErrors, 0) << hz;
        EXPECT_GT (r.voiced, r.frames * 9 / 10) << hz;
        EXPECT_LT (r.meanAbsCents, 5.0) << hz;
    }
}

TEST (PitchTrackerPitch, pitchesOutsideTheLagRangeGiveNoPitch)
{
    PitchTracker t;
    t.prepare (kRate, 256);
    for (const auto& f : analyseAll (t, sine (40.0, kRate, 16384)))
        EXPECT_EQ (f.pitch, 0.0f);
}

TEST (PitchTrackerPitch, noiseAndSilenceAreUnvoiced)
{
    struct Case { const char* name; std::vector<float> signal; };
    const Case cases[] = {
        { "white noise", whiteNoise (48000) },
        { "quiet white noise", whiteNoise (48000, 0.01, 3) },
        { "high-passed noise", highPassedNoise (3000.0, kRate, 48000) },
        { "silence", std::vector<float> (48000, 0.0f) },
    };
    for (const auto& c : cases)
    {
        PitchTracker t;
        t.prepare (kRate, kLiveHop);
        int voiced = 0;
        const auto frames = analyseAll (t, c.signal);
        for (const auto& f : frames)
            if (f.pitch > 0.0f && f.confidence > 0.2f)
                ++voiced;
        EXPECT_EQ (voiced, 0) << c.name << " of " << frames.size() << " frames";
    }
}

TEST (PitchTrackerPitch, quietSignalsBelowTheSilenceLevelGiveTheSilenceFrame)
{
    PitchTracker t;
    t.prepare (kRate, 256);
    const std::vector<float> dc (4096, 0.00009f);
    const auto frames = analyseAll (t, dc);
    ASSERT_FALSE (frames.empty());
    const auto& f = frames.back();
    EXPECT_NEAR (f.level, 0.00009f, 1e-7f);
    EXPECT_EQ (f.pitch, 0.0f);
    EXPECT_EQ (f.confidence, 0.0f);
    EXPECT_EQ (f.brightness, 0.0f);
    EXPECT_FALSE (f.shapeValid);
    EXPECT_EQ (f.jaw, -1.0f);
}

TEST (PitchTrackerPitch, levelWindowIsClampedAndPeakFoundInIt)
{
    struct Case { int window; int measured; };
    for (const auto& c : { Case { 5, 16 }, Case { 512, 512 }, Case { 5000, 1024 } })
    {
        PitchTracker t;
        t.prepare (kRate, 1024);
        t.levelWindow = c.window;
        std::vector<float> signal (1024, 0.0f);
        for (int i = 1024 - c.measured; i < 1024; ++i)
            signal[(size_t) i] = 0.5f;
        if (c.measured < 1024)
            signal[(size_t) (1024 - c.measured - 1)] = 0.9f;   // louder, but outside the window
        signal[1020] = -0.8f;
        const auto frames = analyseAll (t, signal);
        ASSERT_EQ (frames.size(), 1u);
        // Only the samples inside the window count: 0.5 everywhere except one -0.8.
        const double expected = std::sqrt (((c.measured - 1) * 0.25 + 0.64) / c.measured);
        EXPECT_NEAR (frames[0].level, expected, 1e-4) << c.window;
        EXPECT_FLOAT_EQ (frames[0].peak, 0.8f) << c.window;
        EXPECT_EQ (frames[0].peakIndex, 1020) << c.window;
    }
}

TEST (PitchTrackerPitch, clipMeasuresHowFarTheWaveGoesPastTheThreshold)
{
    struct Case { float amplitude; float threshold; float expected; };
    for (const auto& c : { Case { 1.0f, 0.7f, 1.0f }, Case { 0.5f, 0.7f, 0.0f }, Case { 0.85f, 0.7f, 0.5f } })
    {
        PitchTracker t;
        t.prepare (kRate, 1024);
        t.clipThreshold = c.threshold;
        std::vector<float> square (1024);
        for (int i = 0; i < 1024; ++i)
            square[(size_t) i] = (i / 50) % 2 == 0 ? c.amplitude : -c.amplitude;
        const auto frames = analyseAll (t, square);
        EXPECT_NEAR (frames[0].clip, c.expected, 1e-4f) << c.amplitude;
    }
}

TEST (PitchTrackerPitch, subharmonicRoughnessRaisesGrowl)
{
    // A tone whose every other period is louder carries a subharmonic an octave below.
    auto growlOf = [] (double subharmonicShare)
    {
        PitchTracker t;
        t.prepare (kRate, kLiveHop);
        Tone tone;
        tone.f0 = 220.0;
        tone.harmonics = 8;
        auto signal = render (tone, kRate, 24000);
        for (size_t i = 0; i < signal.size(); ++i)
            signal[i] *= (float) (1.0 + subharmonicShare * std::sin (2.0 * kPi * 110.0 * (double) i / kRate));
        float growl = 0.0f;
        for (const auto& f : analyseAll (t, signal))
            growl = f.growl;
        return growl;
    };
    EXPECT_LT (growlOf (0.0), 0.05f);
    EXPECT_GT (growlOf (0.6), 0.3f);
}

namespace
{
/** One 1024-sample window of two equally loud tones spread evenly around 400 Hz: they correlate
    best at lag 120 (at 48 kHz) and, less as they spread, at lag 240. */
std::vector<float> beatingTones (double spread)
{
    std::vector<float> out ((size_t) PitchTracker::kWindow);
    for (int i = 0; i < PitchTracker::kWindow; ++i)
        out[(size_t) i] = (float) (0.25 * (std::sin (2.0 * kPi * 400.0 * (1.0 - spread / 2.0) * i / kRate)
                                           + std::sin (2.0 * kPi * 400.0 * (1.0 + spread / 2.0) * i / kRate)));
    return out;
}

/** The frames of a tracker analysing every 1024 samples that heard 200 Hz for that many windows
    and then the sound. */
std::vector<Frame> afterTwoHundredHz (int windows, const std::vector<float>& sound)
{
    PitchTracker tracker;
    tracker.prepare (kRate, PitchTracker::kWindow);
    auto signal = sine (200.0, kRate, windows * PitchTracker::kWindow);
    signal.insert (signal.end(), sound.begin(), sound.end());
    return analyseAll (tracker, signal);
}
} // namespace

// Continuity outweighs a stronger peak at half the previous lag: after a 200 Hz frame (lag 240),
// two beating tones around 400 Hz correlate at 0.97 at lag 120 and at 0.86 (0.89 of that) at
// lag 240, and the tracker stays at 200 Hz. Started afresh on the same frame it takes 400 Hz.
TEST (PitchTrackerPitch, aWeakerPeakAtThePreviousLagBeatsAStrongerOneAtHalfThatLagWhileContinuous)
{
    const auto beating = beatingTones (0.07);

    PitchTracker fresh;
    fresh.prepare (kRate, PitchTracker::kWindow);
    const auto alone = analyseAll (fresh, beating);
    ASSERT_EQ (alone.size(), 1u);
    EXPECT_NEAR (alone[0].pitch, hzToMidi (400.0), 0.5);
    const float atHalf = fresh.peakCorrelationNear (120, 2), atPrevious = fresh.peakCorrelationNear (240, 2);
    EXPECT_GT (atHalf, 0.95f);
    EXPECT_NEAR (atPrevious / atHalf, 0.9f, 0.02f);

    const auto frames = afterTwoHundredHz (1, beating);
    ASSERT_EQ (frames.size(), 2u);
    EXPECT_NEAR (frames[0].pitch, hzToMidi (200.0), 0.05);
    EXPECT_NEAR (frames[1].pitch, hzToMidi (200.0), 0.5);
}

// The double period a continuous track holds gives way only to a voice that is as clear at its own
// period as a fresh start asks for (at least 0.96 of the best peak). The same beating tones as
// above, spread less: after a 200 Hz frame (lag 240), a peak at lag 240 of 0.97 of the one at
// lag 120 is a voice at 400 Hz, one of 0.95 still the 200 Hz the track held.
TEST (PitchTrackerPitch, aContinuousTrackLeavesThePreviousLagOnlyForAVoiceAsClearAtHalfThatLag)
{
    struct Case
    {
        double spread;
        float low, high;   // the peak at lag 240 against the one at lag 120
        double expectedHz;
    };
    const Case cases[] = {
        { 0.052, 0.965f, 0.975f, 400.0 },
        { 0.058, 0.945f, 0.955f, 200.0 },
    };
    for (const auto& c : cases)
    {
        const auto beating = beatingTones (c.spread);
        PitchTracker fresh;
        fresh.prepare (kRate, PitchTracker::kWindow);
        ASSERT_EQ (analyseAll (fresh, beating).size(), 1u);
        const float ratio = fresh.peakCorrelationNear (240, 6) / fresh.peakCorrelationNear (120, 4);
        ASSERT_GT (ratio, c.low) << c.spread;
        ASSERT_LT (ratio, c.high) << c.spread;

        // Four frames of 200 Hz first, so that the onset's first frames are over.
        const auto frames = afterTwoHundredHz (4, beating);
        ASSERT_EQ (frames.size(), 5u);
        EXPECT_NEAR (frames[3].pitch, hzToMidi (200.0), 0.05);
        EXPECT_NEAR (frames[4].pitch, hzToMidi (c.expectedHz), 0.5) << "peak ratio " << ratio;
    }
}

// A voice that leaves 200 Hz for 400 Hz (a bright voice, as clear at twice its period as at its
// period) just after its onset: the tracker may hold the onset's pitch for the onset's first
// frames, then follows the voice, and never reports a pitch that is neither of the two (lag 360,
// a fifth below 200 Hz, is as clear as 120 and 240 in a periodic voice).
TEST (PitchTrackerPitch, aVoiceThatJumpsAnOctaveUpJustAfterItsOnsetIsNeverTakenForAFifthBelow)
{
    const double partials[] = { 0.5, 1.0, 0.8, 0.3, 0.2, 0.1 };
    std::vector<float> bright ((size_t) (6 * PitchTracker::kWindow));
    for (size_t i = 0; i < bright.size(); ++i)
        for (int h = 0; h < 6; ++h)
            bright[i] += (float) (0.12 * partials[h] * std::sin (2.0 * kPi * 400.0 * (h + 1) * (double) i / kRate));

    const auto frames = afterTwoHundredHz (1, bright);
    ASSERT_EQ (frames.size(), 7u);
    EXPECT_NEAR (frames[0].pitch, hzToMidi (200.0), 0.05);
    for (size_t i = 1; i < frames.size(); ++i)
    {
        const bool at200 = std::abs (frames[i].pitch - hzToMidi (200.0)) < 0.5;
        const bool at400 = std::abs (frames[i].pitch - hzToMidi (400.0)) < 0.5;
        EXPECT_TRUE (at200 || at400) << "frame " << i << " at " << frames[i].pitch;
    }
    EXPECT_NEAR (frames[5].pitch, hzToMidi (400.0), 0.5);
    EXPECT_NEAR (frames[6].pitch, hzToMidi (400.0), 0.5);
}
