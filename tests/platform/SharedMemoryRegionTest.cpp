/*
 * Checks named shared memory by opening one name through separate region objects and comparing
 * what they show. The first open of a name creates the area and later ones attach to it. Name and
 * bytes outlast a close, so the fixture removes the name after each test; the process id in it
 * keeps parallel runs apart.
 */
#include "platform/SharedMemoryRegion.h"

#include <gtest/gtest.h>

#include <cstring>
#include <unistd.h>

namespace
{
    /** A name private to this test process, removed from the system when the fixture ends. */
    class SharedMemoryRegionTest : public ::testing::Test
    {
    protected:
        void TearDown() override { SharedMemoryRegion::removeName (name); }

        const std::string name = "GlimmerodeTestRegion_" + std::to_string (::getpid());
    };
}

TEST_F (SharedMemoryRegionTest, TwoMappingsOfOneNameSeeEachOthersBytes)
{
    constexpr std::size_t kSize = 4096;
    SharedMemoryRegion first, second;

    ASSERT_TRUE (first.open (name, kSize));
    ASSERT_TRUE (second.open (name, kSize));
    EXPECT_TRUE (first.wasCreated());
    EXPECT_FALSE (second.wasCreated());

    auto* a = static_cast<unsigned char*> (first.data());
    auto* b = static_cast<unsigned char*> (second.data());
    // Different addresses show two separate mappings, so the equal bytes below come from shared
    // memory and not from one pointer.
    ASSERT_NE (a, b);

    a[0] = 0x5A;
    // The last byte, written the other way round, shows that the full size is mapped in both.
    b[kSize - 1] = 0xA5;
    EXPECT_EQ (b[0], 0x5A);
    EXPECT_EQ (a[kSize - 1], 0xA5);
}

TEST_F (SharedMemoryRegionTest, ANewAreaStartsZeroed)
{
    constexpr std::size_t kSize = 8192;
    SharedMemoryRegion region;
    ASSERT_TRUE (region.open (name, kSize));

    const auto* bytes = static_cast<const unsigned char*> (region.data());
    std::size_t nonZero = 0;
    // Counting gives one failure for the whole area instead of up to 8,192.
    for (std::size_t i = 0; i < kSize; ++i)
        nonZero += bytes[i] != 0 ? 1u : 0u;
    EXPECT_EQ (nonZero, 0u);
}

TEST_F (SharedMemoryRegionTest, AnAreaSmallerThanAskedIsRefused)
{
    SharedMemoryRegion small, large;
    ASSERT_TRUE (small.open (name, 1024));

    // 64 KB is far beyond the 1 KB area, even if that is rounded up to a 4 KB page.
    EXPECT_FALSE (large.open (name, 64 * 1024));
    EXPECT_FALSE (large.isMapped());
    EXPECT_EQ (large.data(), nullptr);
}

TEST_F (SharedMemoryRegionTest, CloseUnmapsAndTheBytesSurviveForTheNextOpen)
{
    SharedMemoryRegion region;
    ASSERT_TRUE (region.open (name, 4096));
    static_cast<unsigned char*> (region.data())[100] = 7;

    region.close();
    EXPECT_FALSE (region.isMapped());
    EXPECT_EQ (region.data(), nullptr);

    ASSERT_TRUE (region.open (name, 4096));
    // Attaching instead of creating shows the 7 at byte 100 comes from the old area.
    EXPECT_FALSE (region.wasCreated());
    EXPECT_EQ (static_cast<unsigned char*> (region.data())[100], 7);
}

TEST (SharedMemoryRegion, NamesOrSizesThatCannotBeMappedReportFailure)
{
    struct Case { std::string name; std::size_t size; };
    // The first four pair a bad name with a usable size; the last pairs a usable name with size
    // zero, so each case has one cause.
    const Case cases[] = {
        { "", 4096 },
        { "Glimmerode/Nested", 4096 },
        { "/GlimmerodeLeadingSlash", 4096 },
        { std::string (300, 'x'), 4096 },
        { "GlimmerodeZeroSize_" + std::to_string (::getpid()), 0 },
    };

    for (const auto& c : cases)
    {
        SharedMemoryRegion region;
        EXPECT_FALSE (region.open (c.name, c.size)) << "name \"" << c.name.substr (0, 40) << "\" size " << c.size;
        EXPECT_FALSE (region.isMapped());
        EXPECT_EQ (region.data(), nullptr);
        EXPECT_EQ (region.size(), 0u);
    }
}
