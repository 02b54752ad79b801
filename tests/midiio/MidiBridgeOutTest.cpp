// The MIDI output bridge: what reaches the port and when, with a recording sink and a clock the test
// drives, and the real thing over an ALSA virtual port where the kernel has a sequencer.
#include "midiio/MidiBridgeOut.h"

#include "LockCounter.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>

namespace
{
    struct Sent
    {
        std::uint32_t ms;
        juce::MidiMessage message;
    };

    /** Records what the bridge sends, stamped with the test's clock. */
    struct RecordingSink final : public MidiBridgeOut::Sink
    {
        // Keeps references to the list and the clock, so both must outlive the sink that the
        // bridge holds.
        explicit RecordingSink (std::vector<Sent>& s, const std::uint32_t& clock) : sent (s), now (clock) {}
        void send (const juce::MidiMessage& message) override { sent.push_back ({ now, message }); }
        std::vector<Sent>& sent;
        const std::uint32_t& now;
    };

    class Bridge : public ::testing::Test
    {
    protected:
        // With false as the last argument the test pumps the queue itself through runAt, which
        // makes the time of each send exact.
        void SetUp() override { bridge.openSink (std::make_unique<RecordingSink> (sent, now), "Recorder", false); }

        // Hands the bridge one audio block. Outgoing messages get sample positions 0, 1, 2 and so
        // on to fix their order; incoming ones stand for what the block received. Nothing reaches
        // the sink until runAt.
        void queue (std::initializer_list<juce::MidiMessage> outgoing, std::initializer_list<juce::MidiMessage> incoming = {})
        {
            juce::MidiBuffer out, in;
            int sample = 0;
            for (const auto& m : outgoing)
                out.addEvent (m, sample++);
            for (const auto& m : incoming)
                in.addEvent (m, 0);
            bridge.enqueueBlock (out, in);
        }

        void runAt (std::uint32_t ms)
        {
            // The clock must be set before the pass, because the sink stamps each message with it
            // during processQueued.
            now = ms;
            bridge.processQueued (ms);
        }

        std::vector<Sent> sentMatching (const std::function<bool (const juce::MidiMessage&)>& wanted) const
        {
            std::vector<Sent> result;
            for (const auto& s : sent)
                if (wanted (s.message))
                    result.push_back (s);
            return result;
        }

        // The clock and the list are declared before the bridge, so they are destroyed after it
        // and the sink's references stay valid to the end.
        std::uint32_t now = 0;
        std::vector<Sent> sent;
        MidiBridgeOut bridge;
    };

    juce::MidiMessage bendOn2 (int value) { return juce::MidiMessage::pitchWheel (2, value); }
}

