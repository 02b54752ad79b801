// Thread tests of the processor's hand-over structures: the rings into the audio thread, the port
// input queue with its device table (as the MIDI input callback uses them) and the snapshot slot.
#include "processor/MidiInputDeviceTable.h"
#include "processor/PortInputFifo.h"
#include "processor/PublishedSnapshotSlot.h"
#include "processor/SingleProducerRing.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace
{
    // Both the ring test and the port test carry this type; the sequence lets the order be
    // compared, while the status is what the port filter looks at.
    struct Message
    {
        int sequence = 0;
        std::uint8_t status = 0x90;
    };
}

TEST (ProcessorQueuesTsan, ARingDeliversEveryAcceptedItemInOrder)
{
    SingleProducerRing<Message, 32> ring;
    constexpr int kItems = 20000;
    std::atomic<bool> producerDone { false };
    // Only the producer writes this plain vector and the test reads it after the join, so it needs
    // no lock. A push into a full ring is not retried and not recorded here, so the comparison
    // covers accepted items whatever the scheduling.
    std::vector<int> accepted;

    std::thread producer ([&]
    {
        for (int i = 0; i < kItems; ++i)
            if (ring.push ({ i, 0x90 }))
                accepted.push_back (i);
        producerDone.store (true, std::memory_order_release);
    });

    std::vector<int> received;
    auto drain = [&] { ring.drain ([&] (const Message& m) { received.push_back (m.sequence); }); };
    while (! producerDone.load (std::memory_order_acquire))
        drain();
    producer.join();
    // Items pushed between the last pass of the loop and the done flag are still in the ring, so
    // one more drain must follow the join.
    drain();

    EXPECT_EQ (received, accepted);
}

TEST (ProcessorQueuesTsan, PortInputFromTwoDriverThreadsReachesTheAudioThreadFiltered)
{
    PortInputFifo<Message, 4096> fifo;
    MidiInputDeviceTable devices;
    devices.setActivityPortNames ({ "Port A", "Port B" });

    constexpr int kPerPort = 5000;
    std::atomic<int> portsDone { 0 };

    // What the processor's MIDI input callback does for each message of a port.
    auto port = [&] (const juce::String name)
    {
        for (int i = 0; i < kPerPort; ++i)
        {
            // Indices 0, 5, 10 and so on become clocks: 1000 of the 5000 messages of a port, which
            // leaves 4000 to push.
            const std::uint8_t status = (i % 5 == 0) ? 0xF8 : 0x90;   // every fifth is a clock
            devices.stampActivity (name, PortInputFilter::isChannelMessage (status), (std::uint32_t) i + 1);
            if (! PortInputFilter::isDropped (status))
                fifo.push ({ i, status });
        }
        portsDone.fetch_add (1);
    };

    std::thread a (port, juce::String ("Port A"));
    std::thread b (port, juce::String ("Port B"));
    std::thread settings ([&]
    {
        // The MIDI settings re-list the devices while input arrives.
        for (int i = 0; i < 50; ++i)
            devices.setActivityPortNames ({ "Port A", "Port B", "Port " + juce::String (i) });
    });

    int received = 0, clocks = 0;
    auto drain = [&] { fifo.drain ([&] (const Message& m) { ++received; clocks += m.status == 0xF8 ? 1 : 0; }); };
    while (portsDone.load() < 2)
        drain();
    a.join();
    b.join();
    settings.join();
    drain();

    EXPECT_EQ (clocks, 0);
    // Two ports push 4000 messages each, 8000 in all, which is more than the queue's 4096 slots. A
    // slow drain may therefore lose some, and only the sum of received and dropped is fixed.
    EXPECT_EQ (received + fifo.getDropCount(), 2 * kPerPort * 4 / 5);
    // The last re-listing names Port A, Port B and Port 49, so three entries show that the earlier
    // extra ports did not pile up.
    EXPECT_EQ (devices.getDeviceCount(), 3);
}

TEST (ProcessorQueuesTsan, AHeldSnapshotIsNeverFreedUnderTheReader)
{
    struct Snapshot
    {
        std::uint64_t version = 0;
        std::vector<int> values;
    };

    PublishedSnapshotSlot<Snapshot> slot;
    auto publish = [&slot] (int n)
    {
        auto s = std::make_shared<Snapshot>();
        s->version = slot.advanceVersion();
        // All 64 values are the same number, so a reader that finds two different ones has seen a
        // snapshot change or vanish while holding it.
        s->values.assign (64, n);
        slot.publish (std::move (s));
    };
    // The reader uses the pointer from take() without a null check, so one snapshot must be in
    // place before its thread starts.
    publish (0);

    std::atomic<bool> stop { false };
    std::atomic<bool> consistent { true };
    std::thread audio ([&]
    {
        while (! stop.load (std::memory_order_acquire))
        {
            const auto* s = slot.take();
            const int first = s->values.front();
            for (int v : s->values)
                if (v != first)
                    consistent.store (false);
            slot.release();
        }
    });

    for (int i = 1; i < 3000; ++i)
        publish (i);
    stop.store (true, std::memory_order_release);
    audio.join();
    // With the audio thread joined nothing is held any more, so this call can empty the retired
    // list completely.
    slot.releaseRetired();

    EXPECT_TRUE (consistent.load());
    EXPECT_EQ (slot.getRetiredCount(), 0u);
    // One publish before the loop and 2999 inside it advance the version 3000 times.
    EXPECT_EQ (slot.getVersion(), 3000u);
}
