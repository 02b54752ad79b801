// Integer spin lock that guards hosted plug-in slots and pad sample buffers.
// Compare-and-swap 0 -> 1 takes it, exchanging 0 releases it. Loaders spin (a number of attempts
// in a row that each lock sets, then a yield before each further attempt); the audio thread tries
// exactly once and skips its work when the lock is busy.
#pragma once

#include "platform/ThreadYield.h"

#include <juce_core/juce_core.h>

#include <atomic>

class SpinLock
{
public:
    /** Compare-and-swap attempts in a row before acquire() starts yielding, unless a lock is
        given its own number. */
    static constexpr int kDefaultImmediateAttempts = 20;

    explicit SpinLock (int immediateAttemptsBeforeYielding = kDefaultImmediateAttempts) noexcept
        : immediateAttempts (juce::jmax (1, immediateAttemptsBeforeYielding)) {}

    /** Loader threads: spins until the lock is taken. Never call on the audio thread. */
    void acquire() noexcept { acquireYielding ([] (int) { yieldTimeSlice(); }); }

    /** acquire() with its back-off given: after the attempts in a row, `yield (attemptsSoFar)` runs
        before each further attempt. */
    template <typename Yield>
    void acquireYielding (Yield&& yield) noexcept
    {
        int attempts = 0;
        for (; attempts < immediateAttempts; ++attempts)
            if (tryAcquire())
                return;

        for (;; ++attempts)
        {
            yield (attempts);
            if (tryAcquire())
                return;
        }
    }

    int getImmediateAttempts() const noexcept { return immediateAttempts; }
    /** One compare-and-swap; true when the lock was taken. Safe on the audio thread. */
    bool tryAcquire() noexcept;
    /** Frees the lock (exchange with 0, release order). */
    void release() noexcept;
    /** True while some thread holds the lock (diagnostics and tests only). */
    bool isHeld() const noexcept { return state.load (std::memory_order_acquire) != 0; }

    /** Acquires for a scope (loader threads). */
    class ScopedAcquire
    {
    public:
        explicit ScopedAcquire (SpinLock& l) noexcept : lock (l) { lock.acquire(); }
        ~ScopedAcquire() { lock.release(); }
        ScopedAcquire (const ScopedAcquire&) = delete;
        ScopedAcquire& operator= (const ScopedAcquire&) = delete;

    private:
        SpinLock& lock;
    };

    /** Tries once for a scope (audio thread); check isLocked() before touching the guarded data. */
    class ScopedTry
    {
    public:
        explicit ScopedTry (SpinLock& l) noexcept : lock (l), locked (l.tryAcquire()) {}
        ~ScopedTry() { if (locked) lock.release(); }
        bool isLocked() const noexcept { return locked; }
        ScopedTry (const ScopedTry&) = delete;
        ScopedTry& operator= (const ScopedTry&) = delete;

    private:
        SpinLock& lock;
        const bool locked;
    };

private:
    const int immediateAttempts;
    std::atomic<int> state { 0 };

    JUCE_DECLARE_NON_COPYABLE (SpinLock)
};
