// Documents from outside are checked before the framework's parsers see them: malformed UTF-8 is
// replaced, nesting is bounded as the parsers would nest, lists are cut on their bytes, and a
// document the framework could not write back safely is mended on the way in.
#include "platform/BoundedDocuments.h"

#include <gtest/gtest.h>
#include <cstring>
#include <limits>
#include <juce_audio_processors/juce_audio_processors.h>

namespace
{
    // Takes a std::string rather than a bare pointer so that its length travels with it: a zero
    // byte in the middle of a case then reaches the converter, where a strlen would have cut the
    // text before the code under test saw it.
    juce::String fromBytes (const std::string& bytes)
    {
        return BoundedDocuments::textFromUtf8 (bytes.data(), bytes.size());
    }

    // Builds the long and deeply nested inputs of the tables below. The piece need not be
    // balanced: repeated ("[", 65) followed by repeated ("]", 65) nests 65 deep, while repeated
    // ("[[]]", 1000) never goes deeper than two.
    std::string repeated (const std::string& piece, int times)
    {
        std::string text;
        for (int i = 0; i < times; ++i)
            text += piece;
        return text;
    }

    // U+FFFD is made from its code point, so the expected texts do not depend on the decoding that
    // is being tested. One of these stands for one malformed byte, not for one malformed sequence.
    const juce::String kReplacement = juce::String::charToString ((juce::juce_wchar) 0xfffd);
}

TEST (BoundedDocuments, MalformedUtf8BecomesReplacementCharactersAndNothingElseChanges)
{
    // The expected counts fix the rule of one replacement per bad byte: ed a0 80 gives three, f4
    // 90 80 80 gives four. In the overlong case c1 9b, a lenient decoder would compute (1 << 6) +
    // 0x1b = 0x5b, which is '['. After db only the lead byte is replaced, because the quote is no
    // continuation byte and must survive to close its string. Cases with a zero byte pass an
    // explicit length, and some literals are split so that a following digit or letter is not
    // taken into the hex escape.
    const struct { const char* name; std::string bytes; juce::String text; } cases[] = {
        { "plain ASCII", "abc", "abc" },
        { "a two-byte letter", "caf\xc3\xa9", juce::String (juce::CharPointer_UTF8 ("caf\xc3\xa9")) },
        { "a lone continuation byte, which the framework reads as a comma", "1\xac" "2", "1" + kReplacement + "2" },
        { "an overlong '[' that a byte scan would not see", "\xc1\x9b", kReplacement + kReplacement },
        { "a sequence cut by the end", "ab\xe2\x82", "ab" + kReplacement + kReplacement },
        { "a lead byte that would swallow the quote after it", "\xdb\"", kReplacement + "\"" },
        { "a surrogate", "\xed\xa0\x80", kReplacement + kReplacement + kReplacement },
        { "beyond U+10FFFF", "\xf4\x90\x80\x80", kReplacement + kReplacement + kReplacement + kReplacement },
        { "a zero byte ends the text", std::string ("ab\0cd", 5), "ab" },
        { "a zero byte after a malformed byte ends the text", std::string ("a\xff" "b\0cd", 6), "a" + kReplacement + "b" },
        { "letters on both sides of a malformed byte", "\xc3\xa9\xff\xc3\xa9",
          juce::String (juce::CharPointer_UTF8 ("\xc3\xa9")) + kReplacement + juce::String (juce::CharPointer_UTF8 ("\xc3\xa9")) },
        { "two malformed bytes at the end", "ab\xff\xfe", "ab" + kReplacement + kReplacement },
    };
    for (const auto& c : cases)
        EXPECT_EQ (fromBytes (c.bytes), c.text) << c.name;
}

