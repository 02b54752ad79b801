// A plug-in instance with a settable latency, standing in for a hosted effect.
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// The latency is only reported: processBlock leaves the audio and MIDI as they came, so nothing is
// really delayed. A test can thus tell a host's latency bookkeeping apart from any change to the
// signal.
class FakeEffectPlugin : public juce::AudioPluginInstance
{
public:
    explicit FakeEffectPlugin (int latency)
        : juce::AudioPluginInstance (BusesProperties().withInput ("In", juce::AudioChannelSet::stereo())
                                                      .withOutput ("Out", juce::AudioChannelSet::stereo()))
    {
        // Set once here; neither preparing the plug-in nor restoring a state changes it
        // afterwards.
        setLatencySamples (latency);
    }

    void fillInPluginDescription (juce::PluginDescription& d) const override { d.name = "Fake Effect"; }
    const juce::String getName() const override { return "Fake Effect"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    // Overriding the float version hides the base class's other processBlock overload, which the
    // using declaration brings back into view.
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    using juce::AudioPluginInstance::processBlock;
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    // Null agrees with hasEditor returning false; the two have to change together.
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}
};
