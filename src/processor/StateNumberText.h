// Numbers in the text of the plug-in state document, character for character as the framework's
// XML elements write and read them, without building a string per number.
#pragma once

#include <cstddef>

namespace StateNumberText
{
    /** Room for any number this writes. */
    constexpr std::size_t kMaxChars = 40;

    /** Writes `value` as juce::XmlElement::setAttribute (key, double) stores it; returns the length. */
    std::size_t writeDouble (double value, char* out);

    /** Writes `value` as juce::String (int) does; returns the length. */
    std::size_t writeInt (int value, char* out) noexcept;

    /** The value of the text from `text` to `end` as juce::String::getDoubleValue reads it. The
        character at `end` must be readable and not part of a number (the closing quote of an
        attribute value, or a terminating zero). */
    double readDouble (const char* text, const char* end) noexcept;
}
