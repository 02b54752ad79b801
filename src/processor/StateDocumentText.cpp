// Writing and reading the host's state bytes with some sections as text. Writing: the framework
// writes the header, the root's start tag and every other child into the same block, the sections
// write themselves where their stand-ins stand. Reading: each section's element is found in the
// text and read in the plain form; the rest of the text, with a marked empty element in its
// place, goes to the framework's parser, and the section counts as read only when that parser
// puts the marked element exactly where the document's own element would be found. Any doubt
// leaves the whole text to the framework's parser alone. A section is read as it is checked,
// so its text is walked once; a read that turns out not to count is discarded.
#include "processor/StateDocumentText.h"
#include "platform/BoundedDocuments.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

namespace
{
    constexpr juce::uint32 kBinaryXmlMagic = 0x21324356;   // as juce::AudioProcessor writes it
    constexpr int kBinaryHeaderBytes = 8;                  // the magic, then the length of the text
    constexpr size_t kLengthOffset = 4;
    constexpr size_t kClosingZeroBytes = 1;

    // Marks a stand-in; the text outside the sections is checked not to hold it.
    const char* const kStandInKey = "glimmerodeTextSection";
    const char* const kDocumentTypeMark = "<!DOCTYPE";

    // The framework's parser reads on into a name through these, and through letters beyond ASCII.
    bool continuesName (char c) noexcept
    {
        return StateTextTree::isNameCharacter (c) || (unsigned char) c >= 0x80;
    }

    struct FoundSection
    {
        size_t index;
        const char* start;
        const char* end;
        std::unique_ptr<StateTextTree> tree;
    };

    bool overlapsAny (const char* start, const char* end, const std::vector<FoundSection>& found)
    {
        return std::any_of (found.begin(), found.end(), [=] (const FoundSection& f) { return start < f.end && f.start < end; });
    }

    /** The first start of `<tag` followed by the end of its name, outside the sections found
        (which hold no start tag of the document's own). */
    const char* findStartTag (std::string_view text, const char* tag, const std::vector<FoundSection>& found)
    {
        const auto needle = std::string ("<") + tag;
        const auto* end = text.data() + text.size();

        for (const auto* gap = text.data(); gap != nullptr;)
        {
            // The stretch from `gap` to the next section found, or to the end.
            const auto* gapEnd = end;
            for (const auto& f : found)
                if (f.start >= gap && f.start < gapEnd)
                    gapEnd = f.start;

            const std::string_view stretch (gap, (size_t) (gapEnd - gap));
            for (auto at = stretch.find (needle); at != std::string_view::npos; at = stretch.find (needle, at + 1))
            {
                const auto* after = gap + at + needle.size();
                if (after < end && ! continuesName (*after))
                    return gap + at;
            }

            gap = nullptr;
            for (const auto& f : found)
                if (f.start == gapEnd)
                    gap = f.end;
        }
        return nullptr;
    }

    std::string standInText (const char* tag, size_t index)
    {
        return std::string ("<") + tag + " " + kStandInKey + "=\"" + std::to_string (index) + "\"/>";
    }

    bool isStandIn (const juce::XmlElement* e, size_t index)
    {
        return e != nullptr && e->getNumAttributes() == 1 && e->getAttributeName (0) == kStandInKey
               && e->getAttributeValue (0) == juce::String ((juce::int64) index) && e->getFirstChildElement() == nullptr;
    }

    juce::String documentText (const void* data, int sizeInBytes)
    {
        if (sizeInBytes <= kBinaryHeaderBytes || juce::ByteOrder::littleEndianInt (data) != kBinaryXmlMagic)
            return {};

        const auto length = (int) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, kLengthOffset));
        if (length <= 0)
            return {};

        // Cleaned of malformed UTF-8 before either parser walks it.
        return BoundedDocuments::textFromUtf8 (static_cast<const char*> (data) + kBinaryHeaderBytes,
                                               (size_t) juce::jmin (sizeInBytes - kBinaryHeaderBytes, length));
    }
}

