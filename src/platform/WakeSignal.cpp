#include "platform/WakeSignal.h"

#include <cerrno>
#include <ctime>

namespace
{
    constexpr long kNanosPerMilli = 1000000L;
    constexpr long kNanosPerSecond = 1000000000L;

    timespec monotonicDeadline (int timeoutMs) noexcept
    {
        timespec deadline {};
        clock_gettime (CLOCK_MONOTONIC, &deadline);
        deadline.tv_sec += timeoutMs / 1000;
        deadline.tv_nsec += (long) (timeoutMs % 1000) * kNanosPerMilli;
        if (deadline.tv_nsec >= kNanosPerSecond)
        {
            deadline.tv_sec += 1;
            deadline.tv_nsec -= kNanosPerSecond;
        }
        return deadline;
    }
}

WakeSignal::WakeSignal() noexcept
{
    sem_init (&semaphore, 0, 0);
}

WakeSignal::~WakeSignal()
{
    sem_destroy (&semaphore);
}

void WakeSignal::signal() noexcept
{
    // Only the first signal since the last wake posts, so the count never passes one and a burst of
    // signals wakes the waiter once.
    if (! signalled.exchange (true, std::memory_order_acq_rel))
        sem_post (&semaphore);
}

bool WakeSignal::wait (int timeoutMs) noexcept
{
    if (timeoutMs < 0)
    {
        while (sem_wait (&semaphore) != 0)
            if (errno != EINTR)
                return false;
    }
    else
    {
        // The monotonic clock, so that a change of the wall clock neither stretches nor cuts the wait.
        const auto deadline = monotonicDeadline (timeoutMs);
        while (sem_clockwait (&semaphore, CLOCK_MONOTONIC, &deadline) != 0)
            if (errno != EINTR)
                return false;
    }

    // An exchange rather than a store: it reads the signaller's exchange, so whatever was written
    // before that signal is seen by what the waiter does next, even when the signal posted nothing.
    signalled.exchange (false, std::memory_order_acq_rel);
    return true;
}
