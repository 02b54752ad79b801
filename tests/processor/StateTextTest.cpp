// The state document's notes and lanes written and read as text: numbers and escaped values come
// out as the framework's elements write them, numbers read back as the framework reads them, and a
// document reads to the same notes and lanes whether its sections are read from the text or left
// to the framework's parser, which takes every form the plain reader is not sure of.
#include "StateTestSupport.h"

#include "processor/StateDocumentText.h"
#include "processor/StateLaneElement.h"
#include "processor/StateNoteElement.h"
#include "processor/StateNumberText.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <random>

using namespace StateTestSupport;

namespace
{
    // Storing the value as an attribute and reading it back gives the framework's own conversion,
    // so the expected text comes from the library and not from a format repeated here.
    juce::String frameworkText (double value)
    {
        juce::XmlElement e ("e");
        e.setAttribute ("v", value);
        return e.getStringAttribute ("v");
    }

    // writeDouble returns the number of characters it wrote, and that count bounds the string, so
    // nothing here relies on a terminating zero. The buffer must have room for kMaxChars.
    juce::String writtenText (double value)
    {
        char text[StateNumberText::kMaxChars];
        return juce::String::fromUTF8 (text, (int) StateNumberText::writeDouble (value, text));
    }

    // Comparing bytes tells 0.0 from -0.0, which == treats as equal, and lets a NaN match a NaN
    // with the same bits, which == never does.
    bool sameBits (double a, double b) { return std::memcmp (&a, &b, sizeof (double)) == 0; }

    double readText (const std::string& text)
    {
        // The value is read where it stands in a document: followed by its closing quote.
        const auto quoted = text + "\"";
        // The end pointer stops at the quote, which therefore lies just outside the range but is
        // still readable memory. For empty text both pointers stand on the quote.
        return StateNumberText::readDouble (quoted.data(), quoted.data() + text.size());
    }

    /** Doubles from every band of the framework's number text, with the values that round
        exactly halfway at the band's last decimal. */
    std::vector<double> sampleDoubles()
    {
        // The fixed seed gives the same random bits on each run, so a mismatch can be reproduced.
        std::mt19937_64 random (17);
        std::vector<double> values;

        for (int i = 0; i < 100000; ++i)
        {
            // Random bits make every exponent equally likely, so tiny and huge values turn up as
            // often as ordinary ones. About one pattern in 2048 has all exponent bits set and is
            // an infinity or a NaN. memcpy carries the bits over without converting the number.
            const auto bits = random();
            double value;
            std::memcpy (&value, &bits, sizeof (value));
            values.push_back (value);
        }

        std::uniform_real_distribution<double> unit (1.0, 10.0);
        // The range goes past both ends of what a double holds: pow (10.0, -330) underflows to
        // zero and pow (10.0, 310) overflows to infinity, so signed zeros and infinities are tried
        // along with subnormals. The 641 exponents give 64100 values, with alternating signs.
        for (int exponent = -330; exponent <= 310; ++exponent)
            for (int i = 0; i < 100; ++i)
                values.push_back ((i % 2 == 0 ? 1.0 : -1.0) * unit (random) * std::pow (10.0, exponent));

        // Halfway cases: odd multiples of 2^-(decimals + 1) in each fixed band, and of 2^-22 below 1e-5.
        const struct { int decimals; double low, high; } bands[] = { { 10, 1.0e5, 1.0e6 }, { 11, 1.0e4, 1.0e5 }, { 12, 1.0e3, 1.0e4 },
                                                                      { 13, 100.0, 1.0e3 }, { 14, 10.0, 100.0 }, { 15, 1.0, 10.0 },
                                                                      { 16, 0.1, 1.0 }, { 17, 0.01, 0.1 }, { 18, 1.0e-3, 0.01 },
                                                                      { 19, 1.0e-4, 1.0e-3 }, { 20, 1.0e-5, 1.0e-4 } };
        for (const auto& band : bands)
        {
            std::uniform_real_distribution<double> within (band.low, band.high);
            for (int i = 0; i < 2000; ++i)
            {
                // Halving, flooring, doubling and adding one makes the multiplier odd. An odd
                // multiple of 2^-(d + 1) has exactly d + 1 decimals, the last of them a 5, so
                // rounding to d decimals is a true tie. With d = 10 the smallest is 2^-11 =
                // 0.00048828125, which has eleven decimals. An even multiplier would cancel a
                // factor of two and lose the tie.
                const auto odd = std::floor (std::ldexp (within (random), band.decimals) / 2.0) * 2.0 + 1.0;
                values.push_back (std::ldexp (odd, -(band.decimals + 1)));
            }
        }
        // These run from 2^-22, about 2.4e-7, to 199 * 2^-22, about 4.7e-5, so there are values on
        // both sides of 1e-5.
        for (int odd = 1; odd < 200; odd += 2)
            values.push_back (std::ldexp ((double) odd, -22));

        // Signed zeros, powers of ten where the text may change form, the limits of the type and
        // the edges of the 32-bit integer range. Each goes in together with neighbouring doubles.
        for (double v : { 0.0, -0.0, 1.0e6, 1.0e-5, 999999.99999999995, 0.30000000000000004, 65537.0 / 65536.0,
                          std::numeric_limits<double>::min(), std::numeric_limits<double>::denorm_min(),
                          std::numeric_limits<double>::max(), std::numeric_limits<double>::quiet_NaN(),
                          -std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                          -std::numeric_limits<double>::infinity(), 2147483647.0, -2147483648.0, 2147483648.5 })
        {
            values.push_back (v);
            // For a positive value the two steps give the doubles just below and just above, so an
            // edge such as 1.0e6 is tried from both sides. Stepping up from max() gives infinity,
            // stepping up from 0.0 gives the smallest subnormal, and a NaN stays a NaN.
            values.push_back (std::nextafter (v, 0.0));
            values.push_back (std::nextafter (v, std::numeric_limits<double>::infinity()));
        }
        return values;
    }

