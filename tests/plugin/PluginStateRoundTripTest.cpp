// The whole project through the built bundle, as a host stores and reopens it: a sketch built
// in-process (a host cannot place notes) is handed to the hosted instance, which must give back the
// same document.
#include "HostedPluginSuiteWithHome.h"

#include "processor/StateTestSupport.h"

#include <cstdlib>

using glimmerode::hosting::HostedPlugin;
using glimmerode::hosting::HostedPluginSuiteWithHome;
using glimmerode::hosting::hostedStateCarrying;
using glimmerode::hosting::processorBytesFromHostedState;
using glimmerode::hosting::runBlocksWithMidi;
using glimmerode::hosting::storeHostedState;
using namespace StateTestSupport;

namespace
{
    // Takes the processor's own bytes, already out of the host's wrapper, and gives null when they
    // hold no readable document. The tests assert on the result before they look inside it.
    std::unique_ptr<juce::XmlElement> documentIn (const juce::MemoryBlock& processorBytes)
    {
        return juce::AudioProcessor::getXmlFromBinary (processorBytes.getData(), (int) processorBytes.getSize());
    }
}

class HostedProject : public HostedPluginSuiteWithHome
{
protected:
    void SetUp() override
    {
        HostedPluginSuiteWithHome::SetUp();
        instance().prepareToPlay (48000.0, 256);
    }

    // Goes the whole way a project takes: wrap the bytes as a host chunk, restore, play 8 blocks,
    // store, unwrap. The blocks come before the store, so the returned document also shows that
    // playing does not alter the project.
    juce::MemoryBlock handToTheBundleAndStoreAgain (const juce::MemoryBlock& processorBytes)
    {
        const auto chunk = hostedStateCarrying (processorBytes);
        instance().setStateInformation (chunk.getData(), (int) chunk.getSize());
        EXPECT_TRUE (runBlocksWithMidi (instance(), 256, 8).allSamplesFinite);
        return processorBytesFromHostedState (storeHostedState (instance()));
    }

};

TEST_F (HostedProject, ASketchWithManyNotesLanesCuesAndRoutesComesBackAsTheSameDocument)
{
    GlimmerodeAudioProcessor sketch;
    fillWithSketch (sketch, 300);
    const auto handed = stateBytes (sketch);
    const auto expected = documentIn (handed);
    ASSERT_NE (expected, nullptr);

    const auto returned = documentIn (handToTheBundleAndStoreAgain (handed));
    ASSERT_NE (returned, nullptr);

    EXPECT_EQ (returned->getChildByName ("Notes")->getNumChildElements(), 300);
    // Each section is compared as text, so a changed value, a lost child or another order of
    // children shows up. The null check comes first because the next line dereferences the child.
    for (const char* element : { "Notes", "CCLanes", "TriggerCues", "triggerModRoute0Curve", "triggerModRoute1Curve",
                                 "SavedDesigns", "SavedExprGrads", "CustomNoteSettings", "BisModRoutes", "ParamMappings",
                                 "VoiceRoutes" })
    {
        ASSERT_NE (returned->getChildByName (element), nullptr) << element;
        EXPECT_EQ (textOf (*returned->getChildByName (element)), textOf (*expected->getChildByName (element))) << element;
    }

    // Attributes are looked up by name, so their order is free. The loop walks only the expected
    // ones; the count after it catches an attribute that the bundle added.
    for (int i = 0; i < expected->getNumAttributes(); ++i)
        EXPECT_EQ (returned->getStringAttribute (expected->getAttributeName (i)), expected->getAttributeValue (i))
            << expected->getAttributeName (i);
    EXPECT_EQ (returned->getNumAttributes(), expected->getNumAttributes());

    // Reopened in a fresh instance, the project is still the same.
    auto reopened = plugin->createAnotherInstance (48000.0, 256);
    ASSERT_NE (reopened, nullptr);
    // The fresh instance gets the bytes first handed over, not those the other instance returned,
    // so this check stands apart from the round trip above.
    const auto chunk = hostedStateCarrying (handed);
    reopened->setStateInformation (chunk.getData(), (int) chunk.getSize());
    const auto again = documentIn (processorBytesFromHostedState (storeHostedState (*reopened)));
    reopened.reset();
    ASSERT_NE (again, nullptr);
    EXPECT_EQ (textOf (*again->getChildByName ("Notes")), textOf (*expected->getChildByName ("Notes")));
}

TEST_F (HostedProject, AnOlderProjectKeepsItsNotesThroughTheBundle)
{
    juce::String notes;
    // Forty quarter-long notes end to end: the last starts at 39 * 0.25 = 9.75. Pitches run from
    // 48 to 71 and start again, so note 24 is 48 once more.
    for (int i = 0; i < 40; ++i)
        notes << "<Note nn=\"" << (48 + i % 24) << "\" start=\"" << i * 0.25 << "\" len=\"0.25\">"
              << "<PP t=\"0\" p=\"0\"/><PP t=\"0.5\" p=\"1\"/><PP t=\"1\" p=\"0\"/></Note>";
    const auto older = binaryOf ("<Brevallo version=\"0.9.1\" triggerModPitch=\"1\"><Notes>" + notes + "</Notes></Brevallo>");

    const auto returned = documentIn (handToTheBundleAndStoreAgain (older));
    ASSERT_NE (returned, nullptr);
    EXPECT_EQ (returned->getTagName(), "Glimmerode");
    const auto* stored = returned->getChildByName ("Notes");
    ASSERT_EQ (stored->getNumChildElements(), 40);
    // Child 2 is the third point, written at t = 1 without any "org" attribute, so the flag has to
    // come from reading the older format.
    EXPECT_TRUE (stored->getChildElement (0)->getChildElement (2)->getBoolAttribute ("org"))
        << textOf (*stored->getChildElement (0));
    // The older document has only triggerModPitch="1" and no route count; that one switch must
    // come back as one route.
    EXPECT_EQ (returned->getIntAttribute ("triggerModRouteCount"), 1);
}
