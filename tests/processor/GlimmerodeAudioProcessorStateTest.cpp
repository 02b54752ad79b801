/*
 * Checks how the processor saves its state as binary XML and which data it accepts when restoring.
 * The flag stateRestored tells the two outcomes apart: it is set for a recognised root and stays
 * false for anything refused. Each document is tried on a new processor, so an earlier result
 * cannot hide a later one.
 */
#include "ProcessorTestSupport.h"

#include <gtest/gtest.h>

namespace
{
    juce::MemoryBlock binaryOf (const juce::XmlElement& xml)
    {
        juce::MemoryBlock block;
        juce::AudioProcessor::copyXmlToBinary (xml, block);
        return block;
    }
}

TEST (ProcessorState, SavesAGlimmerodeRootWithItsVersionInBinaryXml)
{
    GlimmerodeAudioProcessor processor;
    juce::MemoryBlock state;
    processor.getStateInformation (state);

    const auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "Glimmerode");
    EXPECT_EQ (xml->getStringAttribute ("version"), "0.9.9.4");
}

TEST (ProcessorState, RestoresItsOwnStateAndTheOlderRoot)
{
    for (const char* root : { "Glimmerode", "Brevallo" })
    {
        GlimmerodeAudioProcessor processor;
        // A bare root element without attributes or children is enough to be accepted, so a
        // missing version does not stop a restore.
        const auto state = binaryOf (juce::XmlElement (root));
        processor.setStateInformation (state.getData(), (int) state.getSize());
        EXPECT_TRUE (processor.stateRestored.load()) << root;
    }
}

TEST (ProcessorState, IgnoresBytesThatAreNotItsStateWithoutHarm)
{
    GlimmerodeAudioProcessor source;
    juce::MemoryBlock good;
    source.getStateInformation (good);

    const auto foreign = binaryOf (juce::XmlElement ("SomethingElse"));
    const char garbage[] = "\x01\x02 this is not a plug-in state \xff\xfe";
    // The table passes the real size of this array, so restoring cannot rely on the length stated
    // inside the data.
    const unsigned char liesAboutLength[] = { 0x56, 0x43, 0x32, 0x21, 0xff, 0xff, 0xff, 0x7f, '<', 'G' };
    const unsigned char cutMidCharacter[] = { 0x56, 0x43, 0x32, 0x21, 0x10, 0x00, 0x00, 0x00, '<', 'a', 0xf0 };

    struct Case { const char* what; const void* data; int size; };
    // The rows hold plain pointers into good, foreign and the arrays above, which must therefore
    // stay alive and unchanged until the loop ends. Good data appears with sizes of 0, -5, 6 and
    // half its length, so that only the size is at fault there.
    const Case cases[] = {
        { "null data",             nullptr,                0 },
        { "null data with a size", nullptr,                64 },
        { "empty",                 good.getData(),         0 },
        { "negative size",         good.getData(),         -5 },
        { "truncated header",      good.getData(),         6 },
        { "truncated document",    good.getData(),         (int) good.getSize() / 2 },
        { "another root",          foreign.getData(),      (int) foreign.getSize() },
        { "garbage",               garbage,                (int) sizeof (garbage) },
        { "length beyond data",    liesAboutLength,        (int) sizeof (liesAboutLength) },
        { "cut mid character",     cutMidCharacter,        (int) sizeof (cutMidCharacter) },
    };

    for (const auto& c : cases)
    {
        GlimmerodeAudioProcessor processor;
        processor.setStateInformation (c.data, c.size);
        EXPECT_FALSE (processor.stateRestored.load()) << c.what;
    }
}