    // Wraps the text as binary state: a leading int, the length in UTF-8 bytes, the text and a
    // closing zero byte that the length leaves out. The text "ab" has length 2 and takes 11 bytes.
    // Working from text and not from a parsed element lets malformed documents reach readBinary
    // unchanged.
    juce::MemoryBlock rawBinaryOf (const juce::String& text)
    {
        juce::MemoryBlock block;
        juce::MemoryOutputStream out (block, false);
        out.writeInt (0x21324356);
        out.writeInt ((int) text.getNumBytesAsUTF8());
        out.write (text.toRawUTF8(), text.getNumBytesAsUTF8());
        out.writeByte (0);
        return block;
    }

    /** Notes and lanes in one comparable text: every field the document keeps, written exactly. */
    juce::String describe (const std::vector<NoteData>& notes, const std::vector<CCLane>& lanes)
    {
        // Both ways of reading are described through the same writers, so when two descriptions
        // differ, the notes or lanes that were read differ.
        juce::XmlElement holder ("Notes");
        for (const auto& note : notes)
            StateNoteElement::write (holder, note);

        juce::MemoryBlock laneText;
        {
            // The scope destroys the writer before laneText is read, so the result does not depend
            // on when the writer hands over its output.
            StateTextWriter writer (laneText, 0);
            StateLaneElement::write (writer, lanes);
        }
        return textOf (holder) + laneText.toString();
    }

    // What one way of reading made of a document. When parsing fails, described stays empty, so
    // two failed readings compare equal there and parsed has to be compared as well. The two
    // FromText flags are set only by readAsTheRestore.
    struct Reading
    {
        juce::String described;
        bool notesFromText = false, lanesFromText = false, parsed = false;
    };

    /** The sections as the framework's parser and element readers read them. */
    Reading readByTheFramework (const juce::String& text)
    {
        Reading reading;
        const auto document = juce::parseXML (text);
        reading.parsed = document != nullptr;
        if (document == nullptr)
            return reading;

        // A section the document lacks leaves its vector empty. It is still described, so a
        // document without sections differs from one that failed to parse.
        std::vector<NoteData> notes;
        std::vector<CCLane> lanes;
        // getChildByName takes the first match among the root's direct children. A section nested
        // in another element is not found, and an earlier match hides a later one.
        if (const auto* e = document->getChildByName ("Notes"))
            notes = StateNoteElement::readAll (*e);
        if (const auto* e = document->getChildByName ("CCLanes"))
            lanes = StateLaneElement::read (*e);
        reading.described = describe (notes, lanes);
        return reading;
    }

