// The buses a host sees and the layouts it may and may not ask for. Layout changes go through the
// VST3 bus arrangement calls, so they are made while the instance is released, as hosts must.
#include "HostedPluginSuite.h"

using glimmerode::hosting::HostedPluginSuite;

namespace
{
// Builds a request with exactly one output and one input bus, the counts the tests assert on the
// instance. A disabled sidechain is still added as a bus with no channels, since a layout with a
// different number of buses is refused whatever its channel sets.
juce::AudioProcessor::BusesLayout layoutOf (juce::AudioChannelSet output, juce::AudioChannelSet sidechain)
{
    juce::AudioProcessor::BusesLayout layout;
    layout.outputBuses.add (output);
    layout.inputBuses.add (sidechain);
    return layout;
}

juce::AudioProcessor::BusesLayout defaultLayout()
{
    return layoutOf (juce::AudioChannelSet::stereo(), juce::AudioChannelSet::disabled());
}

struct LayoutCase
{
    const char* name;
    juce::AudioChannelSet output;
    juce::AudioChannelSet sidechain;
    // The answer expected from both the query and the actual change, so the two may not disagree.
    bool accepted;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// LayoutCase; failures then show the case name instead of raw bytes.
void PrintTo (const LayoutCase& c, std::ostream* os) { *os << c.name; }

// Stereo output is accepted with a sidechain of 0, 1 or 2 channels. The refused cases have either
// another output or a sidechain of 3 or 4 channels.
const LayoutCase layoutCases[] = {
    { "StereoOutDisabledSidechain", juce::AudioChannelSet::stereo(), juce::AudioChannelSet::disabled(), true },
    { "StereoOutMonoSidechain", juce::AudioChannelSet::stereo(), juce::AudioChannelSet::mono(), true },
    { "StereoOutStereoSidechain", juce::AudioChannelSet::stereo(), juce::AudioChannelSet::stereo(), true },
    { "MonoOut", juce::AudioChannelSet::mono(), juce::AudioChannelSet::disabled(), false },
    { "MonoOutStereoSidechain", juce::AudioChannelSet::mono(), juce::AudioChannelSet::stereo(), false },
    { "SurroundOut", juce::AudioChannelSet::create5point1(), juce::AudioChannelSet::disabled(), false },
    { "ThreeChannelSidechain", juce::AudioChannelSet::stereo(), juce::AudioChannelSet::createLCR(), false },
    { "QuadSidechain", juce::AudioChannelSet::stereo(), juce::AudioChannelSet::quadraphonic(), false },
};
} // namespace

class HostedBuses : public HostedPluginSuite
{
};

TEST_F (HostedBuses, DeclaresOneStereoOutputNamedOutputEnabled)
{
    ASSERT_EQ (instance().getBusCount (false), 1);
    auto* output = instance().getBus (false, 0);
    EXPECT_EQ (output->getName(), "Output");
    EXPECT_TRUE (output->isEnabledByDefault());
    EXPECT_TRUE (output->isEnabled());
    EXPECT_EQ (output->getCurrentLayout(), juce::AudioChannelSet::stereo());
    EXPECT_EQ (instance().getTotalNumOutputChannels(), 2);
}

TEST_F (HostedBuses, DeclaresAStereoVoiceSidechainDisabledByDefault)
{
    ASSERT_EQ (instance().getBusCount (true), 1);
    auto* sidechain = instance().getBus (true, 0);
    EXPECT_EQ (sidechain->getName(), "Voice Sidechain");
    EXPECT_FALSE (sidechain->isEnabledByDefault());
    EXPECT_FALSE (sidechain->isEnabled());
    // A disabled bus currently has no channels, so its stereo format is read from the last enabled
    // layout. This relies on running before the test below that enables the sidechain as mono on
    // the same instance.
    EXPECT_EQ (sidechain->getLastEnabledLayout(), juce::AudioChannelSet::stereo());
    EXPECT_EQ (instance().getTotalNumInputChannels(), 0);
}

class LayoutRequest : public HostedPluginSuite, public ::testing::WithParamInterface<LayoutCase>
{
protected:
    // The cases share one instance, so an accepted layout would leak into the next case: MonoOut
    // follows StereoOutStereoSidechain and expects the sidechain to be disabled. The null checks
    // matter because TearDown also runs after a failed SetUp.
    void TearDown() override
    {
        if (plugin != nullptr && plugin->instance != nullptr)
            instance().setBusesLayout (defaultLayout());
    }
};

TEST_P (LayoutRequest, IsAnsweredAsTheInstrumentAllows)
{
    const auto& c = GetParam();
    ASSERT_EQ (instance().getBusCount (true), 1) << "no sidechain bus to ask about";

    const auto requested = layoutOf (c.output, c.sidechain);
    EXPECT_EQ (instance().checkBusesLayoutSupported (requested), c.accepted);
    EXPECT_EQ (instance().setBusesLayout (requested), c.accepted);

    // A refused request leaves the working layout in place; an accepted one is what the host gets.
    const auto expectedNow = c.accepted ? requested : defaultLayout();
    EXPECT_EQ (instance().getChannelLayoutOfBus (false, 0), expectedNow.getMainOutputChannelSet());
    EXPECT_EQ (instance().getChannelLayoutOfBus (true, 0), expectedNow.getChannelSet (true, 0));
}

// The case name becomes part of the test name, so names must be unique and use only letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P (HostRequests, LayoutRequest, ::testing::ValuesIn (layoutCases),
                          [] (const auto& testInfo) { return std::string (testInfo.param.name); });

TEST_F (HostedBuses, EnabledSidechainFeedsAudioWithoutDisturbingTheOutput)
{
    ASSERT_EQ (instance().getBusCount (true), 1);

    for (auto sidechain : { juce::AudioChannelSet::stereo(), juce::AudioChannelSet::mono() })
    {
        SCOPED_TRACE (sidechain.getDescription().toStdString());
        ASSERT_TRUE (instance().setBusesLayout (layoutOf (juce::AudioChannelSet::stereo(), sidechain)));
        EXPECT_EQ (instance().getTotalNumInputChannels(), sidechain.size());

        // Preparing comes after the layout change and releasing before the next pass changes it
        // again. The block size here must match the maximum given to the block loop, which plays
        // at most 64 * 256 = 16384 samples.
        instance().prepareToPlay (48000.0, 256);
        const auto report = glimmerode::hosting::runBlocksWithMidi (instance(), 256, 64, true);
        instance().releaseResources();

        EXPECT_TRUE (report.allSamplesFinite);
        EXPECT_EQ (report.midiEventsOutsideBlock, 0);
    }

    // The loop ends with a mono sidechain, and this fixture has no TearDown to restore the
    // default.
    EXPECT_TRUE (instance().setBusesLayout (defaultLayout()));
    EXPECT_EQ (instance().getTotalNumInputChannels(), 0);
}
