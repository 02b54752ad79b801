// The spectrogram and its notes: one analysis pass per minute of audio at every window size and
// the BLEND of five (with the memory the result matrices take), the picture of the largest scan
// with the strongest blur (message thread), the note analysis per 1,000 columns (worker) and a
// traced path over four beats (every drag step, message thread).
#include "voice/AudioToNotes.h"
#include "voice/SpectrogramScanner.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>

namespace
{
// Times the path from audio to picture and notes on one synthetic minute of melody. The audio and
// one analysed pass of it are function-local statics, built on first use and then shared. The pass
// benchmarks analyse the audio directly, while the picture, extraction and trace benchmarks start
// from the cached pass, so that the analysis stays out of their timing. Counters report sizes and
// note counts next to the times.
constexpr double kRate = 44100.0;

/** A minute of a voice-like line: a note every half second with three harmonics and vibrato. */
const std::vector<float>& minuteOfMelody()
{
    static const std::vector<float> audio = []
    {
        std::vector<float> out ((size_t) (60.0 * kRate));
        double phase = 0.0;
        for (size_t i = 0; i < out.size(); ++i)
        {
            const double t = (double) i / kRate;
            // The cast applies before the remainder: at t = 6.5 s, 13 % 12 gives 1 and the note is
            // 56. The line climbs twelve semitones in six seconds and then starts again at 55.
            const int note = 55 + (int) (t * 2.0) % 12;
            const double hz = 440.0 * std::pow (2.0, (note - 69 + 0.2 * std::sin (2.0 * juce::MathConstants<double>::pi * 5.5 * t)) / 12.0);
            // The phase is accumulated rather than computed from t, so the wave stays continuous
            // when the note changes or the vibrato bends it. A jump would add a click, which
            // spreads energy across the spectrum.
            phase += 2.0 * juce::MathConstants<double>::pi * hz / kRate;
            // The three amplitudes add up to 0.7, so the sum stays within full scale.
            out[i] = (float) (0.4 * std::sin (phase) + 0.2 * std::sin (2.0 * phase) + 0.1 * std::sin (3.0 * phase));
        }
        return out;
    }();
    return audio;
}

// The context keeps a pointer to the settings, not a copy, so the caller's settings must outlive
// it.
SpectrogramScanner::PassContext contextFor (const SpectrogramScanner::Settings& settings)
{
    SpectrogramScanner::PassContext context;
    context.sampleRate = kRate;
    context.settings = &settings;
    return context;
}

// Counts the elements in use, not the capacity of the vectors, so spare room they have reserved is
// left out.
size_t matrixBytes (const SpectrogramScanner::PassResult& pass)
{
    return (pass.magnitudes.size() + pass.columnPeaks.size()) * sizeof (float);
}

void analysePassPerMinute (benchmark::State& state)
{
    const int detail = (int) state.range (0);
    const auto& audio = minuteOfMelody();
    SpectrogramScanner::Settings settings;
    settings.detail = detail;
    const auto context = contextFor (settings);
    const int window = SpectrogramScanner::windowSize (detail);
    // The result lives outside the loop and is handed to each pass again, so later iterations can
    // reuse its storage.
    SpectrogramScanner::PassResult pass;
    for (auto _ : state)
    {
        SpectrogramScanner::analysePass (audio.data(), (std::int64_t) audio.size(), context, window,
                                         SpectrogramScanner::fftOrder (detail), SpectrogramScanner::hopSize (window, 2),
                                         0.0f, 1.0f, pass);
        benchmark::DoNotOptimize (pass.magnitudes.data());
    }
    state.counters["columns"] = pass.columnCount;
    // Megabytes here are 1e6 bytes. The audio is included: 2,646,000 floats add about 10.6 MB to
    // the matrices.
    state.counters["result_MB"] = (double) (matrixBytes (pass) + audio.size() * sizeof (float)) / 1e6;
}
// The range runs through the five single-window details, and the count is fixed at two because one
// pass over a minute is already long enough to time.
BENCHMARK (analysePassPerMinute)->DenseRange (0, 4)->Unit (benchmark::kMillisecond)->Iterations (2);

void blendPerMinute (benchmark::State& state)
{
    const auto& audio = minuteOfMelody();
    SpectrogramScanner::Settings settings;
    settings.detail = SpectrogramScanner::kDetailBlend;
    settings.blendMode = (int) state.range (0);
    const auto context = contextFor (settings);
    std::vector<SpectrogramScanner::PassResult> passes (5);
    SpectrogramScanner::PassResult blended;
    for (auto _ : state)
    {
        for (int k = 0; k < 5; ++k)
        {
            // Window and FFT order rise together, since 512 << k equals 2 to the power 9 + k: k =
            // 0 gives 512 and order 9, k = 4 gives 8,192 and order 13. Changing one without the
            // other breaks that match. The hop is a quarter of the window, from 128 to 2,048.
            const int window = 512 << k;
            SpectrogramScanner::analysePass (audio.data(), (std::int64_t) audio.size(), context, window, 9 + k,
                                             std::max (64, window / 4), 0.0f, 1.0f, passes[(size_t) k]);
        }
        SpectrogramScanner::blendPasses (passes, settings, nullptr, blended);
        benchmark::DoNotOptimize (blended.magnitudes.data());
    }
    // The five passes are still held when the blend is made, so the peak is their sum plus the
    // blend and the audio.
    size_t bytes = matrixBytes (blended) + audio.size() * sizeof (float);
    for (const auto& p : passes)
        bytes += matrixBytes (p);
    state.counters["columns"] = blended.columnCount;
    state.counters["peak_MB"] = (double) bytes / 1e6;
}
BENCHMARK (blendPerMinute)->DenseRange (0, 2)->Unit (benchmark::kMillisecond)->Iterations (1);

// Analysed once, on the first call, with a window of 512 and a hop of 128. Callers fetch it before
// their timed loops, so whichever benchmark runs first pays for it off the clock.
const SpectrogramScanner::PassResult& minuteAtDetail4()
{
    static const SpectrogramScanner::PassResult pass = []
    {
        SpectrogramScanner::Settings settings;
        SpectrogramScanner::PassResult p;
        const auto& audio = minuteOfMelody();
        SpectrogramScanner::analysePass (audio.data(), (std::int64_t) audio.size(), contextFor (settings), 512, 9, 128,
                                         0.0f, 1.0f, p);
        return p;
    }();
    return pass;
}

void renderLargestImageWithBlur2 (benchmark::State& state)
{
    // The widest picture a scan hands over: 8,192 columns, the minute's columns repeated.
    const auto& pass = minuteAtDetail4();
    constexpr int kColumns = 8192;
    const auto rows = (size_t) SpectrogramScanner::kRows;
    std::vector<float> magnitudes ((size_t) kColumns * rows);
    for (size_t c = 0; c < (size_t) kColumns; ++c)
    {
        // Magnitudes lie column after column, kRows values each, so a column starts at its index
        // times the row count. The remainder wraps the source: with a pass of 5,000 columns,
        // column 6,000 would copy column 1,000.
        const size_t from = (c % (size_t) pass.columnCount) * rows;
        std::copy (pass.magnitudes.begin() + (std::ptrdiff_t) from, pass.magnitudes.begin() + (std::ptrdiff_t) (from + rows),
                   magnitudes.begin() + (std::ptrdiff_t) (c * rows));
    }
    SpectrogramScanner::Settings settings;
    settings.blur = 2.0f;
    // The work buffer and image are kept across iterations, as the renderer takes both by
    // reference and can use them again.
    std::vector<float> work;
    juce::Image image;
    for (auto _ : state)
        SpectrogramScanner::renderImage (magnitudes, kColumns, settings, work, image);
    state.counters["columns"] = kColumns;
}
BENCHMARK (renderLargestImageWithBlur2)->Unit (benchmark::kMillisecond);

// The end beat follows from the column count, so a shortened input still has the right beat width
// per column. The matrices are passed whole, and columns must not exceed what the pass holds.
AudioToNotesInput inputOf (const SpectrogramScanner::PassResult& pass, int columns)
{
    return makeAudioToNotesInput (pass.magnitudes, pass.columnPeaks, columns, pass.firstBeat,
                                  pass.firstBeat + columns * pass.columnWidthBeats, 120.0);
}

void extractPer1000Columns (benchmark::State& state)
{
    const auto& pass = minuteAtDetail4();
    const auto input = inputOf (pass, 1000);
    size_t notes = 0;
    for (auto _ : state)
        notes = extractNotesFromSpectrogram (input, {}, nullptr, {}).size();
    state.counters["notes"] = (double) notes;
}
BENCHMARK (extractPer1000Columns)->Unit (benchmark::kMillisecond);

void traceOverFourBeats (benchmark::State& state)
{
    const auto& pass = minuteAtDetail4();
    const auto input = inputOf (pass, pass.columnCount);
    const double columnsPerBeat = 1.0 / pass.columnWidthBeats;
    // The first value of each point is a column, so beats are converted: at 0.01 beats per column
    // there are 100 columns to a beat, and the path visits columns 100, 300 and 500.
    const std::vector<TracePoint> path { { 100.0, 60.0 }, { 100.0 + 2.0 * columnsPerBeat, 64.0 }, { 100.0 + 4.0 * columnsPerBeat, 62.0 } };
    size_t notes = 0;
    for (auto _ : state)
        notes = traceNotesAlongPath (input, {}, path, 1.5).size();
    state.counters["columns"] = 4.0 * columnsPerBeat;
    state.counters["notes"] = (double) notes;
}
BENCHMARK (traceOverFourBeats)->Unit (benchmark::kMillisecond);
}
