// FxChain: the "FxChain" element of the plug-in state, written and restored.
#include "fx/FxChain.h"
#include "fx/FxPluginLoad.h"

#include <cmath>

namespace
{
    const char* const kElementTag = "FxChain";
    const char* const kSlotTag = "Slot";

    /** The name shown for a missing plug-in: its saved name, else its file name without extension.
        Saved paths may come from Windows, so both separators end a folder. */
    juce::String missingDisplayName (const juce::String& name, const juce::String& path)
    {
        if (name.isNotEmpty())
            return name;
        // A separator that does not occur leaves the text whole, so both cuts can run on any path:
        // "C:\Fx\Echo.vst3" becomes "Echo.vst3".
        const auto fileName = path.fromLastOccurrenceOf ("\\", false, false).fromLastOccurrenceOf ("/", false, false);
        // Only the last extension goes, so "Echo.v2.vst3" is shown as "Echo.v2".
        return fileName.contains (".") ? fileName.upToLastOccurrenceOf (".", false, false) : fileName;
    }

    // Digits are needed because restoring reads these attributes as integers and treats any
    // nonzero number as true.
    juce::String flag (bool value) { return value ? "1" : "0"; }

    /** Highest linear gain a saved state may carry (+24 dB): a damaged document must not turn
        the output into infinities. */
    constexpr double kMaxSavedGain = 15.85;

    // An absent attribute gives 1.0. A value of 40 is limited to 15.85 and -1 to 0. The finite
    // test comes first because a NaN passes through range comparisons unchanged, so it becomes 1.0
    // here.
    float readGain (const juce::XmlElement& element, const char* attribute)
    {
        const double value = element.getDoubleAttribute (attribute, 1.0);
        return std::isfinite (value) ? (float) juce::jlimit (0.0, kMaxSavedGain, value) : 1.0f;
    }

    // The same rules with a range of 0 to 1: 1.7 becomes 1, and an absent or non-finite mix counts
    // as fully wet.
    float readMix (const juce::XmlElement& element)
    {
        const double value = element.getDoubleAttribute ("mix", 1.0);
        return std::isfinite (value) ? (float) juce::jlimit (0.0, 1.0, value) : 1.0f;
    }
}

std::unique_ptr<juce::XmlElement> FxChain::createStateXml()
{
    auto element = std::make_unique<juce::XmlElement> (kElementTag);
    element->setAttribute ("masterGain", (double) masterGain.load (std::memory_order_acquire));
    element->setAttribute ("generatorGain", (double) generatorGain.load (std::memory_order_acquire));

    // Held over the whole loop so that no plug-in is swapped out while its state is being read.
    // Audio blocks that arrive meanwhile pass the slots untouched.
    const SpinLock::ScopedAcquire lock (slotLock);
    for (int index = 0; index < kNumSlots; ++index)
    {
        auto& slot = slots[(size_t) index];
        juce::String state;
        if (slot.plugin != nullptr)
        {
            state = FxPluginLoad::stateText (*slot.plugin);
        }
        else if (slot.missing && slot.file.isNotEmpty())
        {
            // The text kept from the earlier restore is written back unchanged, so saving a
            // project on a machine without the plug-in does not lose its settings.
            state = slot.keptState;
        }
        else
        {
            // Empty slots write no element, which is why each child carries its own index and its
            // position says nothing about the slot.
            continue;
        }

        auto* child = element->createNewChildElement (kSlotTag);
        child->setAttribute ("index", index);
        child->setAttribute ("file", slot.file);
        child->setAttribute ("name", slot.name);
        child->setAttribute ("bypass", flag (slot.bypass.load (std::memory_order_acquire)));
        child->setAttribute ("recvMidi", flag (slot.recvMidi.load (std::memory_order_acquire)));
        child->setAttribute ("mix", (double) slot.mix.load (std::memory_order_acquire));
        child->setAttribute ("gain", (double) slot.gain.load (std::memory_order_acquire));
        child->setAttribute ("state", state);
    }
    return element;
}

void FxChain::restoreFromStateXml (const juce::XmlElement& element, juce::AudioPluginFormatManager& formats,
                                   std::function<void()> onRestored)
{
    masterGain.store (readGain (element, "masterGain"), std::memory_order_release);
    generatorGain.store (readGain (element, "generatorGain"), std::memory_order_release);

    // Only loaded effects leave: a missing entry stays (and saves again) until the state names
    // that slot or the user clears it, and an empty slot keeps its settings.
    for (int index = 0; index < kNumSlots; ++index)
        if (slots[(size_t) index].plugin != nullptr)
            emptySlot (index);

    for (const auto* child : element.getChildWithTagNameIterator (kSlotTag))
    {
        // The default of -1 makes a child without an index fail the range check, so it is skipped.
        const int index = child->getIntAttribute ("index", -1);
        if (index < 0 || index >= kNumSlots)
            continue;

        const auto path = child->getStringAttribute ("file");
        const bool bypass = child->getIntAttribute ("bypass", 0) != 0;
        const bool recvMidi = child->getIntAttribute ("recvMidi", 0) != 0;
        const auto mix = readMix (*child);
        const auto gain = readGain (*child, "gain");
        const auto state = child->getStringAttribute ("state");

        auto& slot = slots[(size_t) index];
        // The values are captured by copy because the load may complete after this function has
        // returned and the XML is gone. The slot can be captured by reference, since it lives
        // inside the chain and a completion for a destroyed chain never gets this far.
        const auto applyFlags = [&slot, bypass, recvMidi, mix, gain]
        {
            slot.bypass.store (bypass, std::memory_order_release);
            slot.recvMidi.store (recvMidi, std::memory_order_release);
            slot.mix.store (mix, std::memory_order_release);
            slot.gain.store (gain, std::memory_order_release);
        };

        // juce::File expects an absolute path, so anything else, such as a Windows path read on
        // another system, becomes an empty File. That one does not exist and takes the missing
        // branch.
        const juce::File file = juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File();
        if (path.isEmpty() || ! file.exists())
        {
            // Together with a path that is not empty, this flag makes createStateXml save the
            // entry again. The flags are applied at once because no load follows that would reset
            // them.
            slot.missing = true;
            slot.file = path;
            slot.name = child->getStringAttribute ("name");
            slot.keptState = state;
            applyFlags();
            if (onPluginMissing)
                onPluginMissing (index, missingDisplayName (slot.name, path));
            version.fetch_add (1, std::memory_order_acq_rel);
            continue;
        }

        // Loads complete later and in no fixed order, so onRestored may run several times, once
        // for each slot that succeeds, or not at all.
        loadSlotFromFile (index, file, formats,
            [this, index, state, applyFlags, onRestored] (bool ok, const juce::String&)
            {
                if (! ok)
                    return;
                {
                    // Keeps the audio thread out of the plug-in while its state is replaced.
                    const SpinLock::ScopedAcquire lock (slotLock);
                    if (auto* plugin = slots[(size_t) index].plugin.get())
                        FxPluginLoad::applyStateText (*plugin, state);
                }
                // Has to wait until here, because installing the plug-in has just reset bypass,
                // MIDI, mix and gain to their defaults.
                applyFlags();
                // installLoaded already raised the version, but before the state and flags were in
                // place; this second step announces the restored values.
                version.fetch_add (1, std::memory_order_acq_rel);
                if (onRestored)
                    onRestored();
            });
    }
}
