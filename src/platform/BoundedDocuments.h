// Reading documents that come from outside the program (files, a host's saved state) without
// trusting them. The framework's JSON and XML parsers recurse once per nesting level and read
// invalid UTF-8 past a string's end, and its token splitter can step back before the start of a
// list; every reader of a file goes through these instead, which check size, encoding and nesting
// depth before the framework's parser sees a byte.
#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>

namespace BoundedDocuments
{
    /** Deeper than any file the program writes (its deepest document nests about 8 levels), far
        shallower than what exhausts a thread's stack in the framework's recursive parsers. */
    constexpr int kMaxNestingDepth = 64;

    /** A settings, preset or theme file is a few kilobytes; this is a hundred times more than the
        largest one a musician makes. */
    constexpr juce::int64 kMaxSmallFileBytes = 16 * 1024 * 1024;

    /** Sketches, templates and the host's state grow with the notes (about 1 KB each). */
    constexpr juce::int64 kMaxSketchBytes = 512 * 1024 * 1024;

    /** The largest attribute value, run of element text or JSON string a document may hold. Names,
        paths and lists the program writes are far shorter; only encoded binary data (a hosted
        plug-in's state, a recorded take) grows beyond, and such a value holds nothing but the
        characters of a base-64 form, so it may reach kMaxEncodedValueBytes. Sizes are counted in
        bytes of the document's text, references and escapes as written. */
    constexpr size_t kMaxPlainValueBytes = 1 << 20;
    constexpr size_t kMaxEncodedValueBytes = 32 << 20;

    /** True when the value of `numBytes` bytes at `value` (text as it stands in the document) is
        within the two caps above. Linear, and only values beyond the first cap are looked at. */
    bool valueSizeWithin (const char* value, size_t numBytes);

    /** Why a value failed valueSizeWithin, for the reader's refusal. */
    juce::String describeOversizedValue (size_t numBytes);

    /** A size in megabytes with one decimal, rounded up, so that a size over a cap of whole tenths
        never reads as the cap itself ("1.1 MB" for a byte over 1 MB). */
    juce::String describeMegabytes (juce::int64 numBytes);

    /** "The file is 9.0 MB, where the reader takes at most 8.0 MB" (in bytes where the two
        figures would read alike). */
    juce::String describeFileTooLarge (juce::int64 numBytes, juce::int64 maxBytes);

    /** The text of UTF-8 bytes. Each byte that does not belong to a well-formed UTF-8 sequence
        (a stray continuation byte, a cut or overlong sequence, a surrogate) becomes U+FFFD, so the
        framework's decoder never meets a sequence it could read past or decode into a delimiter.
        A zero byte ends the text. */
    juce::String textFromUtf8 (const void* data, size_t numBytes);

    /** The text of a file's bytes: a UTF-8 byte-order mark is skipped (it is not part of the
        text, as the framework's readers treat it), the rest read by textFromUtf8. */
    juce::String textFromFileBytes (const void* data, size_t numBytes);

    /** True when no array or object of the JSON text nests deeper than `maxDepth`. Strings are
        skipped as the framework's parser skips them. The scan is linear and uses no recursion. */
    bool jsonDepthWithin (const juce::String& text, int maxDepth = kMaxNestingDepth);

    /** True when every whole number of the JSON text, as the framework's parser reads it, fits a
        signed 64-bit integer and every exponent has at most nine digits (leading zeros aside): its
        parser and its double reader add up digits without an overflow check. Linear. */
    bool jsonNumbersWithinParser (const juce::String& text);

    /** True when the number text (as juce::String::getDoubleValue reads it) has no exponent of
        more than nine digits, leading zeros aside, which would overflow the framework's reader. */
    bool exponentWithinParser (const juce::String& number);

    /** True when no number that the framework's double reader could take from the XML attribute
        value has an exponent of more than nine digits, leading zeros aside (the reader adds up the
        exponent in an int with no overflow check). The value is its text as it stands in the
        document, from `value` to `end`, character references included and read as the framework
        reads them. A number is looked for wherever a reader could start one: at the value's start
        and after any character but a letter, a digit or a point (so a number in a list, after a
        sign or after white space counts, while a name or an encoded blob that merely holds such
        characters does not). Linear. */
    bool xmlAttributeNumbersWithinParser (const char* value, const char* end);

    /** True when no element of the XML text nests deeper than `maxDepth`, counted as the framework's
        parser opens and closes elements (comments, processing instructions, CDATA and quoted
        attribute values skipped). Linear, no recursion. */
    bool xmlDepthWithin (const juce::String& text, int maxDepth = kMaxNestingDepth);

