// A fixed ring from one producer thread to one consumer thread (the audio thread). Nothing waits:
// a full ring drops the new item. The producer writes the slot and then publishes the write index
// (release); the consumer reads the index (acquire), reads the slots and then publishes the read
// index (release), so the producer (acquire) never overwrites a slot still being read.
//
// A ring of N slots holds at most N - 1 items: empty when read == write, full when
// (write + 1) mod N == read.
#pragma once

#include <array>
#include <atomic>

template <typename Item, int NumSlots>
class SingleProducerRing
{
public:
    static_assert (NumSlots >= 2, "a ring needs at least two slots");

    static constexpr int kNumSlots = NumSlots;
    static constexpr int kMaxItems = NumSlots - 1;

    SingleProducerRing() = default;
    SingleProducerRing (const SingleProducerRing&) = delete;
    SingleProducerRing& operator= (const SingleProducerRing&) = delete;

    /** Producer: copies the item in; false (dropped) when the ring is full. */
    bool push (const Item& item)
    {
        const int write = writeIndex.load (std::memory_order_relaxed);
        const int next = (write + 1) % NumSlots;
        if (next == readIndex.load (std::memory_order_acquire))
            return false;

        slots[(size_t) write] = item;
        writeIndex.store (next, std::memory_order_release);
        return true;
    }

    /** Consumer: the oldest waiting item, or null when the ring is empty. */
    const Item* peekOldest() const noexcept
    {
        const int read = readIndex.load (std::memory_order_relaxed);
        return read != writeIndex.load (std::memory_order_acquire) ? &slots[(size_t) read] : nullptr;
    }

    /** Consumer: the oldest waiting item that `matches` accepts, or null; nothing is taken. */
    template <typename Predicate>
    const Item* findWaiting (Predicate&& matches) const noexcept
    {
        const int write = writeIndex.load (std::memory_order_acquire);
        for (int read = readIndex.load (std::memory_order_relaxed); read != write; read = (read + 1) % NumSlots)
            if (matches (static_cast<const Item&> (slots[(size_t) read])))
                return &slots[(size_t) read];
        return nullptr;
    }

    /** Consumer: moves the oldest waiting item out; false when the ring is empty. */
    bool pop (Item& out)
    {
        const int read = readIndex.load (std::memory_order_relaxed);
        if (read == writeIndex.load (std::memory_order_acquire))
            return false;

        out = slots[(size_t) read];
        readIndex.store ((read + 1) % NumSlots, std::memory_order_release);
        return true;
    }

    /** Consumer: hands every waiting item, oldest first, to `consume`, then frees their slots.
        Returns the number of items handed over. */
    template <typename Consume>
    int drain (Consume&& consume)
    {
        int read = readIndex.load (std::memory_order_relaxed);
        const int write = writeIndex.load (std::memory_order_acquire);
        int count = 0;

        while (read != write)
        {
            consume (static_cast<const Item&> (slots[(size_t) read]));
            read = (read + 1) % NumSlots;
            ++count;
        }

        readIndex.store (read, std::memory_order_release);
        return count;
    }

    /** Consumer: drops every waiting item (the read index jumps to the write index). */
    void discardWaiting() noexcept
    {
        readIndex.store (writeIndex.load (std::memory_order_acquire), std::memory_order_release);
    }

    /** Items waiting now (any thread; a snapshot that may be stale at once). */
    int getNumWaiting() const noexcept
    {
        const int write = writeIndex.load (std::memory_order_acquire);
        const int read = readIndex.load (std::memory_order_acquire);
        return (write - read + NumSlots) % NumSlots;
    }

private:
    std::array<Item, (size_t) NumSlots> slots {};
    std::atomic<int> writeIndex { 0 };
    std::atomic<int> readIndex { 0 };
};
