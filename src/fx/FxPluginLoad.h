// What the effect slots and the MIDI generator share when they load a plug-in from its file: the
// description the formats find in the file, and the setup a newly created instance gets.
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace FxPluginLoad
{
    constexpr int kChannels = 2;
    constexpr double kFallbackSampleRate = 44100.0;
    constexpr int kFallbackBlockSize = 512;

    /** The first plug-in found in the file by the first format that claims it; null when none. */
    std::unique_ptr<juce::PluginDescription> firstDescriptionIn (const juce::File& file, juce::AudioPluginFormatManager& formats);

    /** The message a load reports when the file holds no plug-in. */
    juce::String noPluginMessage (const juce::File& file);

    /** Creates the instance asynchronously at the rate and block size (with fallbacks for an
        unprepared host). */
    void createAsync (juce::AudioPluginFormatManager& formats, const juce::PluginDescription& description,
                      double sampleRate, int blockSize, juce::AudioPluginFormat::PluginCreationCallback completion);

    /** Two inputs and two outputs at the rate and block size; prepared at once when `prepare`. */
    void configure (juce::AudioPluginInstance& instance, double sampleRate, int blockSize, bool prepare);

    /** The instance's state as base-64 text, and back (an empty or undecodable text sets nothing). */
    juce::String stateText (juce::AudioPluginInstance& instance);
    void applyStateText (juce::AudioPluginInstance& instance, const juce::String& text);
}
