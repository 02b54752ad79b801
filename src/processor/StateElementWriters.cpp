// The text form of the state document's element writer: start tags with their attributes, "/>"
// for an element without children, and "</tag>" after the children, all on one line; numbers and
// escaped values exactly as the framework writes them.
#include "processor/StateElementWriters.h"

#include "processor/StateNumberText.h"

#include <cstring>

namespace
{
    // The least size a block grows to, so that a writer started on an empty block does not
    // reallocate for its first few short pieces.
    constexpr size_t kSmallestGrowth = 1 << 16;

    // The characters the framework writes as they are in a value; every other one is a reference.
    bool isWrittenAsItIs (juce::juce_wchar c) noexcept
    {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
            return true;

        static constexpr const char* kOtherLegal = " .,;:-()_+=?!$#@[]/|*%~{}'\\";
        // Both bounds are needed. strchr would find the string's closing zero for c == 0, and it
        // converts its argument to char, so 0x120 could pass for a space (0x20).
        return c > 0 && c < 128 && std::strchr (kOtherLegal, (int) c) != nullptr;
    }

    // Gives nullptr for a character without a named form, which attribute() then writes as a
    // numeric reference.
    const char* namedReference (juce::juce_wchar c) noexcept
    {
        switch (c)
        {
            case '&': return "&amp;";
            case '"': return "&quot;";
            case '>': return "&gt;";
            case '<': return "&lt;";
            default:  return nullptr;
        }
    }
}

// The block is enlarged if needed but not shrunk or cleared here; old bytes are overwritten from
// the start and finish() cuts off the rest. The block must outlive the writer.
StateTextWriter::StateTextWriter (juce::MemoryBlock& destination, size_t expectedSize)
    : block (destination)
{
    if (block.getSize() < expectedSize)
        block.setSize (expectedSize, false);
    openElements.reserve (16);
}

StateTextWriter::~StateTextWriter()
{
    finish();
}

// Makes sure `numBytes` fit after the written text, without advancing `used`. Doubling keeps
// reallocations rare: a full block of 100000 bytes that needs 20 more grows to 200000. Growing may
// move the block, so earlier pointers into it must not be kept.
char* StateTextWriter::makeRoom (size_t numBytes)
{
    if (used + numBytes > block.getSize())
        block.setSize (juce::jmax (used + numBytes, block.getSize() * 2, kSmallestGrowth), false);
    return data() + used;
}

// `text` must not point into the block itself, because makeRoom may move the block before the
// copy.
void StateTextWriter::raw (const char* text, size_t length)
{
    std::memcpy (makeRoom (length), text, length);
    used += length;
}

// Bypasses startContent(), so text arriving through the stream does not end the start tag of an
// element that is still open.
bool StateTextWriter::write (const void* bytes, size_t numBytes)
{
    raw (static_cast<const char*> (bytes), numBytes);
    return true;
}

void StateTextWriter::truncate (size_t size) noexcept
{
    used = juce::jmin (used, size);
}

// Moving back drops everything after the new position, since `used` is both position and length;
// moving past the end is refused.
bool StateTextWriter::setPosition (juce::int64 newPosition)
{
    if (newPosition < 0 || (size_t) newPosition > used)
        return false;
    truncate ((size_t) newPosition);
    return true;
}

void StateTextWriter::finish()
{
    block.setSize (used, false);
}

// A start tag stays unfinished until the first child arrives, so that close() can still choose
// "/>". Opening a, then b, and closing both gives <a><b/></a>.
void StateTextWriter::startContent()
{
    if (! openElements.empty() && ! openElements.back().hasChildren)
    {
        openElements.back().hasChildren = true;
        raw (">", 1);
    }
}

void StateTextWriter::open (const char* tag)
{
    startContent();
    const auto length = std::strlen (tag);
    auto* out = makeRoom (length + 1);
    out[0] = '<';
    std::memcpy (out + 1, tag, length);
    used += length + 1;
    // Keeps the pointer, not a copy, so the tag text must stay valid until close().
    openElements.push_back ({ tag, false });
}

// Needs a matching open(); the stack must not be empty.
void StateTextWriter::close()
{
    const auto element = openElements.back();
    openElements.pop_back();

    if (! element.hasChildren)
    {
        raw ("/>", 2);
        return;
    }

    const auto length = std::strlen (element.tag);
    auto* out = makeRoom (length + 3);
    out[0] = '<';
    out[1] = '/';
    std::memcpy (out + 2, element.tag, length);
    out[length + 2] = '>';
    used += length + 3;
}

// Reserves the key, the four characters around key and value, and `room` bytes for the value. The
// closing quote is counted here but left to the caller, which lets the number overloads write
// straight into the block.
void StateTextWriter::attributeStart (const char* key, size_t room)
{
    const auto length = std::strlen (key);
    auto* out = makeRoom (length + 4 + room);
    out[0] = ' ';
    std::memcpy (out + 1, key, length);
    out[length + 1] = '=';
    out[length + 2] = '"';
    used += length + 3;
}

void StateTextWriter::attribute (const char* key, int value)
{
    attributeStart (key, StateNumberText::kMaxChars);
    used += StateNumberText::writeInt (value, data() + used);
    data()[used++] = '"';
}

void StateTextWriter::attribute (const char* key, double value)
{
    attributeStart (key, StateNumberText::kMaxChars);
    used += StateNumberText::writeDouble (value, data() + used);
    data()[used++] = '"';
}

// Goes through the value by character, not by byte, so U+00E9 becomes &#233; and a line feed
// &#10;. The escaped length is not known beforehand, so each piece makes its own room.
void StateTextWriter::attribute (const char* key, const juce::String& value)
{
    attributeStart (key, 0);
    for (auto p = value.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();
        if (isWrittenAsItIs (c))
        {
            const auto byte = (char) c;
            raw (&byte, 1);
        }
        else if (const auto* reference = namedReference (c))
        {
            raw (reference, std::strlen (reference));
        }
        else
        {
            char number[StateNumberText::kMaxChars];
            raw ("&#", 2);
            raw (number, StateNumberText::writeInt ((int) c, number));
            raw (";", 1);
        }
    }
    raw ("\"", 1);
}