TEST (BoundedDocuments, JsonNestingIsCountedAsTheParserNestsAndRefusedBeyond64)
{
    // The check counts open brackets and does not judge whether the text is well formed, so the
    // unterminated string passes with a depth of one. The mixed case repeats a piece that opens an
    // object and an array, 33 times two, hence 66 levels. The string cases hold 100 brackets, well
    // over the limit, so they would fail if the scan lost track of a quote or of a backslash
    // before it.
    const struct { const char* name; std::string text; bool within; } cases[] = {
        { "64 arrays", repeated ("[", 64) + repeated ("]", 64), true },
        { "65 arrays", repeated ("[", 65) + repeated ("]", 65), false },
        { "65 mixed objects and arrays", repeated ("{\"a\":[", 33), false },
        { "brackets inside a string do not nest", "[\"" + repeated ("[", 100) + "\"]", true },
        { "brackets inside a single-quoted string do not nest", "['" + repeated ("[", 100) + "']", true },
        { "an escaped quote does not end the string", "[\"\\\"" + repeated ("[", 100) + "\"]", true },
        { "an unterminated string hides nothing", "[\"" + repeated ("[", 100), true },
        { "closing brackets let depth fall", repeated ("[[]]", 1000), true },
    };
    for (const auto& c : cases)
        EXPECT_EQ (BoundedDocuments::jsonDepthWithin (fromBytes (c.text)), c.within) << c.name;

    // A default var is void, so finding it still void after the refusal shows that no half-read
    // value was left in it.
    juce::var parsed;
    // The framework's parser calls itself for each nested level, so 60000 brackets have to be
    // turned away before it starts; a failure found while parsing would come after the stack had
    // been used up.
    const auto refused = BoundedDocuments::parseJson (juce::String (repeated ("[", 60000)), parsed);
    EXPECT_TRUE (refused.failed());
    EXPECT_TRUE (parsed.isVoid());
    // The overload without an output argument hands back the value itself. This call shows that an
    // ordinary document still gets through the checks with its array whole.
    EXPECT_EQ (BoundedDocuments::parseJson ("{\"a\": [1, 2]}").getProperty ("a", {}).size(), 2);
}

// The limit for leading digits is a value: 9223372036854775807 passes and one more fails, even
// behind '-', since the digits are added up before the sign is applied. The limit for an exponent
// is a count: nine digits after leading zeros pass, ten fail, so 1000000000 is refused although an
// int could hold it. Digits of a fraction are not part of the leading number, which is why 26 of
// them pass.
TEST (BoundedDocuments, JsonNumbersBeyondWhatTheParserAddsUpAreRefused)
{
    // The framework's parser multiplies up a number's leading digits in a signed 64-bit integer
    // with no check (found by the LFO file fuzz target); after '-' it takes any character as the
    // first digit. Its double reader adds up the exponent in an int (found by the tuning target).
    const struct { const char* name; std::string text; bool within; } cases[] = {
        { "the largest 64-bit number", "[9223372036854775807]", true },
        { "one past it", "[9223372036854775808]", false },
        { "the smallest, read as a positive number first", "[-9223372036854775808]", false },
        { "20 nines", "{\"cycles\": 99999999999999999999}", false },
        { "leading zeros add nothing", "[000000000000000000000000001]", true },
        { "a long fraction", "[0.99999999999999999999999999]", true },
        { "nine-digit exponents", "[1e999999999, 1E-000999999999, 1e+999999999]", true },
        { "a ten-digit exponent, which overflows the double reader", "[0.5e8000000000]", false },
        { "a ten-digit exponent after a sign", "[1E-1000000000]", false },
        { "digits inside a string", "[\"99999999999999999999\", '99999999999999999999']", true },
        { "'-', a point taken as a digit, 20 digits", "[-.99999999999999999999]", false },
        { "'-', white space, a quote taken as a digit", "[- \"9999999999999999999\"]", false },
        { "ordinary numbers", "{\"a\": -5, \"b\": 1.5e-7, \"c\": 1e21, \"d\": 1765670400000, \"e\": 0.30000000000000004}", true },
    };
    for (const auto& c : cases)
        EXPECT_EQ (BoundedDocuments::jsonNumbersWithinParser (fromBytes (c.text)), c.within) << c.name;
    // Twelve exponent digits are written here, but nine are leading zeros, so three count towards
    // the limit of nine. In the next line all ten digits of 4366666666 count.
    EXPECT_TRUE (BoundedDocuments::exponentWithinParser ("1.5e-000000000123"));
    EXPECT_FALSE (BoundedDocuments::exponentWithinParser ("84e4366666666"));

    juce::var parsed;
    const auto refused = BoundedDocuments::parseJson ("{\"points\": [55555555555555555555555]}", parsed);
    EXPECT_TRUE (refused.failed());
    // The whole message is compared, so rewording it in the implementation means changing it here
    // too.
    EXPECT_EQ (refused.getErrorMessage(), "The document holds a number beyond what the parser reads safely");
    EXPECT_TRUE (parsed.isVoid());
    // The largest value must come back exactly. A double cannot hold 9223372036854775807, so this
    // would fail if the number had passed through one on its way.
    EXPECT_EQ ((juce::int64) BoundedDocuments::parseJson ("{\"d\": 9223372036854775807}").getProperty ("d", {}),
               std::numeric_limits<juce::int64>::max());
}

