// Metronome sounds and scheduling, the latency-test tone, pad sample voices, meters and feedback rings.
#include "processor/MetronomeClicks.h"
#include "processor/OutputMeters.h"
#include "processor/PadSampleVoices.h"
#include "processor/StageTimer.h"

#include <gtest/gtest.h>

// At 48 kHz the beep lasts 0.15 s, which is 7200 samples: 3 ms of rise (144 samples), a held part
// and 30 ms of fall (1440 samples). At 96 kHz the count doubles, so the length is fixed in time
// and not in samples.
TEST (MetronomeBeeps, HaveTheirLengthRampsAndLevel)
{
    juce::AudioBuffer<float> beep;
    MetronomeClicks::generateBeep (beep, 440.0, 48000.0);

    ASSERT_EQ (beep.getNumChannels(), 1);
    ASSERT_EQ (beep.getNumSamples(), 7200);
    const float* s = beep.getReadPointer (0);
    EXPECT_EQ (s[0], 0.0f);

    // The held part peaks at 0.55; the rise ends at sample 144 and the fall begins after 5760.
    EXPECT_NEAR (beep.getMagnitude (0, 144, 5616), 0.55f, 0.001f);
    // A quarter of the way up the rise, at sample 36 of 144, the gain is 0.25. The factor 0.26
    // leaves a little room above it.
    EXPECT_LT (beep.getMagnitude (0, 0, 36), 0.55f * 0.26f);
    // The last sample is one step short of silence, so its gain is 1/1440 of the 0.55 level.
    // Working the sine out here pins the phase as well as the fall.
    const double lastExpected = std::sin (juce::MathConstants<double>::twoPi * 440.0 * 7199 / 48000.0) / 1440.0 * 0.55;
    EXPECT_NEAR (s[7199], (float) lastExpected, 1.0e-6f);

    MetronomeClicks::generateBeep (beep, 440.0, 96000.0);
    EXPECT_EQ (beep.getNumSamples(), 14400);
}

TEST (MetronomeClicks, EmbeddedClicksDecodeAsShortMonoSounds)
{
    MetronomeClicks clicks;
    for (const auto* sound : { &clicks.getDownbeatClick(), &clicks.getBeatClick() })
    {
        EXPECT_EQ (sound->getNumChannels(), 1);
        EXPECT_EQ (sound->getNumSamples(), 4500);
        EXPECT_GT (sound->getMagnitude (0, 0, 4500), 0.1f);
    }
    EXPECT_GT (clicks.getDownbeatClick().getMagnitude (0, 0, 4500), clicks.getBeatClick().getMagnitude (0, 0, 4500));
    // A new object already holds beeps made for 44.1 kHz, before generateMetronomeBeeps has been
    // called with the real rate.
    EXPECT_EQ (clicks.getDownbeatBeep().getNumSamples(), (int) (44100 * 0.15));
}

// Positions count quarter notes, so in 6/8 a click falls every 0.5 and an accent every 3.0. The 24
// blocks of 0.25 cover two bars: accents in blocks 0 and 12, plain clicks in the other ten even
// blocks, nothing in the odd ones.
TEST (MetronomeClicks, SixEightClicksEveryEighthWithAnAccentEverySixth)
{
    MetronomeClicks clicks;
    clicks.generateMetronomeBeeps (48000.0);

    // Blocks of a quarter beat: each eighth-note crossing starts exactly one voice.
    int downbeats = 0, beats = 0;
    for (int block = 0; block < 24; ++block)
    {
        // A position of -1 means idle and 0 means just started. Setting both voices back before
        // each block lets the sums below count fresh starts only.
        clicks.downbeatClickVoice.position.store (-1);
        clicks.beatClickVoice.position.store (-1);
        clicks.scheduleClicks (true, true, block * 0.25, 0.25, 6000, 6, 8);
        downbeats += clicks.downbeatClickVoice.position.load() == 0;
        beats += clicks.beatClickVoice.position.load() == 0;
    }

    EXPECT_EQ (downbeats, 2);    // beats 0 and 6 of twelve eighths
    EXPECT_EQ (beats, 10);
}

