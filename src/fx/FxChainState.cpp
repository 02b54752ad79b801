// FxChain: the "FxChain" element of the plug-in state, and the question whether a slot takes MIDI.
// No effect loader exists yet, so the element carries no slots and a restore has none to load.
#include "fx/FxChain.h"

namespace
{
    const char* const kElementTag = "FxChain";
}

bool FxChain::hasMidiReceivingSlot() noexcept
{
    const SpinLock::ScopedTry lock (slotLock);
    if (! lock.isLocked())
        return false;

    for (const auto& slot : slots)
        if (slot.isActive() && slot.receivesMidi.load (std::memory_order_acquire))
            return true;

    return false;
}

std::unique_ptr<juce::XmlElement> FxChain::createStateXml()
{
    return std::make_unique<juce::XmlElement> (kElementTag);
}

void FxChain::restoreFromStateXml (const juce::XmlElement& element, juce::AudioPluginFormatManager& formats,
                                   std::function<void()> onRestored)
{
    juce::ignoreUnused (element, formats);
    version.fetch_add (1, std::memory_order_acq_rel);

    if (onRestored)
        onRestored();
}