TEST (BoundedDocuments, XmlNestingIsCountedAsTheParserNestsAndRefusedBeyond64)
{
    // Besides depth, the function refuses constructs that would let its count drift from the
    // parser's, or that must not reach the parser at all; these give false at a depth of one or
    // two. With &foo, a search for the semicolon would run past the closing quote and take the
    // markup behind it for part of the value. In the attribute case, counting the quoted </x> as a
    // close tag would keep the depth near one, while the elements really nest 66 deep.
    const struct { const char* name; std::string text; bool within; } cases[] = {
        { "64 elements", repeated ("<a>", 64) + repeated ("</a>", 64), true },
        { "65 elements", repeated ("<a>", 65) + repeated ("</a>", 65), false },
        { "self-closing elements do not nest", "<r>" + repeated ("<a/>", 1000) + "</r>", true },
        { "a header and a comment come first", "<?xml version=\"1.0\"?><!-- x --><r>" + repeated ("<a></a>", 100) + "</r>", true },
        { "elements inside a comment do not nest", "<r><!--" + repeated ("<a>", 100) + "--></r>", true },
        { "elements inside CDATA do not nest", "<r><![CDATA[" + repeated ("<a>", 100) + "]]></r>", true },
        { "close tags inside an attribute close nothing", "<r>" + repeated ("<a b=\"</x>\">", 65), false },
        { "a comment inside a tag is skipped as the parser skips it", "<r <!-- > -->>" + repeated ("<a>", 65), false },
        { "a space before the name still opens an element", "<r>" + repeated ("< a>", 65), false },
        { "an unknown entity could carry the parser past a quote", "<r><a b=\"&foo\"><a>;\"/></r>", false },
        { "a numeric entity without its semicolon", "<r><a b=\"&#x\"/></r>", false },
        { "a numeric entity beyond Unicode", "<r><a b=\"&#x110000;\"/></r>", false },
        { "the named and numeric entities the writer uses", "<r a=\"&amp;&lt;&gt;&quot;&apos;&#10;&#x1F600;\">&amp;</r>", true },
        { "a document type is never read", "<!DOCTYPE r SYSTEM \"/etc/passwd\"><r/>", false },
        { "an instruction before text, on which the framework's parser never ends", "<r><?p?>t</r>", false },
        { "an instruction before an element is skipped", "<r><?p?><a/></r>", true },
    };
    for (const auto& c : cases)
        EXPECT_EQ (BoundedDocuments::xmlDepthWithin (fromBytes (c.text)), c.within) << c.name;

    // None of these elements is closed, so the result would be null in any case. What matters is
    // that the call returns, because the depth check stops the text before the recursive parser
    // descends 30000 levels.
    EXPECT_EQ (BoundedDocuments::parseXml (juce::String (repeated ("<a>", 30000))), nullptr);
}

