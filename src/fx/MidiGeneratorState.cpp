// MidiGenerator: the "MidiGenerator" element of the plug-in state. No generator loader exists yet,
// so only the bypass switch is stored and restored.
#include "fx/MidiGenerator.h"

namespace
{
    const char* const kElementTag = "MidiGenerator";
    const char* const kBypassKey = "bypass";
}

std::unique_ptr<juce::XmlElement> MidiGenerator::createStateXml()
{
    auto element = std::make_unique<juce::XmlElement> (kElementTag);
    element->setAttribute (kBypassKey, isBypassed() ? 1 : 0);
    return element;
}

void MidiGenerator::restoreFromStateXml (const juce::XmlElement& element, juce::AudioPluginFormatManager& formats,
                                         std::function<void()> onRestored)
{
    juce::ignoreUnused (formats);
    bypass.store (element.getBoolAttribute (kBypassKey, false), std::memory_order_release);

    if (onRestored)
        onRestored();
}
