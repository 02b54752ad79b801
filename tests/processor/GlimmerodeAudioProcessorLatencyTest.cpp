/*
 * Checks how the processor adds up the latency of its effect slots and announces the total to the
 * host. The fixture puts fake plug-ins with a chosen latency straight into the slots, and a
 * listener counts the announcements that carry a latency change. The tests then ask the processor
 * to update or report its latency and compare both the total and the count.
 */
#include "FakeEffectPlugin.h"
#include "ProcessorTestSupport.h"

#include <gtest/gtest.h>

namespace
{
    /** Counts the latency changes that the processor announces to its host. */
    struct LatencyReports : juce::AudioProcessorListener
    {
        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
        {
            if (details.latencyChanged)
                ++count;
        }
        int count = 0;
    };

    class ProcessorLatencyTest : public ::testing::Test
    {
    protected:
        void SetUp() override { processor.addListener (&reports); }
        // reports is declared after processor and so is destroyed first; removing it here keeps
        // the processor from holding a dead listener.
        void TearDown() override { processor.removeListener (&reports); }

        // The slot owns the plug-in, so the returned reference is valid only until the slot gets
        // another one.
        FakeEffectPlugin& loadEffect (int slot, int latency)
        {
            auto& fxSlot = processor.getFxChain().getSlot (slot);
            fxSlot.plugin = std::make_unique<FakeEffectPlugin> (latency);
            return static_cast<FakeEffectPlugin&> (*fxSlot.plugin);
        }

        GlimmerodeAudioProcessor processor;
        LatencyReports reports;
    };
}

TEST_F (ProcessorLatencyTest, AnEffectSlotChangeIsReportedOnceAndAnUnchangedTotalNotAgain)
{
    loadEffect (0, 64);
    loadEffect (2, 100);

    processor.updateLatency();
    EXPECT_EQ (processor.getLatencySamples(), 164);
    EXPECT_EQ (processor.getReportedLatency(), 164);
    EXPECT_EQ (reports.count, 1);

    // The total is still 64 + 100 = 164, so neither call may add to the count.
    processor.reportLatencyIfChanged();
    processor.updateLatency();
    EXPECT_EQ (reports.count, 1);

    processor.getFxChain().getSlot (2).bypass = true;
    processor.reportLatencyIfChanged();
    EXPECT_EQ (processor.getLatencySamples(), 64);
    EXPECT_EQ (reports.count, 2);
}

TEST_F (ProcessorLatencyTest, ABusySlotLockKeepsTheLastSumUntilItIsFree)
{
    auto& effect = loadEffect (1, 32);
    processor.updateLatency();
    ASSERT_EQ (processor.getLatencySamples(), 32);

    effect.setLatencySamples (480);
    // The lock is held by this same thread, so a call that waited for it would hang here instead
    // of returning with 32 kept.
    processor.getFxChain().getSlotLock().acquire();
    processor.reportLatencyIfChanged();
    EXPECT_EQ (processor.getLatencySamples(), 32);
    processor.getFxChain().getSlotLock().release();

    processor.reportLatencyIfChanged();
    EXPECT_EQ (processor.getLatencySamples(), 480);
    EXPECT_EQ (reports.count, 2);
}

TEST_F (ProcessorLatencyTest, NoEffectsReportsZeroOnceOverTheUnknownStart)
{
    // -1 marks a latency that was never reported, so a first total of 0 still differs from it and
    // is stored.
    EXPECT_EQ (processor.getReportedLatency(), -1);
    processor.reportLatencyIfChanged();
    EXPECT_EQ (processor.getReportedLatency(), 0);
    EXPECT_EQ (processor.getLatencySamples(), 0);
    EXPECT_EQ (reports.count, 0);   // the host already assumes 0
}