    /** The sections as the state restore reads them: from the text where it can. */
    Reading readAsTheRestore (const juce::String& text)
    {
        Reading reading;
        std::vector<NoteData> notes;
        std::vector<CCLane> lanes;
        const auto bytes = rawBinaryOf (text);
        // Each section comes with two callbacks: one reads it from the text and sets its flag, the
        // other clears both the data and the flag. Clearing them together matters, because a
        // section taken back must count as unread for the fallback below to fill it from the
        // parsed document.
        const auto document = StateDocumentText::readBinary (bytes.getData(), (int) bytes.getSize(), {
            { "Notes", [&] (const StateTextElement& e) { notes = StateNoteElement::readAll (e); reading.notesFromText = true; },
                       [&] { notes.clear(); reading.notesFromText = false; } },
            { "CCLanes", [&] (const StateTextElement& e) { lanes = StateLaneElement::read (e); reading.lanesFromText = true; },
                         [&] { lanes.clear(); reading.lanesFromText = false; } } });

        reading.parsed = document != nullptr;
        // Sections already read from the text are dropped here too: without a document the
        // description stays empty, whatever the callbacks collected.
        if (document == nullptr)
            return reading;

        // The flag decides, not whether the vector is empty, because a section read from the text
        // may rightly hold no notes.
        if (const auto* e = document->getChildByName ("Notes"); e != nullptr && ! reading.notesFromText)
            notes = StateNoteElement::readAll (*e);
        if (const auto* e = document->getChildByName ("CCLanes"); e != nullptr && ! reading.lanesFromText)
            lanes = StateLaneElement::read (*e);
        reading.described = describe (notes, lanes);
        return reading;
    }

    // The fixture holds the sections without a root, so the declaration and root element are added
    // around them. If the file cannot be loaded its text is empty, and the cases that expect
    // sections read from the text then fail.
    juce::String edgeSketchDocument()
    {
        const auto sections = juce::File (GLIMMERODE_SOURCE_DIR).getChildFile ("tests/fixtures/state/edge_sketch_sections.xml").loadFileAsString();
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <Glimmerode version=\"0.9.9.4\">" + sections + "</Glimmerode>";
    }
}

TEST (StateText, NumbersAreWrittenAsTheFrameworksElementsWriteThem)
{
    int mismatches = 0;
    for (const auto value : sampleDoubles())
    {
        const auto expected = frameworkText (value);
        // The counter goes up only when the texts differ, since && stops at the first false
        // operand. The first five mismatches are printed and the rest are just counted, which
        // keeps a broad failure readable.
        if (writtenText (value) != expected && ++mismatches <= 5)
            ADD_FAILURE() << "value " << expected << " written as " << writtenText (value);
    }
    EXPECT_EQ (mismatches, 0);

    // The smallest int is included because its magnitude does not fit in an int, so a writer that
    // simply negates the value would overflow.
    for (const int value : { 0, 1, -1, 42, -278748, std::numeric_limits<int>::max(), std::numeric_limits<int>::min() })
    {
        char text[StateNumberText::kMaxChars];
        EXPECT_EQ (juce::String::fromUTF8 (text, (int) StateNumberText::writeInt (value, text)), juce::String (value));
    }
}