namespace StateDocumentText
{
    void writeBinary (juce::XmlElement& root, const std::vector<WrittenSection>& sections, size_t expectedSize,
                      juce::MemoryBlock& destData)
    {
        std::vector<std::unique_ptr<juce::XmlElement>> children;
        while (auto* child = root.getFirstChildElement())
        {
            root.removeChildElement (child, false);
            children.emplace_back (child);
        }

        StateTextWriter out (destData, expectedSize);
        out.writeInt ((int) kBinaryXmlMagic);
        out.writeInt (0);

        // The framework's header and start tag, closed as an empty element: the "/>" gives way to
        // the children.
        root.writeTo (out, juce::XmlElement::TextFormat().singleLine());
        if (! children.empty())
        {
            jassert (out.data()[out.getPosition() - 1] == '>' && out.data()[out.getPosition() - 2] == '/');
            out.truncate ((size_t) out.getPosition() - 2);
            out.raw (">", 1);

            const auto childFormat = juce::XmlElement::TextFormat().singleLine().withoutHeader();
            for (const auto& child : children)
            {
                const auto section = std::find_if (sections.begin(), sections.end(),
                                                   [&child] (const WrittenSection& s) { return s.standIn == child.get(); });
                if (section != sections.end())
                    section->write (out);
                else
                    child->writeTo (out, childFormat);
            }

            const auto tag = root.getTagName();
            out.raw ("</", 2);
            out.raw (tag.toRawUTF8(), tag.getNumBytesAsUTF8());
            out.raw (">", 1);
        }

        out.writeByte (0);
        const auto textLength = juce::ByteOrder::swapIfBigEndian ((juce::uint32) ((size_t) out.getPosition() - kBinaryHeaderBytes - kClosingZeroBytes));
        std::memcpy (out.data() + kLengthOffset, &textLength, sizeof (textLength));
        out.finish();
    }

    std::unique_ptr<juce::XmlElement> readBinary (const void* data, int sizeInBytes, const std::vector<ReadSection>& sections)
    {
        const auto text = documentText (data, sizeInBytes);
        if (text.isEmpty())
            return {};

        const std::string_view whole (text.toRawUTF8());
        std::vector<FoundSection> found;
        found.reserve (sections.size());
        for (size_t i = 0; i < sections.size(); ++i)
        {
            const auto* start = findStartTag (whole, sections[i].tag, found);
            if (start == nullptr)
                continue;

            FoundSection section { i, start, nullptr, std::make_unique<StateTextTree>() };
            if (! section.tree->open (start, whole.data() + whole.size()))
                continue;

            sections[i].read (section.tree->root());
            if (section.tree->finish (section.end) && ! overlapsAny (start, section.end, found))
                found.push_back (std::move (section));
            else
                sections[i].discard();
        }

        // The sections read count for nothing when the framework's parser must read them after all.
        const auto parseWholeText = [&text, &found, &sections]
        {
            for (const auto& section : found)
                sections[section.index].discard();
            return BoundedDocuments::parseXml (text);
        };

        if (found.empty())
            return BoundedDocuments::parseXml (text);

        std::sort (found.begin(), found.end(), [] (const FoundSection& a, const FoundSection& b) { return a.start < b.start; });

        juce::MemoryOutputStream rest;
        const auto* from = whole.data();
        for (const auto& section : found)
        {
            rest.write (from, (size_t) (section.start - from));
            const auto standIn = standInText (sections[section.index].tag, section.index);
            rest.write (standIn.data(), standIn.size());
            from = section.end;
        }
        rest.write (from, (size_t) (whole.data() + whole.size() - from));

        const std::string_view restText (static_cast<const char*> (rest.getData()), rest.getDataSize());
        // The marks must come from the stand-ins alone, and no document type may define entities.
        size_t marks = 0;
        for (auto at = restText.find (kStandInKey); at != std::string_view::npos; at = restText.find (kStandInKey, at + 1))
            ++marks;
        if (marks != found.size() || restText.find (kDocumentTypeMark) != std::string_view::npos)
            return parseWholeText();

        auto document = BoundedDocuments::parseXml (rest.toUTF8());
        const bool standInsWhereTheElementsAre = document != nullptr
            && std::all_of (found.begin(), found.end(), [&document, &sections] (const FoundSection& section)
                            {
                                return isStandIn (document->getChildByName (sections[section.index].tag), section.index);
                            });

        if (! standInsWhereTheElementsAre)
            return parseWholeText();
        return document;
    }
}
