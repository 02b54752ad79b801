// VoiceEngine::processFrame with a full kit (eight pads of twelve templates) and every route on,
// over a scripted stream of sung notes, gaps and percussive hits.
#include "voice/VoiceEngine.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
// Feeds the engine a fixed, repeatable stream, so that the timed loop holds little besides the
// engine's own work. Frames are built once in rounds of 256: sung, silent, a short hit, silent
// again. The benchmark prepares the engine with a counting callback, turns on the routes and
// triggers, publishes a kit of random templates, and then passes one frame per iteration.
std::vector<PitchTracker::Frame> scriptedFrames()
{
    std::vector<PitchTracker::Frame> frames (4096);
    juce::Random random (3);
    for (size_t i = 0; i < frames.size(); ++i)
    {
        auto& f = frames[i];
        const int phase = (int) (i % 256);
        const bool singing = phase < 180, hit = phase >= 200 && phase < 206;
        // The note rises a semitone per round and starts again after twelve: round 0 sings 55,
        // round 11 sings 66, round 12 sings 55. The sine adds a vibrato of 0.2 semitones.
        f.pitch = singing ? 55.0f + (float) ((i / 256) % 12) + 0.2f * std::sin ((float) i * 0.05f) : 0.0f;
        f.confidence = singing ? 0.9f : 0.1f;
        f.level = singing ? 0.2f : (hit ? 0.3f : 0.001f);
        f.peak = singing ? 0.3f : (hit ? 0.5f : 0.002f);
        f.peakIndex = 512;
        f.brightness = random.nextFloat();
        f.jaw = random.nextFloat();
        f.tongue = random.nextFloat();
        f.growl = random.nextFloat();
        f.noise = random.nextFloat() * 0.2f;
        f.formantClarity = random.nextFloat();
        f.punch = hit ? 0.8f : 0.0f;
        f.clip = 0.0f;
        for (auto& s : f.shape)
            s = random.nextFloat();
        f.shapeValid = true;
    }
    return frames;
}
} // namespace

static void processFrameFullKitAllRoutes (benchmark::State& state)
{
    VoiceEngine engine;
    int messages = 0;
    engine.prepare (48000.0, 128, 48.0, [&messages] (const juce::MidiMessage&) { ++messages; });
    for (int r = 0; r < VoiceEngine::numRoutes; ++r)
        engine.routeOnFlag (r) = true;
    engine.triggersActive = true;

    TriggerKitPad kit[TriggerKitPad::kMaxPads];
    // Fixed seeds keep the kit and frames the same from run to run, so timings can be compared.
    juce::Random random (5);
    for (auto& pad : kit)
    {
        pad.hasTemplate = true;
        pad.templateCount = TriggerKitPad::kMaxTemplates;
        for (auto& t : pad.templates)
            for (auto& v : t)
                v = random.nextFloat();
    }
    engine.publishTriggerKit (kit, TriggerKitPad::kMaxPads);

    const auto frames = scriptedFrames();
    size_t i = 0;
    for (auto _ : state)
    {
        engine.processFrame (frames[i]);
        // Wraps after 4,096 frames, which is sixteen whole rounds, so the stream restarts on a
        // round boundary.
        i = (i + 1) % frames.size();
    }
    benchmark::DoNotOptimize (messages);
    state.SetItemsProcessed (state.iterations());
}
BENCHMARK (processFrameFullKitAllRoutes);
