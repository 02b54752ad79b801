/*
 * Backs off a spinning thread by offering its processor to others.
 */
#include "platform/ThreadYield.h"

#include <thread>

void yieldTimeSlice() noexcept
{
    std::this_thread::yield();
}
