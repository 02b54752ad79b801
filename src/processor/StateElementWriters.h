// The two ways the plug-in state's element writers put out what they write, with one set of
// calls: as juce::XmlElement children, or straight as the single-line text the framework writes
// for such elements. The element writers are templates over these two.
#pragma once

#include <juce_core/juce_core.h>

#include <vector>

/** Builds the elements: each open() adds a child to the element opened last. */
class StateTreeWriter
{
public:
    explicit StateTreeWriter (juce::XmlElement& parent) { openElements.push_back (&parent); }

    void open (const char* tag) { openElements.push_back (openElements.back()->createNewChildElement (tag)); }
    void attribute (const char* key, int value) { openElements.back()->setAttribute (key, value); }
    void attribute (const char* key, double value) { openElements.back()->setAttribute (key, value); }
    void attribute (const char* key, const juce::String& value) { openElements.back()->setAttribute (key, value); }
    void close() { openElements.pop_back(); }

private:
    std::vector<juce::XmlElement*> openElements;
};

/** Writes the elements as text into a memory block, byte for byte what juce::XmlElement::writeTo
    writes in its single-line form for the same elements. Every attribute must be given before
    the element's first child, and no key twice. As an OutputStream it also takes the text of
    elements that the framework writes. */
class StateTextWriter : public juce::OutputStream
{
public:
    /** Writes into `block` from its start, with `expectedSize` bytes reserved; the block keeps
        exactly what was written once the writer is finished or gone. */
    StateTextWriter (juce::MemoryBlock& block, size_t expectedSize);
    ~StateTextWriter() override;

    void open (const char* tag);
    void attribute (const char* key, int value);
    void attribute (const char* key, double value);
    /** The text escaped as the framework escapes attribute values. */
    void attribute (const char* key, const juce::String& value);
    void close();

    /** Appends bytes as they are. */
    void raw (const char* text, size_t length);

    /** Cuts what was written back to `size` bytes. */
    void truncate (size_t size) noexcept;

    /** Sizes the block to what was written. */
    void finish();

    void flush() override {}
    bool setPosition (juce::int64 newPosition) override;
    juce::int64 getPosition() override { return (juce::int64) used; }
    bool write (const void* data, size_t numBytes) override;

    char* data() noexcept { return static_cast<char*> (block.getData()); }

private:
    char* makeRoom (size_t numBytes);
    void startContent();
    void attributeStart (const char* key, size_t room);

    struct OpenElement
    {
        const char* tag;
        bool hasChildren;
    };

    juce::MemoryBlock& block;
    size_t used = 0;
    std::vector<OpenElement> openElements;

    JUCE_DECLARE_NON_COPYABLE (StateTextWriter)
};
