// Reader side of the inter-process voice bus: a named shared-memory ring that the companion effect
// plug-in on the singer's track writes mono float samples into.
//
// Wire format (little-endian, 131192 bytes): uint32 magic at byte 0, write index at 4, read index
// at 8, writer activity counter at 24, read-call counter at 32, last reader id at 48, a ring of
// 32768 floats at 120. open() and close() run only while the audio block cannot run (processor
// lock, suspended processing or destruction).
#pragma once

#include "platform/SharedMemoryRegion.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

class VoiceBus
{
public:
    static constexpr int kNumBuses = 8;
    static constexpr std::size_t kAreaBytes = 131192;
    static constexpr std::uint32_t kMagic = 0x53564232;   // bytes "2BVS" in memory order, "SVB2" as a number
    static constexpr std::size_t kMagicOffset = 0;
    static constexpr std::size_t kWriteIndexOffset = 4;
    static constexpr std::size_t kReadIndexOffset = 8;
    static constexpr std::size_t kWriterActivityOffset = 24;
    static constexpr std::size_t kReadCallsOffset = 32;
    static constexpr std::size_t kReaderIdOffset = 48;
    static constexpr std::size_t kRingOffset = 120;
    static constexpr int kRingSamples = 32768;
    static constexpr std::uint32_t kRingMask = kRingSamples - 1;

    /** Draws the reader id (random, odd, never 0). */
    VoiceBus();
    ~VoiceBus();

    /** "A" for indexes below 0, "A".."H" for 0..7, "H" above 7. */
    static char voiceBusLetter (int busIndex) noexcept;
    /** "GlimmerodeVoiceBus_" followed by the bus letter (and the test tag, when one is set). */
    static std::string areaName (int busIndex);

    /** Gives this process's areas names of their own ("..._A_<tag>"), so that test programs running
        side by side never share an area. Call once at start-up, before any bus is opened. */
    static void useTestAreaNames (const std::string& processTag);

    /** Closes any open area, then creates or opens the area of the bus and maps it. A new area (or
        one whose magic reads 0) is zero-filled and stamped with the magic; a foreign magic disables
        the reader. Returns false, leaving the bus closed, when the area cannot be mapped. */
    bool open (int busIndex) noexcept;
    /** Unmaps the area; openIndex becomes -1. */
    void close() noexcept;

    /** Audio thread: samples the writer is ahead of the read index (unsigned 32-bit difference),
        at most kRingSamples; 0 when closed or disabled. */
    int available() const noexcept;

    /** Audio thread: copies up to `count` of the oldest unread samples into `destination` and
        advances the read index past them. A writer more than a ring ahead has overwritten the
        oldest samples, so reading then starts at the newest kRingSamples. Marks this reader as the
        last one and counts the call. Returns the samples copied (0, with nothing marked or counted,
        when closed or disabled). */
    int read (float* destination, int count) noexcept;

    bool isMapped() const noexcept { return region.isMapped(); }
    /** The writer's activity counter: 0 while no writer has written to the bus (or it is closed). */
    std::int64_t getWriterActivity() const noexcept;
    /** The bus index of the open mapping, -1 when closed. */
    int getOpenIndex() const noexcept { return openIndex; }
    std::int64_t getReaderId() const noexcept { return readerId; }
    bool isDisabled() const noexcept { return disabled.load (std::memory_order_acquire); }
    /** Message thread: the settings panel's takeover watch hands a reclaimed area back to the
        reader. Until then a disabled reader reads nothing, whatever the area holds. */
    void clearDisabled() noexcept;
    /** Reads that found another reader's id in the area. */
    int getTakeoverCount() const noexcept { return takeoverCount.load (std::memory_order_acquire); }

    /** The bus chosen by the user (0..7); the processor opens this one in its prepare step. */
    int getSelectedIndex() const noexcept { return selectedIndex.load (std::memory_order_acquire); }
    void setSelectedIndex (int index) noexcept { selectedIndex.store (index, std::memory_order_release); }

    /** Mapped bytes of the area (null when closed): for the bus status watch of the settings panel. */
    unsigned char* getView() const noexcept { return static_cast<unsigned char*> (region.data()); }

private:
    SharedMemoryRegion region;
    int openIndex = -1;
    const std::int64_t readerId;
    std::atomic<int> takeoverCount { 0 };
    std::atomic<bool> disabled { false };
    std::atomic<int> selectedIndex { 0 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VoiceBus)
};
