// What the voice settings hand the analysis thread without a lock, exercised from two threads at
// once (the ThreadSanitizer program runs these too): the trigger kit, teaching captures, and a
// quick calibration begun again while frames still arrive.
#include "voice/VoiceCalibration.h"
#include "voice/VoiceEngine.h"
#include "voice/pads/TriggerKitSync.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
/** Pads whose every value carries the generation, so that a copy mixing two kits shows. */
std::vector<TriggerPad> padsOfGeneration (int generation)
{
    std::vector<TriggerPad> pads ((size_t) TriggerPad::kMaxPads);
    for (auto& pad : pads)
    {
        // The remainder keeps the value within MIDI's 0 to 127. Neighbouring generations always
        // differ, 99 giving 99 and 100 giving 0, though a value returns after a hundred kits.
        pad.note = generation % 100;
        pad.takeCount = pad.tmplN = 3;
        // Fills as many takes as takeCount and tmplN announce, so these three numbers must change
        // together. Each take is shifted one step: feature 6 is 0.16 in take 0 and, as 7 % 7 is 0,
        // 0.10 in take 1.
        for (int t = 0; t < 3; ++t)
        {
            for (int i = 0; i < TriggerPad::kFeatures; ++i)
                pad.bank[(size_t) t][(size_t) i] = 0.1f + 0.01f * (float) ((i + t) % 7);
            pad.takeBr[(size_t) t] = 0.3f;
        }
    }
    return pads;
}
} // namespace

TEST (VoiceHandOver, aReaderNeverSeesAHalfCopiedKitWhileSyncsRepeat)
{
    VoiceEngine engine;
    std::atomic<bool> stop { false };
    std::atomic<int> consistent { 0 }, torn { 0 };

    std::thread reader ([&]
    {
        VoiceEngine::TriggerKit kit {};
        int count = 0;
        while (! stop.load())
        {
            // A refused read is simply tried again and counts as neither consistent nor torn.
            if (! engine.readTriggerKit (kit, count))
                continue;
            bool same = true;
            for (int p = 1; p < count; ++p)
                same = same && kit[(size_t) p].note == kit[0].note;
            (same ? consistent : torn).fetch_add (1);
        }
    });

    for (int generation = 0; generation < 300; ++generation)
        syncTriggerKit (padsOfGeneration (generation), true, engine);
    // All 300 syncs may finish before the reader has run at all. Waiting for one consistent read
    // keeps the torn count of zero from passing on no evidence.
    while (consistent.load() == 0)
        std::this_thread::yield();
    stop.store (true);
    reader.join();
    EXPECT_EQ (torn.load(), 0);
    EXPECT_TRUE (engine.triggersActive.load());
}

TEST (VoiceHandOver, teachingCapturesArriveWholeOrNotAtAll)
{
    VoiceEngine engine;
    std::atomic<bool> stop { false };
    std::thread analysis ([&]
    {
        TeachCapture c;
        // One value fills every field of a capture and rises by one for the next, so fields taken
        // from two captures would compare unequal.
        for (float v = 0.0f; ! stop.load(); v += 1.0f)
        {
            std::fill (std::begin (c.features), std::end (c.features), v);
            c.peakLevel = c.identityLevel = c.brightness = v;
            engine.publishTeachCapture (c);
            std::this_thread::yield();
        }
    });

    int whole = 0;
    // The five second limit ends the loop if reads keep failing; the count checked after the join
    // then fails the test instead of hanging it.
    const auto giveUp = juce::Time::getMillisecondCounter() + 5000;
    while (whole < 200 && juce::Time::getMillisecondCounter() < giveUp)
    {
        TeachCapture c;
        int seq = 0;
        if (engine.teachCapture.read (engine.teachCaptureSeq, c, seq))
        {
            ++whole;
            for (float f : c.features)
                ASSERT_EQ (f, c.brightness);
        }
    }
    stop.store (true);
    analysis.join();
    EXPECT_EQ (whole, 200);
}

TEST (VoiceHandOver, beginAfterCancelWaitsForTheFrameStillRunning)
{
    VoiceCalibration c;
    c.begin();
    PitchTracker::Frame quiet;
    quiet.level = 0.001f;
    // At 128 samples a frame and 128000 samples a second each frame lasts 1 ms, so this is 1.2
    // seconds of quiet, enough to reach the voice stage before the second thread starts.
    for (int i = 0; i < 1200; ++i)
        c.processFrame (quiet, 128000.0, 128);
    ASSERT_EQ (c.mode.load(), VoiceCalibration::kVoice);

    std::atomic<bool> stop { false };
    std::thread analysis ([&]
    {
        PitchTracker::Frame f;
        f.level = 0.1f;
        f.confidence = 0.9f;
        f.pitch = 57.0f;
        f.f1Hz = 500.0f;
        f.f2Hz = 1500.0f;
        while (! stop.load())
            c.processFrame (f, 128000.0, 128);
    });

    // The other thread keeps sending voiced frames, so a cancel can land in the middle of one.
    // Whatever that frame still does, the calibration must be running once begin returns.
    for (int i = 0; i < 200; ++i)
    {
        c.cancel();
        c.begin();
        EXPECT_TRUE (c.isRunning());
    }
    stop.store (true);
    analysis.join();
}
