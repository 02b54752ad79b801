// The live voice chain on one core: input conditioning (the recorder's audio-thread side), the
// pitch tracker at the live hop of 128 and the voice engine with every route on, over sung notes
// with vibrato and gaps at 48 kHz. The "realtime" counter is seconds of audio per second of work.
#include "BenchChecks.h"
#include "voice/InputRecorder.h"
#include "voice/VoiceEngine.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace
{
constexpr double kRate = 48000.0;
constexpr int kBlock = 256;

std::vector<float> sungPhrase()
{
    std::vector<float> out;
    double phase = 0.0;
    for (double midi : { 55.0, 59.0, 62.0, 67.0, 64.0, 60.0 })
    {
        const double f0 = 440.0 * std::pow (2.0, (midi - 69.0) / 12.0);
        for (int i = 0; i < (int) (0.4 * kRate); ++i)
        {
            const double f = f0 * std::pow (2.0, 0.25 / 12.0 * std::sin (2.0 * 3.14159265 * 5.5 * i / kRate));
            phase += 2.0 * 3.14159265 * f / kRate;
            double v = 0.0;
            for (int k = 1; k <= 6; ++k)
                v += std::sin (k * phase) / k;
            out.push_back ((float) (0.25 * v));
        }
        out.insert (out.end(), (size_t) (0.1 * kRate), 0.0f);
    }
    return out;
}
} // namespace

static void liveChainConditioningTrackerEngine (benchmark::State& state)
{
    const auto phrase = sungPhrase();
    InputRecorder recorder;
    recorder.autoGain = true;
    recorder.prepare (kRate, false);

    PitchTracker tracker;
    tracker.prepare (kRate, 128);
    VoiceEngine engine;
    int messages = 0;
    engine.prepare (kRate, 128, 48.0, [&messages] (const juce::MidiMessage&) { ++messages; });
    for (int r = 0; r < VoiceEngine::numRoutes; ++r)
        engine.routeOnFlag (r) = true;

    PitchTracker::Frame frame;
    std::int64_t samples = 0;
    for (auto _ : state)
    {
        for (size_t start = 0; start + kBlock <= phrase.size(); start += kBlock)
        {
            const float* channels[] = { phrase.data() + start };
            recorder.pushHostInput (channels, 1, kBlock);
            for (int i = 0; i < kBlock; ++i)
                if (tracker.pushSample (phrase[start + (size_t) i], frame))
                {
                    engine.timeBase.store ((std::int64_t) (start + (size_t) i));
                    engine.processFrame (frame);
                }
            samples += kBlock;
        }
    }
    benchmark::DoNotOptimize (messages);
    BenchChecks::producedSome (state, messages, "MIDI messages");
    state.counters["realtime"] = benchmark::Counter ((double) samples / kRate, benchmark::Counter::kIsRate);
}
BENCHMARK (liveChainConditioningTrackerEngine)->Unit (benchmark::kMillisecond);