    /** xmlDepthWithin, every attribute value of the document passes
        xmlAttributeNumbersWithinParser, and every attribute value and run of text between
        elements passes valueSizeWithin. One linear scan. When refused, `refusal` (if given)
        says why. */
    bool xmlWithinParser (const juce::String& text, int maxDepth = kMaxNestingDepth, juce::String* refusal = nullptr);

    /** True when every string of the JSON text (keys included) passes valueSizeWithin. Linear. */
    bool jsonStringsWithin (const juce::String& text);

    /** Parses JSON text after the encoding, depth, string size and whole-number checks; a refusal is a failed result with
        the reason, and `result` is then void. */
    juce::Result parseJson (const juce::String& text, juce::var& result);

    /** The parsed JSON value, or void where parseJson fails. */
    juce::var parseJson (const juce::String& text);

    /** Parses an XML document after the depth and number checks (xmlWithinParser). A document
        type declaration is refused (no
        file of the program has one, and the framework would load the external files it names).
        Text that sits beside child elements is dropped: no document of the program mixes the two,
        and the framework's single-line writer crashes on such an element. nullptr when refused
        or not well formed. */
    std::unique_ptr<juce::XmlElement> parseXml (const juce::String& text);

    /** parseXml, with the reason of a refusal by the checks in `refusal` (empty when the text was
        accepted by them, even if it then is not well formed). */
    std::unique_ptr<juce::XmlElement> parseXml (const juce::String& text, juce::String& refusal);

    /** parseXml, with the reason of a refusal by the checks in `refusal` and, where the checks
        accepted the text but it is not well formed, the parser's complaint in `notWellFormed`. */
    std::unique_ptr<juce::XmlElement> parseXmlWithReason (const juce::String& text, juce::String& refusal,
                                                          juce::String& notWellFormed);

    /** The document of the framework's binary XML form (juce::AudioProcessor::copyXmlToBinary),
        read with the same checks; nullptr when the bytes are not that form. */
    std::unique_ptr<juce::XmlElement> parseXmlFromBinary (const void* data, size_t numBytes);

    /** Why the bytes are no whole document of that binary form, judged by its header alone (empty,
        another form, cut short before the end its length gives); empty when the framing holds. */
    juce::String describeBinaryXmlFraming (const void* data, size_t numBytes);

    /** parseXmlFromBinary, with why the bytes were not read in `refusal` (empty when they were). */
    std::unique_ptr<juce::XmlElement> parseXmlFromBinary (const void* data, size_t numBytes, juce::String& refusal);

    /** Reads a whole file as text (see textFromUtf8). False when the file cannot be read or holds
        more than `maxBytes`, in which case nothing is read. */
    bool readTextFile (const juce::File& file, juce::String& text, juce::int64 maxBytes = kMaxSmallFileBytes);

    /** readTextFile, with why nothing was read in `refusal` (missing, unreadable, too large). */
    bool readTextFile (const juce::File& file, juce::String& text, juce::int64 maxBytes, juce::String& refusal);

    /** A whole file's bytes, at most `maxBytes` of them and never more than the size the file
        reports; false with the reason in `refusal` when the file is missing, unreadable, too
        large, or no ordinary file (a folder, a named pipe, a device: see RegularFileReader). */
    bool readFileBytes (const juce::File& file, juce::MemoryBlock& bytes, juce::int64 maxBytes, juce::String& refusal);

    /** A file's JSON value; void when the file is missing, too large or refused. */
    juce::var parseJsonFile (const juce::File& file, juce::int64 maxBytes = kMaxSmallFileBytes);

    /** A file's XML document; nullptr when the file is missing, too large or refused. */
    std::unique_ptr<juce::XmlElement> parseXmlFile (const juce::File& file, juce::int64 maxBytes = kMaxSmallFileBytes);

    /** parseXmlFile, with why the file gave no document in `refusal` (empty when it gave one). */
    std::unique_ptr<juce::XmlElement> parseXmlFile (const juce::File& file, juce::int64 maxBytes, juce::String& refusal);

    /** Deletes the children of `parent` for which `matches` is true, keeping the others in order,
        in time linear in the number of children (the framework's removal searches its list from
        the start for every child, which a document with many elements turns into minutes). */
    void removeChildrenWhere (juce::XmlElement& parent, const std::function<bool (const juce::XmlElement&)>& matches);

    /** Appends copies of the children of `from` for which `matches` is true to `to`, in order, in
        time linear in the number of children of both. */
    void copyChildrenWhere (juce::XmlElement& to, const juce::XmlElement& from,
                            const std::function<bool (const juce::XmlElement&)>& matches);

    /** Splits the text at each `separator` byte, as juce::StringArray::addTokens (text, ",", {})
        splits a valid list: n separators give n + 1 items, an empty text one empty item, nothing
        trimmed. Works on the bytes, so no malformed character can move a cut. `separator` is ASCII. */
    juce::StringArray splitList (const juce::String& text, char separator = ',');
}
