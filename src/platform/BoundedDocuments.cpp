#include "platform/BoundedDocuments.h"

#include "platform/RegularFileReader.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <type_traits>
#include <vector>

namespace
{
    constexpr juce::uint32 kReplacementCharacter = 0xfffd;
    constexpr juce::juce_wchar kByteOrderMark = 0xfeff;
    constexpr int kUtf8ByteOrderMarkBytes = 3;
    constexpr juce::uint32 kLastCodePoint = 0x10ffff;
    constexpr juce::uint32 kFirstSurrogate = 0xd800;
    constexpr juce::uint32 kLastSurrogate = 0xdfff;

    // The framework's binary XML form: a magic number, the text's length, the text.
    constexpr juce::uint32 kBinaryXmlMagic = 0x21324356;
    constexpr size_t kBinaryXmlHeaderBytes = 8;

    // Numeric character references are read by the framework up to these many digits.
    constexpr int kMaxHexEntityDigits = 8;
    constexpr int kMaxDecimalEntityDigits = 12;

    // A parser's complaint quotes the document; a hostile one must not fill the message.
    constexpr int kMaxQuotedChars = 120;

    /** The length of the well-formed UTF-8 sequence at `p` (at most `left` bytes), or 0. */
    size_t validSequenceLength (const juce::uint8* p, size_t left)
    {
        const auto lead = p[0];
        if (lead < 0x80)
            return 1;

        size_t length = 0;
        juce::uint32 value = 0;
        juce::uint32 smallest = 0;
        if ((lead & 0xe0) == 0xc0)      { length = 2; value = lead & 0x1fu; smallest = 0x80; }
        else if ((lead & 0xf0) == 0xe0) { length = 3; value = lead & 0x0fu; smallest = 0x800; }
        else if ((lead & 0xf8) == 0xf0) { length = 4; value = lead & 0x07u; smallest = 0x10000; }
        else
            return 0;

        if (length > left)
            return 0;

        for (size_t i = 1; i < length; ++i)
        {
            if ((p[i] & 0xc0) != 0x80)
                return 0;
            value = (value << 6) | (p[i] & 0x3fu);
        }

        // Overlong forms could smuggle '<' or '[' past a byte scan; surrogates and values beyond
        // Unicode are not characters.
        if (value < smallest || value > kLastCodePoint || (value >= kFirstSurrogate && value <= kLastSurrogate))
            return 0;
        return length;
    }

    //==============================================================================================
    // The XML scan follows the framework's XmlDocument step by step (same character decoding, same
    // whitespace and name characters, same handling of comments, quotes and closing tags) but keeps
    // a counter where the framework recurses.
    bool isXmlNameCharacter (juce::juce_wchar c)
    {
        if (c < 160)
            return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
                   || c == '_' || c == '-' || c == ':' || c == '.';
        return juce::CharacterFunctions::isLetterOrDigit (c) || c == '_' || c == '-' || c == ':' || c == '.';
    }

    class XmlDepthScan
    {
    public:
        XmlDepthScan (const juce::String& text, int maxDepth, bool checkNumbers)
            : input (text.getCharPointer()), textStart (text.getCharPointer()), limit (maxDepth), numbersChecked (checkNumbers) {}

        /** Why run() refused the text; empty when it did not. */
        juce::String refusal;

        /** False when the document nests deeper than the limit or holds a construct the framework
            would read differently from this scan (an unknown entity, a document type). */
        bool run()
        {
            skipWhiteSpace();
            if (input.compareUpTo (juce::CharPointer_ASCII ("<?xml"), 5) == 0)
            {
                const auto headerEnd = juce::CharacterFunctions::find (input, juce::CharPointer_ASCII ("?>"));
                if (headerEnd.isEmpty())
                    return true;
                input = headerEnd + 2;
                skipWhiteSpace();
            }

            if (input.compareUpTo (juce::CharPointer_ASCII ("<!DOCTYPE"), 9) == 0)
                return refuse ("The document declares a document type, which is not read: its entities could name "
                               "other files or expand without bound");

            if (readTag() != Tag::opened)
                return finish (accepted);

            int depth = 1;

            while (depth > 0 && accepted && ! outOfData)
            {
                if (depth > limit)
                    return refuseDepth();

                const auto beforeWhiteSpace = input;
                skipWhiteSpace();
                if (outOfData)
                    break;

                if (*input == '<')
                {
                    const auto c1 = input[1];
                    if (c1 == '/')
                    {
                        const auto closeTag = input.indexOf ((juce::juce_wchar) '>');
                        if (closeTag >= 0)
                            input += closeTag + 1;
                        --depth;
                    }
                    else if (c1 == '!' && juce::CharacterFunctions::compareUpTo (input + 2, juce::CharPointer_ASCII ("[CDATA["), 7) == 0)
                    {
                        input += 9;
                        const auto end = input.indexOf (juce::CharPointer_ASCII ("]]>"));
                        if (end < 0)
                            break;
                        input += end + 3;
                    }
                    else
                    {
                        switch (readTag())
                        {
                            case Tag::opened:  ++depth; break;
                            case Tag::closed:  break;
                            // No element: the framework ends the parent here.
                            case Tag::missing: --depth; break;
                        }
                    }
                }
                else
                {
                    input = beforeWhiteSpace;
                    readTextBlock();

                    // A processing instruction followed by text: the framework's parser skips the
                    // instruction as white space, finds text, rolls back to the instruction to read
                    // the text, reads none, and starts again, for ever.
                    if (input == beforeWhiteSpace && ! outOfData)
                        refuse ("The document holds text right after a processing instruction " + lineOf (input)
                                + ", which the parser cannot read");
                }
            }

            if (depth > limit)
                return refuseDepth();
            return finish (accepted);
        }

