// An auto-reset wake-up that a real-time thread may signal: the signal is one atomic exchange and
// at most one semaphore post (a lock-free futex wake), so it neither blocks nor allocates, unlike
// an event whose signal takes a lock the waiter also holds. One thread waits.
#pragma once

#include <atomic>

#include <semaphore.h>

class WakeSignal
{
public:
    WakeSignal() noexcept;
    ~WakeSignal();

    /** Any thread, the audio thread included: wakes the waiter, or the next wait when none is
        waiting now. Signals given before the waiter wakes count as one. */
    void signal() noexcept;

    /** Waits until signalled or until timeoutMs have passed (a negative time waits without limit);
        a signal that woke it is used up. True when woken by a signal, false on the time-out. */
    bool wait (int timeoutMs) noexcept;

private:
    sem_t semaphore;
    std::atomic<bool> signalled { false };

    WakeSignal (const WakeSignal&) = delete;
    WakeSignal& operator= (const WakeSignal&) = delete;
};