TEST (MetronomeClicks, AClickOnTheBlockStartPlaysAtOffsetZeroOnce)
{
    MetronomeClicks clicks;
    clicks.generateMetronomeBeeps (48000.0);
    // Beat 1.0 in 4/4 is the second beat of the bar, so the plain voice starts and not the accent.
    clicks.scheduleClicks (true, true, 1.0, 0.5, 512, 4, 4);
    EXPECT_EQ (clicks.beatClickVoice.position.load(), 0);
    EXPECT_EQ (clicks.beatClickVoice.startOffset.load(), 0);

    juce::AudioBuffer<float> out (2, 512);
    out.clear();
    clicks.renderClicks (out, MetronomeClicks::kSoundBeeps, 1.0f);
    EXPECT_EQ (clicks.beatClickVoice.position.load(), 512);
    // The peak is the beep's 0.55 times a gain of 1.5 at volume 1. Reading channel 1 shows that
    // the mono sound reaches the second channel too.
    EXPECT_NEAR (out.getMagnitude (1, 0, 512), 0.55f * 1.5f, 0.01f);

    clicks.beatClickVoice.position.store (-1);
    // The same block start comes again with the voice idle. It must not click twice, so the
    // scheduler has to remember the click it already started.
    clicks.scheduleClicks (true, true, 1.0, 0.5, 512, 4, 4);
    EXPECT_EQ (clicks.beatClickVoice.position.load(), -1);
}

// start() sets a countdown of 0.2 s, 9600 samples at 48 kHz, and render() counts it down to 0. The
// fade takes the last 96 samples: the ten final ones stay under 10/96 of the 0.5 level, while the
// 96 before the fade are still at full level.
TEST (LatencyTestTone, LastsTwoHundredMillisecondsAndFadesOut)
{
    LatencyTestTone tone;
    tone.start (48000.0);
    EXPECT_EQ (tone.testToneRemaining.load(), 9600);

    juce::AudioBuffer<float> out (2, 9600);
    out.clear();
    tone.render (out, 48000.0);

    EXPECT_EQ (tone.testToneRemaining.load(), 0);
    EXPECT_NEAR (out.getMagnitude (0, 0, 9504), 0.5f, 0.001f);
    EXPECT_LT (out.getMagnitude (0, 9600 - 10, 10), 0.5f * 10.0f / 96.0f + 1.0e-4f);
    EXPECT_GT (out.getMagnitude (0, 9504 - 96, 96), 0.45f);
}

//==================================================================================================
namespace
{
    // Pads filled with a constant 0.1 over 1000 samples. The lengths are kept apart from the
    // buffers, so a test can shorten or empty a pad by its length alone, and the lock is at hand
    // to play the part of a loader.
    struct PadFixture
    {
        PadSampleVoices voices;
        PadSampleVoices::Samples samples;
        PadSampleVoices::Lengths lengths {};
        SpinLock lock;

        PadFixture()
        {
            for (int i = 0; i < PadSampleVoices::kNumSamples; ++i)
            {
                samples[(size_t) i].setSize (1, 1000);
                for (int s = 0; s < 1000; ++s)
                    samples[(size_t) i].setSample (0, s, 0.1f);
                lengths[(size_t) i] = 1000;
            }
        }

        void run (int blockSamples, const PadHit* hit = nullptr)
        {
            juce::AudioBuffer<float> out (2, blockSamples);
            out.clear();
            voices.processBlock (out, samples, lengths, lock, hit);
        }
    };
}

// Each pad starts and then runs 10 to 17 samples, so voice 0 has played 108 samples in the end and
// voice 7 only 17. All stay below 1000, so no voice has finished and the ninth hit has to take one
// over.
TEST (PadSampleVoices, TheNinthHitTakesOverTheVoiceThatPlayedLongest)
{
    PadFixture pads;
    for (int pad = 0; pad < 8; ++pad)
    {
        pads.voices.startPadVoice (pad % 8, 1.0f, false);
        pads.run (10 + pad);   // voice 0 has played the most
    }

    pads.voices.startPadVoice (3, 0.5f, false);
    EXPECT_EQ (pads.voices.getVoice (0).padIndex, 3);
    EXPECT_EQ (pads.voices.getVoice (0).playPosition, 0);
}

// With cutSelf the second hit on a pad restarts the voice that already plays it. Without it the
// hit takes another voice, and both sound together.
TEST (PadSampleVoices, CutSelfRestartsInOneVoiceWhileOverlapUsesTwo)
{
    for (bool cutSelf : { true, false })
    {
        PadFixture pads;
        pads.voices.startPadVoice (2, 1.0f, cutSelf);
        pads.voices.startPadVoice (2, 1.0f, cutSelf);
        int playing = 0;
        for (int v = 0; v < 8; ++v)
            playing += pads.voices.getVoice (v).padIndex == 2;
        EXPECT_EQ (playing, cutSelf ? 1 : 2);
    }
}

