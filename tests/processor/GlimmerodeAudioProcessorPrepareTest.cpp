/*
 * Checks what prepareToPlay sets up and releaseResources takes down: buffer sizes, engine state,
 * the prepared parts, the recorder's analysis thread and the shared-memory voice bus. Several
 * tests prepare one processor more than once, as a host does when its rate or block size changes.
 * The fixture releases the resources after each test, even where the test has already done so, so
 * a second release in a row must work too.
 */
#include "ProcessorTestSupport.h"

#include "platform/SharedMemoryRegion.h"

#include <gtest/gtest.h>

namespace
{
    class ProcessorPrepareTest : public ::testing::Test
    {
    protected:
        void TearDown() override { processor.releaseResources(); }

        GlimmerodeAudioProcessor processor;
    };
}

// The generator's scratch follows the block size but is at least 16, so a block of 8 gets 16 and
// one of 100 gets 100. The voice buffer holds four blocks but at least 512 samples: 4 x 100 = 400
// is raised to 512, while 4 x 256 gives 1024.
TEST_F (ProcessorPrepareTest, SizesTheVoiceBufferAndGeneratorScratchFromTheLargestBlock)
{
    struct Case { int maxBlock; int voiceSamples; int generatorSamples; };
    const Case cases[] = {
        { 8,    512,  16 },
        { 100,  512,  100 },
        { 128,  512,  128 },
        { 256,  1024, 256 },
        { 2048, 8192, 2048 },
    };

    for (const auto& c : cases)
    {
        processor.prepareToPlay (48000.0, c.maxBlock);
        EXPECT_EQ (processor.getVoiceBufferSamples(), c.voiceSamples) << "block " << c.maxBlock;
        EXPECT_EQ (processor.getMidiGenerator().getScratchSamples(), c.generatorSamples) << "block " << c.maxBlock;
        EXPECT_EQ (processor.getBlockSizeValue(), c.maxBlock);
    }
}

TEST_F (ProcessorPrepareTest, ResetsTheEngineAndPreparesEveryPart)
{
    // Plants values as an earlier run might leave them, so the checks below prove that preparing
    // resets them.
    processor.getPlaybackEngine().mpeConfigured = true;
    processor.getPlaybackEngine().lastBlockEndBeat = 12.0;

    processor.prepareToPlay (96000.0, 256);

    EXPECT_DOUBLE_EQ (processor.getSampleRateValue(), 96000.0);
    EXPECT_DOUBLE_EQ (processor.getPlaybackEngine().getSampleRate(), 96000.0);
    EXPECT_FALSE (processor.getPlaybackEngine().mpeConfigured.load());
    EXPECT_DOUBLE_EQ (processor.getPlaybackEngine().lastBlockEndBeat.load(), -1.0);
    EXPECT_TRUE (processor.getFxChain().isPrepared());
    EXPECT_TRUE (processor.getMidiGenerator().isPrepared());
    EXPECT_TRUE (processor.getSynthHost().isPrepared());
    EXPECT_TRUE (processor.getVoiceBus().isMapped());
    EXPECT_EQ (processor.getVoiceBus().getOpenIndex(), 0);

    processor.releaseResources();
    EXPECT_FALSE (processor.getFxChain().isPrepared());
    EXPECT_FALSE (processor.getMidiGenerator().isPrepared());
    EXPECT_FALSE (processor.getSynthHost().isPrepared());
}

TEST_F (ProcessorPrepareTest, StartsTheRecordersAnalysisThreadAndRestartsItOnlyForANewRate)
{
    auto& recorder = processor.getRecorder();

    processor.prepareToPlay (44100.0, 512);
    EXPECT_TRUE (recorder.isAnalysisThreadRunning());
    EXPECT_EQ (recorder.getAnalysisThreadStarts(), 1);

    // Here only the block size changes, which is no reason to restart the thread.
    processor.prepareToPlay (44100.0, 256);
    processor.prepareToPlay (44100.5, 256);   // under 1 Hz away counts as the same rate
    EXPECT_EQ (recorder.getAnalysisThreadStarts(), 1);

    processor.prepareToPlay (48000.0, 512);
    EXPECT_TRUE (recorder.isAnalysisThreadRunning());
    EXPECT_EQ (recorder.getAnalysisThreadStarts(), 2);
    EXPECT_DOUBLE_EQ (recorder.getSampleRate(), 48000.0);
}

TEST_F (ProcessorPrepareTest, ARecorderOnItsOwnDeviceKeepsItsThreadWhenTheHostRateMoves)
{
    auto& recorder = processor.getRecorder();
    processor.prepareToPlay (44100.0, 512);
    // Once the recorder is fed by its own device, the host's move from 44100 to 48000 no longer
    // concerns its thread, so the start count stays at 1.
    recorder.setOwnDeviceFed (true);

    processor.prepareToPlay (48000.0, 512);

    EXPECT_TRUE (recorder.isAnalysisThreadRunning());
    EXPECT_EQ (recorder.getAnalysisThreadStarts(), 1);
}

// Requests outside 0 to 7 go to the nearest end: 9 becomes 7 and -3 becomes 0. No prepareToPlay
// call comes first, so choosing a bus is enough to open it, and the processor must not be left
// suspended afterwards.
TEST_F (ProcessorPrepareTest, VoiceBusIndexIsClampedToTheEightBuses)
{
    struct Case { int requested; int selected; };
    const Case cases[] = { { 9, 7 }, { -3, 0 }, { 4, 4 }, { 7, 7 }, { 0, 0 } };

    for (const auto& c : cases)
    {
        processor.setVoiceBusIndex (c.requested);
        EXPECT_EQ (processor.getVoiceBus().getSelectedIndex(), c.selected) << c.requested;
        EXPECT_EQ (processor.getVoiceBus().getOpenIndex(), c.selected) << c.requested;
        EXPECT_TRUE (processor.getVoiceBus().isMapped());
        EXPECT_FALSE (processor.isSuspended());
    }
}

TEST_F (ProcessorPrepareTest, SelectingTheMappedBusAgainDoesNotReopenIt)
{
    constexpr int kBus = 6;
    constexpr std::size_t kUnusedByte = 12;   // a byte of the area that neither side uses
    processor.setVoiceBusIndex (kBus);
    ASSERT_TRUE (processor.getVoiceBus().isMapped());
    // Marks the current mapping; the value can be read back below only if the same area is still
    // mapped.
    processor.getVoiceBus().getView()[kUnusedByte] = 0x77;

    // With the name gone from the system, a reopen could only create a fresh, zeroed area.
    SharedMemoryRegion::removeName (VoiceBus::areaName (kBus));
    processor.setVoiceBusIndex (kBus);

    EXPECT_EQ (processor.getVoiceBus().getView()[kUnusedByte], 0x77);
    // Removes the name once more, in case a reopen has created the area again, so that nothing is
    // left behind for later tests.
    SharedMemoryRegion::removeName (VoiceBus::areaName (kBus));
}