TEST (StateText, NumbersReadBackAsTheFrameworkReadsThem)
{
    // Covers empty and partial numbers, exponents without digits, more digits than a double holds,
    // values beyond either end of the range, and words or letters that are not plain decimals. The
    // last entry is split into two literals because a hex escape takes in every hex digit after
    // it, so \x80 followed directly by 1 would be read as one longer escape.
    const char* const odd[] = { "", "0", "-0", "-0.0", "0.5", "1e5", "1.5e-7", "  2.5", "+3", "1.", ".5", "-.5", "1e",
                                "1e+5", "1E5", "00012.50", "123456789012345678901234", "0.000000000000000000001",
                                "1e400", "-1e400", "1e-400", "4.940656458412465e-324", "2.2250738585072014e-308",
                                "1.7976931348623157e308", "1.7976931348623159e308", "9007199254740993",
                                "0.1000000000000000055511151231257827", "12345678901234567", "123456789012345678",
                                "nan", "-nan", "inf", "-inf", "Infinity", "0x10", "12abc", "1e-300", "1e-308",
                                "9.999999999999999e-301", "1.0e-5", "-7.25", "\xe3\x80\x80" "1.5" };
    // No expected values are listed: whatever the framework makes of the text is right, even for
    // odd input such as "12abc". The bits are compared, so the sign of "-0" counts.
    for (const auto* text : odd)
        EXPECT_TRUE (sameBits (readText (text), juce::String::fromUTF8 (text).getDoubleValue())) << "\"" << text << "\"";

    int mismatches = 0;
    for (const auto value : sampleDoubles())
    {
        const auto text = frameworkText (value).toStdString();
        // Both sides read the same text, and neither is compared with the original value, because
        // the written text may already have been rounded.
        if (! sameBits (readText (text), juce::String (text).getDoubleValue()) && ++mismatches <= 5)
            ADD_FAILURE() << text;
    }
    EXPECT_EQ (mismatches, 0);
}

TEST (StateText, ValuesAreEscapedAsTheFrameworksElementsEscapeThem)
{
    // Starts at 1 because a zero character would end the string. The control characters are
    // included, since they may not stand in an attribute as they are.
    juce::String everyAscii;
    for (int c = 1; c < 128; ++c)
        everyAscii += juce::String::charToString ((juce::juce_wchar) c);

    // Besides all of ASCII: an empty value, characters of two, three and four UTF-8 bytes, the
    // markup characters with both kinds of quote, and line breaks and tabs, which an XML reader
    // could otherwise turn into spaces.
    const juce::String values[] = { everyAscii, {}, "plain", juce::String::fromUTF8 ("\xc3\xa9\xe2\x80\x93\xf0\x9f\x8e\xb9\xef\xbf\xbf"),
                                    "a&b<c>d\"e'f", "line\nfeed\rreturn\ttab" };
    for (const auto& value : values)
    {
        juce::XmlElement element ("CCLane");
        element.setAttribute ("name", value);

        juce::MemoryBlock written;
        {
            // The writer goes out of scope before its output is compared with the element's text.
            StateTextWriter writer (written, 0);
            writer.open ("CCLane");
            writer.attribute ("name", value);
            writer.close();
        }
        EXPECT_EQ (written.toString(), textOf (element)) << value;
    }
}

