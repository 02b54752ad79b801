// Damaged documents: garbage, truncated and mutated bytes and absurd counts restore to an instance
// that still plays and still saves a readable document.
#include "StateTestSupport.h"

using namespace StateTestSupport;

namespace
{
    constexpr double kRate = 48000.0;
    // Four blocks of this size, as stillWorks plays them, come to 1024 samples, about 21 ms at 48
    // kHz.
    constexpr int kBlock = 256;

    // Holds one prepared processor for the whole of a test, so whatever a damaged document leaves
    // behind is still there when the next one arrives.
    class DamagedStateTest : public StateTest
    {
    protected:
        void SetUp() override
        {
            StateTest::SetUp();
            processor.prepareToPlay (kRate, kBlock);
        }

        void TearDown() override
        {
            // Reverse order of SetUp: the processor is released while the fixture's base is still
            // set up.
            processor.releaseResources();
            StateTest::TearDown();
        }

        ::testing::AssertionResult stillWorks()
        {
            // Plays first and saves second, and reports through an AssertionResult, so a caller
            // can add the round or cut length to the message.
            juce::AudioBuffer<float> buffer (2, kBlock);
            juce::MidiBuffer midi;
            for (int block = 0; block < 4; ++block)
            {
                // The same buffer goes into each block; without clearing, one block's output would
                // be the next one's input and the old note-on would be sent again.
                buffer.clear();
                midi.clear();
                // A note-on opens each of the four blocks and no note-off follows, so key 60 is
                // struck again while still held.
                midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
                processor.processBlock (buffer, midi);
                for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
                    for (int i = 0; i < buffer.getNumSamples(); ++i)
                        if (! std::isfinite (buffer.getSample (ch, i)))
                            return ::testing::AssertionFailure() << "non-finite sample";
            }

            // documentOf gives null when the saved bytes do not parse, so the pointer is tested
            // before the tag.
            const auto doc = documentOf (processor);
            if (doc == nullptr || ! doc->hasTagName ("Glimmerode"))
                return ::testing::AssertionFailure() << "no readable document";
            return ::testing::AssertionSuccess();
        }

        GlimmerodeAudioProcessor processor;
    };

    // Reserves the space up front so that thousands of appends need not regrow the text: 20000
    // cues of 16 characters reserve 320016 bytes. The product is computed in int, so element
    // length times count has to fit one.
    juce::String repeated (const juce::String& element, int count)
    {
        juce::String text;
        text.preallocateBytes ((size_t) (element.length() * count + 16));
        for (int i = 0; i < count; ++i)
            text << element;
        return text;
    }

    // Attribute texts for the mutation test: non-numbers, infinities, both ends of int, and a
    // whole number too large for 64 bits.
    const char* const kExtremeValues[] = { "", "nan", "-nan", "inf", "-inf", "1e308", "-1e308", "2147483647",
                                           "-2147483648", "99999999999999999999", "abc", "0x7fffffff", "-1", "\xe2\x82" };
}

TEST_F (DamagedStateTest, GarbageAndTruncatedBytesLeaveAWorkingInstance)
{
    GlimmerodeAudioProcessor source;
    fillWithSketch (source, 20);
    const auto good = stateBytes (source);

    // A fixed seed gives the same garbage on each run, so a failure can be repeated.
    juce::Random random (42);
    for (int i = 0; i < 50; ++i)
    {
        // The end of a juce::Range is exclusive: sizes run from 1 to 2047 bytes.
        juce::MemoryBlock garbage ((size_t) random.nextInt ({ 1, 2048 }));
        for (size_t b = 0; b < garbage.getSize(); ++b)
            garbage[b] = (char) random.nextInt (256);
        processor.setStateInformation (garbage.getData(), (int) garbage.getSize());
    }
    EXPECT_TRUE (stillWorks());

    // JUCE's binary XML starts with eight bytes of header. Cuts of 1 and 8 therefore hold no text,
    // 9 holds its first byte, and the others stop inside or near the end of the document.
    for (size_t cut : { (size_t) 1, (size_t) 8, (size_t) 9, (size_t) 64, good.getSize() / 3, good.getSize() / 2, good.getSize() - 2 })
    {
        processor.setStateInformation (good.getData(), (int) cut);
        EXPECT_TRUE (stillWorks()) << cut;
    }

    // After all the damage the intact document must still bring back exactly its 20 notes.
    restore (processor, good);
    EXPECT_EQ (processor.getNoteSequence().getNoteCount(), 20);
    EXPECT_TRUE (stillWorks());
}

