// The spectrogram panel on a ten-minute file (the analysis keeps its first 65,536 hops in 8,192
// columns): what one slider step costs (the picture rendered again from the stored magnitudes) and
// what one Brush trace step costs (the copy of the magnitudes it takes, then the traced path), both
// on the message thread, against a 16 ms frame.
#include "voice/AudioToNotes.h"
#include "voice/SpectrogramScanner.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace
{
constexpr double kRate = 44100.0;
constexpr double kSeconds = 600.0;

const SpectrogramScanner::PassResult& tenMinutes()
{
    static const SpectrogramScanner::PassResult pass = []
    {
        std::vector<float> audio ((size_t) (kSeconds * kRate));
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
    return pass;
}

void rebuildPerSliderStep (benchmark::State& state)
{
    const auto& pass = tenMinutes();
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
    const auto& pass = tenMinutes();
    const double columnsPerBeat = 1.0 / pass.columnWidthBeats;
    const std::vector<TracePoint> path { { 4000.0, 60.0 }, { 4000.0 + 2.0 * columnsPerBeat, 64.0 }, { 4000.0 + 4.0 * columnsPerBeat, 62.0 } };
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
    state.counters["budget_ms"] = 16.0;
}
BENCHMARK (traceStep)->Unit (benchmark::kMillisecond);
} // namespace