    private:
        enum class Tag { opened, closed, missing };

        bool refuse (const juce::String& why)
        {
            accepted = false;
            if (refusal.isEmpty())
                refusal = why;
            return false;
        }

        /** "at line 3": where `at` stands in the text, its lines counted from 1. */
        juce::String lineOf (juce::String::CharPointerType at) const
        {
            const char* from = textStart.getAddress();
            const char* to = at.getAddress();
            return "at line " + juce::String ((juce::int64) (1 + std::count (from, to, '\n')));
        }

        /** The entity reference from its '&' as it stands, cut after its ';' or a few characters. */
        static juce::String quoteEntity (juce::String::CharPointerType from)
        {
            constexpr int kMaxEntityChars = 16;
            juce::String quoted;
            for (int i = 0; i < kMaxEntityChars && ! from.isEmpty(); ++i)
            {
                const auto c = from.getAndAdvance();
                quoted += juce::CharacterFunctions::isPrintable (c) ? c : (juce::juce_wchar) '?';
                if (c == ';')
                    break;
            }
            return "\"" + quoted + "\"";
        }

        bool refuseDepth()
        {
            return refuse ("The document nests deeper than " + juce::String (limit) + " levels");
        }

        bool finish (bool ok)
        {
            if (! ok && refusal.isEmpty())
                refusal = "The document holds a construct the reader does not accept";
            return ok;
        }

        // The attribute check reads a value's bytes in place.
        static_assert (std::is_same_v<juce::String::CharPointerType, juce::CharPointer_UTF8>);

        juce::String::CharPointerType input;
        const juce::String::CharPointerType textStart;
        const int limit;
        const bool numbersChecked;
        bool outOfData = false;
        bool accepted = true;

        juce::juce_wchar readNextCharacter()
        {
            const auto c = input.getAndAdvance();
            if (c == 0)
            {
                outOfData = true;
                --input;
            }
            return c;
        }

        bool startsComment() const { return input[0] == '<' && input[1] == '!' && input[2] == '-' && input[3] == '-'; }

        /** Steps over the comment that starts here; false, out of data, when it never ends. */
        bool skipComment()
        {
            input += 4;
            const auto close = input.indexOf (juce::CharPointer_ASCII ("-->"));
            if (close < 0)
            {
                outOfData = true;
                return false;
            }
            input += close + 3;
            return true;
        }

        void skipWhiteSpace()
        {
            for (;;)
            {
                input.incrementToEndOfWhitespace();
                if (input.isEmpty())
                {
                    outOfData = true;
                    return;
                }

                if (*input != '<')
                    return;

                if (startsComment())
                {
                    if (! skipComment())
                        return;
                    continue;
                }

                if (input[1] == '?')
                {
                    input += 2;
                    const auto close = input.indexOf (juce::CharPointer_ASCII ("?>"));
                    if (close < 0)
                    {
                        outOfData = true;
                        return;
                    }
                    input += close + 2;
                    continue;
                }

                return;
            }
        }

        void skipName()
        {
            while (isXmlNameCharacter (*input))
                ++input;
        }

        /** An entity reference as the framework reads it, accepted only in the forms the program
            writes (the five named entities, numeric references to characters); anything else the
            framework would expand from a document type or read past a quote or a tag. */
        void readEntity()
        {
            const auto entityStart = input;
            const auto refuseEntity = [this, entityStart] (const char* what)
            {
                refuse ("The document holds " + juce::String (what) + ", " + quoteEntity (entityStart) + " " + lineOf (entityStart));
            };
            ++input;
            for (const auto* name : { "amp;", "quot;", "apos;", "lt;", "gt;" })
            {
                const auto length = (int) std::strlen (name);
                if (input.compareIgnoreCaseUpTo (juce::CharPointer_ASCII (name), length) == 0)
                {
                    input += length;
                    return;
                }
            }

            if (*input != '#')
            {
                refuseEntity ("an unknown entity");
                return;
            }

            ++input;
            const bool hex = *input == 'x' || *input == 'X';
            if (hex)
                ++input;

            juce::uint64 code = 0;
            int digits = 0;
            for (; *input != ';'; ++input)
            {
                const auto value = hex ? juce::CharacterFunctions::getHexDigitValue (*input)
                                       : (*input >= '0' && *input <= '9' ? (int) (*input - '0') : -1);
                if (value < 0 || ++digits > (hex ? kMaxHexEntityDigits : kMaxDecimalEntityDigits))
                {
                    refuseEntity ("a character reference that is not a number the reader takes");
                    return;
                }
                code = code * (hex ? 16u : 10u) + (juce::uint64) value;
            }

            if (digits == 0 || code == 0 || code > kLastCodePoint || (code >= kFirstSurrogate && code <= kLastSurrogate))
            {
                refuseEntity ("a character reference that names no character");
                return;
            }
            ++input;
        }

