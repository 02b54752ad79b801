/*
 * Finds the plug-in in a file, creates it asynchronously, sets it up for playback and turns its
 * state into text and back. The functions keep no state of their own: a description from the
 * lookup feeds the creation, and the finished instance is then configured by its new owner.
 */
#include "fx/FxPluginLoad.h"

namespace FxPluginLoad
{
std::unique_ptr<juce::PluginDescription> firstDescriptionIn (const juce::File& file, juce::AudioPluginFormatManager& formats)
{
    juce::OwnedArray<juce::PluginDescription> found;
    for (auto* format : formats.getFormats())
    {
        if (! format->fileMightContainThisPluginType (file.getFullPathName()))
            continue;
        format->findAllTypesForFile (found, file.getFullPathName());
        // The first format that yields a result wins. The description is copied because the array
        // deletes its contents on return.
        if (! found.isEmpty())
            return std::make_unique<juce::PluginDescription> (*found.getFirst());
    }
    return {};
}

juce::String noPluginMessage (const juce::File& file)
{
    return "No plugin found in " + file.getFileName();
}

void createAsync (juce::AudioPluginFormatManager& formats, const juce::PluginDescription& description,
                  double sampleRate, int blockSize, juce::AudioPluginFormat::PluginCreationCallback completion)
{
    // A rate or block size that is not positive is replaced, so the plug-in is never created with
    // unusable values.
    formats.createPluginInstanceAsync (description, sampleRate > 0.0 ? sampleRate : kFallbackSampleRate,
                                       blockSize >= 1 ? blockSize : kFallbackBlockSize, std::move (completion));
}

void configure (juce::AudioPluginInstance& instance, double sampleRate, int blockSize, bool prepare)
{
    instance.setPlayConfigDetails (kChannels, kChannels, sampleRate, blockSize);
    // While the chain is unprepared only the layout and rate are set; the chain's own
    // prepareToPlay does the rest later.
    if (prepare)
    {
        instance.setRateAndBufferSizeDetails (sampleRate, blockSize);
        instance.prepareToPlay (sampleRate, blockSize);
    }
}

juce::String stateText (juce::AudioPluginInstance& instance)
{
    juce::MemoryBlock state;
    instance.getStateInformation (state);
    return state.toBase64Encoding();
}

void applyStateText (juce::AudioPluginInstance& instance, const juce::String& text)
{
    juce::MemoryBlock state;
    // Empty text, text that does not decode or a result of zero bytes leaves the plug-in in its
    // current state.
    if (text.isNotEmpty() && state.fromBase64Encoding (text) && state.getSize() > 0)
        instance.setStateInformation (state.getData(), (int) state.getSize());
}
}
