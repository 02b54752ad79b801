// Printing a 10-minute voice take's controller routes into lanes (hop 128 at 48 kHz, 120 bpm:
// 225,000 frames over 1,200 beats) with four lane routes on, through the editor as a take ends.
#include "BenchChecks.h"
#include "RollBenchSupport.h"

#include "editor/GlimmerodeAudioProcessorEditor.h"
#include "processor/GlimmerodeAudioProcessor.h"
#include "voice/VoiceEngine.h"
#include "voice/VoiceFrameIn.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{
// Builds a long synthetic take and times how the editor turns its controller values into lanes.
// The take is made once. The processor and its editor are then set up with four routes, each aimed
// at its own controller number, and the print rates are set for 120 bpm before the first print.
// Every iteration starts from an empty set of lanes, so the counters read after the loop describe
// the last print alone.
constexpr double kRate = 48000.0;
constexpr int kHop = 128;
constexpr double kMinutes = 10.0;

std::vector<VoiceFrameIn> tenMinuteTake()
{
    const int count = (int) (kMinutes * 60.0 * kRate / kHop);
    // At 120 bpm a second holds two beats, so a frame of 128 / 48,000 s lasts about 0.00533 beats.
    const double beatsPerFrame = kHop / kRate * 2.0;
    std::vector<VoiceFrameIn> frames ((size_t) count);
    for (int i = 0; i < count; ++i)
    {
        auto& f = frames[(size_t) i];
        f.beat = i * beatsPerFrame;
        // Blocks of 150 frames (0.4 s) come in fours, three voiced and one silent: frames 0 to 449
        // are voiced, 450 to 599 are not.
        const bool voiced = (i / 150) % 4 != 3;
        f.pitch = voiced ? 60.0f + (float) ((i / 150) % 12) : 0.0f;
        f.confidence = voiced ? 0.9f : 0.0f;
        f.level = voiced ? 0.2f + 0.1f * std::sin ((float) i * 0.01f) : 0.001f;
        f.peak = f.level * 1.6f;
        f.brightness = 0.5f + 0.4f * std::sin ((float) i * 0.003f);
        f.growl = 0.3f + 0.3f * std::sin ((float) i * 0.002f);
        f.noise = 0.2f + 0.2f * std::sin ((float) i * 0.005f);
    }
    return frames;
}
} // namespace

static void printTenMinuteTakeLanes (benchmark::State& state)
{
    RollBenchSupport::initialiseJuceOnce();
    const auto take = tenMinuteTake();
    GlimmerodeAudioProcessor processor;
    std::unique_ptr<GlimmerodeAudioProcessorEditor> editor (dynamic_cast<GlimmerodeAudioProcessorEditor*> (processor.createEditor()));
    auto& engine = editor->getVoiceEngine();
    const std::pair<int, int> routes[] = { { VoiceEngine::routeLoud, 11 }, { VoiceEngine::routeMouth, 1 },
                                           { VoiceEngine::routeGrowl, 16 }, { VoiceEngine::routeNoise, 17 } };
    for (const auto& [route, cc] : routes)
    {
        engine.routeOnFlag (route).store (true);
        engine.routeTarget (route).store (cc);
    }
    editor->updatePrintRates (120.0);

    for (auto _ : state)
    {
        // Clearing the lanes is kept off the clock. Without it, later iterations would print over
        // lanes left by the one before and measure a different job.
        state.PauseTiming();
        std::vector<CCLane> none;
        processor.getNoteSequence().setCCLanes (none);
        state.ResumeTiming();
        editor->printVoiceLanes (take);
    }
    state.counters["frames"] = (double) take.size();
    state.counters["lanes"] = (double) processor.getNoteSequence().getCCLanes().size();
    BenchChecks::producedSome (state, (double) processor.getNoteSequence().getCCLanes().size(), "lanes");
    // The editor was created by the processor and must go first, while the processor still exists;
    // the engine reference is not used after this.
    editor.reset();
}
BENCHMARK (printTenMinuteTakeLanes)->Unit (benchmark::kMillisecond)->Iterations (3);
