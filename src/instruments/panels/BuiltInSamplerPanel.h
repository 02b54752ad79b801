// The page of the built-in sampler inside the instrument shell. For now it names the engine; its
// controls come with the sampler's panels. Message thread.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class BuiltInSampler;

class BuiltInSamplerPanel : public juce::Component
{
public:
    /** Stores the processor's sampler and repaints. */
    void setEngine (BuiltInSampler* engine);
    BuiltInSampler* getEngine() const noexcept { return sampler; }
    void paint (juce::Graphics& g) override;

    std::function<void()> onBack;
    std::function<void()> onSwitchToSynth;

private:
    BuiltInSampler* sampler = nullptr;
};
