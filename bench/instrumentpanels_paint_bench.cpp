// Speed of the built-in instrument pages' paint passes. The synthesizer page repaints every 33 ms
// while a note sounds: measured at 1x and 2x with every voice sounding, routes and live dots on.
// The sampler's waveform view scans every visible frame on each paint (every 50 ms): measured at
// full view for a 10-second and a 10-minute sample.
#include "instrumentpanels/BuiltInSamplerPanel.h"
#include "instrumentpanels/BuiltInSynthPanel.h"
#include "instruments/BuiltInSampler.h"
#include "instruments/BuiltInSynth.h"
#include "instruments/SynthModRoute.h"
#include "settings/UserSettings.h"

#include <benchmark/benchmark.h>
#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_events/juce_events.h>

#include <cmath>
#include <memory>

/** Reaches the waveform painter alone (the panel keeps it private). */
class BuiltInSamplerPanelTestAccess
{
public:
    static void paintWaveform (BuiltInSamplerPanel& panel, juce::Graphics& g, const BuiltInSamplerSample& sample)
    {
        panel.drawWaveformView (g, 10.0f, 44.0f, 940.0f, 100.0f, sample);
    }
};

namespace
{
constexpr double kRate = 44100.0;

void initialiseJuceOnce()
{
    // Left alive at exit: shutting the framework down after the other statics have gone crashes.
    static auto* juceInit = new juce::ScopedJuceInitialiser_GUI();
    juce::ignoreUnused (juceInit);
    UserSettings::instance().uiScale = 100;
}

/** Every voice sounding: 14 member channels and the monophonic channel, with expression. */
void soundEveryVoice (BuiltInSynth& synth)
{
    synth.prepare (kRate);
    synth.setUnison (7);
    synth.setFilterCutoff (1500.0);
    synth.setFilterResonance (0.4);
    synth.setSustain (0.7);
    for (int source = modSourceMacro1; source <= modSourceSlide; ++source)
        synth.addModRoute (source, (source * 3) % numSynthModTargets, 0.4, source % 2 == 1);

    juce::MidiBuffer midi;
    for (int channel = BuiltInSynth::firstMemberChannel; channel <= BuiltInSynth::monoChannel; ++channel)
    {
        midi.addEvent (juce::MidiMessage::channelPressureChange (channel, 4 * channel), 0);
        midi.addEvent (juce::MidiMessage::controllerEvent (channel, 74, 5 * channel), 0);
        midi.addEvent (juce::MidiMessage::noteOn (channel, 40 + 2 * channel, (juce::uint8) (40 + 5 * channel)), 0);
    }
    juce::AudioBuffer<float> buffer (2, 512);
    for (int block = 0; block < 8; ++block)
    {
        synth.renderBlock (buffer, midi);
        midi.clear();
    }
}

void synthPanelFrame (benchmark::State& state)
{
    initialiseJuceOnce();
    const auto factor = (int) state.range (0);
    BuiltInSynth synth;
    soundEveryVoice (synth);
    BuiltInSynthPanel panel;
    panel.setEngine (&synth);
    panel.setBounds (0, 0, 960 * factor, 756 * factor);
    juce::Image image (juce::Image::ARGB, panel.getWidth(), panel.getHeight(), true);

    for (auto _ : state)
    {
        juce::Graphics g (image);
        panel.paint (g);
    }

    state.SetLabel (std::to_string (factor) + "x, " + std::to_string (BuiltInSynth::numVoices) + " voices, 7 routes");
}

/** A sampler holding a decaying tone of the given length, decoded from a file as a user loads it. */
struct LoadedSampler
{
    explicit LoadedSampler (int seconds)
    {
        const auto frames = (int) (seconds * kRate);
        file = juce::File::createTempFile (".wav");
        juce::AudioBuffer<float> audio (1, frames);
        auto* x = audio.getWritePointer (0);
        for (int i = 0; i < frames; ++i)
            x[i] = 0.7f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 110.0 * i / kRate) * (float) ((i % 44100) / 44100.0);

        juce::WavAudioFormat wav;
        std::unique_ptr<juce::OutputStream> stream (file.createOutputStream().release());
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), kRate, 1, 16, {}, 0));
        stream.release();
        writer->writeFromAudioSampleBuffer (audio, 0, frames);
        writer.reset();
        sampler.loadSampleFile (file.getFullPathName());
    }

    ~LoadedSampler()
    {
        sampler.releaseSampleSlots();
        file.deleteFile();
    }

    juce::File file;
    BuiltInSampler sampler;
};

/** Paints the sampler page holding a sample of range(0) seconds: the waveform view alone, or the whole page. */
void paintSampler (benchmark::State& state, bool wholePage)
{
    initialiseJuceOnce();
    LoadedSampler loaded ((int) state.range (0));
    BuiltInSamplerPanel panel;
    panel.setEngine (&loaded.sampler);
    panel.setBounds (0, 0, 960, 600);
    juce::Image image (juce::Image::ARGB, 960, 600, true);
    const auto& sample = *loaded.sampler.getCurrentSample();

    for (auto _ : state)
    {
        juce::Graphics g (image);
        if (wholePage)
            panel.paint (g);
        else
            BuiltInSamplerPanelTestAccess::paintWaveform (panel, g, sample);
    }

    state.SetLabel ((wholePage ? "whole page, " : "waveform view, ") + std::to_string (state.range (0))
                    + " s at 44.1 kHz, whole sample in view");
}

void waveformViewFrame (benchmark::State& state) { paintSampler (state, false); }
void samplerPanelFrame (benchmark::State& state) { paintSampler (state, true); }
} // namespace

BENCHMARK (synthPanelFrame)->Arg (1)->Arg (2)->Unit (benchmark::kMillisecond);
BENCHMARK (waveformViewFrame)->Arg (10)->Arg (600)->Unit (benchmark::kMillisecond);
BENCHMARK (samplerPanelFrame)->Arg (10)->Arg (600)->Unit (benchmark::kMillisecond);
