/*
 * Runs the processor's block callback under the conditions a host can put it in, and checks what
 * comes out as audio and MIDI. The fixture prepares the processor and fills each block with a
 * constant signal and three MIDI events, so silence or an empty MIDI buffer afterwards must be the
 * processor's doing. The last test leaves the fixture aside and reads the processor's own play
 * head.
 */
#include "AllocationCounter.h"
#include "ProcessorTestSupport.h"

#include <gtest/gtest.h>

#include <future>

namespace
{
    constexpr double kRate = 48000.0;
    constexpr int kBlock = 512;

    class ProcessorBlockTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            processor.prepareToPlay (kRate, kBlock);
            // Reserved up front so that the MIDI buffer has room before allocations are counted.
            midi.ensureSize (4096);
        }

        void TearDown() override { processor.releaseResources(); }

        void fillBlock()
        {
            // A level of 0.5 is well away from zero, so a later magnitude of 0 proves the block
            // was cleared.
            for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
                juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), 0.5f, buffer.getNumSamples());
            midi.clear();
            midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
            midi.addEvent (juce::MidiMessage::controllerEvent (1, 74, 64), 17);
            midi.addEvent (juce::MidiMessage::noteOff (1, 60), 300);
        }

        GlimmerodeAudioProcessor processor;
        juce::AudioBuffer<float> buffer { 2, kBlock };
        juce::MidiBuffer midi;
    };
}

TEST_F (ProcessorBlockTest, ProcessBlockAllocatesNothing)
{
    fillBlock();
    std::size_t allocations = 0;
    {
        const AllocationCounter::ScopedCount count;
        processor.processBlock (buffer, midi);
        // The count is read while the counter is in scope and checked after it has gone, which
        // keeps the test framework's own work out of the measured stretch.
        allocations = count.allocations();
    }
    EXPECT_EQ (allocations, 0u);
}

TEST_F (ProcessorBlockTest, ProcessBlockLeavesNoNotesSnapshotAnnounced)
{
    processor.getNoteSequence().addNoteAt (60, 0.0, 1.0);
    fillBlock();
    processor.processBlock (buffer, midi);
    EXPECT_EQ (processor.getNoteSequence().getNotesInUse(), nullptr);
}

TEST_F (ProcessorBlockTest, ABlockIsSilentWithNoMidiWhileAnotherThreadHoldsTheProcessorLock)
{
    std::promise<void> held, done;
    // The lock is taken on a second thread because a re-entrant lock would let its own holder
    // straight in.
    auto holder = std::async (std::launch::async, [&]
    {
        processor.getProcessorLock().enter();
        held.set_value();
        done.get_future().wait();
        processor.getProcessorLock().exit();
    });
    // Without this wait the block could run before the lock is taken.
    held.get_future().wait();

    fillBlock();
    // This call must return without the lock: the holder lets go only after the next line, so a
    // processor that waited would hang the test.
    processor.processBlock (buffer, midi);
    done.set_value();
    // Waiting for the holder to finish guarantees that the lock is free for the second block.
    holder.get();

    EXPECT_EQ (buffer.getMagnitude (0, kBlock), 0.0f);
    EXPECT_TRUE (midi.isEmpty());

    // Once the lock is free the host's MIDI reaches the built-in instrument and comes back out.
    fillBlock();
    processor.processBlock (buffer, midi);
    EXPECT_EQ (midi.getNumEvents(), 3);
}

TEST_F (ProcessorBlockTest, AnEmptyBlockClearsTheMidi)
{
    // The buffer has channels but no samples, while the MIDI still holds its three events; they
    // must not be left behind.
    juce::AudioBuffer<float> empty (2, 0);
    fillBlock();
    processor.processBlock (empty, midi);
    EXPECT_TRUE (midi.isEmpty());
}

TEST_F (ProcessorBlockTest, WithOutputSwitchedOffTheBlockIsSilentAndSendsNoMidi)
{
    processor.outputEnabled = false;
    fillBlock();
    processor.processBlock (buffer, midi);
    EXPECT_EQ (buffer.getMagnitude (0, kBlock), 0.0f);
    EXPECT_TRUE (midi.isEmpty());
}

TEST (ProcessorPlayHead, ReportsTempoPositionAndPlayingButNeverATimeSignature)
{
    GlimmerodeAudioProcessor processor;
    auto& head = processor.getOwnPlayHead();

    auto position = head.getPosition();
    ASSERT_TRUE (position.hasValue());
    EXPECT_EQ (position->getBpm(), juce::makeOptional (120.0));
    EXPECT_EQ (position->getPpqPosition(), juce::makeOptional (0.0));
    EXPECT_EQ (position->getTimeInSeconds(), juce::makeOptional (0.0));
    EXPECT_EQ (position->getTimeInSamples(), juce::makeOptional ((juce::int64) 0));
    EXPECT_FALSE (position->getIsPlaying());
    EXPECT_FALSE (position->getTimeSignature().hasValue());
    EXPECT_FALSE (position->getLoopPoints().hasValue());
    EXPECT_FALSE (position->getBarCount().hasValue());
    EXPECT_FALSE (position->getPpqPositionOfLastBarStart().hasValue());
    EXPECT_FALSE (position->getHostTimeNs().hasValue());

    head.tempo = 93.5;
    head.ppqPosition = 17.25;
    head.playing = true;
    // The position is a copy, so it has to be fetched again to show the values just written.
    position = head.getPosition();
    EXPECT_EQ (position->getBpm(), juce::makeOptional (93.5));
    EXPECT_EQ (position->getPpqPosition(), juce::makeOptional (17.25));
    EXPECT_TRUE (position->getIsPlaying());
    EXPECT_FALSE (position->getTimeSignature().hasValue());

    head.playing = false;
    EXPECT_FALSE (head.getPosition()->getIsPlaying());
}
