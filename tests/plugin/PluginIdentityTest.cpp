// What a host learns about the bundle when it scans it and opens one instance.
#include "HostedPluginSuite.h"

#include <array>

using glimmerode::hosting::HostedPluginSuite;

namespace
{
// The class id that hosts file projects under: the wrapper builds it from two fixed words and the
// four-character manufacturer and plug-in codes; JUCE's scanner folds it into `uniqueId`.
int expectedUniqueIdFor (const char (&manufacturer)[5], const char (&pluginCode)[5])
{
    const auto fourCC = [] (const char (&code)[5])
    {
        return (juce::uint32) (((juce::uint32) (unsigned char) code[0] << 24) | ((juce::uint32) (unsigned char) code[1] << 16)
                               | ((juce::uint32) (unsigned char) code[2] << 8) | (juce::uint32) (unsigned char) code[3]);
    };

    const std::array<juce::uint32, 4> words { 0xABCDEF01u, 0x9182FAEBu, fourCC (manufacturer), fourCC (pluginCode) };
    juce::uint32 hash = 0;

    for (auto w : words)
        hash = hash * 31u + w;

    return (int) hash;
}
} // namespace

class ScannedBundle : public HostedPluginSuite
{
protected:
    const juce::PluginDescription& description() { return *plugin->description; }
};

TEST_F (ScannedBundle, DescribesItselfAsGlimmerodeByPellwick)
{
    EXPECT_EQ (description().name, "Glimmerode");
    EXPECT_EQ (description().manufacturerName, "Pellwick");
    EXPECT_EQ (description().version, "0.9.94");
    EXPECT_EQ (description().pluginFormatName, "VST3");
}

TEST_F (ScannedBundle, IsFiledAsASynthInstrument)
{
    EXPECT_EQ (description().category, "Instrument|Synth");
    EXPECT_TRUE (description().category.contains ("Instrument"));
    EXPECT_TRUE (description().category.contains ("Synth"));
    EXPECT_TRUE (description().isInstrument);
}

TEST_F (ScannedBundle, ClassIdCarriesTheManufacturerAndPluginCodes)
{
    EXPECT_EQ (description().uniqueId, expectedUniqueIdFor ("Pwck", "Glmr"));
}

TEST_F (ScannedBundle, BundleHoldsExactlyOneClass)
{
    auto formats = glimmerode::hosting::makeVst3FormatManager();
    juce::OwnedArray<juce::PluginDescription> found;
    formats->getFormat (0)->findAllTypesForFile (found, glimmerode::hosting::builtBundle().getFullPathName());

    ASSERT_EQ (found.size(), 1);
    EXPECT_EQ (found[0]->name, "Glimmerode");
}

TEST_F (ScannedBundle, InstanceReportsTheSameIdentity)
{
    EXPECT_EQ (instance().getName(), "Glimmerode");

    juce::PluginDescription fromInstance;
    instance().fillInPluginDescription (fromInstance);
    EXPECT_EQ (fromInstance.name, "Glimmerode");
    EXPECT_EQ (fromInstance.manufacturerName, "Pellwick");
    EXPECT_EQ (fromInstance.version, "0.9.94");
    EXPECT_TRUE (fromInstance.isInstrument);
}

TEST_F (ScannedBundle, AcceptsAndProducesMidi)
{
    EXPECT_TRUE (instance().acceptsMidi());
    EXPECT_TRUE (instance().producesMidi());
    EXPECT_FALSE (instance().isMidiEffect());
}

// The tail reaches the host in samples, so it is checked at rates where 10 s is a whole number of
// samples and at one where the wrapper has to round.
class TailAtSampleRate : public HostedPluginSuite, public ::testing::WithParamInterface<double>
{
};

TEST_P (TailAtSampleRate, IsTenSeconds)
{
    const auto rate = GetParam();
    instance().prepareToPlay (rate, 512);
    EXPECT_NEAR (instance().getTailLengthSeconds(), 10.0, 1.0 / rate);
    instance().releaseResources();
}

INSTANTIATE_TEST_SUITE_P (HostRates, TailAtSampleRate, ::testing::Values (44100.0, 48000.0, 96000.0, 22050.0),
                          [] (const auto& testInfo) { return std::to_string ((int) testInfo.param) + "Hz"; });
