// The spectrogram panel on a ten-minute file, scanned once by the real scanner (its 512-sample
// analysis keeps 8,192 columns): what one slider drag step costs (the panel sets the value and the
// scanner re-renders what that value changes), and what one Brush trace step costs (the copies of
// the magnitudes it takes, then the traced path, on a one- and a ten-minute file), both on the
// message thread, against a 16 ms frame.
#include "pianoroll/panels/ScanPanelLayouts.h"
#include "voice/AudioToNotes.h"
#include "voice/SpectrogramScanner.h"

#include <benchmark/benchmark.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <map>

namespace
{
constexpr double kRate = 44100.0;
constexpr int kTenMinutes = 600;
constexpr double kTempo = 120.0;

/** A melody of two-second steps over two octaves with its octave, written as a 16-bit WAV. */
juce::File writeMelody (const juce::File& file, int seconds)
{
    const int total = (int) (seconds * kRate);
    juce::AudioBuffer<float> audio (1, total);
    auto* out = audio.getWritePointer (0);
    double phase = 0.0;
    for (int i = 0; i < total; ++i)
    {
        const double t = (double) i / kRate;
        const int note = 48 + (int) (t * 0.5) % 24;
        phase += 2.0 * juce::MathConstants<double>::pi * 440.0 * std::pow (2.0, (note - 69) / 12.0) / kRate;
        out[i] = (float) (0.4 * std::sin (phase) + 0.2 * std::sin (2.0 * phase));
    }
    file.deleteFile();
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (new juce::FileOutputStream (file), kRate, 1, 16, {}, 0));
    if (writer != nullptr)
        writer->writeFromAudioSampleBuffer (audio, 0, total);
    return file;
}

/** A scanner after one scan of a file of the given length, made once per length and kept for the
    whole run. */
SpectrogramScanner& scanned (int seconds)
{
    static std::map<int, SpectrogramScanner*> scanners;
    if (const auto found = scanners.find (seconds); found != scanners.end())
        return *found->second;

    const auto file = writeMelody (juce::File::getSpecialLocation (juce::File::tempDirectory)
                                       .getChildFile ("glimmerode_scan_bench_" + juce::String (seconds) + "s.wav"), seconds);
    auto* s = new SpectrogramScanner();
    s->startScan (file.getFullPathName(), kTempo, 0.0);
    while (s->isScanning())
        juce::Thread::sleep (20);
    file.deleteFile();
    scanners[seconds] = s;
    return *s;
}

/** One drag step of the slider `state.range(0)`: the value moves to the next of 64 positions and
    the picture is re-rendered when the panel asks for it, as the roll's drag does. */
void rebuildPerSliderStep (benchmark::State& state)
{
    auto& scanner = scanned (kTenMinutes);
    const int slider = (int) state.range (0);
    float smoothing = 0.09f, quantize = 0.22f;
    std::atomic<bool> audioOnly { false };
    const ScanPanels::SliderTargets targets { scanner, smoothing, quantize, audioOnly };
    const SpectrogramScanner::Settings defaults;
    scanner.settings = defaults;
    scanner.rebuildImage();

    int step = 0;
    for (auto _ : state)
    {
        if (ScanPanels::setSliderPosition (slider, (float) (++step % 64) / 63.0f, targets))
            scanner.rebuildImage();
    }
    scanner.settings = defaults;
    state.SetLabel (ScanPanels::sliderLabel (slider));
    state.counters["columns"] = scanner.getColumnCount();
    state.counters["budget_ms"] = 16.0;
}
BENCHMARK (rebuildPerSliderStep)
    ->Arg (ScanPanels::thresholdSlider)->Arg (ScanPanels::opacitySlider)->Arg (ScanPanels::brightnessSlider)
    ->Arg (ScanPanels::focusSlider)->Arg (ScanPanels::blurSlider)->Arg (ScanPanels::chokeSlider)
    ->Unit (benchmark::kMillisecond);

/** One Brush drag step over the spectrogram: the copies the trace takes under the scanner's lock,
    then the notes along a path over four beats. */
void traceStep (benchmark::State& state)
{
    auto& scanner = scanned ((int) state.range (0));
    const double columnsPerBeat = scanner.getColumnCount() / (scanner.getEndBeat() - scanner.getStartBeat());
    const double x0 = scanner.getColumnCount() / 2.0;
    const std::vector<TracePoint> path { { x0, 60.0 }, { x0 + 2.0 * columnsPerBeat, 64.0 }, { x0 + 4.0 * columnsPerBeat, 62.0 } };
    size_t notes = 0;
    for (auto _ : state)
    {
        const auto magnitudes = scanner.copyMagnitudes();
        const auto peaks = scanner.copyColumnPeaks();
        const auto input = makeAudioToNotesInput (magnitudes, peaks, scanner.getColumnCount(), scanner.getStartBeat(),
                                                  scanner.getEndBeat(), scanner.getTempo());
        notes = traceNotesAlongPath (input, {}, path, 1.5).size();
    }
    state.counters["notes"] = (double) notes;
    state.counters["columns"] = scanner.getColumnCount();
    state.counters["budget_ms"] = 16.0;
}
BENCHMARK (traceStep)->ArgName ("seconds")->Arg (60)->Arg (kTenMinutes)->Unit (benchmark::kMillisecond);
} // namespace
