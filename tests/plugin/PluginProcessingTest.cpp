// The host's audio loop: prepare at the device's rate and block size, run blocks with MIDI, release,
// and prepare again when the user changes the audio settings.
#include "HostedPluginSuite.h"

using glimmerode::hosting::HostedPluginSuite;
using glimmerode::hosting::runBlocksWithMidi;

namespace
{
struct DeviceSetup
{
    double sampleRate;
    int blockSize;
};

void PrintTo (const DeviceSetup& s, std::ostream* os) { *os << s.sampleRate << " Hz / " << s.blockSize; }

const DeviceSetup deviceSetups[] = {
    { 44100.0, 32 }, { 48000.0, 512 }, { 96000.0, 1024 }, { 22050.0, 2048 },
    { 192000.0, 64 }, { 44100.0, 100 }, { 88200.0, 8 }, { 48000.0, 1 },
};

// Enough blocks for several MIDI cycles, and at least a second of audio at the small block sizes.
int blocksFor (const DeviceSetup& s)
{
    return juce::jlimit (24, 2000, (int) (s.sampleRate / s.blockSize));
}
} // namespace

class DeviceSetupRun : public HostedPluginSuite, public ::testing::WithParamInterface<DeviceSetup>
{
};

TEST_P (DeviceSetupRun, ProcessesMidiBlocksWithFiniteOutput)
{
    const auto setup = GetParam();
    instance().prepareToPlay (setup.sampleRate, setup.blockSize);
    EXPECT_EQ (instance().getSampleRate(), setup.sampleRate);

    const auto report = runBlocksWithMidi (instance(), setup.blockSize, blocksFor (setup));
    instance().releaseResources();

    EXPECT_TRUE (report.allSamplesFinite);
    EXPECT_EQ (report.midiEventsOutsideBlock, 0) << "of " << report.midiEventsOut << " MIDI events sent to the host";
}

INSTANTIATE_TEST_SUITE_P (HostDevices, DeviceSetupRun, ::testing::ValuesIn (deviceSetups),
                          [] (const auto& testInfo)
                          {
                              return std::to_string ((int) testInfo.param.sampleRate) + "Hz_"
                                     + std::to_string (testInfo.param.blockSize);
                          });

class HostAudioLoop : public HostedPluginSuite
{
};

TEST_F (HostAudioLoop, RepreparingWithoutReleaseKeepsWorking)
{
    // Some hosts call prepareToPlay again on a rate change without releasing first.
    for (const auto& setup : deviceSetups)
    {
        SCOPED_TRACE (std::to_string (setup.sampleRate) + " / " + std::to_string (setup.blockSize));
        instance().prepareToPlay (setup.sampleRate, setup.blockSize);
        const auto report = runBlocksWithMidi (instance(), setup.blockSize, 12);
        EXPECT_TRUE (report.allSamplesFinite);
        EXPECT_EQ (report.midiEventsOutsideBlock, 0);
    }

    instance().releaseResources();
}

TEST_F (HostAudioLoop, ReleaseWithoutPrepareAndRepeatedReleaseAreHarmless)
{
    instance().releaseResources();
    instance().releaseResources();
    instance().prepareToPlay (48000.0, 480);
    instance().releaseResources();
    instance().releaseResources();

    instance().prepareToPlay (48000.0, 480);
    const auto report = runBlocksWithMidi (instance(), 480, 20);
    instance().releaseResources();
    EXPECT_TRUE (report.allSamplesFinite);
}

TEST_F (HostAudioLoop, SilentInputWithoutNotesGivesSilence)
{
    // Nothing is drawn and no key is held, so an instrument has nothing to sound.
    instance().prepareToPlay (44100.0, 512);
    juce::AudioBuffer<float> buffer (juce::jmax (instance().getTotalNumInputChannels(), instance().getTotalNumOutputChannels()), 512);
    juce::MidiBuffer midi;
    float peak = 0.0f;

    for (int block = 0; block < 40; ++block)
    {
        buffer.clear();
        midi.clear();
        instance().processBlock (buffer, midi);

        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            peak = juce::jmax (peak, buffer.getMagnitude (ch, 0, buffer.getNumSamples()));
    }

    instance().releaseResources();
    EXPECT_EQ (peak, 0.0f);
}

TEST_F (HostAudioLoop, SeveralInstancesRunSideBySide)
{
    // Hosts open one instance per track; instances share the module and its process-wide services.
    std::vector<std::unique_ptr<juce::AudioPluginInstance>> others;

    for (int i = 0; i < 3; ++i)
    {
        others.push_back (plugin->createAnotherInstance());
        ASSERT_NE (others.back(), nullptr) << plugin->error.toStdString();
    }

    instance().prepareToPlay (48000.0, 128);

    for (auto& other : others)
        other->prepareToPlay (48000.0, 128);

    for (int round = 0; round < 5; ++round)
    {
        EXPECT_TRUE (runBlocksWithMidi (instance(), 128, 8).allSamplesFinite);

        for (auto& other : others)
            EXPECT_TRUE (runBlocksWithMidi (*other, 128, 8).allSamplesFinite);
    }

    // Closing a track in the middle of the set must leave the others running.
    others[1]->releaseResources();
    others.erase (others.begin() + 1);

    for (auto& other : others)
        EXPECT_TRUE (runBlocksWithMidi (*other, 128, 8).allSamplesFinite);

    EXPECT_TRUE (runBlocksWithMidi (instance(), 128, 8).allSamplesFinite);

    for (auto& other : others)
        other->releaseResources();

    others.clear();
    instance().releaseResources();
}

TEST (HostedLifecycle, InstancesOpenAndCloseRepeatedly)
{
    auto plugin = glimmerode::hosting::HostedPlugin::load();
    ASSERT_NE (plugin->instance, nullptr) << plugin->error.toStdString();
    plugin->instance.reset();

    for (int i = 0; i < 5; ++i)
    {
        auto instance = plugin->createAnotherInstance (44100.0, 256);
        ASSERT_NE (instance, nullptr) << plugin->error.toStdString();

        // Half of them are closed without ever being prepared, as a host does after a scan.
        if (i % 2 == 0)
        {
            instance->prepareToPlay (44100.0, 256);
            EXPECT_TRUE (runBlocksWithMidi (*instance, 256, 10).allSamplesFinite);
            instance->releaseResources();
        }
    }
}
