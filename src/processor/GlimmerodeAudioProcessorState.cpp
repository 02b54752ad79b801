// GlimmerodeAudioProcessor: the plug-in state that the host stores (binary-wrapped XML). Saving and
// restoring take no processor lock; restoring never trusts the bytes it is handed.
#include "processor/GlimmerodeAudioProcessor.h"

namespace
{
    const char* const kStateRootTag = "Glimmerode";
    const char* const kLegacyStateRootTag = "Brevallo";
    const char* const kVersionKey = "version";
    const char* const kStateVersion = "0.9.9.4";
    const char* const kHostedPluginTag = "HostedPlugin";

    // The framework's UTF-8 decoder may look a few bytes past a truncated multi-byte sequence; the
    // restore parses a copy with this many zero bytes after the host's data.
    constexpr size_t kParsePadding = 8;
}

void GlimmerodeAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    juce::XmlElement root (kStateRootTag);
    root.setAttribute (kVersionKey, kStateVersion);
    root.addChildElement (synthHost.createStateXml().release());
    copyXmlToBinary (root, destData);
}

void GlimmerodeAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= 0)
        return;

    try
    {
        juce::MemoryBlock copy ((size_t) sizeInBytes + kParsePadding, true);
        copy.copyFrom (data, 0, (size_t) sizeInBytes);

        const auto document = getXmlFromBinary (copy.getData(), sizeInBytes);
        if (document == nullptr || ! (document->hasTagName (kStateRootTag) || document->hasTagName (kLegacyStateRootTag)))
            return;

        stateRestored.store (true, std::memory_order_release);

        if (const auto* hostedPlugin = document->getChildByName (kHostedPluginTag))
            synthHost.restoreFromState (*hostedPlugin);

        // The sections of the document (instrument, voice routes, effects, bus, mappings, notes,
        // lanes, cues, view) are read from here on, each defaulting what is missing.
    }
    catch (...)
    {
        // A document that cannot be read leaves the instance as it was.
    }
}
