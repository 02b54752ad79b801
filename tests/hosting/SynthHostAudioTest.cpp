// The audio side of the hosted instrument: the post-load mute, the MPE Configuration Message, the
// MIDI the instrument receives, and how multi-output and mono instruments reach a stereo buffer.
#include "HostingTestSupport.h"

using namespace HostingTestSupport;

namespace
{
    // The comparison with zero is exact, so even a faint leftover sample counts as sound.
    bool isSilent (const juce::AudioBuffer<float>& buffer)
    {
        for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
            if (buffer.getMagnitude (channel, 0, buffer.getNumSamples()) != 0.0f)
                return false;
        return true;
    }

    // The note goes out on channel 2, which is why a report of it must show status 0x91. Under a
    // lower MPE zone, channel 1 is the manager channel and channel 2 the first member channel.
    juce::MidiBuffer noteOn (int note, int sample = 0)
    {
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::noteOn (2, note, (juce::uint8) 100), sample);
        return midi;
    }
}

// Destruction runs in reverse order of declaration, so outputMode, declared first, outlives the
// host that holds its address. Keep that order when adding members.
class SynthHostAudioTest : public HostingTest
{
protected:
    void SetUp() override
    {
        HostingTest::SetUp();
        host = std::make_unique<SynthHost>();
        host->setOutputModeSource (&outputMode);
        host->prepareToPlay (kSampleRate, kBlockSize);
    }

    void TearDown() override
    {
        host.reset();
        HostingTest::TearDown();
    }

    // Fatal assertions need a function that returns void, and they leave this helper rather than
    // the calling test.
    void load (TestVariantIndex variant)
    {
        LoadResult result;
        ASSERT_TRUE (loadAndWait (*host, pluginPath (variant), result));
        ASSERT_TRUE (result.success) << result.message;
    }

    std::atomic<int> outputMode { 0 };
    std::unique_ptr<SynthHost> host;
};

TEST_F (SynthHostAudioTest, blocksAreSilentForTwoSecondsAfterALoadCountedAcrossBlocks)
{
    load (kSineVariant);

    const int muted = (int) (SynthHost::kPostLoadSilenceSeconds * kSampleRate);
    // With two seconds at 48 kHz and blocks of 512, for example, 96000 / 512 gives 187 whole
    // blocks, and the 188th, half of it past the end, must still be silent. Where the division is
    // exact, the + 1 asks for one more silent block.
    const int blocksUntilAudible = muted / kBlockSize + 1;   // the block crossing the end is still silent
    juce::AudioBuffer<float> buffer (2, kBlockSize);

    for (int block = 0; block < blocksUntilAudible; ++block)
    {
        // Drops the buffer's "is clear" flag. With the flag set, the magnitude would read as zero
        // without a look at the samples, and the check would prove nothing about the host.
        buffer.setNotClear();
        host->processBlock (buffer, noteOn (69));
        ASSERT_TRUE (isSilent (buffer)) << "block " << block;
    }

    // The note is sent again here, so the result does not depend on what became of the notes sent
    // during the mute.
    host->processBlock (buffer, noteOn (69));
    EXPECT_GT (buffer.getMagnitude (0, 0, kBlockSize), 0.1f);
    EXPECT_GT (buffer.getMagnitude (1, 0, kBlockSize), 0.1f);
}