TEST (PadSampleVoices, PreviewOfTwelvePlaysTheBufferOfEightAndEmptyPadsNeverStart)
{
    PadFixture pads;
    // The request is an atomic that the next block picks up, so nothing starts before run() is
    // called.
    pads.voices.padPreviewRequest.store (12);
    pads.run (64);
    EXPECT_EQ (pads.voices.getVoice (0).padIndex, 8);

    PadFixture empty;
    // Only the length is set to 0 while the buffer keeps its 1000 samples, so it is the length
    // that decides whether a pad can start. A padIndex of -1 marks an idle voice.
    empty.lengths[4] = 0;
    const PadHit hit { 1, 4, 127, false };
    empty.run (64, &hit);
    EXPECT_EQ (empty.voices.getVoice (0).padIndex, -1);
}

TEST (PadSampleVoices, AShortSampleFinishesInOneBlockAndALockedBlockPauses)
{
    PadFixture pads;
    pads.lengths[1] = 100;
    pads.voices.startPadVoice (1, 1.0f, false);
    pads.run (512);
    EXPECT_EQ (pads.voices.getVoice (0).padIndex, -1);

    pads.voices.startPadVoice (0, 1.0f, false);
    // This same thread holds the lock while the block runs, so the block may only try it and not
    // wait. It leaves the voice at position 0 instead of ending it, and the next block plays on
    // from there.
    pads.lock.acquire();
    pads.run (64);
    EXPECT_EQ (pads.voices.getVoice (0).playPosition, 0);
    pads.lock.release();
    pads.run (64);
    EXPECT_EQ (pads.voices.getVoice (0).playPosition, 64);
}

//==================================================================================================
TEST (OutputMeters, MonoBuffersShowTheirPeakOnBothSides)
{
    OutputMeters meters;
    juce::AudioBuffer<float> mono (1, 32);
    mono.clear();
    // A negative sample, so the peak has to come from the absolute value.
    mono.setSample (0, 5, -0.4f);
    meters.measure (mono);
    EXPECT_FLOAT_EQ (meters.outputPeakLeft.load(), 0.4f);
    EXPECT_FLOAT_EQ (meters.outputPeakRight.load(), 0.4f);
    EXPECT_FLOAT_EQ (meters.outputPeak.load(), 0.4f);
}

TEST (OutputMeters, FeedbackRingsTakeOneMeanPerSixteenSamplesAndTheCounterWraps)
{
    OutputMeters meters;
    // The last value before the 32-bit counter wraps. Its place in a ring of 4096 is 4095, the
    // next is 0, and after two entries the counter reads 1, so the ring runs on across the wrap
    // without a gap.
    meters.feedbackWriteCounter.store (0xFFFFFFFFu);
    for (int i = 0; i < 8; ++i)
        meters.addVoiceInputSample (0.5f);

    juce::AudioBuffer<float> out (1, 32);
    for (int i = 0; i < 32; ++i)
        out.setSample (0, i, i < 16 ? 0.25f : 1.0f);
    meters.feedFeedbackRings (out);

    EXPECT_EQ (meters.feedbackWriteCounter.load(), 1u);
    EXPECT_FLOAT_EQ (meters.feedbackOutputRing[4095].load(), 0.25f);
    // Eight input samples of 0.5 give a mean of 0.5, so the sum is divided by the number that came
    // and not by 16. The second group had no input left and reads 0.
    EXPECT_FLOAT_EQ (meters.feedbackInputRing[4095].load(), 0.5f);
    EXPECT_FLOAT_EQ (meters.feedbackOutputRing[0].load(), 1.0f);
    EXPECT_FLOAT_EQ (meters.feedbackInputRing[0].load(), 0.0f);
}

TEST (ProcessLoadFigures, ShortBlocksAreNotMeasuredAndOverrunsRaiseTheScore)
{
    ProcessLoadFigures figures;
    // 15 samples at 48 kHz last about 0.3 ms, so 5 ms would be a gross overrun if it were
    // measured. The overrun count of 0 after the next block confirms that it was left out.
    figures.noteBlock (5.0, 15, 48000.0);
    EXPECT_EQ (figures.lastMeasuredBlockSize.load(), 0);

    figures.noteBlock (10.6, 512, 48000.0);   // the budget is 10.67 ms
    EXPECT_EQ (figures.overrunCount.load(), 0);
    figures.noteBlock (10.7, 512, 48000.0);
    EXPECT_EQ (figures.overrunCount.load(), 1);
    EXPECT_FLOAT_EQ (figures.loadScore.load(), 1.0f);
    EXPECT_FLOAT_EQ (figures.blockPeakMs.load(), 10.7f);
}
