// A record handed from one writer thread to readers on other threads without a lock: the writer
// makes a sequence counter odd, stores the record as 32-bit atomic words and makes the counter even
// again; a reader copies between two equal even readings of the counter and otherwise tries again
// later. The words are atomics, so a torn copy is detected rather than being a data race.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <type_traits>

template <typename Record>
class SeqLockedWords
{
public:
    static_assert (std::is_trivially_copyable_v<Record>, "the record is copied word by word");
    static constexpr size_t kWords = (sizeof (Record) + sizeof (std::uint32_t) - 1) / sizeof (std::uint32_t);

    /** Writer thread only: counter odd, the first `bytes` bytes of the record, counter even. */
    void write (std::atomic<int>& sequence, const Record& record, size_t bytes = sizeof (Record)) noexcept
    {
        beginWrite (sequence);
        storeWords (record, bytes);
        endWrite (sequence);
    }

    /** Any thread: true when `out` holds a record that no write overlapped; `seenSequence` is the
        counter it belongs to. */
    bool read (const std::atomic<int>& sequence, Record& out, int& seenSequence) const noexcept
    {
        if (! beginRead (sequence, seenSequence))
            return false;
        loadWords (out);
        return endRead (sequence, seenSequence);
    }

    // The steps of write and read, for owners that hand over more than the record (a count, say)
    // under the same counter.
    static void beginWrite (std::atomic<int>& sequence) noexcept
    {
        sequence.fetch_add (1, std::memory_order_relaxed);
        std::atomic_thread_fence (std::memory_order_release);
    }

    static void endWrite (std::atomic<int>& sequence) noexcept { sequence.fetch_add (1, std::memory_order_release); }

    static bool beginRead (const std::atomic<int>& sequence, int& before) noexcept
    {
        before = sequence.load (std::memory_order_acquire);
        return (before & 1) == 0;
    }

    static bool endRead (const std::atomic<int>& sequence, int before) noexcept
    {
        std::atomic_thread_fence (std::memory_order_acquire);
        return sequence.load (std::memory_order_relaxed) == before;
    }

    void storeWords (const Record& record, size_t bytes) noexcept
    {
        std::uint32_t buffer[kWords] {};
        std::memcpy (buffer, &record, sizeof (Record));
        const size_t used = (bytes + sizeof (std::uint32_t) - 1) / sizeof (std::uint32_t);
        for (size_t i = 0; i < used && i < kWords; ++i)
            words[i].store (buffer[i], std::memory_order_relaxed);
    }

    void loadWords (Record& out) const noexcept
    {
        std::uint32_t buffer[kWords];
        for (size_t i = 0; i < kWords; ++i)
            buffer[i] = words[i].load (std::memory_order_relaxed);
        std::memcpy (&out, buffer, sizeof (Record));
    }

private:
    std::array<std::atomic<std::uint32_t>, kWords> words {};
};
