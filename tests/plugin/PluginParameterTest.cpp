// The parameter list a host shows, automates and stores in its projects. Hosts address parameters by
// their VST3 id, so ids and their order must never change between versions.
#include "HostedPluginSuite.h"

#include <cmath>
#include <set>

using glimmerode::hosting::HostedPluginSuite;
using glimmerode::hosting::vst3ParameterIdFor;

namespace
{
constexpr int numMappedParameters = 128;
constexpr int numOwnParameters = numMappedParameters + 2;

struct ExpectedParameter
{
    juce::String id;
    juce::String name;
    float defaultValue;
};

std::vector<ExpectedParameter> expectedParameters()
{
    std::vector<ExpectedParameter> expected;

    // A fresh instance binds the first fifteen to the built-in synthesizer and shows their names.
    const char* const boundNames[] = { "Cutoff", "Resonance", "Attack", "Decay", "Sustain", "Release", "Detune", "Level",
                                       "Macro 1", "Macro 2", "Macro 3", "Macro 4", "Glide", "Vel Range", "Vel > Cutoff" };
    constexpr int numBound = (int) (sizeof (boundNames) / sizeof (boundNames[0]));

    for (int i = 0; i < numMappedParameters; ++i)
        expected.push_back ({ "mappedParam" + juce::String (i),
                              i < numBound ? juce::String (boundNames[i]) : "Param " + juce::String (i + 1), 0.0f });

    expected.push_back ({ "_undo_guard", "_internal", 0.5f });
    expected.push_back ({ "play_trigger", "Play Trigger", 0.0f });
    return expected;
}
} // namespace

class HostedParameters : public HostedPluginSuite
{
protected:
    void SetUp() override
    {
        HostedPluginSuite::SetUp();
        ASSERT_GE (instance().getParameters().size(), numOwnParameters)
            << "the host sees " << instance().getParameters().size() << " parameters";
    }

    juce::HostedAudioProcessorParameter* hostedParameter (int index)
    {
        return dynamic_cast<juce::HostedAudioProcessorParameter*> (instance().getParameters()[index]);
    }
};

TEST_F (HostedParameters, OnlyTheWrapperBypassAndMidiControllerSlotsFollowTheOwnParameters)
{
    // The VST3 wrapper appends its bypass switch and, for MIDI input, one hidden slot per channel and
    // controller; a host must never find another parameter of the plug-in after the 130.
    const auto& all = instance().getParameters();
    ASSERT_GT (all.size(), numOwnParameters);
    EXPECT_EQ (all[numOwnParameters], instance().getBypassParameter())
        << "found " << all[numOwnParameters]->getName (64) << " after the own parameters";

    int strangers = 0;
    juce::String firstStranger;

    for (int i = numOwnParameters + 1; i < all.size(); ++i)
    {
        if (! all[i]->getName (64).startsWith ("MIDI CC ") || all[i]->isAutomatable())
        {
            if (strangers++ == 0)
                firstStranger = juce::String (i) + ": " + all[i]->getName (64);
        }
    }

    EXPECT_EQ (strangers, 0) << "first unexpected parameter at " << firstStranger;
}

TEST_F (HostedParameters, IdsAreTheMappedSlotsThenTheTwoInternalOnesInOrder)
{
    const auto expected = expectedParameters();

    for (int i = 0; i < numOwnParameters; ++i)
    {
        auto* p = hostedParameter (i);
        ASSERT_NE (p, nullptr) << i;
        EXPECT_EQ (p->getParameterID(), vst3ParameterIdFor (expected[(size_t) i].id))
            << "index " << i << " should be \"" << expected[(size_t) i].id << "\"";
    }
}

TEST_F (HostedParameters, IdsAreDistinct)
{
    std::set<juce::String> seen;

    for (auto* p : instance().getParameters())
    {
        auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (p);
        ASSERT_NE (hosted, nullptr);
        EXPECT_TRUE (seen.insert (hosted->getParameterID()).second) << hosted->getParameterID();
    }
}

TEST_F (HostedParameters, FreshInstanceShowsEveryNameAndDefault)
{
    const auto expected = expectedParameters();

    for (int i = 0; i < numOwnParameters; ++i)
    {
        auto* p = instance().getParameters()[i];
        const auto& e = expected[(size_t) i];
        SCOPED_TRACE (e.id.toStdString());

        EXPECT_EQ (p->getName (128), e.name);

        // A bound parameter shows its target's value (BoundParametersShowTheSynthesizer... below), and
        // that value is its default too: a host starts from it and resets to it.
        if (i >= 15)
        {
            EXPECT_FLOAT_EQ (p->getDefaultValue(), e.defaultValue);
            EXPECT_FLOAT_EQ (p->getValue(), e.defaultValue);
        }
        else
        {
            EXPECT_FLOAT_EQ (p->getDefaultValue(), p->getValue());
        }
    }
}

