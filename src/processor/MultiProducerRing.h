// A fixed ring from several producer threads to one consumer thread (the audio thread). Nobody
// waits and nobody locks: a full ring drops the new item.
//
// Each slot carries a sequence number. A producer claims the next write position with a
// compare-and-swap, so two producers never write the same slot; it then copies its item in and
// publishes the slot by storing position + 1 into the slot's sequence (release). The consumer
// reads slots in order and stops at the first one whose sequence does not say "published"
// (acquire), so it never sees a half-written item and never waits for a producer that has claimed
// a slot but not finished it; that item is taken at the next drain. Freeing a slot stores
// position + NumSlots, which tells the producers of the next lap that the slot is free again.
//
// As with SingleProducerRing, at most NumSlots - 1 items wait at once.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

template <typename Item, int NumSlots>
class MultiProducerRing
{
public:
    static_assert (NumSlots >= 2 && (NumSlots & (NumSlots - 1)) == 0, "the slot count must be a power of two");

    static constexpr int kNumSlots = NumSlots;
    static constexpr int kMaxItems = NumSlots - 1;

    MultiProducerRing() noexcept
    {
        for (std::uint64_t i = 0; i < (std::uint64_t) NumSlots; ++i)
            slots[(std::size_t) i].sequence.store (i, std::memory_order_relaxed);
    }

    MultiProducerRing (const MultiProducerRing&) = delete;
    MultiProducerRing& operator= (const MultiProducerRing&) = delete;

    /** Any producer thread: copies the item in; false (dropped) when the ring is full. */
    bool push (const Item& item)
    {
        auto position = writePosition.load (std::memory_order_relaxed);

        for (;;)
        {
            if (position - readPosition.load (std::memory_order_acquire) >= (std::uint64_t) kMaxItems)
                return false;

            auto& slot = slotAt (position);
            const auto sequence = slot.sequence.load (std::memory_order_acquire);

            if (sequence == position)
            {
                if (writePosition.compare_exchange_weak (position, position + 1, std::memory_order_relaxed))
                {
                    slot.item = item;
                    slot.sequence.store (position + 1, std::memory_order_release);
                    return true;
                }
                // Another producer took this position; `position` now holds the new one.
            }
            else if (sequence < position)
            {
                return false;   // the consumer has not freed this slot from the previous lap yet
            }
            else
            {
                position = writePosition.load (std::memory_order_relaxed);
            }
        }
    }

    /** Consumer: the oldest published item, or null when there is none. */
    const Item* peekOldest() const noexcept
    {
        const auto position = readPosition.load (std::memory_order_relaxed);
        const auto& slot = slotAt (position);
        return slot.sequence.load (std::memory_order_acquire) == position + 1 ? &slot.item : nullptr;
    }

    /** Consumer: hands the published items, oldest first, to `consume` and frees their slots;
        at most one ring's worth per call, so producers that keep refilling it cannot hold the
        consumer. Returns the number of items handed over. */
    template <typename Consume>
    int drain (Consume&& consume)
    {
        auto position = readPosition.load (std::memory_order_relaxed);
        int count = 0;

        while (count < kMaxItems)
        {
            auto& slot = slotAt (position);
            if (slot.sequence.load (std::memory_order_acquire) != position + 1)
                break;

            consume (static_cast<const Item&> (slot.item));
            slot.sequence.store (position + (std::uint64_t) NumSlots, std::memory_order_release);
            ++position;
            ++count;
            readPosition.store (position, std::memory_order_release);
        }

        return count;
    }

    /** Consumer: drops every published item. */
    void discardWaiting() noexcept
    {
        drain ([] (const Item&) {});
    }

    /** Items claimed and not yet taken (any thread; a snapshot that may be stale at once). */
    int getNumWaiting() const noexcept
    {
        const auto read = readPosition.load (std::memory_order_acquire);
        const auto write = writePosition.load (std::memory_order_acquire);
        return write > read ? (int) (write - read) : 0;
    }

private:
    struct Slot
    {
        std::atomic<std::uint64_t> sequence { 0 };
        Item item {};
    };

    Slot& slotAt (std::uint64_t position) noexcept { return slots[(std::size_t) (position & (std::uint64_t) (NumSlots - 1))]; }
    const Slot& slotAt (std::uint64_t position) const noexcept { return slots[(std::size_t) (position & (std::uint64_t) (NumSlots - 1))]; }

    std::array<Slot, (std::size_t) NumSlots> slots;
    alignas (64) std::atomic<std::uint64_t> writePosition { 0 };
    alignas (64) std::atomic<std::uint64_t> readPosition { 0 };
};
