// Side-by-side accuracy and speed of the voice pitch tracker and aubio's YIN tracker (Debian's
// aubio-tools, run as "aubiopitch -p yin") on the same generated files: harmonic tones with vibrato
// from 100 Hz to 950 Hz, with full, strong-second, missing-fundamental and odd-only spectra.
// Counters: voiced share, mean absolute error in cents on voiced frames (after the best time
// alignment of each tracker's frames), octave errors (frames off by more than 50 cents) and the
// analysis speed as a multiple of real time. The aubio benchmark is left out when aubiopitch is
// not installed; its time includes starting the process and reading the file. A tracker that finds
// no voiced frame stops its benchmark with an error.
#include "../tests/voice/TestAudioFiles.h"
#include "../tests/voice/TestSignals.h"
#include "BenchChecks.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <unistd.h>

namespace
{
constexpr double kRate = 48000.0;
constexpr int kHop = 128;
constexpr int kWindow = 1024;
constexpr double kSeconds = 6.0;
const char* const kAubio = "/usr/bin/aubiopitch";

struct TestTone
{
    testsignals::Tone tone;
    std::vector<float> samples;
    juce::File file;
};

// (time in samples, MIDI pitch; 0 = none) pairs of one tracker on one tone.
using Track = std::vector<std::pair<double, double>>;

struct Corpus
{
    Corpus()
    {
        const std::vector<std::vector<double>> spectra {
            {}, { 0.3, 1.0, 0.6, 0.4, 0.3, 0.2 }, { 0.0, 1.0, 0.8, 0.6, 0.4, 0.3 }, { 1.0, 0.0, 0.5, 0.0, 0.3, 0.0 },
        };
        for (double hz : { 100.0, 130.0, 196.0, 330.0, 523.0, 784.0, 950.0 })
            for (size_t s = 0; s < spectra.size(); ++s)
            {
                TestTone t;
                t.tone.f0 = hz;
                t.tone.harmonics = 12;
                t.tone.harmonicGains = spectra[s];
                t.tone.vibratoHz = 5.5;
                t.tone.vibratoCents = 40.0;
                t.tone.amplitude = 0.5;
                t.samples = testsignals::render (t.tone, kRate, (int) (kSeconds * kRate));
                t.file = temp.file ("tone_" + juce::String ((int) hz) + "_" + juce::String ((int) s) + ".wav");
                testfiles::write (t.file, testfiles::Format::wav, kRate, { t.samples }, 24);
                tones.push_back (std::move (t));
            }
    }
    testfiles::TempFolder temp;
    std::vector<TestTone> tones;
};

Corpus& corpus()
{
    static Corpus c;
    return c;
}

struct Score
{
    double frames = 0, voiced = 0, absCents = 0, octaveErrors = 0;
};

// Scores a track against the true pitch, trying time offsets so that each tracker is judged at
// its own best alignment; the first and last window are left out.
void score (const Track& track, const testsignals::Tone& tone, Score& total)
{
    Score best;
    double bestMean = 1e9;
    for (int offset = -2048; offset <= 2048; offset += 32)
    {
        Score s;
        for (const auto& [time, midi] : track)
        {
            if (time < 2 * kWindow || time > kSeconds * kRate - 2 * kWindow)
                continue;
            s.frames += 1;
            if (midi <= 0.0)
                continue;
            s.voiced += 1;
            const double cents = 100.0 * (midi - testsignals::hzToMidi (testsignals::pitchHzAt (tone, (time + offset) / kRate)));
            if (std::abs (cents) > 50.0)
                s.octaveErrors += 1;
            else
                s.absCents += std::abs (cents);
        }
        const double accurate = s.voiced - s.octaveErrors;
        const double mean = accurate > 0 ? s.absCents / accurate : 1e9;
        if (mean < bestMean)
        {
            bestMean = mean;
            best = s;
        }
    }
    total.frames += best.frames;
    total.voiced += best.voiced;
    total.absCents += best.absCents;
    total.octaveErrors += best.octaveErrors;
}

void report (benchmark::State& state, const Score& s, double audioSeconds, double analysisSeconds)
{
    state.counters["voiced_pct"] = 100.0 * s.voiced / std::max (1.0, s.frames);
    state.counters["mean_abs_cents"] = s.absCents / std::max (1.0, s.voiced - s.octaveErrors);
    state.counters["octave_errors"] = s.octaveErrors;
    state.counters["x_realtime"] = audioSeconds / std::max (1e-9, analysisSeconds);
    BenchChecks::producedSome (state, s.voiced, "voiced frames");
}

void BM_GlimmerodeTracker (benchmark::State& state)
{
    auto& c = corpus();
    for (auto _ : state)
    {
        Score total;
        double analysis = 0.0;
        for (const auto& t : c.tones)
        {
            // Read back from the file like the other tracker, then analyse it.
            juce::AudioFormatManager formats;
            formats.registerBasicFormats();
            const auto started = std::chrono::steady_clock::now();
            std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (t.file));
            std::vector<float> samples ((size_t) reader->lengthInSamples);
            float* channels[] = { samples.data() };
            reader->read (channels, 1, 0, (int) samples.size());
            auto tracker = std::make_unique<PitchTracker>();
            tracker->prepare (kRate, kHop);
            const auto frames = testsignals::analyseAll (*tracker, samples);
            analysis += std::chrono::duration<double> (std::chrono::steady_clock::now() - started).count();

            Track track;
            for (const auto& f : frames)
                track.emplace_back ((double) f.samplePos + kWindow / 2.0, f.pitch);
            score (track, t.tone, total);
        }
        state.SetIterationTime (analysis);
        report (state, total, kSeconds * (double) c.tones.size(), analysis);
    }
}
BENCHMARK (BM_GlimmerodeTracker)->Iterations (1)->UseManualTime()->Unit (benchmark::kMillisecond);

void BM_AubioYin (benchmark::State& state)
{
    auto& c = corpus();
    for (auto _ : state)
    {
        Score total;
        double analysis = 0.0;
        for (const auto& t : c.tones)
        {
            juce::ChildProcess aubio;
            const auto started = std::chrono::steady_clock::now();
            aubio.start (juce::StringArray { kAubio, "-i", t.file.getFullPathName(), "-p", "yin", "-B",
                                             juce::String (kWindow), "-H", juce::String (kHop), "-u", "midi", "-T", "samples" });
            const auto output = aubio.readAllProcessOutput();
            analysis += std::chrono::duration<double> (std::chrono::steady_clock::now() - started).count();

            Track track;
            for (const auto& line : juce::StringArray::fromLines (output))
            {
                const auto parts = juce::StringArray::fromTokens (line, " \t", "");
                if (parts.size() >= 2)
                    track.emplace_back (parts[0].getDoubleValue(), parts[1].getDoubleValue());
            }
            score (track, t.tone, total);
        }
        state.SetIterationTime (analysis);
        report (state, total, kSeconds * (double) c.tones.size(), analysis);
    }
}
// Without aubiopitch there is nothing to compare with: the benchmark is not registered at all.
[[maybe_unused]] const bool aubioRegistered = []
{
    if (access (kAubio, X_OK) != 0)
    {
        std::fprintf (stderr, "%s is not installed (Debian package aubio-tools): BM_AubioYin is left out\n", kAubio);
        return false;
    }
    benchmark::RegisterBenchmark ("BM_AubioYin", BM_AubioYin)->Iterations (1)->UseManualTime()->Unit (benchmark::kMillisecond);
    return true;
}();
} // namespace