TEST_F (Bridge, atRate64TenBendsWithinThreeMillisecondsSendTheFirstAtOnceAndTheTenthFifteenLaterWhileSwitchesAndRpnPass)
{
    bridge.rate = 64;
    constexpr std::uint32_t start = 100000;
    for (int i = 0; i < 10; ++i)
    {
        queue ({ bendOn2 (8192 + i) });
        // Integer division spreads the ten bends over offsets 0, 0, 0, 1, 1, 1, 2, 2, 2 and 3 ms.
        runAt (start + (std::uint32_t) (i * 3 / 9));
    }
    // These arrive while a bend is still being held back and must overtake it. Their own order
    // matters too: controllers 101 and 100 select a registered parameter, and 6 and 38 then set
    // its value.
    queue ({ juce::MidiMessage::controllerEvent (2, 64, 127), juce::MidiMessage::controllerEvent (2, 101, 0),
             juce::MidiMessage::controllerEvent (2, 100, 0), juce::MidiMessage::controllerEvent (2, 6, 48),
             juce::MidiMessage::controllerEvent (2, 38, 0) });
    runAt (start + 3);
    // Passes one millisecond apart show when the held bend leaves, and running on to 40 ms would
    // reveal a second, unwanted send.
    for (std::uint32_t t = start + 4; t <= start + 40; ++t)
        runAt (t);

    const auto bends = sentMatching ([] (const juce::MidiMessage& m) { return m.isPitchWheel(); });
    ASSERT_EQ (bends.size(), 2u);
    EXPECT_EQ (bends[0].message.getPitchWheelValue(), 8192);
    EXPECT_EQ (bends[0].ms, start);
    EXPECT_EQ (bends[1].message.getPitchWheelValue(), 8192 + 9);
    EXPECT_GE (bends[1].ms, start + 15);
    EXPECT_LE (bends[1].ms, start + 20);

    const auto controllers = sentMatching ([] (const juce::MidiMessage& m) { return m.isController(); });
    ASSERT_EQ (controllers.size(), 5u);
    const int expected[] = { 64, 101, 100, 6, 38 };
    for (size_t i = 0; i < 5; ++i)
    {
        EXPECT_EQ (controllers[i].message.getControllerNumber(), expected[i]);
        EXPECT_EQ (controllers[i].ms, start + 3) << "never held back";
    }
    // The first bend went out at once and the other nine were held back. The tenth counts as well,
    // although it is sent in the end.
    EXPECT_EQ (bridge.dropCount.load(), 9) << "each bend held back counts";
}

TEST_F (Bridge, withoutThinningEverythingGoesInQueueOrderAndALongEventArrivesWhole)
{
    // The message gains a start and an end byte around these ten, so twelve bytes must come
    // through, against three for a note or a bend.
    const juce::uint8 sysexData[] = { 0x7E, 0x7F, 0x06, 0x01, 0x10, 0x20, 0x30, 0x40, 0x50, 0x60 };
    const auto sysex = juce::MidiMessage::createSysExMessage (sysexData, (int) sizeof (sysexData));
    queue ({ bendOn2 (1), bendOn2 (2), juce::MidiMessage::noteOn (1, 60, (juce::uint8) 90), sysex, bendOn2 (3) });
    runAt (5);

    ASSERT_EQ (sent.size(), 5u);
    EXPECT_EQ (sent[1].message.getPitchWheelValue(), 2);
    EXPECT_TRUE (sent[2].message.isNoteOn());
    ASSERT_TRUE (sent[3].message.isSysEx());
    EXPECT_EQ (sent[3].message.getRawDataSize(), sysex.getRawDataSize());
    EXPECT_EQ (std::memcmp (sent[3].message.getRawData(), sysex.getRawData(), (size_t) sysex.getRawDataSize()), 0);
    EXPECT_EQ (bridge.dropCount.load(), 0);
}

TEST_F (Bridge, withoutPassthroughTheInputsOwnCopyIsHeldSilentlyAndOnlyTheSketchsEchoCounts)
{
    const auto played = juce::MidiMessage::noteOn (1, 62, (juce::uint8) 100);
    const auto sketch = juce::MidiMessage::noteOn (2, 60, (juce::uint8) 100);

    // The played note is in both buffers, so its outgoing copy is taken for the input's own and
    // held back. Only the sketch's note on channel 2 is sent.
    queue ({ sketch, played }, { played });
    runAt (1);
    ASSERT_EQ (sent.size(), 1u);
    EXPECT_TRUE (sent[0].message.getChannel() == 2);
    EXPECT_EQ (bridge.echoCount.load(), 0) << "playing MIDI in is not a loop";

    // Two outgoing copies now face one incoming note: the first is matched with it, and the second
    // is left over and counts as an echo. The total grows by just one message.
    queue ({ played, sketch, played }, { played });
    runAt (2);
    EXPECT_EQ (sent.size(), 2u);
    EXPECT_EQ (bridge.echoCount.load(), 1) << "the sketch sent back what came in: a loop";

    // With passthrough on, the played note is no longer held back, so both messages go out and the
    // total rises from 2 to 4.
    bridge.passthrough = true;
    queue ({ sketch, played }, { played });
    runAt (3);
    EXPECT_EQ (sent.size(), 4u);
}

