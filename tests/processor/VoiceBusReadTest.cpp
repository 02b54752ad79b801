/*
 * Checks the reading side of the voice bus against a writer that shares the area through its own
 * mapping. The writer fills ring slots and then moves the write index forward; the reader takes
 * what lies between the two indexes and moves the read index up. The two sides meet only in that
 * shared memory, so no test passes samples between them directly. Each sample's value is its
 * stream position, which makes lost, repeated or reordered samples visible.
 */
#include "processor/VoiceBus.h"

#include "platform/SharedMemoryRegion.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

namespace
{
    constexpr int kWriterBus = 5;

    /** The companion writer as another program sees the area: its own mapping of the same object. */
    class TestWriter
    {
    public:
        bool open() { return region.open (VoiceBus::areaName (kWriterBus), VoiceBus::kAreaBytes); }

        // Lays an atomic over the shared bytes, so the region must be open and the offset a
        // multiple of four.
        std::atomic<std::uint32_t>& word (std::size_t offset)
        {
            return *reinterpret_cast<std::atomic<std::uint32_t>*> (static_cast<unsigned char*> (region.data()) + offset);
        }

        std::atomic<std::int64_t>& longAt (std::size_t offset)
        {
            return *reinterpret_cast<std::atomic<std::int64_t>*> (static_cast<unsigned char*> (region.data()) + offset);
        }

        /** Writes samples whose values are their stream positions (mod 2^24, exact in a float). */
        void write (int count)
        {
            auto* ring = reinterpret_cast<float*> (static_cast<unsigned char*> (region.data()) + VoiceBus::kRingOffset);
            // The writer is the one that advances this index, so it can load its own value
            // relaxed.
            auto w = word (VoiceBus::kWriteIndexOffset).load (std::memory_order_relaxed);
            // The index runs on without being reset at the end of the ring; the mask is applied
            // only to pick the slot.
            for (int i = 0; i < count; ++i, ++w)
                ring[w & VoiceBus::kRingMask] = valueAt (w);
            // Stored after the samples with release order, so a reader that loads the new index
            // with acquire also sees the samples before it. Storing it earlier could expose slots
            // that are not yet written.
            word (VoiceBus::kWriteIndexOffset).store (w, std::memory_order_release);
        }

        static float valueAt (std::uint32_t position) { return (float) (position & 0xFFFFFFu); }

    private:
        SharedMemoryRegion region;
    };

    class VoiceBusRead : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // An area left by an interrupted run would bring its old indexes along, so the name is
            // removed first. The reader then opens before the writer, creating and stamping the
            // area that the writer maps.
            SharedMemoryRegion::removeName (VoiceBus::areaName (kWriterBus));
            ASSERT_TRUE (reader.open (kWriterBus));
            ASSERT_TRUE (writer.open());
        }
        void TearDown() override
        {
            reader.close();
            SharedMemoryRegion::removeName (VoiceBus::areaName (kWriterBus));
        }

        VoiceBus reader;
        TestWriter writer;
    };
}

TEST_F (VoiceBusRead, AnIdleBusHasNothingAndAWriterMakesItActive)
{
    std::vector<float> out (64);
    EXPECT_EQ (reader.available(), 0);
    EXPECT_EQ (reader.read (out.data(), 64), 0);

    writer.write (10);
    EXPECT_EQ (reader.available(), 10);
    EXPECT_EQ (reader.read (out.data(), 64), 10);
    EXPECT_FLOAT_EQ (out[9], 9.0f);
    EXPECT_EQ (reader.available(), 0);

    // A null buffer and a count of zero are both accepted and give 0.
    EXPECT_EQ (reader.read (nullptr, 4), 0);
    EXPECT_EQ (reader.read (out.data(), 0), 0);
}

TEST_F (VoiceBusRead, AWriterMoreThanARingAheadLeavesTheNewestSamples)
{
    writer.write (40000);
    // The writer has gone round the ring, so the available count stops at the ring size instead of
    // reporting 40000.
    EXPECT_EQ (reader.available(), VoiceBus::kRingSamples);

    std::vector<float> out (50000);
    ASSERT_EQ (reader.read (out.data(), (int) out.size()), VoiceBus::kRingSamples);
    // Positions run from 0 to 39999, so the oldest sample still in the ring is 40000 minus the
    // ring size. The read index ends at 40000, level with the write index, because the overwritten
    // samples are skipped and not left pending.
    EXPECT_FLOAT_EQ (out.front(), 40000.0f - VoiceBus::kRingSamples);
    EXPECT_FLOAT_EQ (out[VoiceBus::kRingSamples - 1], 39999.0f);
    EXPECT_EQ (writer.word (VoiceBus::kReadIndexOffset).load(), 40000u);
}

TEST_F (VoiceBusRead, IndexesThatWrapPastTwoToTheThirtySecondStillCount)
{
    // This is 2^32 - 100, so of the 300 samples written 100 come before the wrap and 200 after it.
    // The available count must come from an unsigned difference: the write index ends at 200,
    // below the read index.
    const std::uint32_t nearWrap = 0xFFFFFFFFu - 99u;
    writer.word (VoiceBus::kWriteIndexOffset).store (nearWrap);
    writer.word (VoiceBus::kReadIndexOffset).store (nearWrap);

    writer.write (300);
    EXPECT_EQ (reader.available(), 300);

    std::vector<float> out (300);
    ASSERT_EQ (reader.read (out.data(), 300), 300);
    for (std::uint32_t i = 0; i < 300; ++i)
        ASSERT_FLOAT_EQ (out[i], TestWriter::valueAt (nearWrap + i)) << i;
    // The sum wraps as the index does, so the expected value is 200.
    EXPECT_EQ (writer.word (VoiceBus::kReadIndexOffset).load(), nearWrap + 300u);
}

