// MidiGenerator: the "MidiGenerator" element of the plug-in state, written and restored.
#include "fx/FxPluginLoad.h"
#include "fx/MidiGenerator.h"

namespace
{
    const char* const kElementTag = "MidiGenerator";
}

std::unique_ptr<juce::XmlElement> MidiGenerator::createStateXml()
{
    auto element = std::make_unique<juce::XmlElement> (kElementTag);
    // Written as a digit because the restore reads it with getIntAttribute, where a missing
    // attribute counts as not bypassed.
    element->setAttribute ("bypass", isBypassed() ? "1" : "0");
    if (plugin != nullptr)
    {
        element->setAttribute ("file", file);
        element->setAttribute ("name", name);
        element->setAttribute ("state", FxPluginLoad::stateText (*plugin));
    }
    return element;
}

void MidiGenerator::restoreFromStateXml (const juce::XmlElement& element, juce::AudioPluginFormatManager& formats,
                                         std::function<void()> onRestored)
{
    const bool savedBypass = element.getIntAttribute ("bypass", 0) != 0;
    bypass.store (savedBypass, std::memory_order_release);

    // The generator of the state being replaced goes, and so does a load of it still in flight.
    loadGeneration.fetch_add (1, std::memory_order_acq_rel);
    if (name.isNotEmpty() || plugin != nullptr)
        unload();

    const auto path = element.getStringAttribute ("file");
    // JUCE's File expects an absolute path. Any other text becomes an empty File, which does not
    // exist, so the restore ends below with the slot empty.
    const juce::File source = juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File();
    if (path.isEmpty() || ! source.exists())
        return;

    const auto state = element.getStringAttribute ("state");
    loadFromFile (source, formats, [this, state, savedBypass, onRestored] (bool ok, const juce::String&)
    {
        if (! ok)
            return;
        {
            // While the state is applied, processBlock fails its try on this lock and leaves the
            // block's MIDI unchanged.
            const SpinLock::ScopedAcquire lock (slotLock);
            if (plugin != nullptr)
                FxPluginLoad::applyStateText (*plugin, state);
        }
        // The install that just ran has cleared bypass, so the saved value is stored a second
        // time.
        bypass.store (savedBypass, std::memory_order_release);
        // The install raised the version before the state was in; this second step lets a reader
        // that compares versions notice the restored state.
        version.fetch_add (1, std::memory_order_acq_rel);
        if (onRestored)
            onRestored();
    });
}
