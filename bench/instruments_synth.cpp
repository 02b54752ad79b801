// Built-in synthesizer render cost for the worst case: 15 voices, unison 7, LP 24 with drive and
// 16 modulation routes, at 48 kHz in 512-sample blocks.
#include "instruments/BuiltInSynth.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace
{
constexpr double kRate = 48000.0;
constexpr int kBlock = 512;

void addCounters (benchmark::State& state, double samples)
{
    using C = benchmark::Counter;
    state.counters["ns_per_sample"] = C (samples * 1.0e-9, C::kIsRate | C::kInvert);
    state.counters["core_at_48k"] = C (samples / kRate, C::kIsRate | C::kInvert);
}

std::unique_ptr<BuiltInSynth> makeWorstCasePatch()
{
    auto synth = std::make_unique<BuiltInSynth>();
    synth->setWaveform (1);
    synth->setUnison (7);
    synth->setFilterType (1);
    synth->setFilterDrive (0.8);
    synth->setFilterResonance (0.4);
    synth->setFilterCutoff (2000.0);
    synth->setFilterEnvAmount (2.0);
    synth->setGlide (0.05);
    for (int r = 0; r < 16; ++r)
        synth->addModRoute (r % 8, r / 2, 0.2, r % 2 == 0);
    for (int m = 0; m < 4; ++m)
        synth->setMacro (m, 0.3 + 0.1 * m);
    synth->prepare (kRate);
    return synth;
}

void synthWorstCase (benchmark::State& state)
{
    auto synth = makeWorstCasePatch();
    juce::MidiBuffer notes;
    for (int ch = 2; ch <= 16; ++ch)
    {
        notes.addEvent (juce::MidiMessage::noteOn (ch, 36 + 3 * ch, (juce::uint8) 100), 0);
        notes.addEvent (juce::MidiMessage::channelPressureChange (ch, 64), 0);
    }

    juce::AudioBuffer<float> buffer (2, kBlock);
    juce::MidiBuffer empty;
    synth->renderBlock (buffer, notes);

    // Per-block modulation the way MPE playback sends it: one bend and one slide per voice.
    juce::MidiBuffer expression;
    for (int ch = 2; ch <= 16; ++ch)
    {
        expression.addEvent (juce::MidiMessage::pitchWheel (ch, 8192 + 40 * ch), 64);
        expression.addEvent (juce::MidiMessage::controllerEvent (ch, 74, 40 + ch), 300);
    }

    double samples = 0.0;
    bool withExpression = false;
    for (auto _ : state)
    {
        synth->renderBlock (buffer, withExpression ? expression : empty);
        withExpression = ! withExpression;
        benchmark::DoNotOptimize (buffer.getReadPointer (0)[kBlock - 1]);
        samples += kBlock;
    }
    addCounters (state, samples);
}

// The same patch while all fifteen voices release (a long release with its default curve), the
// stage whose level follows a power curve sample by sample.
void synthWorstCaseReleasing (benchmark::State& state)
{
    auto synth = makeWorstCasePatch();
    synth->setRelease (10.0);
    constexpr int blocksPerNote = 400;
    constexpr int blocksHeld = 20;

    juce::MidiBuffer notesOn, notesOff, empty;
    for (int ch = 2; ch <= 16; ++ch)
    {
        notesOn.addEvent (juce::MidiMessage::noteOn (ch, 36 + 3 * ch, (juce::uint8) 100), 0);
        notesOff.addEvent (juce::MidiMessage::noteOff (ch, 36 + 3 * ch), 0);
    }

    juce::AudioBuffer<float> buffer (2, kBlock);
    double samples = 0.0;
    int block = 0;
    for (auto _ : state)
    {
        const auto phase = block++ % blocksPerNote;
        synth->renderBlock (buffer, phase == 0 ? notesOn : (phase == blocksHeld ? notesOff : empty));
        benchmark::DoNotOptimize (buffer.getReadPointer (0)[kBlock - 1]);
        samples += kBlock;
    }
    addCounters (state, samples);
}
}

BENCHMARK (synthWorstCase)->Unit (benchmark::kMicrosecond);
BENCHMARK (synthWorstCaseReleasing)->Unit (benchmark::kMicrosecond);
