// Speed of the voice analyser on one core: the full per-frame analysis (level, spectrum, LPC
// envelope, vowel match, formants, pitch, growl, punch) and the pitch search alone, as frames per
// second and as a multiple of real time at 48 kHz for the live hop (128) and the default hop (256).
#include "../tests/voice/TestSignals.h"
#include "BenchChecks.h"

#include <benchmark/benchmark.h>

namespace
{
constexpr double kRate = 48000.0;

// A sung /a/ at 130 Hz with vibrato: voiced, so every stage of the analysis runs.
std::vector<float> voiceSignal()
{
    static const std::vector<float> signal = []
    {
        testsignals::Tone tone;
        tone.f0 = 130.0;
        tone.harmonics = 80;
        tone.vowel = &testsignals::vowels()[2];
        tone.vibratoHz = 5.0;
        tone.vibratoCents = 30.0;
        return testsignals::render (tone, kRate, 96000);
    }();
    return signal;
}

VowelTemplateSet fiveTemplates()
{
    VowelTemplateSet set;
    set.count = 5;
    for (int k = 0; k < 5; ++k)
    {
        for (int g = 0; g < 16; ++g)
            set.shapes[k][g] = (g % 5 == k) ? 0.5f : -0.1f;
        set.label[k] = k;
        set.jaw[k] = set.tongue[k] = 0.2f * (float) k;
    }
    return set;
}

void reportRealTime (benchmark::State& state, double framesPerIteration)
{
    const double frames = framesPerIteration * (double) state.iterations();
    state.counters["frames_per_s"] = benchmark::Counter (frames, benchmark::Counter::kIsRate);
    // Real time needs rate / hop frames per second.
    state.counters["x_realtime_hop128"] = benchmark::Counter (frames * 128.0 / kRate, benchmark::Counter::kIsRate);
    state.counters["x_realtime_hop256"] = benchmark::Counter (frames * 256.0 / kRate, benchmark::Counter::kIsRate);
}

// The live path: one hop of new samples per iteration, each producing one full frame.
void BM_FullFrameAnalysis (benchmark::State& state)
{
    const bool late = state.range (0) != 0;
    const auto signal = voiceSignal();
    auto tracker = std::make_unique<PitchTracker>();
    tracker->prepare (kRate, 128);
    tracker->templateSets[0] = fiveTemplates();
    tracker->activeTemplateSet = 0;
    tracker->lateAnalysisEnabled = late;
    PitchTracker::Frame frame;
    size_t pos = 0;
    for (int i = 0; i < 1024; ++i)
        tracker->pushSample (signal[pos++], frame);

    std::int64_t produced = 0;
    for (auto _ : state)
    {
        for (int i = 0; i < 128; ++i)
        {
            produced += tracker->pushSample (signal[pos], frame) ? 1 : 0;
            pos = pos + 1 == signal.size() ? 0 : pos + 1;
        }
        benchmark::DoNotOptimize (frame);
    }
    reportRealTime (state, (double) produced / (double) std::max<std::int64_t> (1, state.iterations()));
    if (BenchChecks::producedSome (state, (double) produced, "frames"))
        BenchChecks::producedSome (state, frame.pitch, "pitch in the sung signal");
    state.SetLabel (late ? "with late shape" : "without late shape");
}
BENCHMARK (BM_FullFrameAnalysis)->Arg (0)->Arg (1);

// The pitch search alone (level, NSDF, key maxima, choice, refinement) on one full-rate window.
void BM_PitchOnly (benchmark::State& state)
{
    const auto signal = voiceSignal();
    auto tracker = std::make_unique<PitchTracker>();
    tracker->prepare (kRate, 1024);
    PitchTracker::Frame frame;
    std::vector<PitchTracker::Frame> ignored;
    ignored.reserve (4);
    tracker->pushSamples (signal.data(), 2048, ignored);
    for (auto _ : state)
    {
        tracker->analysePitchOnly (frame);
        benchmark::DoNotOptimize (frame);
    }
    reportRealTime (state, 1.0);
    BenchChecks::producedSome (state, frame.pitch, "pitch in the sung signal");
}
BENCHMARK (BM_PitchOnly);

// The offline file analysis: decimation 4, hop 256, samples through the whole feed.
void BM_OfflineFeed (benchmark::State& state)
{
    const auto signal = voiceSignal();
    auto tracker = std::make_unique<PitchTracker>();
    tracker->prepare (kRate, 256);
    tracker->decimation = 4;
    std::vector<PitchTracker::Frame> frames;
    frames.reserve (signal.size() / 256 + 8);
    for (auto _ : state)
    {
        frames.clear();
        tracker->pushSamples (signal.data(), (int) signal.size(), frames);
        benchmark::DoNotOptimize (frames.data());
    }
    const double seconds = (double) signal.size() / kRate * (double) state.iterations();
    state.counters["x_realtime"] = benchmark::Counter (seconds, benchmark::Counter::kIsRate);
    BenchChecks::producedSome (state, (double) frames.size(), "frames");
}
BENCHMARK (BM_OfflineFeed)->Unit (benchmark::kMillisecond);
} // namespace
