// The live voice chain on its three threads at once: an audio thread feeding sung blocks into the
// recorder and draining the engine's MIDI from a multi-producer ring, the analysis thread running
// the voice engine, and the message thread changing engine settings and route curves and replacing
// the frame callback. Built with ThreadSanitizer as well, where any race fails it.
#include "TestSignals.h"
#include "processor/MultiProducerRing.h"
#include "voice/InputRecorder.h"
#include "voice/VoiceEngine.h"

#include <gtest/gtest.h>

#include <thread>

TEST (VoiceLiveChainThreads, audioAnalysisAndMessageThreadsShareTheChainWithoutRaces)
{
    constexpr double rate = 48000.0;
    constexpr int block = 256;
    InputRecorder recorder;
    VoiceEngine engine;
    MultiProducerRing<juce::MidiMessage, 256> ring;
    recorder.hopSamples = 128;

    const auto installCallback = [&]
    {
        recorder.setFrameCallback ([&engine, &recorder] (const PitchTracker::Frame& frame)
        {
            engine.timeBase.exchange (recorder.lastFrameCaptureEnd.load (std::memory_order_acquire));
            engine.processFrame (frame);
        });
    };
    engine.prepare (rate, 128, 48.0, [&ring] (const juce::MidiMessage& m) { ring.push (m); });
    installCallback();
    ASSERT_TRUE (recorder.prepare (rate, true));

    testsignals::Tone tone;
    tone.harmonics = 6;
    tone.vibratoHz = 5.0;
    tone.vibratoCents = 30.0;
    std::vector<float> song;
    for (double midi : { 57.0, 62.0, 65.0, 60.0 })
    {
        tone.f0 = 440.0 * std::pow (2.0, (midi - 69.0) / 12.0);
        const auto note = testsignals::render (tone, rate, (int) (0.25 * rate));
        song.insert (song.end(), note.begin(), note.end());
        song.insert (song.end(), (size_t) (0.08 * rate), 0.0f);
    }

    std::atomic<bool> done { false };
    std::atomic<int> noteOns { 0 };
    std::thread audio ([&]
    {
        for (size_t start = 0; start + block <= song.size(); start += block)
        {
            const float* channels[] = { song.data() + start };
            recorder.pushHostInput (channels, 1, block);
            ring.drain ([&noteOns] (const juce::MidiMessage& m) { noteOns += m.isNoteOn() ? 1 : 0; });
            std::this_thread::sleep_for (std::chrono::microseconds (1500));
        }
        done = true;
    });

    for (int round = 0; ! done; ++round)
    {
        engine.autoTuneAmount.store ((round % 2) == 0 ? 1.0f : 0.5f);
        engine.tuneScaleMask.store ((round % 3) == 0 ? 0xAB5 : 0xFFF);
        engine.routeOnFlag (VoiceEngine::routeGrowl).store ((round % 2) == 1);
        const float curve[] = { 0.0f, (round % 2) == 0 ? 0.8f : 0.2f, 1.0f };
        publishCurve33 (engine.getRouteCurve (VoiceEngine::routeGrowl), curve, 3);
        if (round % 10 == 5)
        {
            recorder.setFrameCallback ({});
            installCallback();
        }
        std::this_thread::sleep_for (std::chrono::milliseconds (3));
    }
    audio.join();
    recorder.stop();
    ring.drain ([&noteOns] (const juce::MidiMessage& m) { noteOns += m.isNoteOn() ? 1 : 0; });

    EXPECT_GT (noteOns.load(), 0);
}
