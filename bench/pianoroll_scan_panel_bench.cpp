// The spectrogram panel on a ten-minute file (the analysis keeps its first 65,536 hops in 8,192
// columns): what one slider step costs (the picture rendered again from the stored magnitudes) and
// what one Brush trace step costs on a one- and a ten-minute file (the copy of the magnitudes it
// takes, then the traced path), both on the message thread, against a 16 ms frame.
#include "voice/AudioToNotes.h"
#include "voice/SpectrogramScanner.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <map>
#include <utility>
#include <vector>

namespace
{
constexpr double kRate = 44100.0;
constexpr int kTenMinutes = 600;

/** The analysis of a file of the given length, made once per length. */
const SpectrogramScanner::PassResult& analysed (int seconds)
{
    static std::map<int, SpectrogramScanner::PassResult> passes;
    if (const auto found = passes.find (seconds); found != passes.end())
        return found->second;

    auto pass = [seconds]
    {
        std::vector<float> audio ((size_t) (seconds * kRate));
        double phase = 0.0;
        for (size_t i = 0; i < audio.size(); ++i)
        {
            const double t = (double) i / kRate;
            const int note = 48 + (int) (t * 2.0) % 24;
            phase += 2.0 * juce::MathConstants<double>::pi * 440.0 * std::pow (2.0, (note - 69) / 12.0) / kRate;
            audio[i] = (float) (0.4 * std::sin (phase) + 0.2 * std::sin (2.0 * phase));
        }

        SpectrogramScanner::Settings settings;
        SpectrogramScanner::PassContext context;
        context.sampleRate = kRate;
        context.settings = &settings;
        SpectrogramScanner::PassResult p;
        SpectrogramScanner::analysePass (audio.data(), (std::int64_t) audio.size(), context, 512, 9, 128, 0.0f, 1.0f, p);
        return p;
    }();
    return passes.emplace (seconds, std::move (pass)).first->second;
}

void rebuildPerSliderStep (benchmark::State& state)
{
    const auto& pass = analysed (kTenMinutes);
    SpectrogramScanner::Settings settings;
    settings.blur = 0.8f;   // the default: one smoothing pass and the choke
    std::vector<float> work;
    juce::Image image;
    int step = 0;
    for (auto _ : state)
    {
        settings.thresholdDb = -90.0f + 0.9f * (float) (step++ % 100);
        SpectrogramScanner::renderImage (pass.magnitudes, pass.columnCount, settings, work, image);
    }
    state.counters["columns"] = pass.columnCount;
    state.counters["budget_ms"] = 16.0;
}
BENCHMARK (rebuildPerSliderStep)->Unit (benchmark::kMillisecond);

void traceStep (benchmark::State& state)
{
    const auto& pass = analysed (static_cast<int> (state.range (0)));
    const double columnsPerBeat = 1.0 / pass.columnWidthBeats;
    const double from = pass.columnCount / 2.0;
    const std::vector<TracePoint> path { { from, 60.0 }, { from + 2.0 * columnsPerBeat, 64.0 }, { from + 4.0 * columnsPerBeat, 62.0 } };
    size_t notes = 0;
    for (auto _ : state)
    {
        const auto magnitudes = pass.magnitudes;   // the step's copy, as taken under the scanner's lock
        const auto peaks = pass.columnPeaks;
        const auto input = makeAudioToNotesInput (magnitudes, peaks, pass.columnCount, pass.firstBeat,
                                                  pass.firstBeat + pass.columnCount * pass.columnWidthBeats, 120.0);
        notes = traceNotesAlongPath (input, {}, path, 1.5).size();
    }
    state.counters["notes"] = (double) notes;
    state.counters["columns"] = pass.columnCount;
    state.counters["budget_ms"] = 16.0;
}
BENCHMARK (traceStep)->ArgName ("seconds")->Arg (60)->Arg (kTenMinutes)->Unit (benchmark::kMillisecond);
} // namespace