TEST_F (Bridge, aFullQueueDropsTheRestOfTheBlockAndAClosedPortQueuesNothing)
{
    juce::MidiBuffer many, none;
    for (int i = 0; i < MidiBridgeOut::kFifoSlots + 100; ++i)
        many.addEvent (juce::MidiMessage::noteOn (1, i % 128, (juce::uint8) 1), i);
    bridge.enqueueBlock (many, none);
    runAt (1);
    // The queue holds one message fewer than it has slots, so 101 of these do not fit. The drop
    // count still rises by only one, because it counts the cut-off block and not each lost
    // message.
    EXPECT_EQ ((int) sent.size(), MidiBridgeOut::kFifoSlots - 1);
    EXPECT_EQ (bridge.dropCount.load(), 1);

    bridge.closePort();
    EXPECT_FALSE (bridge.isPortOpen());
    EXPECT_TRUE (bridge.getDeviceName().isEmpty());
    bridge.enqueueBlock (many, none);
    // The port is opened again before the next pass, so that anything queued while it was closed
    // would now reach the sink and change the count.
    bridge.openSink (std::make_unique<RecordingSink> (sent, now), "Recorder", false);
    const auto before = sent.size();
    runAt (2);
    EXPECT_EQ (sent.size(), before) << "nothing was queued while the port was closed";
}

TEST (BridgeThreads, closingAndReopeningThePortWhileTheAudioThreadQueuesLosesNoMemoryAndNeverHangs)
{
    MidiBridgeOut bridge;
    std::atomic<bool> running { true };
    std::thread audio ([&]
    {
        juce::MidiBuffer out, in;
        const juce::uint8 longEvent[] = { 0xF0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 0xF7 };
        for (int i = 0; i < 64; ++i)
            out.addEvent (juce::MidiMessage::noteOn (1 + i % 16, i, (juce::uint8) 64), i);
        out.addEvent (longEvent, (int) sizeof (longEvent), 65);
        // Queues without any pause, so that opening and closing below fall at arbitrary points of
        // a block, including around the long event.
        while (running)
            bridge.enqueueBlock (out, in);
    });

    struct CountingSink final : public MidiBridgeOut::Sink
    {
        explicit CountingSink (std::atomic<int>& c) : count (c) {}
        void send (const juce::MidiMessage&) override { ++count; }
        // Atomic because the bridge's sending thread raises it while the test thread owns the
        // total.
        std::atomic<int>& count;
    };

    std::atomic<int> received { 0 };
    for (int round = 0; round < 50; ++round)
    {
        bridge.openSink (std::make_unique<CountingSink> (received), "Counter");
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
        bridge.closePort();
    }
    // The audio thread uses the bridge by reference, so it has to be stopped and joined before the
    // bridge goes out of scope.
    running = false;
    audio.join();
    EXPECT_GT (received.load(), 0);
    EXPECT_FALSE (bridge.isThreadRunning());
}

