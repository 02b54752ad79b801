// The queue from external MIDI input ports to the audio thread, and the filter that keeps timing
// and system messages out of it.
//
// The ports' driver threads write, the audio thread reads. The framework's AbstractFifo is
// single-producer, and a system may deliver several ports on threads of their own, so writers
// serialise on a small spin flag among themselves; the audio thread never touches that flag.
#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>
#include <cstdint>

namespace PortInputFilter
{
    /** True for the status bytes that never reach the audio thread from a port: active sensing,
        clock, start, continue, stop, system exclusive and song position. */
    constexpr bool isDropped (std::uint8_t status) noexcept
    {
        return status == 0xFE || status == 0xF8 || status == 0xFA || status == 0xFB
            || status == 0xFC || status == 0xF0 || status == 0xF2;
    }

    /** True for note, pressure, controller, program change and pitch-wheel messages (0x80..0xEF). */
    constexpr bool isChannelMessage (std::uint8_t status) noexcept
    {
        return status >= 0x80 && status <= 0xEF;
    }
}

template <typename Message, int NumSlots>
class PortInputFifo
{
public:
    static constexpr int kNumSlots = NumSlots;

    PortInputFifo() = default;
    PortInputFifo (const PortInputFifo&) = delete;
    PortInputFifo& operator= (const PortInputFifo&) = delete;

    /** Driver threads: copies the message in; a full queue drops it and counts the drop. */
    bool push (const Message& message)
    {
        while (writerBusy.exchange (true, std::memory_order_acquire))
            juce::Thread::yield();

        int start1 = 0, size1 = 0, start2 = 0, size2 = 0;
        fifo.prepareToWrite (1, start1, size1, start2, size2);
        const bool stored = size1 + size2 > 0;
        if (stored)
        {
            slots[(size_t) (size1 > 0 ? start1 : start2)] = message;
            fifo.finishedWrite (1);
        }

        writerBusy.store (false, std::memory_order_release);

        if (! stored)
            dropCount.fetch_add (1, std::memory_order_relaxed);
        return stored;
    }

    /** Audio thread: hands every waiting message, oldest first, to `consume`, then frees them. */
    template <typename Consume>
    int drain (Consume&& consume)
    {
        int start1 = 0, size1 = 0, start2 = 0, size2 = 0;
        fifo.prepareToRead (fifo.getNumReady(), start1, size1, start2, size2);

        for (int i = 0; i < size1; ++i)
            consume (static_cast<const Message&> (slots[(size_t) (start1 + i)]));
        for (int i = 0; i < size2; ++i)
            consume (static_cast<const Message&> (slots[(size_t) (start2 + i)]));

        fifo.finishedRead (size1 + size2);
        return size1 + size2;
    }

    int getNumReady() const noexcept { return fifo.getNumReady(); }
    /** Messages lost to a full queue since construction. */
    int getDropCount() const noexcept { return dropCount.load (std::memory_order_relaxed); }

private:
    juce::AbstractFifo fifo { NumSlots };
    std::array<Message, (size_t) NumSlots> slots {};
    std::atomic<bool> writerBusy { false };
    std::atomic<int> dropCount { 0 };
};
