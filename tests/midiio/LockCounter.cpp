/*
 * Defines pthread_mutex_lock inside the test program, adds to a per-thread tally while that thread
 * is armed, and passes the call on to the system library. A scope arms its own thread, remembers
 * the tally at its start and reports the difference. Other threads' locks never enter the count.
 */
#include "LockCounter.h"

#include <atomic>

#include <dlfcn.h>
#include <pthread.h>

namespace
{
    thread_local bool armed = false;
    thread_local std::size_t counted = 0;

    using MutexLock = int (*) (pthread_mutex_t*);

    /** The system library's own pthread_mutex_lock, found behind this program's stand-in. */
    MutexLock systemMutexLock()
    {
        static std::atomic<MutexLock> found { nullptr };
        auto lock = found.load (std::memory_order_acquire);
        // Two threads may both find null here and look the function up twice; they store the same
        // address, so no lock is needed.
        if (lock == nullptr)
        {
            lock = reinterpret_cast<MutexLock> (dlsym (RTLD_NEXT, "pthread_mutex_lock"));
            found.store (lock, std::memory_order_release);
        }
        return lock;
    }
}

extern "C" int pthread_mutex_lock (pthread_mutex_t* mutex)
{
    if (armed)
        ++counted;
    return systemMutexLock() (mutex);
}

namespace LockCounter
{
    ScopedCount::ScopedCount() noexcept : startCount (counted) { armed = true; }
    // Armed is a plain flag, not a depth, so scopes on one thread must not be nested: the end of
    // an inner one would stop the outer one's count.
    ScopedCount::~ScopedCount() { armed = false; }
    std::size_t ScopedCount::locks() const noexcept { return counted - startCount; }
}
