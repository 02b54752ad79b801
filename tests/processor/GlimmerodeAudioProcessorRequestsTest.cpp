// Stop and reset requests from the editor: exactly which messages reach the host, and none at all
// while MIDI output is switched off.
#include "PlaybackTestSupport.h"

#include <future>

using namespace MidiEvents;
using PlaybackTestSupport::makeNote;

namespace
{
    // Gives each test two sounding notes: the sketch's note 60, which goes out on channel 2, and
    // the host's input note 64 on channel 3. A request therefore has both an engine voice and a
    // tracked input note to end.
    class Requests : public PlaybackTestSupport::HostLoop
    {
    protected:
        void SetUp() override
        {
            HostLoop::SetUp();
            // The built-in instrument takes the host's MIDI in, so the held input note is tracked.
            processor.useBuiltInSynth = true;
            // Eight beats long, so that the note does not end by itself within the few blocks a
            // test runs.
            addNote (makeNote (60, 0.0, 8.0));
            head.set (0.0, true);
            midi.addEvent (juce::MidiMessage::noteOn (3, 64, (juce::uint8) 90), 10);
            runBlock();
            runBlock();
        }

        // Shifts positions within a block to the run's sample count. The tests build their lists
        // before calling runBlock, because the offset must be that of the block about to run.
        std::vector<Event> at (std::vector<Event> events) const
        {
            for (auto& e : events)
                e.sample += (int) samplesRun;
            return events;
        }

        std::vector<Event> heldNoteOffs() const { return at ({ off (0, 2, 60, 0), off (0, 3, 64, 0) }); }
    };
}

TEST_F (Requests, AResetSendsNoteOffsThenAllSoundAndAllNotesOffOnEveryChannel)
{
    // An audition still sounding on the preview channel is ended there and on its MPE echo channel.
    ASSERT_TRUE (processor.queuePreviewMidi (juce::MidiMessage::noteOn (16, 72, (juce::uint8) 100)));
    runBlock();

    processor.resetRequested = true;
    // The order counts too: the sketch's note, the preview on channel 16 with its echo on channel
    // 14, then the input note, each at the first sample of the block.
    auto expected = at ({ off (0, 2, 60, 0), off (0, 16, 72, 0), off (0, 14, 72, 0), off (0, 3, 64, 0) });
    // Controller 120 is all sound off and 123 is all notes off. Sent in this order on 16 channels
    // they make 32 events, which follow the four note-offs.
    for (int ch = 1; ch <= 16; ++ch)
        for (const auto& e : at ({ cc (0, ch, 120, 0), cc (0, ch, 123, 0) }))
            expected.push_back (e);

    const auto events = runBlock();
    EXPECT_EQ (events, expected);
    EXPECT_FALSE (processor.resetRequested.load());
    EXPECT_EQ (processor.getPlaybackEngine().getActiveVoiceCount(), 0);
}

TEST_F (Requests, AStopInAutoModeSendsNoteOffsButNoPanicControllers)
{
    processor.stopRequested = true;
    const auto expected = heldNoteOffs();
    EXPECT_EQ (runBlock(), expected);
    EXPECT_FALSE (processor.stopRequested.load());

    // Ended input notes are not ended again; the engine chases what still plays at the next block.
    const auto next = runBlock();
    // Only note-offs are looked at, so other events in this block do not fail the test.
    EXPECT_TRUE (ofKind (next, noteOff).empty());
}

TEST_F (Requests, WithTheOverlaysTimingOnAnAutoStopBlockIsMeasuredWithItsEffectsPass)
{
    auto& figures = processor.loadFigures;
    figures.timingEnabled = true;
    processor.stopRequested = true;
    runBlock();

    EXPECT_TRUE (figures.timingEnabled.load()) << "the block reads the overlay's switch and never clears it";
    EXPECT_EQ (figures.lastMeasuredBlockSize.load(), kBlock);
    // The real times depend on the machine, so the test asks only that something was measured, for
    // the whole block and for its effects pass.
    EXPECT_GT (figures.blockPeakMs.load(), 0.0f);
    EXPECT_GT (figures.fxChainPeakMs.load(), 0.0f);
}

TEST_F (Requests, AStopPassesTheHostsOwnMidiToTheInstrumentAndBack)
{
    processor.stopRequested = true;
    // Placed at sample 7 so that it sorts after the note-offs at sample 0. It must come out with
    // its own position, channel and value, as a stop ends notes but does not swallow the host's
    // input.
    midi.addEvent (juce::MidiMessage::controllerEvent (5, 1, 99), 7);
    auto expected = heldNoteOffs();
    expected.push_back (at ({ cc (7, 5, 1, 99) }).front());
    const auto events = runBlock();
    EXPECT_EQ (events, expected);
}

