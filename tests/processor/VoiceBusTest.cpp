/*
 * Checks how a voice bus names, creates and adopts its shared memory area, and in what state
 * opening leaves the reader. An area without a magic is cleared and stamped, one with the bus's
 * own magic keeps its contents, and one with a foreign magic is left as it is while the reader is
 * disabled. The area found under the name decides the case, so the fixture removes its areas
 * before and after each test.
 */
#include "processor/VoiceBus.h"

#include "platform/SharedMemoryRegion.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>

namespace
{
    // Buses used only by these tests; their areas are removed from the system afterwards.
    constexpr int kFreshBus = 1;
    constexpr int kForeignBus = 2;

    // Copies the bytes out instead of casting the pointer, so the offset needs no alignment.
    std::uint32_t wordAt (const unsigned char* view, std::size_t offset)
    {
        std::uint32_t value = 0;
        std::memcpy (&value, view + offset, sizeof (value));
        return value;
    }

    class VoiceBusTest : public ::testing::Test
    {
    protected:
        void SetUp() override { removeAreas(); }
        void TearDown() override { removeAreas(); }

        static void removeAreas()
        {
            SharedMemoryRegion::removeName (VoiceBus::areaName (kFreshBus));
            SharedMemoryRegion::removeName (VoiceBus::areaName (kForeignBus));
        }
    };
}

TEST (VoiceBusNames, IndexesMapToTheLettersAToHAndClampOutside)
{
    struct Case { int index; const char* name; };
    const Case cases[] = {
        { -1, "GlimmerodeVoiceBus_A" }, { 0, "GlimmerodeVoiceBus_A" }, { 1, "GlimmerodeVoiceBus_B" },
        { 6, "GlimmerodeVoiceBus_G" },  { 7, "GlimmerodeVoiceBus_H" }, { 12, "GlimmerodeVoiceBus_H" },
    };
    // The test programs tag their areas (see the test main); the product's names carry no tag.
    const auto taggedA = VoiceBus::areaName (0);
    // The tag is whatever follows the prefix. It is kept because the naming setting is static:
    // unless it is put back at the end, later tests would open the untagged names.
    const auto tag = taggedA.substr (std::string ("GlimmerodeVoiceBus_A_").size());
    VoiceBus::useTestAreaNames ({});
    for (const auto& c : cases)
        EXPECT_EQ (VoiceBus::areaName (c.index), c.name) << c.index;
    VoiceBus::useTestAreaNames (tag);
    EXPECT_EQ (VoiceBus::areaName (0), taggedA);
}

TEST (VoiceBusReader, EveryReaderGetsAnOddNonZeroId)
{
    std::set<std::int64_t> ids;
    for (int i = 0; i < 16; ++i)
    {
        VoiceBus bus;
        // An odd number cannot be zero, so this one check covers both halves of the rule.
        EXPECT_EQ (bus.getReaderId() & 1, 1) << bus.getReaderId();
        EXPECT_FALSE (bus.isMapped());
        EXPECT_EQ (bus.getOpenIndex(), -1);
        ids.insert (bus.getReaderId());
    }
    // Repeated ids are tolerated; the check only rules out that all sixteen readers share one.
    EXPECT_GT (ids.size(), 1u);
}

TEST_F (VoiceBusTest, TheFirstReaderCreatesAZeroedAreaStampedWithTheMagic)
{
    VoiceBus bus;
    ASSERT_TRUE (bus.open (kFreshBus));
    EXPECT_EQ (bus.getOpenIndex(), kFreshBus);
    EXPECT_FALSE (bus.isDisabled());

    const auto* view = bus.getView();
    const unsigned char magicBytes[] = { 0x32, 0x42, 0x56, 0x53 };
    EXPECT_EQ (std::memcmp (view, magicBytes, sizeof (magicBytes)), 0);
    EXPECT_EQ (wordAt (view, VoiceBus::kWriteIndexOffset), 0u);
    EXPECT_EQ (wordAt (view, VoiceBus::kReadIndexOffset), 0u);

    bus.close();
    EXPECT_FALSE (bus.isMapped());
    EXPECT_EQ (bus.getOpenIndex(), -1);
}

TEST_F (VoiceBusTest, ASecondReaderKeepsTheWritersDataInAnExistingArea)
{
    VoiceBus first, second;
    ASSERT_TRUE (first.open (kFreshBus));
    // On a little-endian machine the lowest byte alone makes the index 42. It stands for a
    // writer's progress, which the second open must not clear.
    first.getView()[VoiceBus::kWriteIndexOffset] = 42;

    ASSERT_TRUE (second.open (kFreshBus));
    EXPECT_EQ (wordAt (second.getView(), VoiceBus::kWriteIndexOffset), 42u);
    EXPECT_EQ (wordAt (second.getView(), VoiceBus::kMagicOffset), VoiceBus::kMagic);
}

TEST_F (VoiceBusTest, AnAreaWithAForeignMagicDisablesTheReaderAndIsLeftAlone)
{
    SharedMemoryRegion foreign;
    // The region is opened directly, so that the area already exists with its foreign header
    // before a bus looks at it.
    ASSERT_TRUE (foreign.open (VoiceBus::areaName (kForeignBus), VoiceBus::kAreaBytes));
    const std::uint32_t otherMagic = 0x12345678;
    std::memcpy (foreign.data(), &otherMagic, sizeof (otherMagic));

    VoiceBus bus;
    ASSERT_TRUE (bus.open (kForeignBus));
    EXPECT_TRUE (bus.isDisabled());
    EXPECT_EQ (wordAt (bus.getView(), VoiceBus::kMagicOffset), otherMagic);
}

TEST_F (VoiceBusTest, AnAreaWithoutMagicIsReinitialised)
{
    SharedMemoryRegion stale;
    ASSERT_TRUE (stale.open (VoiceBus::areaName (kFreshBus), VoiceBus::kAreaBytes));
    // The header stays zero while the ring holds a 9. Opening the bus must clear the whole area
    // and not just stamp the header, so the 9 has to be gone afterwards.
    static_cast<unsigned char*> (stale.data())[VoiceBus::kRingOffset] = 9;

    VoiceBus bus;
    ASSERT_TRUE (bus.open (kFreshBus));
    EXPECT_FALSE (bus.isDisabled());
    EXPECT_EQ (wordAt (bus.getView(), VoiceBus::kMagicOffset), VoiceBus::kMagic);
    EXPECT_EQ (bus.getView()[VoiceBus::kRingOffset], 0);
}

TEST_F (VoiceBusTest, AnAreaTooSmallForTheBusLeavesTheReaderClosed)
{
    SharedMemoryRegion tooSmall;
    // This mapping stays open during the test, so the bus meets the 1024-byte area under its name
    // instead of creating one of full size.
    ASSERT_TRUE (tooSmall.open (VoiceBus::areaName (kFreshBus), 1024));

    VoiceBus bus;
    EXPECT_FALSE (bus.open (kFreshBus));
    EXPECT_FALSE (bus.isMapped());
    EXPECT_EQ (bus.getOpenIndex(), -1);
}