// The scan has to see a value as its reader will, with references resolved: &#50; is '2' and
// &#x65; is 'e', so both of those cases spell 1e2147483648, one more than an int can hold. It also
// has to find where a number may start. A comma, a space or a slash begins a new one, while digits
// that follow a letter or an underscore are part of a name, and an 'e' with no digit before it
// starts no exponent.
TEST (BoundedDocuments, XmlAttributeNumbersWhoseExponentOverflowsTheDoubleReaderAreRefused)
{
    // The framework's double reader, behind every getDoubleAttribute, adds up an exponent's digits
    // in an int with no check: ten digits, leading zeros aside, can overflow it.
    const struct { const char* name; const char* value; bool within; } cases[] = {
        { "a nine-digit exponent", "1e999999999", true },
        { "a ten-digit exponent", "1e2147483648", false },
        { "leading zeros aside", "1e-0000000000999999999", true },
        { "ten digits after a sign and a point", "-2.5E+1000000000", false },
        { "a mantissa that starts with its point", ".5e1000000000", false },
        { "the last item of a comma list", "0.5,1,-3E-1000000000", false },
        { "an item of a list cut at spaces", "0.5 3e1000000000 1", false },
        { "an exponent digit written as a reference", "1e&#50;147483648", false },
        { "the 'e' written as a hexadecimal reference", "1&#x65;2147483648", false },
        { "the numbers the product writes", "0.30000000000000004,1e+21,-4.5e-300,1765670400000", true },
        { "no digit before the 'e'", "Take e1234567890", true },
        { "only a point before the 'e'", ".e1234567890", true },
        { "digits after a letter belong to a name", "pad3e1234567890", true },
        { "digits after an underscore belong to a name", "/tmp/test_73e1234567890_ab/Gone.vst3", true },
        { "a ratio's denominator is read as a number", "3/2e1234567890", false },
        { "an 'e' without digits after it", "1e+", true },
        { "a reference that is no character", "1e&foo;1234567890", true },
    };
    // The function takes a begin and an end pointer to the raw value, without its quotes, just as
    // it would stand inside a larger document.
    for (const auto& c : cases)
        EXPECT_EQ (BoundedDocuments::xmlAttributeNumbersWithinParser (c.value, c.value + std::strlen (c.value)), c.within) << c.name;

    // The check stops at the value's end, not at a terminating zero.
    const char* const cut = "1e1234567890";
    // The literal has 12 characters. Ending at 11 leaves 1e123456789, whose nine exponent digits
    // pass; reading on to the terminating zero would find a tenth and refuse it.
    EXPECT_TRUE (BoundedDocuments::xmlAttributeNumbersWithinParser (cut, cut + 11));

    // From here on the same rule is checked through the public entry points: a double-quoted value
    // on the root, a single-quoted list on a child, and a reference inside a binary document.
    EXPECT_EQ (BoundedDocuments::parseXml ("<Glimmerode version=\"1\" viewZoomX=\"1e2147483648\"/>"), nullptr);
    EXPECT_EQ (BoundedDocuments::parseXml ("<GLKit><Trig takeDb='0.5,1,-3E-99999999999'/></GLKit>"), nullptr);
    // The blob is laid out by hand: four marker bytes, the length 0x20 as a little-endian 32-bit
    // number, then 32 bytes of XML, 40 in all. The size is passed explicitly because the length
    // field contains zero bytes. If the XML is edited, both numbers have to follow, or the blob is
    // refused for its framing and the exponent is no longer what is tested.
    EXPECT_EQ (BoundedDocuments::parseXmlFromBinary ("VC2!\x20\0\0\0<r><a v=\"1e&#50;147483648\"/></r>", 40), nullptr);

    // The same exponent that is refused in an attribute is accepted as element text. The attribute
    // is a list, and the double reader stops at the comma, so it yields the first item.
    const auto kept = BoundedDocuments::parseXml ("<r v=\"1.5e-7,2e300\"><t>1e2147483648</t></r>");
    ASSERT_NE (kept, nullptr) << "no reader takes a number from text between elements";
    EXPECT_DOUBLE_EQ (kept->getDoubleAttribute ("v"), 1.5e-7);
}