        void readQuotedString()
        {
            const auto quote = readNextCharacter();
            while (! outOfData && accepted)
            {
                const auto c = readNextCharacter();
                if (c == quote)
                    return;
                --input;

                if (c == '&')
                {
                    readEntity();
                    continue;
                }

                for (;;)
                {
                    const auto character = *input;
                    if (character == quote)
                    {
                        ++input;
                        return;
                    }
                    if (character == '&')
                        break;
                    if (character == 0)
                    {
                        outOfData = true;
                        break;
                    }
                    ++input;
                }
            }
        }

        /** One tag from its '<' to its '>' or "/>", as the framework's readNextElement reads it. */
        Tag readTag()
        {
            skipWhiteSpace();
            if (outOfData || *input != '<')
                return Tag::missing;

            ++input;
            if (! isXmlNameCharacter (*input))
            {
                skipWhiteSpace();
                if (! isXmlNameCharacter (*input))
                    return Tag::missing;
            }
            skipName();

            for (;;)
            {
                skipWhiteSpace();
                const auto c = *input;
                if (c == '/' && input[1] == '>')
                {
                    input += 2;
                    return Tag::closed;
                }
                if (c == '>')
                {
                    ++input;
                    return Tag::opened;
                }
                if (! isXmlNameCharacter (c))
                    return Tag::closed;

                skipName();
                skipWhiteSpace();
                if (readNextCharacter() != '=')
                    return Tag::closed;

                skipWhiteSpace();
                if (*input != '"' && *input != '\'')
                    return Tag::closed;
                const auto valueStart = input + 1;
                readQuotedString();
                if (! accepted)
                    return Tag::closed;

                // Past the closing quote, or at the end of a text that never closes the value.
                const auto valueEnd = outOfData ? input : input - 1;
                const auto valueBytes = (size_t) (valueEnd.getAddress() - valueStart.getAddress());
                if (numbersChecked && ! BoundedDocuments::valueSizeWithin (valueStart.getAddress(), valueBytes))
                {
                    refuse ("An attribute value is too large: " + BoundedDocuments::describeOversizedValue (valueBytes));
                    return Tag::closed;
                }
                if (numbersChecked && ! BoundedDocuments::xmlAttributeNumbersWithinParser (valueStart.getAddress(), valueEnd.getAddress()))
                {
                    refuse ("An attribute holds a number beyond what the parser reads safely");
                    return Tag::closed;
                }
            }
        }

        void readTextBlock()
        {
            const auto start = input;
            readTextRun();
            const auto bytes = (size_t) (input.getAddress() - start.getAddress());
            if (numbersChecked && accepted && ! BoundedDocuments::valueSizeWithin (start.getAddress(), bytes))
                refuse ("A text between elements is too large: " + BoundedDocuments::describeOversizedValue (bytes));
        }

        void readTextRun()
        {
            while (accepted)
            {
                const auto c = *input;
                if (c == '<')
                {
                    if (startsComment())
                    {
                        if (! skipComment())
                            return;
                        continue;
                    }
                    return;
                }

                if (c == 0)
                {
                    outOfData = true;
                    return;
                }

                if (c == '&')
                    readEntity();
                else
                    ++input;
            }
        }
    };

    /** Drops the text children of elements that also hold elements (see parseXml). Iterative, so
        a document passed by the depth check needs no recursion here either. */
    void dropMixedText (juce::XmlElement& root)
    {
        std::vector<juce::XmlElement*> pending { &root };
        while (! pending.empty())
        {
            auto* element = pending.back();
            pending.pop_back();

            bool hasElements = false;
            for (auto* child : element->getChildIterator())
                hasElements = hasElements || ! child->isTextElement();

            if (! hasElements)
                continue;

            BoundedDocuments::removeChildrenWhere (*element, [] (const juce::XmlElement& child) { return child.isTextElement(); });
            for (auto* child : element->getChildIterator())
                pending.push_back (child);
        }
    }

