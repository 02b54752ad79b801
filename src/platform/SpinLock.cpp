#include "platform/SpinLock.h"

#include "platform/ThreadYield.h"

bool SpinLock::tryAcquire() noexcept
{
    int expected = 0;
    return state.compare_exchange_strong (expected, 1, std::memory_order_acquire, std::memory_order_relaxed);
}

void SpinLock::acquire() noexcept
{
    for (int i = 0; i < kImmediateTries; ++i)
        if (tryAcquire())
            return;

    for (;;)
    {
        yieldTimeSlice();
        if (tryAcquire())
            return;
    }
}

void SpinLock::release() noexcept
{
    state.exchange (0, std::memory_order_release);
}
