// The live voice chain on its three threads at once: an audio thread feeding sung blocks into the
// recorder and draining the engine's MIDI from a multi-producer ring, the analysis thread running
// the voice engine, and the message thread changing engine settings and route curves and replacing
// the frame callback. Built with ThreadSanitizer as well, where any race fails it.
#include "TestSignals.h"
#include "processor/MultiProducerRing.h"
#include "voice/InputRecorder.h"
#include "voice/VoiceEngine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <thread>
#include <vector>

namespace
{
/** The frame callback the editor installs: every frame runs through the engine on its time base. */
void playFramesThroughEngine (InputRecorder& recorder, VoiceEngine& engine)
{
    recorder.setFrameCallback ([&engine, &recorder] (const PitchTracker::Frame& frame)
    {
        engine.timeBase.exchange (recorder.lastFrameCaptureEnd.load (std::memory_order_acquire));
        engine.processFrame (frame);
    });
}

/** The live chain as the stand-alone app wires it: the recorder's frames run through the engine,
    whose MIDI goes into the ring the audio thread drains. */
struct LiveVoiceChain
{
    explicit LiveVoiceChain (double rate)
    {
        recorder.hopSamples = 128;
        engine.prepare (rate, 128, 48.0, [this] (const juce::MidiMessage& m) { ring.push (m); });
        playFramesThroughEngine (recorder, engine);
    }

    InputRecorder recorder;
    VoiceEngine engine;
    MultiProducerRing<juce::MidiMessage, 256> ring;
};
/** The tone sung on each note in turn, each for noteSeconds and followed by gapSeconds of silence. */
std::vector<float> sungPhrase (testsignals::Tone tone, double rate, std::initializer_list<double> notes, double noteSeconds, double gapSeconds)
{
    std::vector<float> song;
    for (double midi : notes)
    {
        tone.f0 = 440.0 * std::pow (2.0, (midi - 69.0) / 12.0);
        const auto note = testsignals::render (tone, rate, (int) (noteSeconds * rate));
        song.insert (song.end(), note.begin(), note.end());
        song.insert (song.end(), (size_t) (gapSeconds * rate), 0.0f);
    }
    return song;
}
} // namespace

TEST (VoiceLiveChainThreads, audioAnalysisAndMessageThreadsShareTheChainWithoutRaces)
{
    constexpr double rate = 48000.0;
    constexpr int block = 256;
    LiveVoiceChain chain (rate);
    auto& recorder = chain.recorder;
    auto& engine = chain.engine;
    auto& ring = chain.ring;

    const auto installCallback = [&] { playFramesThroughEngine (recorder, engine); };
    ASSERT_TRUE (recorder.prepare (rate, true));

    testsignals::Tone tone;
    tone.harmonics = 6;
    tone.vibratoHz = 5.0;
    tone.vibratoCents = 30.0;
    const auto song = sungPhrase (tone, rate, { 57.0, 62.0, 65.0, 60.0 }, 0.25, 0.08);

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

// The message thread ends the voice's note (a take that finishes, a file that pauses) while the
// analysis thread runs frames through the engine and the monitor's notes mute comes and goes. The
// note is the analysis thread's: it ends between two frames, and the synth is left with nothing
// sounding once the voice has stopped.
TEST (VoiceLiveChainThreads, theMessageThreadEndsTheVoiceNoteBetweenFramesWhileTheVoiceGoesOn)
{
    constexpr double rate = 48000.0;
    constexpr int block = 256;
    LiveVoiceChain chain (rate);
    auto& recorder = chain.recorder;
    auto& engine = chain.engine;
    auto& ring = chain.ring;
    ASSERT_TRUE (recorder.prepare (rate, true));

    testsignals::Tone tone;
    tone.harmonics = 6;
    const auto song = sungPhrase (tone, rate, { 57.0, 62.0, 65.0, 60.0, 57.0, 64.0 }, 0.2, 0.0);

    // Notes the synth was told to start and not yet to end.
    std::vector<int> sounding;
    int noteOns = 0;
    const auto drain = [&]
    {
        ring.drain ([&] (const juce::MidiMessage& m)
        {
            if (m.isNoteOn())
            {
                ++noteOns;
                sounding.push_back (m.getNoteNumber());
            }
            else if (m.isNoteOff())
            {
                if (const auto it = std::find (sounding.begin(), sounding.end(), m.getNoteNumber()); it != sounding.end())
                    sounding.erase (it);
            }
        });
    };

    std::atomic<bool> done { false };
    std::thread audio ([&]
    {
        for (size_t start = 0; start + block <= song.size(); start += block)
        {
            const float* channels[] = { song.data() + start };
            recorder.pushHostInput (channels, 1, block);
            std::this_thread::sleep_for (std::chrono::microseconds (1500));
        }
        done = true;
    });

    for (int round = 0; ! done; ++round)
    {
        // A note ends now and then, as takes and file pauses end it; the mute comes and goes.
        if (round % 20 == 10 && engine.getHeldNote() >= 0)
            recorder.runBetweenFrames ([&engine] { engine.releaseHeldNote (1024); });
        if (round % 10 == 5)
            engine.muteNotes.store ((round / 10) % 4 == 1);
        std::this_thread::sleep_for (std::chrono::milliseconds (4));
        drain();
    }
    audio.join();
    recorder.stop();
    recorder.setFrameCallback ({});
    engine.releaseHeldNote (1024);
    drain();

    EXPECT_GT (noteOns, 0);
    EXPECT_TRUE (sounding.empty()) << sounding.size() << " notes left sounding, the first " << sounding.front();
}