TEST (StateText, SectionsReadFromTheTextReadAsTheFrameworkReadsThem)
{
    const juce::String root = "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <Glimmerode version=\"0.9.9.4\">";
    // Shared by several cases. The name mixes named, decimal and hexadecimal references with plain
    // single quotes, so a case that reads the lanes from the text also checks that references are
    // decoded.
    const juce::String lanes = "<CCLanes><CCLane id=\"2\" cc=\"74\" name=\"A &amp; B &#233; &#x1F3B9; &lt;x&gt; 'q'\">"
                               "<CCP t=\"0.0\" v=\"0.25\"/><CCLFO ai0=\"0\" t1=\"2.0\"><CGP t=\"1.0\" v=\"0.5\"/></CCLFO></CCLane></CCLanes>";

    // Besides the document, a case states which sections are expected to come from the text.
    // Without these flags a reader that left everything to the framework would pass every
    // comparison of results.
    struct Case { const char* what; juce::String document; bool notesFromText; bool lanesFromText; };
    // A flag is false when the section is left to the parser and also when the document has no
    // such section. Trouble inside one section need not affect the other: a comment in the notes
    // expects false for the notes and true for the lanes. In the case with references in numbers,
    // '6&#49;' stands for 61 and "1&#48;0" for 100.
    const Case cases[] = {
        { "the writer's own document", edgeSketchDocument(), true, true },
        { "the framework's indented form", juce::parseXML (edgeSketchDocument())->toString(), true, true },
        { "single quotes, references in numbers, no space between keys",
          root + "<Notes><Note nn='6&#49;' vel=\"1&#48;0\"start=\"2.5\"><PP t='0.5' p='-2'/></Note></Notes>" + lanes + "</Glimmerode>", true, true },
        { "tags in other cases and odd number text",
          root + "<Notes><NOTE nn=\" 61\" NN=\"1\" start=\"+1.5\" len=\"1e-3\" mp=\"-0\"><pp t=\"0.5\" p=\"1.\"/><ExprLfo type=\"2\"/></NOTE></Notes></Glimmerode>", true, false },
        { "raw non-ASCII text in a name",
          root + juce::String::fromUTF8 ("<CCLanes><CCLane id=\"3\" name=\"Cr\xc3\xa9scendo \xf0\x9f\x8e\xb9\"/></CCLanes></Glimmerode>"), false, true },
        { "a comment inside the notes",
          root + "<Notes><Note nn=\"61\"><!-- c --><PP t=\"0.5\" p=\"2\"/></Note></Notes>" + lanes + "</Glimmerode>", false, true },
        { "a comment after the first notes",
          root + "<Notes><Note nn=\"61\"/><Note nn=\"62\"/><!-- c --><Note nn=\"63\"/></Notes>" + lanes + "</Glimmerode>", false, true },
        { "damage in the lanes after the notes were read",
          root + "<Notes><Note nn=\"61\"/></Notes><CCLanes><CCLane id=\"2\" cc=\"7\"/><!-- c --></CCLanes></Glimmerode>", true, false },
        { "character data inside a note", root + "<Notes><Note nn=\"61\"><![CDATA[x]]></Note></Notes></Glimmerode>", false, false },
        { "an end tag naming another element", root + "<Notes><Note nn=\"61\"></Nope></Notes></Glimmerode>", false, false },
        { "a commented-out section before the real one",
          root + "<!-- <Notes><Note nn=\"1\"/></Notes> --><Notes><Note nn=\"61\"/></Notes></Glimmerode>", false, false },
        { "a section inside another element before the real one",
          root + "<Other><Notes><Note nn=\"1\"/></Notes></Other><Notes><Note nn=\"61\"/></Notes>" + lanes + "</Glimmerode>", false, false },
        { "an element of the same name in other letters first",
          root + "<notes><Note nn=\"1\"/></notes><Notes><Note nn=\"61\"/></Notes></Glimmerode>", false, false },
        { "a section in an attribute value", "<Glimmerode a=\"<Notes><Note nn='1'/></Notes>\"><Notes><Note nn=\"61\"/></Notes></Glimmerode>", false, false },
        { "a section that never ends", root + "<Notes><Note nn=\"61\"/>", false, false },
        { "no sections at all", root + "</Glimmerode>", false, false },
    };

    for (const auto& c : cases)
    {
        const auto expected = readByTheFramework (c.document);
        const auto actual = readAsTheRestore (c.document);
        // Checked separately because two failed readings have equal, empty descriptions.
        EXPECT_EQ (actual.parsed, expected.parsed) << c.what;
        EXPECT_TRUE (actual.described == expected.described) << c.what << "\n" << actual.described << "\n" << expected.described;
        EXPECT_EQ (actual.notesFromText, c.notesFromText) << c.what;
        EXPECT_EQ (actual.lanesFromText, c.lanesFromText) << c.what;
    }
}

// The one test here where the framework's reading of the same text is not the expected result.
TEST (StateText, DamageTheFrameworkWouldReadAsAnotherSketchIsNotReadAsOne)
{
    const juce::String root = "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <Glimmerode version=\"0.9.9.4\">";

    // The framework reads stray text among the notes as a note of its own (a default note 60
    // appears): the restore leaves the text out and keeps the notes that are there.
    const auto withText = readAsTheRestore (root + "<Notes>text<Note nn=\"61\"/></Notes></Glimmerode>");
    // The expected notes come from the same document without the stray text, so an extra default
    // note would show up as a difference.
    const auto onlyTheNote = readByTheFramework (root + "<Notes><Note nn=\"61\"/></Notes></Glimmerode>");
    ASSERT_TRUE (withText.parsed);
    EXPECT_TRUE (withText.described == onlyTheNote.described) << withText.described;

    // A reference the framework reads as some other number is no state the restore takes.
    EXPECT_FALSE (readAsTheRestore (root + "<Notes><Note nn=\"6&#xZZ;1\"/></Notes></Glimmerode>").parsed);
}