    /** Why the parser found no root element where it gives no complaint of its own: it skips white
        space, comments and processing instructions as the parser does, then names what stands
        where the first element should begin, with its line and byte (both counted from 1, the
        byte after the `bytesBefore` that were taken off the text's start). */
    juce::String describeMissingRootElement (const juce::String& text, int bytesBefore)
    {
        constexpr int kQuotedChars = 24;
        const auto* start = text.toRawUTF8();
        const auto* end = start + text.getNumBytesAsUTF8();
        const auto* p = start;
        const auto skipPast = [&p, end] (const char* closing)
        {
            const auto length = std::strlen (closing);
            const auto* found = std::search (p, end, closing, closing + length);
            p = found == end ? end : found + length;
        };

        for (;;)
        {
            while (p < end && juce::CharacterFunctions::isWhitespace ((juce::juce_wchar) (juce::uint8) *p))
                ++p;
            if (end - p >= 4 && std::memcmp (p, "<!--", 4) == 0)
                skipPast ("-->");
            else if (end - p >= 2 && std::memcmp (p, "<?", 2) == 0)
                skipPast ("?>");
            else
                break;
        }

        if (p == end)
            return "The text holds no element, only white space, comments or processing instructions";

        const auto line = 1 + std::count (start, p, '\n');
        const auto at = "at line " + juce::String ((juce::int64) line) + ", byte " + juce::String ((juce::int64) (p - start + 1 + bytesBefore));
        // The mark is invisible: quoted, it would read as nothing standing there at all.
        if (end - p >= kUtf8ByteOrderMarkBytes && juce::CharPointer_UTF8::isByteOrderMark (p))
            return "The text is not well-formed XML (a byte-order mark stands before its first element, " + at + ")";

        juce::String quoted;
        for (auto c = juce::CharPointer_UTF8 (p); ! c.isEmpty() && quoted.length() < kQuotedChars;)
        {
            const auto character = c.getAndAdvance();
            quoted += juce::CharacterFunctions::isPrintable (character) || character > 0x7f ? character : (juce::juce_wchar) '?';
        }
        const auto where = at + ": \"" + quoted + "\")";
        if (*p == '<')
            return "The text is not well-formed XML (its first element cannot be read, " + where;
        return "The text is not well-formed XML (text stands before its first element, " + where;
    }

    bool isAsciiDigit (juce::juce_wchar c) { return c >= '0' && c <= '9'; }

    /** Steps over a string quoted with `quote` as the framework's JSON parser reads it: a backslash
        takes the next character with it. `p` is left after the closing quote. */
    template <typename CharPointer>
    void skipJsonString (juce::juce_wchar quote, CharPointer& p)
    {
        while (! p.isEmpty())
        {
            const auto inString = p.getAndAdvance();
            if (inString == quote)
                break;
            if (inString == '\\' && ! p.isEmpty())
                ++p;
        }
    }

    /** Appends a digit to a whole number as the framework's JSON parser does (value * 10 + digit in
        a signed 64-bit integer); false, with the value untouched, where that would overflow. */
    bool appendDigitWithin64Bits (juce::int64& value, int digit)
    {
        constexpr auto largest = std::numeric_limits<juce::int64>::max();
        constexpr auto smallest = std::numeric_limits<juce::int64>::min();
        if (value >= 0 ? value > (largest - digit) / 10 : value < smallest / 10)
            return false;
        value = value * 10 + digit;
        return true;
    }

    constexpr int kMaxExponentDigits = 9;

    /** The framework's double reader adds up an exponent's digits in an int with no check, and
        then adds the count of digits it dropped from the mantissa (fewer than the 16 MB a reader
        accepts): nine digits, leading zeros aside, leave room for both. Reads the digits after
        `first` from `p`, which is left after them. */
    template <typename CharPointer>
    bool exponentDigitsWithinParser (juce::juce_wchar first, CharPointer& p)
    {
        int digits = first != '0' ? 1 : 0;
        for (; ! p.isEmpty() && isAsciiDigit (*p); ++p)
            if ((digits > 0 || *p != '0') && ++digits > kMaxExponentDigits)
                return false;
        return digits <= kMaxExponentDigits;
    }