TEST_F (VoiceBusRead, AReaderFollowingALiveWriterGetsAnIncreasingStream)
{
    constexpr int kTotal = 200000;
    constexpr int kChunk = 97;
    std::atomic<bool> done { false };

    std::thread writing ([&]
    {
        for (int written = 0; written < kTotal; written += kChunk)
        {
            // Like the companion plug-in in real time, the writer never laps a reader that keeps up;
            // on a loaded machine it waits instead of racing a whole ring ahead.
            while (writer.word (VoiceBus::kWriteIndexOffset).load() - writer.word (VoiceBus::kReadIndexOffset).load()
                   > (std::uint32_t) VoiceBus::kRingMask / 2)
                std::this_thread::yield();
            writer.write (kChunk);
            std::this_thread::yield();
        }
        done.store (true);
    });

    std::vector<float> out (4096);
    // Below the first sample's value of 0, so that the first sample also counts as an increase.
    float last = -1.0f;
    bool increasing = true;
    auto consume = [&]
    {
        const int n = reader.read (out.data(), (int) out.size());
        for (int i = 0; i < n; ++i)
        {
            // Across two reads the stream only has to grow, while inside one read each sample must
            // be exactly one above its neighbour. A skip is therefore tolerated only where one
            // read ends and the next begins.
            increasing = increasing && out[(size_t) i] > last;
            if (i > 0)
                increasing = increasing && out[(size_t) i] == out[(size_t) i - 1] + 1.0f;
            last = out[(size_t) i];
        }
        return n;
    };

    while (! done.load())
        consume();
    // Nothing is written after the join, so the first empty read below means that the stream has
    // been used up.
    writing.join();
    // A reader that fell behind under load drains what is left in several reads.
    while (consume() > 0) {}

    EXPECT_TRUE (increasing);
    // The writer stops at the first multiple of 97 that reaches 200000: 2062 chunks make 200014
    // samples, so the last position is 200013.
    EXPECT_FLOAT_EQ (last, TestWriter::valueAt ((std::uint32_t) ((kTotal + kChunk - 1) / kChunk * kChunk) - 1u));
}

TEST_F (VoiceBusRead, TwoReadersOnOneBusCountEachOthersPresence)
{
    VoiceBus other;
    ASSERT_TRUE (other.open (kWriterBus));
    std::vector<float> out (16);

    // The reads alternate between the two readers. The first finds nobody else, the second finds
    // the first reader, and the third finds the second, so each side ends with a count of one.
    // Four samples leave something to read for all three.
    writer.write (4);
    reader.read (out.data(), 1);
    other.read (out.data(), 1);
    reader.read (out.data(), 1);
    EXPECT_EQ (other.getTakeoverCount(), 1);
    EXPECT_EQ (reader.getTakeoverCount(), 1);
}

TEST_F (VoiceBusRead, AForeignAreaIsNeverRead)
{
    // The writer's mapping keeps the area in existence while no reader has it open, so the next
    // open finds the changed header and not a new area.
    reader.close();
    writer.word (VoiceBus::kMagicOffset).store (0x12345678u);
    writer.write (100);

    VoiceBus foreign;
    // Opening succeeds although the header is foreign: the area is mapped, but the reader is
    // disabled and the 100 waiting samples stay out of reach.
    ASSERT_TRUE (foreign.open (kWriterBus));
    std::vector<float> out (100);
    EXPECT_TRUE (foreign.isDisabled());
    EXPECT_EQ (foreign.available(), 0);
    EXPECT_EQ (foreign.read (out.data(), 100), 0);
}

TEST_F (VoiceBusRead, AForeignAreaStampedWithOurMagicAgainIsReadOnlyOnceTheReaderIsReleased)
{
    reader.close();
    writer.word (VoiceBus::kMagicOffset).store (0x12345678u);

    VoiceBus foreign;
    ASSERT_TRUE (foreign.open (kWriterBus));
    ASSERT_TRUE (foreign.isDisabled());
    std::vector<float> out (10);
    EXPECT_EQ (foreign.read (out.data(), 10), 0);
    EXPECT_TRUE (foreign.isDisabled());

    // Our magic over the area does not by itself give it back to the reader: the takeover watch
    // that stamped it does.
    writer.word (VoiceBus::kMagicOffset).store (VoiceBus::kMagic);
    writer.write (10);
    EXPECT_EQ (foreign.read (out.data(), 10), 0);
    EXPECT_TRUE (foreign.isDisabled()) << "a read never re-enables the reader";
    EXPECT_EQ (foreign.available(), 0);
    EXPECT_EQ (writer.longAt (VoiceBus::kReadCallsOffset).load(), 0) << "a refused read is not counted";
    // The refused reads did not move the read index, so all ten samples are still waiting once the
    // reader is enabled.
    foreign.clearDisabled();
    EXPECT_FALSE (foreign.isDisabled());
    EXPECT_EQ (foreign.available(), 10);
    EXPECT_EQ (foreign.read (out.data(), 10), 10);
    EXPECT_EQ (out[9], TestWriter::valueAt (9));

    // A new open of the bus finds our header and keeps the reader enabled; a foreign header found
    // by a later open disables it again.
    ASSERT_TRUE (foreign.open (kWriterBus));
    EXPECT_FALSE (foreign.isDisabled());
    writer.word (VoiceBus::kMagicOffset).store (0x12345678u);
    ASSERT_TRUE (foreign.open (kWriterBus));
    EXPECT_TRUE (foreign.isDisabled());
}
