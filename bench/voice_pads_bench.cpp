// The trigger kit rebuilt from eight full pads (every take of teaching does it), one calibration
// frame, and kit files of eight full pads written and read.
#include "voice/VoiceCalibration.h"
#include "voice/VoiceEngine.h"
#include "voice/pads/KitFile.h"
#include "voice/pads/TriggerKitSync.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace
{
// Measures the work around trigger pads and calibration on synthetic data. One set of full pads,
// with random features and a decaying tone as the audio of each take, serves both the kit sync and
// the file round trip. The calibration benchmark needs no pads: it gets past a quiet lead-in
// first, then alternates held and quiet frames.
std::vector<TriggerPad> fullPads()
{
    std::vector<TriggerPad> pads ((size_t) TriggerPad::kMaxPads);
    juce::Random random (7);
    for (size_t p = 0; p < pads.size(); ++p)
    {
        auto& pad = pads[p];
        pad.name = "Pad " + juce::String ((int) p);
        pad.takeCount = pad.tmplN = TriggerPad::kMaxTakes;
        for (int t = 0; t < TriggerPad::kMaxTakes; ++t)
        {
            for (auto& f : pad.bank[(size_t) t])
                f = random.nextFloat();
            pad.takeBr[(size_t) t] = random.nextFloat();
            pad.takeDb[(size_t) t] = -20.0f * random.nextFloat();
            pad.takeAudio[(size_t) t].setSize (1, 12000);
            // A sine that fades by exp(-6) over the 12,000 samples, to about 0.25% of its starting
            // amplitude, so the audio has the form of a struck sound.
            for (int i = 0; i < 12000; ++i)
                pad.takeAudio[(size_t) t].setSample (0, i, 0.5f * std::sin (0.03f * (float) i) * std::exp (-0.0005f * (float) i));
            pad.takeAudioValid[(size_t) t] = true;
        }
    }
    return pads;
}
} // namespace

static void BM_SyncTriggerKit8x12 (benchmark::State& state)
{
    const auto pads = fullPads();
    VoiceEngine engine;
    for (auto _ : state)
        syncTriggerKit (pads, true, engine);
}
BENCHMARK (BM_SyncTriggerKit8x12)->Unit (benchmark::kMicrosecond);

static void BM_CalibrationProcessFrame (benchmark::State& state)
{
    VoiceCalibration calibration;
    calibration.begin();
    PitchTracker::Frame quiet;
    quiet.level = 0.001f;
    // Quiet frames go in before the timed loop, so that the loop starts from a calibration that
    // has already been fed its silence. The restart below repeats the same lead-in.
    for (int i = 0; i < 1200; ++i)
        calibration.processFrame (quiet, 128000.0, 128);

    PitchTracker::Frame voiced;
    voiced.level = 0.1f;
    voiced.confidence = 0.9f;
    voiced.pitch = 57.0f;
    voiced.f1Hz = 500.0f;
    voiced.f2Hz = 1500.0f;
    voiced.shapeValid = true;
    int n = 0;
    for (auto _ : state)
    {
        // Holds of 500 frames and pauses of 130, as a singer gives them.
        calibration.processFrame (n % 630 < 500 ? voiced : quiet, 128000.0, 128);
        // After twenty rounds of hold and pause (12,600 frames) the calibration starts over, so a
        // long run keeps measuring a session of bounded length. The restart is kept off the clock,
        // and n returns to 0 so that the next round begins with a full hold.
        if (++n == 630 * 20)
        {
            state.PauseTiming();
            calibration.begin();
            for (int i = 0; i < 1200; ++i)
                calibration.processFrame (quiet, 128000.0, 128);
            n = 0;
            state.ResumeTiming();
        }
    }
}
BENCHMARK (BM_CalibrationProcessFrame);

static void BM_KitSaveAndLoad8FullPads (benchmark::State& state)
{
    const auto pads = fullPads();
    const auto file = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("glimmerode_bench_kit.glkit");
    std::vector<TriggerPad> back;
    for (auto _ : state)
    {
        // Both calls use the same path, so each read takes in the file from the write just before
        // it, and one iteration times the pair.
        writeKitFile (file, pads, 44100.0);
        readKitFile (file, back, 44100.0);
    }
    // The size has to be read before the file is deleted.
    state.counters["bytes"] = (double) file.getSize();
    file.deleteFile();
}
BENCHMARK (BM_KitSaveAndLoad8FullPads)->Unit (benchmark::kMillisecond);