    bool isAsciiLetter (juce::juce_wchar c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

    /** Follows a text one character at a time for the numbers the framework's double reader could
        read from it, starting at the text's start or after any character but a letter, a digit or
        a point or an underscore: digits and points with at least one digit, 'e' or 'E', at most one
        sign, then the exponent's digits. Refuses (false) once such an exponent passes nine digits,
        leading zeros aside. A run of several points is taken as a number too: a reader may start
        after one. Digits after an underscore belong to a name ("take_73e1234567890" in a folder
        name of a path): no reader of ours splits a text at underscores. */
    class ExponentWatch
    {
    public:
        bool take (juce::juce_wchar c)
        {
            if (state == State::exponentStart)
            {
                if ((c == '+' || c == '-') && ! exponentSigned)
                {
                    exponentSigned = true;
                    previous = c;
                    return true;
                }
                state = State::text;
                if (isAsciiDigit (c))
                {
                    state = State::exponentDigits;
                    exponentDigits = 0;
                }
            }

            if (state == State::exponentDigits)
            {
                if (isAsciiDigit (c))
                {
                    if ((exponentDigits > 0 || c != '0') && ++exponentDigits > kMaxExponentDigits)
                        return false;
                    previous = c;
                    return true;
                }
                state = State::text;
            }

            if (isAsciiDigit (c) || c == '.')
            {
                if (! inMantissa)
                {
                    inMantissa = true;
                    mantissaStartsNumber = ! isAsciiLetter (previous) && previous != '_';
                    mantissaHasDigit = false;
                }
                mantissaHasDigit = mantissaHasDigit || isAsciiDigit (c);
            }
            else
            {
                if ((c == 'e' || c == 'E') && inMantissa && mantissaStartsNumber && mantissaHasDigit)
                {
                    state = State::exponentStart;
                    exponentSigned = false;
                }
                inMantissa = false;
            }
            previous = c;
            return true;
        }

    private:
        enum class State { text, exponentStart, exponentDigits };

        State state = State::text;
        juce::juce_wchar previous = 0;
        bool inMantissa = false, mantissaStartsNumber = false, mantissaHasDigit = false;
        bool exponentSigned = false;
        int exponentDigits = 0;
    };

    /** The character of the reference whose '&' is at `p` (before `end`), as the framework's XML
        parser reads it, with `p` left after it; anything but a reference the parser reads as a
        character gives the '&' alone. */
    juce::juce_wchar readReference (const char*& p, const char* end)
    {
        constexpr std::ptrdiff_t kMostReferenceBytes = 16;
        const auto* name = p + 1;
        const auto* semicolon = static_cast<const char*> (std::memchr (name, ';', (size_t) std::min (end - name, kMostReferenceBytes)));
        if (semicolon == nullptr)
        {
            ++p;
            return '&';
        }

        const auto length = (size_t) (semicolon - name);
        const auto named = [name, length] (const char* entity)
        {
            return std::strlen (entity) == length && juce::CharacterFunctions::compareIgnoreCaseUpTo (
                       juce::CharPointer_ASCII (name), juce::CharPointer_ASCII (entity), (int) length) == 0;
        };

        juce::juce_wchar character = 0;
        if (named ("amp"))        character = '&';
        else if (named ("quot"))  character = '"';
        else if (named ("apos"))  character = '\'';
        else if (named ("lt"))    character = '<';
        else if (named ("gt"))    character = '>';
        else if (length > 1 && name[0] == '#')
        {
            const bool hex = name[1] == 'x' || name[1] == 'X';
            juce::int64 code = 0;
            bool digits = false;
            for (const auto* d = name + (hex ? 2 : 1); d < semicolon && code >= 0 && code <= kLastCodePoint; ++d)
            {
                const auto value = hex ? juce::CharacterFunctions::getHexDigitValue ((juce::juce_wchar) (juce::uint8) *d)
                                       : (isAsciiDigit ((juce::juce_wchar) *d) ? *d - '0' : -1);
                code = value < 0 ? -1 : code * (hex ? 16 : 10) + value;
                digits = true;
            }
            if (digits && code > 0 && code <= kLastCodePoint)
                character = (juce::juce_wchar) code;
        }

        if (character == 0)
        {
            ++p;
            return '&';
        }
        p = semicolon + 1;
        return character;
    }
}

namespace BoundedDocuments
{
    juce::String textFromUtf8 (const void* data, size_t numBytes)
    {
        if (data == nullptr || numBytes == 0)
            return {};

        const auto* bytes = static_cast<const juce::uint8*> (data);
        const juce::uint8 replacement[] = { 0xef, 0xbf, 0xbd };
        static_assert (kReplacementCharacter == 0xfffd, "the bytes above encode U+FFFD");

        // Valid stretches are copied whole: a saved state is megabytes of ASCII, and copying it a
        // sequence at a time was most of the cost of reading it.
        const auto validRunEnd = [bytes, numBytes] (size_t i)
        {
            while (i < numBytes && bytes[i] != 0)
            {
                // Eight ASCII bytes, none of them zero, at a time.
                constexpr std::uint64_t lows = 0x0101010101010101ull, highs = 0x8080808080808080ull;
                std::uint64_t word;
                while (i + sizeof (word) <= numBytes)
                {
                    std::memcpy (&word, bytes + i, sizeof (word));
                    if (((word | ((word - lows) & ~word)) & highs) != 0)
                        break;
                    i += sizeof (word);
                }
                if (i >= numBytes || bytes[i] == 0)
                    break;

                if (bytes[i] < 0x80)
                {
                    ++i;
                    continue;
                }
                const auto length = validSequenceLength (bytes + i, numBytes - i);
                if (length == 0)
                    break;
                i += length;
            }
            return i;
        };

        auto runEnd = validRunEnd (0);
        if (runEnd == numBytes || bytes[runEnd] == 0)
            return juce::String (juce::CharPointer_UTF8 (reinterpret_cast<const char*> (bytes)),
                                 juce::CharPointer_UTF8 (reinterpret_cast<const char*> (bytes + runEnd)));

        juce::MemoryOutputStream out (numBytes + 1);
        size_t i = 0;
        for (;;)
        {
            out.write (bytes + i, runEnd - i);
            i = runEnd;
            if (i >= numBytes || bytes[i] == 0)
                break;
            out.write (replacement, sizeof (replacement));
            runEnd = validRunEnd (++i);
        }

        return juce::String::fromUTF8 (static_cast<const char*> (out.getData()), (int) out.getDataSize());
    }

    bool jsonDepthWithin (const juce::String& text, int maxDepth)
    {
        // The framework's parser reads strings quoted with either quote, a backslash taking the
        // next character with it; it recurses on every '[' and '{' outside them.
        int depth = 0;
        for (auto p = text.getCharPointer(); ! p.isEmpty();)
        {
            const auto c = p.getAndAdvance();
            if (c == '"' || c == '\'')
            {
                skipJsonString (c, p);
            }
            else if (c == '[' || c == '{')
            {
                if (++depth > maxDepth)
                    return false;
            }
            else if (c == ']' || c == '}')
            {
                depth = std::max (0, depth - 1);
            }
        }
        return true;
    }

