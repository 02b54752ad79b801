// The plug-in state as the host keeps it: the framework's binary form of the XML document (a magic
// number, the length of the text, the text with its header, a closing zero). Its large sections are
// written and read here as text, without juce::XmlElements, while the framework still writes and
// parses the rest; the bytes are those the framework would write, and the values read those it
// would read.
#pragma once

#include "processor/StateElementWriters.h"
#include "processor/StateTextElement.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>
#include <vector>

namespace StateDocumentText
{
    /** A child of the root that is written as text, in the place of an empty stand-in element. */
    struct WrittenSection
    {
        const juce::XmlElement* standIn;
        std::function<void (StateTextWriter&)> write;
    };

    /** Fills `destData` byte for byte as juce::AudioProcessor::copyXmlToBinary (root, destData)
        would, had each stand-in been the element its section writes. `expectedSize` bytes are
        reserved first. The root's children are taken out of it. */
    void writeBinary (juce::XmlElement& root, const std::vector<WrittenSection>& sections, size_t expectedSize,
                      juce::MemoryBlock& destData);

    /** A child of the root that is read straight from the text where it is in the plain form.
        The element is read while it is being checked (one pass over its text): where it or the
        document around it then turns out not to be in that form, `discard` is called and what
        `read` made must be dropped; the element is then in the document returned. */
    struct ReadSection
    {
        const char* tag;
        std::function<void (const StateTextElement&)> read;
        std::function<void()> discard;
    };

    /** The document in the host's bytes, as juce::AudioProcessor::getXmlFromBinary parses it (and
        nullptr where that gives nullptr). Each section's element that the document's
        getChildByName (tag) would give is, where it is in the plain form, handed to its reader
        instead, and is only an empty stand-in in the document returned. A section whose reader
        was called and not discarded is read. */
    std::unique_ptr<juce::XmlElement> readBinary (const void* data, int sizeInBytes, const std::vector<ReadSection>& sections);
}
