// Processors made as the stand-alone application makes them, for tests of the paths that only the
// stand-alone window takes. Header-only so that every test program can use it.
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace glimmerode::testing
{
/** While it lives, processors are made as the stand-alone wrapper makes them. */
struct StandaloneWrapper
{
    StandaloneWrapper() { set (juce::AudioProcessor::wrapperType_Standalone); }
    ~StandaloneWrapper() { set (juce::AudioProcessor::wrapperType_Undefined); }

    static void set (juce::AudioProcessor::WrapperType type)
    {
        juce::PluginHostType::jucePlugInClientCurrentWrapperType = type;
        juce::AudioProcessor::setTypeOfNextNewPlugin (type);
    }
};
} // namespace glimmerode::testing
