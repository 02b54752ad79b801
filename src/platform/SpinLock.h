// Integer spin lock that guards hosted plug-in slots and pad sample buffers.
// Compare-and-swap 0 -> 1 takes it, exchanging 0 releases it. Loaders spin (a few immediate
// tries, then yield before each further try); the audio thread tries exactly once and skips its
// work when the lock is busy.
#pragma once

#include <juce_core/juce_core.h>

#include <atomic>

class SpinLock
{
public:
    /** Immediate compare-and-swap attempts before acquire() starts yielding between tries. */
    static constexpr int kImmediateTries = 20;

    SpinLock() = default;

    /** Loader threads: spins until the lock is taken. Never call on the audio thread. */
    void acquire() noexcept;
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
    std::atomic<int> state { 0 };

    JUCE_DECLARE_NON_COPYABLE (SpinLock)
};