TEST_F (Requests, WithMidiOutputOffAResetOrStopSendsTheHostNothing)
{
    processor.midiOutputEnabled = false;

    processor.resetRequested = true;
    EXPECT_TRUE (runBlock().empty());

    // Runs an ordinary block in between, so that the stop is tried apart from the reset.
    runBlock();
    processor.stopRequested = true;
    EXPECT_TRUE (runBlock().empty());
}

TEST_F (Requests, ARequestWaitsWhileTheProcessorLockIsHeld)
{
    processor.stopRequested = true;
    // The two promises fix the order without relying on timing: held tells this thread that the
    // lock is taken, and done tells the helper to let go of it.
    std::promise<void> held, done;
    auto holder = std::async (std::launch::async, [&]
    {
        processor.getProcessorLock().enter();
        held.set_value();
        done.get_future().wait();
        processor.getProcessorLock().exit();
    });
    held.get_future().wait();
    // That this call returns at all shows that the block does not wait for the lock. It gives out
    // nothing and leaves the request set, and the next block carries it out.
    EXPECT_TRUE (runBlock().empty());
    done.set_value();
    holder.get();

    EXPECT_TRUE (processor.stopRequested.load());
    const auto expected = heldNoteOffs();
    EXPECT_EQ (runBlock(), expected);
}

TEST_F (Requests, AStopInTriggerModeEndsTheVoicesAndTheBlockGoesOn)
{
    processor.playbackMode = GlimmerodeAudioProcessor::kPlaybackModeTrigger;
    processor.stopRequested = true;
    const auto expected = heldNoteOffs();
    const auto events = runBlock();
    ASSERT_GE (events.size(), 2u);
    // Only the first two events are compared, because in this mode the block goes on after the
    // stop and may add events of its own. The size check above keeps the iterator range valid.
    EXPECT_EQ (std::vector<Event> (events.begin(), events.begin() + 2), expected);
    EXPECT_EQ (processor.getPlaybackEngine().getActiveVoiceCount(), 0);
}

// A block of zero samples has no position at which to send note-offs, so using up the request
// there would leave the notes sounding.
TEST_F (Requests, AnEmptyBlockLeavesARequestForTheNextBlock)
{
    processor.stopRequested = true;
    EXPECT_TRUE (runBlock (0).empty());
    EXPECT_TRUE (processor.stopRequested.load());
    const auto expected = heldNoteOffs();
    EXPECT_EQ (runBlock(), expected);
}

TEST_F (Requests, ASuspensionSilencesTheBlocksAndRaisesOneStop)
{
    processor.internalPlaying = true;
    processor.suspendProcessing (true);
    EXPECT_TRUE (runBlock().empty());
    EXPECT_EQ (buffer.getMagnitude (0, 0, buffer.getNumSamples()), 0.0f);
    EXPECT_TRUE (processor.hostSuspended.load());
    EXPECT_TRUE (processor.stopRequested.load());
    EXPECT_FALSE (processor.internalPlaying.load());

    runBlock();
    EXPECT_TRUE (processor.stopRequested.load()) << "the stop waits for the first block after the suspension";

    // Clears the request by hand while the suspension lasts. The next suspended block must not
    // raise it again, since only the change into the suspension does that.
    processor.stopRequested = false;
    runBlock();
    EXPECT_FALSE (processor.stopRequested.load()) << "one stop per suspension";

    processor.suspendProcessing (false);
    runBlock();
    EXPECT_FALSE (processor.hostSuspended.load());
}

TEST_F (Requests, PreviewsWaitingWhileOutputIsOffAreDroppedNotDelayed)
{
    processor.outputEnabled = false;
    // Queuing succeeds even with output off. The block run in that state empties the queue, so the
    // preview cannot sound late when output comes back.
    ASSERT_TRUE (processor.queuePreviewMidi (juce::MidiMessage::noteOn (16, 72, (juce::uint8) 100)));
    EXPECT_TRUE (runBlock().empty());

    processor.outputEnabled = true;
    // Looks at channel 16 alone, as the notes held since SetUp may cause events on other channels.
    EXPECT_TRUE (filter (runBlock(), [] (const Event& e) { return e.channel == 16; }).empty());
}