TEST (BridgeThreads, aQueuedBlockWakesTheSendingThreadAtOnceAndTheAudioSideTakesNoLock)
{
    {
        // The counter sees a lock where there is one: an event whose signal locks its waiter's mutex.
        juce::WaitableEvent lockingEvent;
        // Armed only after the event is built, so that just the signal is counted. Without this
        // check, the zero expected further down could also mean that the counter sees nothing at
        // all.
        const LockCounter::ScopedCount count;
        lockingEvent.signal();
        ASSERT_GT (count.locks(), 0u);
    }

    struct WaitingSink final : public MidiBridgeOut::Sink
    {
        void send (const juce::MidiMessage& message) override
        {
            const std::lock_guard<std::mutex> lock (mutex);
            notes.push_back (message.getNoteNumber());
            arrived.notify_all();
        }
        std::mutex mutex;
        std::condition_variable arrived;
        std::vector<int> notes;
    };

    MidiBridgeOut bridge;
    // Idle passes an hour apart: the note can only arrive because the queued block woke the thread.
    bridge.setWaitMs (60 * 60 * 1000);
    auto sink = std::make_unique<WaitingSink>();
    // The bridge owns the sink from the next line on. This reference is therefore used only until
    // the port is closed.
    auto& waiting = *sink;
    bridge.openSink (std::move (sink), "Waiting");

    std::size_t audioLocks = 0;
    std::thread audio ([&]
    {
        juce::MidiBuffer out, in;
        out.addEvent (juce::MidiMessage::noteOn (1, 64, (juce::uint8) 100), 0);
        // The count belongs to the thread that creates it, so it has to be made here, on the audio
        // thread. The buffers are filled beforehand, which leaves only enqueueBlock to be
        // measured.
        const LockCounter::ScopedCount count;
        bridge.enqueueBlock (out, in);
        audioLocks = count.locks();
    });
    audio.join();
    EXPECT_EQ (audioLocks, 0u) << "queuing and waking took a lock on the audio thread";

    {
        std::unique_lock<std::mutex> lock (waiting.mutex);
        // A bound far above any wake-up, only so that a missing wake-up fails instead of hanging.
        waiting.arrived.wait_for (lock, std::chrono::seconds (30), [&] { return ! waiting.notes.empty(); });
        EXPECT_EQ (waiting.notes, std::vector<int> { 64 });
    }
    // The sending thread may by now be in an hour-long wait, so closing has to end that wait as
    // well.
    bridge.closePort();
    EXPECT_FALSE (bridge.isThreadRunning());
}

TEST (BridgeOverAlsa, aVirtualPortReceivesTheQueuedNotes)
{
    if (! juce::File ("/dev/snd/seq").exists())
        GTEST_SKIP() << "the kernel has no ALSA sequencer (/dev/snd/seq is absent), so no virtual MIDI port can be made";

    // The callback runs on a MIDI thread, hence the mutex. The collector is declared before the
    // port, so it outlives it.
    struct Collector final : public juce::MidiInputCallback
    {
        void handleIncomingMidiMessage (juce::MidiInput*, const juce::MidiMessage& m) override
        {
            const std::lock_guard<std::mutex> lock (mutex);
            notes.push_back (m.getNoteNumber());
        }
        std::mutex mutex;
        std::vector<int> notes;
    } collector;

    // The bridge finds the port by its name, and the random number makes a clash with another
    // run's port unlikely.
    const juce::String portName = "Glimmerode Bridge Test " + juce::String (juce::Random().nextInt (100000));
    auto port = juce::MidiInput::createNewDevice (portName, &collector);
    ASSERT_NE (port, nullptr);
    port->start();

    MidiBridgeOut bridge;
    ASSERT_TRUE (bridge.setOutputDevice (portName));
    EXPECT_EQ (bridge.getDeviceName(), portName);

    juce::MidiBuffer out, in;
    out.addEvent (juce::MidiMessage::noteOn (1, 67, (juce::uint8) 100), 0);
    bridge.enqueueBlock (out, in);

    const auto deadline = juce::Time::getMillisecondCounter() + 10000;
    for (;;)
    {
        {
            // The lock is held only for the look at the list and released before the sleep, so
            // that the callback can add its note in between.
            const std::lock_guard<std::mutex> lock (collector.mutex);
            if (! collector.notes.empty())
                break;
        }
        ASSERT_LT (juce::Time::getMillisecondCounter(), deadline) << "the note never reached the port";
        juce::Thread::sleep (5);
    }
    EXPECT_EQ (collector.notes.front(), 67);
    bridge.closePort();
    port->stop();

    // A name that matches no port is refused, whereas giving no name at all is accepted.
    EXPECT_FALSE (bridge.setOutputDevice ("no such port " + portName));
    EXPECT_TRUE (bridge.setOutputDevice ({}));
}