TEST (BoundedDocuments, TextBesideChildElementsIsDroppedSoTheDocumentCanBeWrittenBack)
{
    // The framework's single-line writer crashed on an element holding text followed by a child
    // element (every template apply and every sketch opened by one side wrote such a document).
    const auto document = BoundedDocuments::parseXml ("<r><Theme>text<A>inner<B/></A>tail</Theme><Name>kept</Name></r>");
    // An assertion that ends the test, since the document is dereferenced below.
    ASSERT_NE (document, nullptr);

    juce::MemoryBlock binary;
    // The block is not compared with anything. The step passes by finishing, as this call runs the
    // framework's writer over the mended tree.
    juce::AudioProcessor::copyXmlToBinary (*document, binary);
    const auto written = document->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader());
    // "text", "inner" and "tail" each stand beside a child element and are gone, at both levels of
    // nesting. "kept" is the sole content of its element and stays.
    EXPECT_EQ (written, "<r><Theme><A><B/></A></Theme><Name>kept</Name></r>");
}

TEST (BoundedDocuments, ListsAreCutAtTheSeparatorBytesOnly)
{
    // A byte of 0xac has the same low seven bits as 0x2c, the comma, so a loose decoder would
    // split there and give four items instead of three. Empty items are kept, even after a
    // trailing separator: "1,,2," has three commas and gives four items. Callers that match items
    // by position depend on this.
    const struct { const char* name; std::string text; char separator; juce::StringArray items; } cases[] = {
        { "an empty text is one empty item", "", ',', { "" } },
        { "n separators give n + 1 items", "1,,2,", ',', { "1", "", "2", "" } },
        { "nothing is trimmed", " 1 , 2", ',', { " 1 ", " 2" } },
        { "a lone 0xAC is no separator", "1,\xac,3", ',', { "1", kReplacement, "3" } },
        { "another separator", "in a|in b", '|', { "in a", "in b" } },
    };
    // The text does not go through fromBytes, so the stray byte has not been replaced beforehand
    // by textFromUtf8. The length is given in bytes.
    for (const auto& c : cases)
        EXPECT_EQ (BoundedDocuments::splitList (juce::String::fromUTF8 (c.text.data(), (int) c.text.size()), c.separator), c.items) << c.name;
}

TEST (BoundedDocuments, ChildrenAreRemovedAndCopiedInOrder)
{
    // The matching elements stand first, in the middle and last, so that removal has to relink the
    // list of children at both ends as well as between two that stay.
    auto document = BoundedDocuments::parseXml ("<r><a n=\"1\"/><b/><a n=\"2\"/><c/><a n=\"3\"/></r>");
    ASSERT_NE (document, nullptr);
    const auto isA = [] (const juce::XmlElement& e) { return e.hasTagName ("a"); };

    juce::XmlElement copy ("r");
    // A child that is already there shows that copies are appended after existing content and do
    // not replace it.
    copy.createNewChildElement ("first");
    BoundedDocuments::copyChildrenWhere (copy, *document, isA);
    EXPECT_EQ (copy.toString (juce::XmlElement::TextFormat().singleLine().withoutHeader()),
               "<r><first/><a n=\"1\"/><a n=\"2\"/><a n=\"3\"/></r>");

    // Removal comes after the copy because it takes the very elements the copy needs out of the
    // document.
    BoundedDocuments::removeChildrenWhere (*document, isA);
    EXPECT_EQ (document->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader()), "<r><b/><c/></r>");
}

