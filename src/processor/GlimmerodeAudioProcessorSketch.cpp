// GlimmerodeAudioProcessor: opening a sketch into the running instance, whole or by side. The
// chosen sections of the sketch are merged with the current state into one document, which is
// then restored like a host's state.
#include "processor/GlimmerodeAudioProcessor.h"
#include "platform/BoundedDocuments.h"

#include "processor/StateSections.h"

#include <functional>
#include <limits>

namespace
{
    const char* const kTriggerCuesTag = "TriggerCues";
    const char* const kRouteKeyPrefix = "triggerModRoute";

    void removeChildren (juce::XmlElement& root, const std::function<bool (const juce::String&)>& matches)
    {
        BoundedDocuments::removeChildrenWhere (root, [&matches] (const juce::XmlElement& child) { return matches (child.getTagName()); });
    }

    void copyChildren (juce::XmlElement& to, const juce::XmlElement& from, const std::function<bool (const juce::String&)>& matches)
    {
        BoundedDocuments::copyChildrenWhere (to, from, [&matches] (const juce::XmlElement& child) { return matches (child.getTagName()); });
    }
}

void GlimmerodeAudioProcessor::applySketchSections (const void* data, size_t size, bool takeNotes, bool takeSound)
{
    if (data == nullptr || size == 0 || size > (size_t) std::numeric_limits<int>::max())
        return;

    viewStateExchange.setKeepsLiveGroove (! takeNotes);

    if (takeNotes && takeSound)
    {
        restoreFromBytes (data, (int) size, false);
        return;
    }

    auto sketch = BoundedDocuments::parseXmlFromBinary (data, size);
    if (sketch == nullptr)
    {
        restoreFromBytes (data, (int) size, false);
        return;
    }

    juce::MemoryBlock currentBytes;
    getStateInformation (currentBytes);
    const auto current = BoundedDocuments::parseXmlFromBinary (currentBytes.getData(), currentBytes.getSize());
    if (current == nullptr)
        return;

    if (! takeSound)
        removeChildren (*sketch, StateSections::isSoundElement);
    if (! takeNotes)
        removeChildren (*sketch, StateSections::isNotesElement);

    auto isTaken = [takeNotes, takeSound] (const juce::String& key)
    {
        return (takeNotes && StateSections::isNotesAttribute (key)) || (takeSound && StateSections::isSoundAttribute (key));
    };

    for (int i = 0; i < current->getNumAttributes(); ++i)
    {
        const auto key = current->getAttributeName (i);
        if (! isTaken (key))
            sketch->setAttribute (key, current->getAttributeValue (i));
    }

    // The sketch's routes beyond the current count do not survive when its notes are not taken.
    // Where the sound side is not taken, its keys written only when set (the sampler's file) must
    // not slip in from the sketch either: "MIDI only" keeps the instance's synth.
    auto isDroppedUnlessCurrent = [takeNotes, takeSound] (const juce::String& key)
    {
        return (! takeNotes && key.startsWith (kRouteKeyPrefix)) || (! takeSound && StateSections::isSoundAttribute (key));
    };

    for (int i = sketch->getNumAttributes(); --i >= 0;)
    {
        const auto key = sketch->getAttributeName (i);
        if (isDroppedUnlessCurrent (key) && ! current->hasAttribute (key))
            sketch->removeAttribute (key);
    }

    // The sketch's cue list is removed with its notes; the instance keeps its own cues rather than
    // losing them to a restore without the element.
    if (! takeNotes)
    {
        auto isCueList = [] (const juce::String& tag) { return tag == kTriggerCuesTag; };
        copyChildren (*sketch, *current, isCueList);
    }

    juce::MemoryBlock merged;
    copyXmlToBinary (*sketch, merged);
    restoreFromBytes (merged.getData(), (int) merged.getSize(), false);
}