    bool jsonNumbersWithinParser (const juce::String& text)
    {
        // The framework's parser reads the digits of a number into a signed 64-bit integer before
        // it looks for a point or an exponent, with no overflow check (20 digits overflow it); its
        // double reader then adds up the exponent's digits in an int, also unchecked.
        // After a '-' (and any white space) it takes whichever character follows as the first
        // digit. Strings are skipped as it skips them; a fraction's digits need no check.
        juce::juce_wchar previous = 0;
        bool previousWasExponentSign = false;
        for (auto p = text.getCharPointer(); ! p.isEmpty();)
        {
            const auto c = p.getAndAdvance();
            if (c == '"' || c == '\'')
            {
                skipJsonString (c, p);
                previous = c;
                previousWasExponentSign = false;
                continue;
            }

            const bool afterExponent = previous == 'e' || previous == 'E';
            juce::int64 value = 0;
            bool wholeNumber = false;
            if (c == '-' && ! afterExponent)
            {
                p = p.findEndOfWhitespace();
                if (p.isEmpty())
                    return true;
                value = (juce::int64) p.getAndAdvance() - '0';
                wholeNumber = true;
            }
            else if (isAsciiDigit (c) && ! isAsciiDigit (previous) && previous != '.' && ! afterExponent && ! previousWasExponentSign)
            {
                value = (juce::int64) c - '0';
                wholeNumber = true;
            }

            if (afterExponent || previousWasExponentSign)
            {
                if (isAsciiDigit (c) && ! exponentDigitsWithinParser (c, p))
                    return false;
            }
            else if (wholeNumber)
            {
                for (; ! p.isEmpty() && isAsciiDigit (*p); ++p)
                    if (! appendDigitWithin64Bits (value, (int) (*p - '0')))
                        return false;
                previous = '0';
                previousWasExponentSign = false;
                continue;
            }

            previousWasExponentSign = (c == '+' || c == '-') && afterExponent;
            previous = c;
        }
        return true;
    }

    bool exponentWithinParser (const juce::String& number)
    {
        for (auto p = number.getCharPointer(); ! p.isEmpty();)
        {
            const auto c = p.getAndAdvance();
            if (c != 'e' && c != 'E')
                continue;
            if (*p == '+' || *p == '-')
                ++p;
            if (! p.isEmpty() && isAsciiDigit (*p))
            {
                const auto first = p.getAndAdvance();
                if (! exponentDigitsWithinParser (first, p))
                    return false;
            }
        }
        return true;
    }

    bool xmlAttributeNumbersWithinParser (const char* value, const char* end)
    {
        // Most values hold no exponent at all, and the state reader asks for every attribute.
        if (std::none_of (value, end, [] (char c) { return c == 'e' || c == 'E' || c == '&'; }))
            return true;

        ExponentWatch watch;
        for (const auto* p = value; p < end;)
        {
            // Bytes of characters beyond ASCII are neither digits nor letters to the reader.
            const auto c = *p == '&' ? readReference (p, end) : (juce::juce_wchar) (juce::uint8) *p++;
            if (! watch.take (c))
                return false;
        }
        return true;
    }

    bool xmlDepthWithin (const juce::String& text, int maxDepth)
    {
        return XmlDepthScan (text, maxDepth, false).run();
    }

    bool xmlWithinParser (const juce::String& text, int maxDepth, juce::String* refusal)
    {
        XmlDepthScan scan (text, maxDepth, true);
        const bool within = scan.run();
        if (refusal != nullptr)
            *refusal = within ? juce::String() : scan.refusal;
        return within;
    }

    bool valueSizeWithin (const char* value, size_t numBytes)
    {
        if (numBytes <= kMaxPlainValueBytes)
            return true;
        if (numBytes > kMaxEncodedValueBytes)
            return false;

        // The framework's and the common base-64 alphabets, with their padding and the framework's
        // "size." prefix.
        const auto isEncodingCharacter = [] (char c)
        {
            return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
                   || c == '+' || c == '/' || c == '=' || c == '.' || c == '-' || c == '_';
        };
        return std::all_of (value, value + numBytes, isEncodingCharacter);
    }

    juce::String describeMegabytes (juce::int64 numBytes)
    {
        // Rounded up: the caps are whole tenths, so a size over one never reads as equal to it.
        constexpr juce::int64 kBytesPerMegabyte = 1 << 20;
        const auto tenths = (std::max<juce::int64> (numBytes, 0) * 10 + kBytesPerMegabyte - 1) / kBytesPerMegabyte;
        return juce::String (tenths / 10) + "." + juce::String (tenths % 10) + " MB";
    }

    juce::String describeOversizedValue (size_t numBytes)
    {
        return describeMegabytes ((juce::int64) numBytes) + ", where text may hold " + describeMegabytes ((juce::int64) kMaxPlainValueBytes)
               + " and encoded data " + describeMegabytes ((juce::int64) kMaxEncodedValueBytes);
    }