TEST_F (SynthHostAudioTest, theFirstRenderedBlockCarriesTheMpeConfigurationAndTheBlocksMidi)
{
    struct Case { int outputMode; int expectedMembers; };
    // Mode 0 announces 15 member channels. Mode 1 announces none, which by the MPE standard
    // switches the zone off.
    for (const auto& c : { Case { 0, 15 }, Case { 1, 0 } })
    {
        SCOPED_TRACE (c.outputMode);
        // Set before the load, because sending the configuration is one of the load's own steps.
        outputMode = c.outputMode;
        load (kMidiReportVariant);
        renderThroughMute (*host);

        juce::AudioBuffer<float> buffer (2, kBlockSize);
        host->processBlock (buffer, noteOn (64, 10));

        InstrumentState state;
        ASSERT_TRUE (readInstrumentState (*host, kMidiReportVariant, state));
        ASSERT_FALSE (state.midi.empty());
        // The first reported event fixes the block number that all others must share, so a
        // configuration sent one block ahead of the note would fail.
        const int firstBlock = state.midi.front().block;

        // The framework's VST3 hosting delivers controllers as parameter values, the last value
        // of each controller per block: RPN 6 with the member count, then the null RPN.
        std::map<int, int> controllers;
        bool sawNote = false;
        for (const auto& m : state.midi)
        {
            EXPECT_EQ (m.block, firstBlock);
            if (m.status == 0xB0)
            {
                EXPECT_EQ (m.offset, 0);
                controllers[m.data1] = m.data2;
            }
            else if ((m.status & 0xF0) == 0x90)
            {
                sawNote = true;
                EXPECT_EQ (m.status, 0x91);
                EXPECT_EQ (m.data1, 64);
                EXPECT_EQ (m.offset, 10);
            }
        }
        EXPECT_TRUE (sawNote);
        // Controllers 101 and 100 go out twice, first as 0 and 6 to select the RPN, then as 127
        // and 127. With one value kept per controller the selection is overwritten, while
        // controller 6 is sent once and keeps the member count.
        EXPECT_EQ (controllers[6], c.expectedMembers);
        EXPECT_EQ (controllers[101], 127);
        EXPECT_EQ (controllers[100], 127);

        // Sent once: the next block carries only its own MIDI.
        host->processBlock (buffer, {});
        InstrumentState later;
        ASSERT_TRUE (readInstrumentState (*host, kMidiReportVariant, later));
        // The report accumulates over the instrument's life, so an unchanged count means that the
        // empty block brought no events.
        EXPECT_EQ (later.midi.size(), state.midi.size());
        // Unloading makes the next case begin with a fresh load, and so with a configuration and a
        // report of its own.
        host->unloadPlugin();
    }
}

TEST_F (SynthHostAudioTest, theConfigurationMessageIsRpnSixFollowedByTheNullRpn)
{
    juce::MidiBuffer midi;
    SynthHost::addMpeConfigurationMessage (midi, 15, 0);

    // 101 and 100 select RPN 6, controller 6 carries the 15 members, and the closing 127 pair
    // deselects the RPN so that later data entry does not change the zone.
    const std::vector<std::pair<int, int>> expected { { 101, 0 }, { 100, 6 }, { 6, 15 }, { 101, 127 }, { 100, 127 } };
    std::vector<std::pair<int, int>> sent;
    for (const auto metadata : midi)
    {
        const auto message = metadata.getMessage();
        // All five events share sample 0. A MidiBuffer keeps events of equal position in the order
        // they were added, and the comparison below relies on that order.
        EXPECT_EQ (metadata.samplePosition, 0);
        EXPECT_EQ (message.getRawData()[0], 0xB0);
        sent.emplace_back (message.getControllerNumber(), message.getControllerValue());
    }
    EXPECT_EQ (sent, expected);
}

TEST_F (SynthHostAudioTest, anOutputModeChangeSendsTheMessageAgainOnlyWhileAnInstrumentIsLoaded)
{
    host->requestMpeConfiguration (15);   // nothing loaded: ignored

    load (kMidiReportVariant);
    renderThroughMute (*host);
    juce::AudioBuffer<float> buffer (2, kBlockSize);
    // This block takes up the configuration that belongs to the load, so whatever follows the
    // snapshot comes from the later request.
    host->processBlock (buffer, {});

    InstrumentState before;
    ASSERT_TRUE (readInstrumentState (*host, kMidiReportVariant, before));

    host->requestMpeConfiguration (0);
    host->processBlock (buffer, {});
    InstrumentState after;
    ASSERT_TRUE (readInstrumentState (*host, kMidiReportVariant, after));

    ASSERT_GT (after.midi.size(), before.midi.size());
    std::map<int, int> controllers;
    // Starts behind the events already seen. No notes are sent in this test, so data1 can be read
    // as a controller number throughout.
    for (size_t i = before.midi.size(); i < after.midi.size(); ++i)
        controllers[after.midi[i].data1] = after.midi[i].data2;
    EXPECT_EQ (controllers[6], 0);
}