TEST_F (HostedParameters, RangesRunFromZeroToOne)
{
    // The host only sees normalised values; the text of the plain value shows the real range.
    for (int i = 0; i < numOwnParameters; ++i)
    {
        auto* p = instance().getParameters()[i];
        SCOPED_TRACE (p->getName (64).toStdString());

        for (auto normalised : { 0.0f, 0.25f, 1.0f })
            EXPECT_NEAR (p->getText (normalised, 64).getDoubleValue(), normalised, 1.0e-6);
    }
}

TEST_F (HostedParameters, MappedParametersMoveInSteps)
{
    struct StepCase
    {
        float requested;
        double shown;
    };

    const StepCase cases[] = { { 0.12346f, 0.1235 }, { 0.99994f, 0.9999 }, { 0.00004f, 0.0 }, { 0.5f, 0.5 } };

    for (int i = 0; i < numMappedParameters; ++i)
    {
        auto* p = instance().getParameters()[i];

        for (const auto& c : cases)
            EXPECT_NEAR (p->getText (c.requested, 64).getDoubleValue(), c.shown, 1.0e-7)
                << p->getName (64) << " at " << c.requested << " shows " << p->getText (c.requested, 64);
    }
}

TEST_F (HostedParameters, MappedParametersAreAutomatable)
{
    for (int i = 0; i < numMappedParameters; ++i)
        EXPECT_TRUE (instance().getParameters()[i]->isAutomatable()) << i;
}

TEST_F (HostedParameters, HostAutomationReachesTheInstanceWhileItPlays)
{
    // Moving every parameter, including "play_trigger" through 0.5 and back, must keep the audio
    // sane and end with the values that the host set.
    instance().prepareToPlay (44100.0, 256);
    const auto& all = instance().getParameters();

    for (int step = 0; step < 4; ++step)
    {
        const auto value = (step % 2 == 0) ? 0.75f : 0.2f;

        for (int i = 0; i < numOwnParameters; ++i)
            all[i]->setValueNotifyingHost (value);

        const auto report = glimmerode::hosting::runBlocksWithMidi (instance(), 256, 16);
        EXPECT_TRUE (report.allSamplesFinite) << "step " << step;
        EXPECT_EQ (report.midiEventsOutsideBlock, 0);

        for (int i = 0; i < numOwnParameters; ++i)
            EXPECT_NEAR (all[i]->getValue(), value, 1.0e-4) << all[i]->getName (64);
    }

    for (int i = 0; i < numOwnParameters; ++i)
        all[i]->setValueNotifyingHost (all[i]->getDefaultValue());

    glimmerode::hosting::runBlocksWithMidi (instance(), 256, 4);
    instance().releaseResources();
}

// A suite of its own, so that its instance is as a host has just loaded it.
class FreshlyHostedParameters : public HostedPluginSuite {};

TEST_F (FreshlyHostedParameters, BoundParametersShowTheSynthesizersValuesThroughJuceHosting)
{
    // What a JUCE-based host reads once the instance has run its first message-thread turn.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (400);

    const auto bytes = glimmerode::hosting::processorBytesFromHostedState (glimmerode::hosting::storeHostedState (instance()));
    const auto document = juce::AudioProcessor::getXmlFromBinary (bytes.getData(), (int) bytes.getSize());
    ASSERT_NE (document, nullptr);

    const struct
    {
        int parameter;
        double expected;
    } cases[] = {
        { 0, std::log (document->getDoubleAttribute ("bisFiltCut") / 20.0) / std::log (1000.0) },   // 20 x 1000^v Hz
        { 4, document->getDoubleAttribute ("bisSus") },
        { 5, std::sqrt (document->getDoubleAttribute ("bisRel") / 32.0) },                           // 32 v^2 s
        { 7, (document->getDoubleAttribute ("bisLevel") + 60.0) / 66.0 },                           // 66 v - 60 dB
    };
    for (const auto& c : cases)
        EXPECT_NEAR (instance().getParameters()[c.parameter]->getValue(), c.expected, 0.0001)
            << instance().getParameters()[c.parameter]->getName (64);
}
