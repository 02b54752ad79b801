// The loop region that the editor sets and the audio block reads. Three values that must be read
// together, handed over without a lock: the message thread writes under a sequence counter and the
// audio thread retries a read that overlapped a write (a few times at most, then it keeps the last
// whole value it read), so neither side ever waits for the other.
#pragma once

#include <atomic>
#include <cstdint>

struct LoopRegion
{
    bool enabled = false;
    double startBeat = 0.0;
    double endBeat = 0.0;

    /** Playback wraps inside the region only when it is enabled and has a positive length. */
    bool isActive() const noexcept { return enabled && endBeat > startBeat; }
};

class AtomicLoopRegion
{
public:
    /** One writer at a time (the message thread). */
    void store (const LoopRegion& region) noexcept
    {
        const auto s = sequence.load (std::memory_order_relaxed);
        sequence.store (s + 1, std::memory_order_relaxed);
        std::atomic_thread_fence (std::memory_order_release);
        enabled.store (region.enabled, std::memory_order_relaxed);
        startBeat.store (region.startBeat, std::memory_order_relaxed);
        endBeat.store (region.endBeat, std::memory_order_relaxed);
        sequence.store (s + 2, std::memory_order_release);
    }

    /** Any thread; never blocks. `fallback` is returned when every try overlapped a write. */
    LoopRegion load (const LoopRegion& fallback = {}) const noexcept
    {
        for (int attempt = 0; attempt < kReadAttempts; ++attempt)
        {
            const auto before = sequence.load (std::memory_order_acquire);
            if ((before & 1u) != 0)
                continue;
            LoopRegion region { enabled.load (std::memory_order_relaxed), startBeat.load (std::memory_order_relaxed),
                                endBeat.load (std::memory_order_relaxed) };
            std::atomic_thread_fence (std::memory_order_acquire);
            if (sequence.load (std::memory_order_relaxed) == before)
                return region;
        }
        return fallback;
    }

private:
    static constexpr int kReadAttempts = 8;

    std::atomic<std::uint32_t> sequence { 0 };
    std::atomic<bool> enabled { false };
    std::atomic<double> startBeat { 0.0 };
    std::atomic<double> endBeat { 0.0 };
};