TEST_F (DamagedStateTest, HugeCountsRestoreWithinTheirLimits)
{
    // Declares or repeats far more than the lists accept: a route count of 2147483647 with no
    // route keys behind it, 20000 cues, and 20000 pressure points on a single note.
    const auto doc = "<Glimmerode triggerModRouteCount=\"2147483647\" triggerEnabled=\"1\">"
                     "<TriggerCues>" + repeated ("<Cue note=\"60\"/>", 20000) + "</TriggerCues>"
                     "<Notes><Note sgrp=\"2147483647\" len=\"1e300\" start=\"1e300\">" + repeated ("<PP t=\"0.5\" p=\"1e300\"/>", 20000)
                     + "<Chop slices=\"2147483647\" mode=\"2147483647\"/></Note>" + repeated ("<Note/>", 3000) + "</Notes>"
                     "<CCLanes>" + repeated ("<CCLane id=\"2147483647\" cc=\"-2147483648\" ch=\"99\"/>", 500) + "</CCLanes>"
                     "<SavedDesigns>" + repeated ("<Design/>", 2000) + "</SavedDesigns>"
                     "<ParamMappings>" + repeated ("<Slot index=\"2147483647\" hostedParam=\"2147483647\"/>", 1000) + "</ParamMappings>"
                     "</Glimmerode>";
    restore (processor, doc);

    // The route list stops at 16 although the count asks for more, and the cue list keeps 8 of
    // 20000.
    EXPECT_EQ (processor.getTriggerModRoutes().size(), 16u);
    EXPECT_EQ (processor.getTriggerCues().size(), 8u);
    // The note at beat 1e300 ends past beat 1000000 and is left out; the 3000 empty notes stay.
    EXPECT_EQ (processor.getNoteSequence().getNoteCount(), 3000);
    // Lanes have no such small cap, and sharing one id does not merge them: all 500 stay.
    EXPECT_EQ (processor.getNoteSequence().getCCLanes().size(), 500u);
    EXPECT_TRUE (stillWorks());
}

TEST_F (DamagedStateTest, MutatedDocumentsNeverBreakTheInstance)
{
    GlimmerodeAudioProcessor source;
    fillWithSketch (source, 8);
    const auto original = documentOf (source);
    const auto originalBytes = stateBytes (source);

    // A fixed count, not a time: every machine tries the same damaged documents, however loaded.
    constexpr int kRounds = 400;
    juce::Random random (20240601);
    juce::String editsMade;

    for (int attempt = 1; attempt <= kRounds; ++attempt)
    {
        // About half the rounds damage bytes, which mostly tests the parser; the others damage
        // values in XML that still parses, which reaches the code reading them.
        if (random.nextBool())
        {
            // Byte damage inside the XML text, the header left alone.
            juce::MemoryBlock bytes (originalBytes);
            const int flips = random.nextInt ({ 1, 40 });
            for (int f = 0; f < flips; ++f)
            {
                // Offsets start at 8, behind the header, and end at the last byte. With the header
                // intact, the damaged text is handed to the XML parser.
                const auto at = (size_t) random.nextInt ({ 8, (int) bytes.getSize() });
                bytes[at] = (char) random.nextInt (256);
            }
            processor.setStateInformation (bytes.getData(), (int) bytes.getSize());
        }
        else
        {
            // Well-formed documents whose values are extreme, in any attribute of any element.
            juce::XmlElement doc (*original);
            // Collects the whole tree, parents before children. The loop goes by index because
            // push_back can move the vector's storage; the pointers stay good since doc owns the
            // elements.
            std::vector<juce::XmlElement*> elements { &doc };
            for (size_t e = 0; e < elements.size(); ++e)
                for (auto* child : elements[e]->getChildIterator())
                    elements.push_back (child);

            editsMade.clear();
            const int edits = random.nextInt ({ 1, 60 });
            for (int k = 0; k < edits; ++k)
            {
                auto* e = elements[(size_t) random.nextInt ((int) elements.size())];
                if (e->getNumAttributes() == 0)
                    continue;
                const auto key = e->getAttributeName (random.nextInt (e->getNumAttributes()));
                // One edit in eight removes the key, so missing values are mixed with extreme
                // ones.
                if (random.nextInt (8) == 0)
                    e->removeAttribute (key);
                else
                {
                    const auto* v = kExtremeValues[random.nextInt ((int) std::size (kExtremeValues))];
                    e->setAttribute (key, v);
                    editsMade << e->getTagName() << "." << key << "=" << v << " ";
                }
            }
            restore (processor, binaryOf (doc));
        }

        // ASSERT ends the test at the first broken round, since later rounds would run on an
        // instance already broken.
        ASSERT_TRUE (stillWorks()) << "round " << attempt << editsMade;
    }

    // The instance that went through all 400 rounds must still take the undamaged document, with
    // its 8 notes.
    restore (processor, originalBytes);
    EXPECT_EQ (processor.getNoteSequence().getNoteCount(), 8);
}
