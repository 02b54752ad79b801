// Counts the mutex locks the calling thread takes while a scope is armed (the test program stands
// in for the system's pthread_mutex_lock and hands every call on to it). A lock that the audio
// thread takes can wait for whoever holds it.
#pragma once

#include <cstddef>

namespace LockCounter
{
    /** Counts this thread's mutex locks for as long as it lives. */
    class ScopedCount
    {
    public:
        ScopedCount() noexcept;
        ~ScopedCount();
        std::size_t locks() const noexcept;

        ScopedCount (const ScopedCount&) = delete;
        ScopedCount& operator= (const ScopedCount&) = delete;

    private:
        std::size_t startCount;
    };
}