    bool jsonStringsWithin (const juce::String& text)
    {
        const auto* bytes = text.toRawUTF8();
        const auto* end = bytes + text.getNumBytesAsUTF8();
        for (const auto* p = bytes; p < end; ++p)
        {
            if (*p != '"' && *p != '\'')
                continue;

            // As skipJsonString reads it: a backslash takes the next character with it.
            const auto quote = *p++;
            const auto* start = p;
            while (p < end && *p != quote)
                p += (*p == '\\' && p + 1 < end) ? 2 : 1;
            if (! valueSizeWithin (start, (size_t) (p - start)))
                return false;
        }
        return true;
    }

    juce::Result parseJson (const juce::String& text, juce::var& result)
    {
        result = juce::var();
        // Text that came through textFromUtf8 is already clean; anything else is cleaned here.
        const auto clean = textFromUtf8 (text.toRawUTF8(), text.getNumBytesAsUTF8());
        if (! jsonDepthWithin (clean))
            return juce::Result::fail ("The document nests deeper than " + juce::String (kMaxNestingDepth) + " levels");
        if (! jsonNumbersWithinParser (clean))
            return juce::Result::fail ("The document holds a number beyond what the parser reads safely");
        if (! jsonStringsWithin (clean))
            return juce::Result::fail ("The document holds a text larger than " + juce::String ((int) (kMaxPlainValueBytes >> 20))
                                       + " MB (encoded data: " + juce::String ((int) (kMaxEncodedValueBytes >> 20)) + " MB)");

        const auto parsed = juce::JSON::parse (clean, result);
        if (parsed.failed())
            result = juce::var();
        return parsed;
    }

    juce::var parseJson (const juce::String& text)
    {
        juce::var result;
        parseJson (text, result);
        return result;
    }

    std::unique_ptr<juce::XmlElement> parseXml (const juce::String& text)
    {
        juce::String refusal;
        return parseXml (text, refusal);
    }

    std::unique_ptr<juce::XmlElement> parseXml (const juce::String& text, juce::String& refusal)
    {
        juce::String notWellFormed;
        auto document = parseXmlWithReason (text, refusal, notWellFormed);
        return document;
    }

    std::unique_ptr<juce::XmlElement> parseXmlWithReason (const juce::String& text, juce::String& refusal,
                                                          juce::String& notWellFormed)
    {
        refusal.clear();
        notWellFormed.clear();
        auto clean = textFromUtf8 (text.toRawUTF8(), text.getNumBytesAsUTF8());
        // A byte-order mark opening the text only marks its encoding, as it does opening a file.
        const bool opensWithMark = clean[0] == kByteOrderMark;
        if (opensWithMark)
            clean = clean.substring (1);
        if (clean.isEmpty())
        {
            notWellFormed = "The document is empty";
            return {};
        }
        if (! xmlWithinParser (clean, kMaxNestingDepth, &refusal))
            return {};

        juce::XmlDocument parser (clean);
        auto document = parser.getDocumentElement();
        if (document != nullptr)
            dropMixedText (*document);
        else if (const auto complaint = parser.getLastParseError(); complaint.isNotEmpty())
            notWellFormed = "The text is not well-formed XML (" + complaint.substring (0, kMaxQuotedChars) + ")";
        else
            notWellFormed = describeMissingRootElement (clean, opensWithMark ? kUtf8ByteOrderMarkBytes : 0);
        return document;
    }

    std::unique_ptr<juce::XmlElement> parseXmlFromBinary (const void* data, size_t numBytes)
    {
        juce::String refusal;
        return parseXmlFromBinary (data, numBytes, refusal);
    }

    juce::String describeBinaryXmlFraming (const void* data, size_t numBytes)
    {
        if (data == nullptr || numBytes == 0)
            return "It is empty";
        if (numBytes < sizeof (kBinaryXmlMagic) || juce::ByteOrder::littleEndianInt (data) != kBinaryXmlMagic)
            return "It does not hold a saved plug-in state";
        if (numBytes < kBinaryXmlHeaderBytes)
            return "It is cut short at byte " + juce::String ((juce::int64) numBytes) + ", inside its header";

        const auto declared = (juce::uint64) juce::ByteOrder::littleEndianInt (static_cast<const char*> (data) + 4);
        if (declared > numBytes - kBinaryXmlHeaderBytes)
            return "It is cut short at byte " + juce::String ((juce::int64) numBytes) + ", where its document runs to byte "
                   + juce::String ((juce::int64) (declared + kBinaryXmlHeaderBytes));
        return {};
    }

    std::unique_ptr<juce::XmlElement> parseXmlFromBinary (const void* data, size_t numBytes, juce::String& refusal)
    {
        refusal.clear();
        if (data == nullptr || numBytes <= kBinaryXmlHeaderBytes
            || juce::ByteOrder::littleEndianInt (data) != kBinaryXmlMagic)
        {
            refusal = "It does not hold a saved plug-in state";
            return {};
        }

        const auto* bytes = static_cast<const char*> (data);
        const auto declared = (size_t) juce::ByteOrder::littleEndianInt (bytes + 4);
        const auto length = std::min (declared, numBytes - kBinaryXmlHeaderBytes);
        if (length == 0)
        {
            refusal = "It holds no document";
            return {};
        }

        juce::String notWellFormed;
        auto document = parseXmlWithReason (textFromUtf8 (bytes + kBinaryXmlHeaderBytes, length), refusal, notWellFormed);
        if (document == nullptr && refusal.isEmpty())
            refusal = notWellFormed;
        return document;
    }

