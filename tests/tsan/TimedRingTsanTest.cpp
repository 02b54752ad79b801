// The timed MIDI ring's two producers (the voice settings' learn sweep on the message thread and
// the voice engine on the analysis thread) and its one consumer (the audio thread), run at once
// under ThreadSanitizer: every message arrives once, whole, in each producer's order.
#include "processor/MultiProducerRing.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

namespace
{
/** A message whose bytes all derive from its producer and sequence, so a torn copy shows. */
struct Message
{
    int producer = -1;
    int sequence = -1;
    std::uint8_t bytes[3] {};
    std::uint32_t check = 0;

    static Message make (int producer, int sequence)
    {
        Message m;
        m.producer = producer;
        m.sequence = sequence;
        m.bytes[0] = (std::uint8_t) (0xB0 | producer);
        m.bytes[1] = (std::uint8_t) (sequence & 0x7f);
        m.bytes[2] = (std::uint8_t) ((sequence >> 7) & 0x7f);
        m.check = (std::uint32_t) sequence * 2654435761u ^ (std::uint32_t) producer;
        return m;
    }

    bool isWhole() const { return producer >= 0 && sequence >= 0 && check == make (producer, sequence).check
                                  && bytes[0] == make (producer, sequence).bytes[0] && bytes[1] == make (producer, sequence).bytes[1]
                                  && bytes[2] == make (producer, sequence).bytes[2]; }
};

template <int Slots>
void runTwoProducersAndAConsumer (int perProducer)
{
    MultiProducerRing<Message, Slots> ring;
    std::atomic<int> producersDone { 0 };
    std::atomic<int> drops { 0 };

    // Each producer offers every message until the ring takes it, as a sender that must not lose
    // it would; a full ring only makes it try again.
    auto producer = [&] (int id)
    {
        for (int i = 0; i < perProducer; ++i)
        {
            while (! ring.push (Message::make (id, i)))
            {
                drops.fetch_add (1, std::memory_order_relaxed);
                std::this_thread::yield();
            }
        }
        producersDone.fetch_add (1, std::memory_order_release);
    };

    std::vector<int> nextExpected (2, 0);
    int received = 0, torn = 0, outOfOrder = 0;
    auto drain = [&]
    {
        ring.drain ([&] (const Message& m)
        {
            ++received;
            if (! m.isWhole())
            {
                ++torn;
                return;
            }
            if (m.sequence != nextExpected[(size_t) m.producer])
                ++outOfOrder;
            nextExpected[(size_t) m.producer] = m.sequence + 1;
        });
    };

    std::thread sweep (producer, 0), analysis (producer, 1);
    while (producersDone.load (std::memory_order_acquire) < 2)
        drain();
    sweep.join();
    analysis.join();
    drain();

    EXPECT_EQ (received, 2 * perProducer);
    EXPECT_EQ (torn, 0);
    EXPECT_EQ (outOfOrder, 0);
    EXPECT_EQ (nextExpected, (std::vector<int> { perProducer, perProducer }));
    EXPECT_EQ (ring.getNumWaiting(), 0);
    EXPECT_EQ (ring.peekOldest(), nullptr);
}
} // namespace

TEST (TimedRingTsan, twoProducersAndTheAudioThreadLoseAndTearNothing)
{
    runTwoProducersAndAConsumer<256> (20000);
}

TEST (TimedRingTsan, aSmallRingThatIsOftenFullStillKeepsEveryMessage)
{
    runTwoProducersAndAConsumer<8> (20000);
}

TEST (TimedRingTsan, aFullRingDropsTheNewMessageAndHoldsOneSlotFree)
{
    MultiProducerRing<Message, 8> ring;
    int accepted = 0;
    for (int i = 0; i < 20; ++i)
        accepted += ring.push (Message::make (0, i)) ? 1 : 0;
    EXPECT_EQ (accepted, 7);

    std::vector<int> order;
    ring.drain ([&order] (const Message& m) { order.push_back (m.sequence); });
    EXPECT_EQ (order, (std::vector<int> { 0, 1, 2, 3, 4, 5, 6 }));
    EXPECT_TRUE (ring.push (Message::make (1, 0))) << "drained slots are free again";
}
