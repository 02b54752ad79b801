// The page of the built-in synthesizer inside the instrument shell. For now it names the engine;
// its controls come with the synthesizer's panels. Message thread.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class BuiltInSynth;

class BuiltInSynthPanel : public juce::Component
{
public:
    /** Stores the processor's synthesizer and repaints. */
    void setEngine (BuiltInSynth* engine);
    BuiltInSynth* getEngine() const noexcept { return synth; }
    void paint (juce::Graphics& g) override;

    bool midiOutputEnabled = true;
    std::function<void()> onBack;
    std::function<void()> onSwitchToSampler;
    std::function<void()> onMidiSettings;

private:
    BuiltInSynth* synth = nullptr;
};
