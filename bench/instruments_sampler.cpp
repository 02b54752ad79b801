// Built-in sampler costs: rendering 15 voices with cubic reads, loading a 10-second and a
// 10-minute file, and root detection on each.
#include "instruments/BuiltInSampler.h"
#include "instruments/SampleRootDetection.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <benchmark/benchmark.h>

#include <cmath>
#include <map>
#include <memory>

namespace
{
constexpr double kRate = 48000.0;
constexpr int kBlock = 512;

// Both channels get the same 220 Hz sine at half scale. One second holds exactly 220 cycles, so
// one-second pieces join without a jump, and 220 Hz is MIDI note 57, the root that rootDetection
// expects.
juce::AudioBuffer<float> tone (int seconds)
{
    juce::AudioBuffer<float> b (2, seconds * (int) kRate);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < b.getNumSamples(); ++i)
            b.setSample (c, i, 0.5f * (float) std::sin (2.0 * 3.14159265358979323846 * 220.0 * i / kRate));
    return b;
}

// Stereo 16-bit WAV files written once per run into the temp folder.
const juce::File& fileOfSeconds (int seconds)
{
    static std::map<int, juce::File> files;
    // A new map entry starts as an empty File, which marks a length not yet written. The returned
    // reference stays valid when other lengths are added, since std::map never moves its elements.
    auto& file = files[seconds];
    if (file == juce::File())
    {
        file = juce::File::getSpecialLocation (juce::File::tempDirectory)
                   .getChildFile ("glimmerode-bench-" + juce::String (seconds) + "s.wav");
        // A JUCE file stream appends to an existing file, so a leftover from an earlier run has to
        // go first.
        file.deleteFile();
        juce::WavAudioFormat wav;
        auto stream = file.createOutputStream();
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), kRate, 2, 16, {}, 0));
        // The writer now owns the stream and deletes it, so the unique_ptr must let go.
        stream.release();
        // Repeating one second keeps memory small even for the 600-second file.
        const auto oneSecond = tone (1);
        for (int s = 0; s < seconds; ++s)
            writer->writeFromAudioSampleBuffer (oneSecond, 0, oneSecond.getNumSamples());
    }
    return file;
}

void addCounters (benchmark::State& state, double samples)
{
    using C = benchmark::Counter;
    // A rate divides by elapsed time and kInvert flips it to time per unit: 512 samples in 51.2 µs
    // give 100 ns per sample, and 51.2 µs over 10.67 ms of audio gives a core share of 0.0048.
    state.counters["ns_per_sample"] = C (samples * 1.0e-9, C::kIsRate | C::kInvert);
    state.counters["core_at_48k"] = C (samples / kRate, C::kIsRate | C::kInvert);
}

void samplerFifteenCubicVoices (benchmark::State& state)
{
    auto sampler = std::make_unique<BuiltInSampler>();
    if (sampler->loadSampleFile (fileOfSeconds (10).getFullPathName()).failed())
    {
        state.SkipWithError ("load failed");
        return;
    }
    sampler->setInterpolation (1);
    sampler->setFilterType (1);
    sampler->setFilterDrive (0.8);
    sampler->setFilterCutoff (3000.0);
    sampler->setLoopMode (2);
    sampler->setLoopPoints (1000, 400000);
    sampler->prepare (kRate);

    juce::MidiBuffer notes;
    // Channels 2 to 16 hold one note each, 46 up to 88 in steps of three. No note-off follows, so
    // the timed blocks need no further events.
    for (int ch = 2; ch <= 16; ++ch)
        notes.addEvent (juce::MidiMessage::noteOn (ch, 40 + 3 * ch, (juce::uint8) 100), 0);
    juce::AudioBuffer<float> buffer (2, kBlock);
    juce::MidiBuffer empty;
    // The note-ons are handled here, outside the timed loop.
    sampler->renderBlock (buffer, notes);

    double samples = 0.0;
    for (auto _ : state)
    {
        sampler->renderBlock (buffer, empty);
        benchmark::DoNotOptimize (buffer.getReadPointer (0)[kBlock - 1]);
        samples += kBlock;
    }
    addCounters (state, samples);
}

void sampleLoad (benchmark::State& state)
{
    const auto path = fileOfSeconds ((int) state.range (0)).getFullPathName();
    BuiltInSampler sampler;
    juce::AudioBuffer<float> buffer (2, 64);
    juce::MidiBuffer empty;
    for (auto _ : state)
    {
        if (sampler.loadSampleFile (path).failed())
            state.SkipWithError ("load failed");
        state.PauseTiming();
        // Two blocks let the replaced record be freed by the next load.
        sampler.renderBlock (buffer, empty);
        sampler.renderBlock (buffer, empty);
        state.ResumeTiming();
    }
}

void rootDetection (benchmark::State& state)
{
    // At 600 seconds this is 28.8 million frames per channel, about 230 MB of floats, built before
    // timing starts.
    const auto audio = tone ((int) state.range (0));
    int root = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize (root = SampleRootDetection::detectRootNote (audio, audio.getNumSamples(), kRate));
    if (root != 57)
        state.SkipWithError ("unexpected root");
}
}

BENCHMARK (samplerFifteenCubicVoices)->Unit (benchmark::kMicrosecond);
BENCHMARK (sampleLoad)->Arg (10)->Arg (600)->Unit (benchmark::kMillisecond)->Iterations (3);
BENCHMARK (rootDetection)->Arg (10)->Arg (600)->Unit (benchmark::kMillisecond);