TEST_F (SynthHostAudioTest, outputsBeyondTheBufferAreFoldedPairwiseOntoTheStereoPair)
{
    load (kEightOutVariant);
    renderThroughMute (*host);

    juce::AudioBuffer<float> stereo (2, kBlockSize);
    host->processBlock (stereo, {});
    const float step = kDcStepPerChannel;
    // Output n holds a constant n steps. The odd outputs fold to the left as 1 + 3 + 5 + 7 = 16
    // steps, the even ones to the right as 2 + 4 + 6 + 8 = 20. Checking the first sample on one
    // side and the last on the other covers both ends of the block.
    EXPECT_NEAR (stereo.getSample (0, 0), step * (1 + 3 + 5 + 7), 1.0e-6f);
    EXPECT_NEAR (stereo.getSample (1, kBlockSize - 1), step * (2 + 4 + 6 + 8), 1.0e-6f);

    juce::AudioBuffer<float> wide (8, kBlockSize);
    host->processBlock (wide, {});
    for (int channel = 0; channel < 8; ++channel)
        EXPECT_NEAR (wide.getSample (channel, 7), step * (float) (channel + 1), 1.0e-6f) << channel;

    // Longer than the prepared block: the fold has no scratch for it, so the block is silent;
    // with room for every output it renders.
    juce::AudioBuffer<float> longStereo (2, kBlockSize * 2);
    longStereo.setNotClear();
    host->processBlock (longStereo, {});
    EXPECT_TRUE (isSilent (longStereo));

    juce::AudioBuffer<float> longWide (8, kBlockSize * 2);
    host->processBlock (longWide, {});
    // The sample lies past the prepared block length, so a host that rendered just the first
    // kBlockSize samples would fail here.
    EXPECT_NEAR (longWide.getSample (3, kBlockSize + 3), step * 4, 1.0e-6f);
}

TEST_F (SynthHostAudioTest, aMonoInstrumentIsHeardOnBothSides)
{
    load (kMonoVariant);
    renderThroughMute (*host);

    juce::AudioBuffer<float> buffer (2, kBlockSize);
    host->processBlock (buffer, noteOn (60));
    EXPECT_GT (buffer.getMagnitude (0, 0, kBlockSize), 0.1f);
    for (int i = 0; i < kBlockSize; ++i)
        ASSERT_EQ (buffer.getSample (0, i), buffer.getSample (1, i)) << i;
}

TEST_F (SynthHostAudioTest, afterReleaseResourcesTheInstrumentStaysSilentUntilPreparedAgain)
{
    load (kSineVariant);
    // Gets the post-load mute out of the way, so the silence checked below can be put down to the
    // release.
    renderThroughMute (*host);

    host->releaseResources();
    EXPECT_TRUE (host->isPluginLoaded());
    juce::AudioBuffer<float> buffer (2, kBlockSize);
    buffer.setNotClear();
    host->processBlock (buffer, noteOn (69));
    EXPECT_TRUE (isSilent (buffer));

    host->prepareToPlay (kSampleRate, kBlockSize);
    // The first block after preparing must already sound, so preparing again may not restart the
    // post-load mute.
    host->processBlock (buffer, noteOn (69));
    EXPECT_GT (buffer.getMagnitude (0, 0, kBlockSize), 0.1f);
}

TEST_F (SynthHostAudioTest, anEmptyHostRendersSilence)
{
    juce::AudioBuffer<float> buffer (2, kBlockSize);
    buffer.setNotClear();
    // Gives the uninitialised buffer defined contents, all zero but for the one sample set next.
    // The silence found afterwards must then be the host's doing.
    buffer.applyGain (0.0f);
    buffer.setSample (0, 0, 1.0f);
    host->processBlock (buffer, noteOn (69));
    EXPECT_TRUE (isSilent (buffer));
    EXPECT_FALSE (host->isPluginLoaded());
    EXPECT_EQ (host->getPluginLatencySamples(), 0);
    EXPECT_EQ (host->createPluginEditor(), nullptr);
}
