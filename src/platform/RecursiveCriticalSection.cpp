/*
 * Forwards to one std::recursive_mutex, which needs one exit per successful entry.
 */
#include "platform/RecursiveCriticalSection.h"

void RecursiveCriticalSection::enter() noexcept
{
    mutex.lock();
}

bool RecursiveCriticalSection::tryEnter() noexcept
{
    return mutex.try_lock();
}

void RecursiveCriticalSection::exit() noexcept
{
    mutex.unlock();
}