TEST (BoundedDocuments, AttributeValuesTextsAndJsonStringsAreCappedAndTheRefusalSaysSo)
{
    // Text may hold a megabyte; only encoded binary data (nothing but base-64 characters) may grow
    // to 32 MB.
    constexpr size_t megabyte = 1 << 20;
    // An 'x' is itself a base-64 character, so the single space at the front is what makes this
    // plain text and brings the lower cap into force. It replaces a character and is not inserted,
    // so the size stays exactly as asked.
    const auto plain = [] (size_t bytes) { return std::string (bytes, 'x').replace (0, 1, " "); };
    const auto encoded = [] (size_t bytes) { return std::string (bytes, 'A'); };

    struct Case { const char* name; std::string value; bool within; };
    const Case cases[] = {
        { "a megabyte of text", plain (megabyte), true },
        { "a byte more of text", plain (megabyte + 1), false },
        { "two megabytes of encoded data", encoded (2 * megabyte), true },
        { "encoded data with one space", plain (2 * megabyte), false },
    };
    for (const auto& c : cases)
    {
        // The same value is tried directly, then as an attribute, as element text and as a JSON
        // string, so that no route can apply a different cap from the others.
        EXPECT_EQ (BoundedDocuments::valueSizeWithin (c.value.data(), c.value.size()), c.within) << c.name;

        juce::String refusal;
        const auto attribute = BoundedDocuments::parseXml ("<R a=\"" + juce::String (c.value) + "\"/>", refusal);
        EXPECT_EQ (attribute != nullptr, c.within) << c.name;
        EXPECT_EQ (refusal.startsWith ("An attribute value is too large"), ! c.within) << c.name << ": " << refusal;

        // This call reuses the refusal string, so for an oversized value it has to replace the
        // attribute message left by the call above. The empty S is a sibling of T and not its
        // child, so the long text remains the sole content of its element.
        const auto text = BoundedDocuments::parseXml ("<R><S/><T>" + juce::String (c.value) + "</T></R>", refusal);
        EXPECT_EQ (text != nullptr, c.within) << c.name;
        EXPECT_EQ (refusal.startsWith ("A text between elements is too large"), ! c.within) << c.name << ": " << refusal;

        juce::var json;
        const auto parsed = BoundedDocuments::parseJson ("{\"k\": \"" + juce::String (c.value) + "\"}", json);
        EXPECT_EQ (parsed.wasOk(), c.within) << c.name;
        EXPECT_EQ (parsed.getErrorMessage().contains ("larger than 1 MB"), ! c.within) << c.name << ": " << parsed.getErrorMessage();
    }

    // One buffer serves both sides of the limit: 33554433 bytes are refused, and the same data
    // declared one byte shorter is accepted.
    const std::vector<char> tooMuchEncoded ((size_t) (32 * megabyte) + 1, 'A');
    EXPECT_FALSE (BoundedDocuments::valueSizeWithin (tooMuchEncoded.data(), tooMuchEncoded.size()));
    EXPECT_TRUE (BoundedDocuments::valueSizeWithin (tooMuchEncoded.data(), tooMuchEncoded.size() - 1));
}

