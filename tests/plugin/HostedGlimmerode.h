// Loads the built VST3 bundle through JUCE's VST3 hosting, the way a DAW does, and offers the small
// parts of host behaviour (block loops, state chunks) that the plug-in tests share.
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <vector>

namespace glimmerode::hosting
{
juce::File builtBundle();

// Scans the bundle as a host's plug-in scanner does. Empty when the bundle holds no Glimmerode class.
std::unique_ptr<juce::PluginDescription> describeBundle (juce::AudioPluginFormatManager& formats,
                                                         juce::String& error);

// A format manager that knows VST3 only, so that every instance really goes through the VST3 bridge.
std::unique_ptr<juce::AudioPluginFormatManager> makeVst3FormatManager();

// One hosted plug-in with the format manager that created it; destroy it on the message thread.
struct HostedPlugin
{
    std::unique_ptr<juce::AudioPluginFormatManager> formats;
    std::unique_ptr<juce::PluginDescription> description;
    std::unique_ptr<juce::AudioPluginInstance> instance;
    juce::String error;

    static std::unique_ptr<HostedPlugin> load (double sampleRate = 44100.0, int blockSize = 512);
    std::unique_ptr<juce::AudioPluginInstance> createAnotherInstance (double sampleRate = 44100.0,
                                                                      int blockSize = 512);
};

// The parameter id a VST3 host sees for a JUCE string id: the wrapper hashes the string and clears
// the top bit so that hosts which treat ids as signed still accept it.
juce::String vst3ParameterIdFor (const juce::String& juceParameterId);

juce::AudioProcessorParameter* findParameterByVst3Id (juce::AudioPluginInstance&, const juce::String& juceParameterId);

// The processor's own state bytes inside the chunk that the hosted instance hands to the host: the
// component stream minus the private data that the VST3 wrapper appends after it.
juce::MemoryBlock processorBytesFromHostedState (const juce::MemoryBlock& hostedState);

// A host chunk whose component stream carries exactly these bytes, as a project file would.
juce::MemoryBlock hostedStateCarrying (const juce::MemoryBlock& processorBytes);

juce::MemoryBlock storeHostedState (juce::AudioPluginInstance&);

// Everything a host block loop has to check about one block.
struct BlockReport
{
    bool allSamplesFinite = true;
    int midiEventsOutsideBlock = 0;
    int midiEventsOut = 0;
};

// Runs `numBlocks` blocks of the prepared instance with a little MIDI traffic (notes with bends,
// pressure and CC 74 on MPE member channels) and alternating full and partial block lengths. With
// `feedSineToInputs` every enabled input channel carries a 220 Hz sine, as a sung voice would.
BlockReport runBlocksWithMidi (juce::AudioPluginInstance&, int maxBlockSize, int numBlocks,
                               bool feedSineToInputs = false);
} // namespace glimmerode::hosting
