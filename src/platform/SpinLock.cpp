/*
 * Takes and frees an integer lock atomically, each holder seeing the previous holder's writes.
 */
#include "platform/SpinLock.h"

bool SpinLock::tryAcquire() noexcept
{
    int expected = 0;
    return state.compare_exchange_strong (expected, 1, std::memory_order_acquire, std::memory_order_relaxed);
}

void SpinLock::release() noexcept
{
    state.exchange (0, std::memory_order_release);
}