TEST (BoundedDocuments, ASizeOverItsCapNeverReadsAsTheCapItself)
{
    // 1.1 million bytes read "1.0 MB, where text may hold 1.0 MB".
    constexpr juce::int64 megabyte = 1 << 20;
    struct Case { juce::int64 bytes; const char* text; };
    const Case cases[] = {
        { 0, "0.0 MB" },
        { megabyte, "1.0 MB" },
        { megabyte + 1, "1.1 MB" },
        { 1100000, "1.1 MB" },
        { 1500000, "1.5 MB" },
        { 32 * megabyte + 1, "32.1 MB" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (BoundedDocuments::describeMegabytes (c.bytes), c.text) << c.bytes;
    EXPECT_EQ (BoundedDocuments::describeOversizedValue (1100000), "1.1 MB, where text may hold 1.0 MB and encoded data 32.0 MB");
}

TEST (BoundedDocuments, AFileOrBlobThatGivesNoDocumentSaysWhy)
{
    // createTempFile only picks an unused name, so the folder still has to be made before files
    // can be written into it.
    const auto folder = juce::File::createTempFile ("glimmerode_refusals");
    ASSERT_TRUE (folder.createDirectory().wasOk());
    const auto write = [&folder] (const char* name, const juce::String& text)
    {
        const auto file = folder.getChildFile (name);
        EXPECT_TRUE (file.replaceWithText (text));
        return file;
    };

    struct Case { juce::File file; juce::int64 maxBytes; juce::String refusal; };
    // The limits are chosen so that one check at a time decides. The 70 open tags take 210 bytes,
    // far below their limit, and so fail on depth. exact.xml is 3 + 993 + 4 = 1000 bytes, which
    // shows that a file of exactly the maximum is read. The broken file's expected text stops at
    // the bracket, as what follows is the parser's own wording.
    const Case cases[] = {
        { folder.getChildFile ("missing.xml"), 100, "The file does not exist" },
        { write ("large.xml", juce::String::repeatedString ("x", 2000)), 1000, "The file is 2000 bytes, where the reader takes at most 1000 bytes" },
        { write ("deep.xml", juce::String::repeatedString ("<a>", 70)), 100000, "The document nests deeper than 64 levels" },
        { write ("broken.xml", "<a><b></a>"), 100, "The text is not well-formed XML (" },
        { write ("good.xml", "<a/>"), 100, "" },
        { write ("exact.xml", "<a>" + juce::String::repeatedString ("x", 993) + "</a>"), 1000, "" },
        { write ("over.xml", "<a>" + juce::String::repeatedString ("x", 1100000 - 7) + "</a>"), 1 << 20,
          "The file is 1.1 MB, where the reader takes at most 1.0 MB" },
    };
    for (const auto& c : cases)
    {
        // Declared inside the loop so that a message from one file cannot make the next one look
        // refused.
        juce::String refusal;
        const auto document = BoundedDocuments::parseXmlFile (c.file, c.maxBytes, refusal);
        EXPECT_EQ (document == nullptr, c.refusal.isNotEmpty()) << c.file.getFileName();
        // Any string starts with the empty string, so the prefix test alone would accept an
        // unexpected message for a good file; comparing emptiness as well closes that gap.
        EXPECT_TRUE (refusal.startsWith (c.refusal) && refusal.isEmpty() == c.refusal.isEmpty()) << c.file.getFileName() << ": " << refusal;
    }
    // The loop above uses expectations that do not end the test, so the folder is removed even
    // when a case fails.
    folder.deleteRecursively();

    // The binary form of a host's state or a sketch: refused before the parser when its framing is wrong.
    juce::MemoryBlock state;
    juce::AudioProcessor::copyXmlToBinary (juce::XmlElement ("Glimmerode"), state);
    EXPECT_EQ (BoundedDocuments::describeBinaryXmlFraming (state.getData(), state.getSize()), "");
    EXPECT_EQ (BoundedDocuments::describeBinaryXmlFraming (state.getData(), 0), "It is empty");
    // Thirteen bytes are more than the eight-byte header needs, so this is refused for its missing
    // marker and not for its length.
    EXPECT_EQ (BoundedDocuments::describeBinaryXmlFraming ("<Glimmerode/>", 13), "It does not hold a saved plug-in state");
    EXPECT_EQ (BoundedDocuments::describeBinaryXmlFraming (state.getData(), 6), "It is cut short at byte 6, inside its header");
    // Ten bytes hold the whole header but only two bytes of the document. The expected end is
    // worked out from the blob itself, eight header bytes plus the little-endian length stored at
    // offset 4, so it stays right if the writer's output changes in length.
    EXPECT_EQ (BoundedDocuments::describeBinaryXmlFraming (state.getData(), 10),
               "It is cut short at byte 10, where its document runs to byte "
                   + juce::String (8 + (juce::int64) juce::ByteOrder::littleEndianInt (static_cast<const char*> (state.getData()) + 4)));
}

TEST (BoundedDocuments, TextThatGivesNoRootElementSaysWhereAndWhatInsteadOfEmptyBrackets)
{
    struct Case { juce::String text, reason; };
    const Case cases[] = {
        { "x<Glimmerode><Notes/></Glimmerode>",
          "The text is not well-formed XML (text stands before its first element, at line 1, byte 1: \"x<Glimmerode><Notes/></G\")" },
        { "<?xml version=\"1.0\"?>\n<!-- a comment -->\n  hello <a/>",
          "The text is not well-formed XML (text stands before its first element, at line 3, byte 44: \"hello <a/>\")" },
        { "\x01\x02<a/>", "The text is not well-formed XML (text stands before its first element, at line 1, byte 1: \"?" "?<a/>\")" },
        { "  \r\n <!-- only a comment -->  ", "The text holds no element, only white space, comments or processing instructions" },
        { "<?xml version=\"1.0\"?>", "The text holds no element, only white space, comments or processing instructions" },
        { "<a><b></a>", "The text is not well-formed XML (unmatched tags)" },
    };
    for (const auto& c : cases)
    {
        juce::String refusal, notWellFormed;
        // This call fills both strings, so it has to come before the comparisons. The first is for
        // texts refused by a rule and stays empty here; the second is for texts that are simply
        // not well formed.
        EXPECT_EQ (BoundedDocuments::parseXmlWithReason (c.text, refusal, notWellFormed), nullptr) << c.text;
        EXPECT_EQ (refusal, "") << c.text;
        EXPECT_EQ (notWellFormed, c.reason) << c.text;
        EXPECT_FALSE (notWellFormed.contains ("()")) << c.text;
    }
}

TEST (BoundedDocuments, ADocumentTypeOrAByteOrderMarkBeforeTheRootElementIsNamedForWhatItIs)
{
    // A byte-order mark opening the text only marks its encoding, as it does at the start of a
    // file: the document reads. Anywhere else before the root it is named, never quoted as an
    // invisible "text". A document type is refused with the reason it is not read.
    const auto utf8 = [] (const char* bytes) { return juce::String (juce::CharPointer_UTF8 (bytes)); };
    // The mark is three bytes long in UTF-8 and counts towards positions, which is why the 'x'
    // after an opening mark is reported at byte 4. After the 21-byte header the mark itself is at
    // byte 22.
    const juce::String bom = utf8 ("\xef\xbb\xbf");
    const juce::String doctypeReason = "The document declares a document type, which is not read: its entities could name "
                                       "other files or expand without bound";
    struct Case { const char* name; juce::String text, refusal, notWellFormed; bool reads; };
    // A document type is reported through the first string, as a rule of the reader, and a
    // misplaced mark or text through the second, so at most one of them is filled. The last case
    // shows that skipping an opening mark does not also skip the search for a document type.
    const Case cases[] = {
        { "a mark opening the text", bom + "<Glimmerode><Notes/></Glimmerode>", {}, {}, true },
        { "a mark before the header", bom + "<?xml version=\"1.0\"?>\n<Glimmerode/>", {}, {}, true },
        { "a mark after the header", "<?xml version=\"1.0\"?>" + bom + "<a/>", {},
          "The text is not well-formed XML (a byte-order mark stands before its first element, at line 1, byte 22)", false },
        { "text after an opening mark", bom + "x<a/>", {},
          "The text is not well-formed XML (text stands before its first element, at line 1, byte 4: \"x<a/>\")", false },
        { "a document type with entities", "<!DOCTYPE r [<!ENTITY a \"b\">]><r>&a;</r>", doctypeReason, {}, false },
        { "a document type after a comment", "<!-- c --><!DOCTYPE r SYSTEM \"/etc/passwd\"><r/>", doctypeReason, {}, false },
        { "a document type after a mark", bom + "<!DOCTYPE r><r/>", doctypeReason, {}, false },
    };
    for (const auto& c : cases)
    {
        juce::String refusal, notWellFormed;
        const auto document = BoundedDocuments::parseXmlWithReason (c.text, refusal, notWellFormed);
        EXPECT_EQ (document != nullptr, c.reads) << c.name;
        EXPECT_EQ (refusal, c.refusal) << c.name;
        EXPECT_EQ (notWellFormed, c.notWellFormed) << c.name;
        // The null test is repeated because the expectation above does not stop the test, and a
        // failed parse must not be dereferenced.
        if (c.reads && document != nullptr)
        {
            EXPECT_EQ (document->getTagName(), c.text.contains ("Glimmerode") ? "Glimmerode" : "a") << c.name;
        }
    }
}