    juce::String textFromFileBytes (const void* data, size_t numBytes)
    {
        const auto* start = static_cast<const char*> (data);
        if (start != nullptr && numBytes >= 3 && juce::CharPointer_UTF8::isByteOrderMark (start))
        {
            start += 3;
            numBytes -= 3;
        }
        return textFromUtf8 (start, numBytes);
    }

    juce::String describeFileTooLarge (juce::int64 numBytes, juce::int64 maxBytes)
    {
        auto size = describeMegabytes (numBytes);
        auto cap = describeMegabytes (maxBytes);
        // A cap of no whole tenth of a megabyte could read as the size itself; bytes always differ.
        if (size == cap)
        {
            size = juce::String (numBytes) + " bytes";
            cap = juce::String (maxBytes) + " bytes";
        }
        return "The file is " + size + ", where the reader takes at most " + cap;
    }

    bool readTextFile (const juce::File& file, juce::String& text, juce::int64 maxBytes)
    {
        juce::String refusal;
        return readTextFile (file, text, maxBytes, refusal);
    }

    bool readTextFile (const juce::File& file, juce::String& text, juce::int64 maxBytes, juce::String& refusal)
    {
        text.clear();
        juce::MemoryBlock bytes;
        if (! readFileBytes (file, bytes, maxBytes, refusal))
            return false;

        text = textFromFileBytes (bytes.getData(), bytes.getSize());
        return true;
    }

    bool readFileBytes (const juce::File& file, juce::MemoryBlock& bytes, juce::int64 maxBytes, juce::String& refusal)
    {
        bytes.reset();
        const auto in = RegularFileReader::open (file, refusal);
        if (in == nullptr)
            return false;

        const auto size = in->getTotalLength();
        if (size < 0)
        {
            refusal = "The file cannot be read";
            return false;
        }
        if (size > maxBytes)
        {
            refusal = describeFileTooLarge (size, maxBytes);
            return false;
        }

        // Never more than the size checked: the file may grow while it is read.
        if (size > 0 && in->readIntoMemoryBlock (bytes, (ssize_t) size) != (size_t) size)
        {
            bytes.reset();
            refusal = "The file cannot be read";
            return false;
        }
        return true;
    }

    juce::var parseJsonFile (const juce::File& file, juce::int64 maxBytes)
    {
        juce::String text;
        return readTextFile (file, text, maxBytes) ? parseJson (text) : juce::var();
    }

    std::unique_ptr<juce::XmlElement> parseXmlFile (const juce::File& file, juce::int64 maxBytes)
    {
        juce::String refusal;
        return parseXmlFile (file, maxBytes, refusal);
    }

    std::unique_ptr<juce::XmlElement> parseXmlFile (const juce::File& file, juce::int64 maxBytes, juce::String& refusal)
    {
        juce::String text;
        if (! readTextFile (file, text, maxBytes, refusal))
            return nullptr;

        juce::String notWellFormed;
        auto document = parseXmlWithReason (text, refusal, notWellFormed);
        if (document == nullptr && refusal.isEmpty())
            refusal = notWellFormed;
        return document;
    }

    void removeChildrenWhere (juce::XmlElement& parent, const std::function<bool (const juce::XmlElement&)>& matches)
    {
        // Children leave from the front, which costs nothing in the framework's linked list, and
        // the kept ones return in order through prepending, which costs nothing either.
        std::vector<juce::XmlElement*> kept;
        while (auto* child = parent.getFirstChildElement())
        {
            parent.removeChildElement (child, false);
            if (matches (*child))
                delete child;
            else
                kept.push_back (child);
        }
        for (auto it = kept.rbegin(); it != kept.rend(); ++it)
            parent.prependChildElement (*it);
    }

    void copyChildrenWhere (juce::XmlElement& to, const juce::XmlElement& from,
                            const std::function<bool (const juce::XmlElement&)>& matches)
    {
        std::vector<juce::XmlElement*> children;
        while (auto* child = to.getFirstChildElement())
        {
            to.removeChildElement (child, false);
            children.push_back (child);
        }
        for (const auto* child : from.getChildIterator())
            if (matches (*child))
                children.push_back (new juce::XmlElement (*child));
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            to.prependChildElement (*it);
    }

    juce::StringArray splitList (const juce::String& text, char separator)
    {
        juce::StringArray items;
        const auto* bytes = text.toRawUTF8();
        const auto* start = bytes;
        for (const auto* p = bytes;; ++p)
        {
            if (*p == separator || *p == 0)
            {
                items.add (textFromUtf8 (start, (size_t) (p - start)));
                if (*p == 0)
                    break;
                start = p + 1;
            }
        }
        return items;
    }
}
