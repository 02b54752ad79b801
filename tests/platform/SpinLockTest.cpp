/*
 * Checks that a held lock shuts out other threads, that the scoped forms release only what they
 * took, and that contending threads enter one at a time.
 */
#include "platform/SpinLock.h"

#include <gtest/gtest.h>

#include <future>
#include <thread>
#include <vector>

TEST (SpinLock, TryAcquireFailsWhileHeldAndSucceedsAfterRelease)
{
    SpinLock lock;

    ASSERT_TRUE (lock.tryAcquire());
    EXPECT_TRUE (lock.isHeld());
    EXPECT_FALSE (std::async (std::launch::async, [&lock] { return lock.tryAcquire(); }).get());

    lock.release();
    EXPECT_FALSE (lock.isHeld());
    EXPECT_TRUE (std::async (std::launch::async, [&lock] { return lock.tryAcquire(); }).get());
}

TEST (SpinLock, ScopedTryReportsABusyLockAndLeavesItHeld)
{
    SpinLock lock;
    lock.acquire();
    {
        // This thread already holds the lock, and the attempt still fails: the lock does not
        // re-enter.
        const SpinLock::ScopedTry attempt (lock);
        EXPECT_FALSE (attempt.isLocked());
    }
    // The failed attempt has been destroyed by now and must not have released a lock it never got.
    EXPECT_TRUE (lock.isHeld());
    lock.release();

    {
        const SpinLock::ScopedTry attempt (lock);
        EXPECT_TRUE (attempt.isLocked());
    }
    EXPECT_FALSE (lock.isHeld());
}

TEST (SpinLock, ContendingThreadsNeverOverlapInsideTheLock)
{
    constexpr int kThreads = 6;
    constexpr int kRoundsPerThread = 20000;

    SpinLock lock;
    long counter = 0;            // guarded by the lock only: a lost update shows a broken lock
    int inside = 0;
    bool overlapped = false;

    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back ([&]
        {
            for (int i = 0; i < kRoundsPerThread; ++i)
            {
                const SpinLock::ScopedAcquire held (lock);
                // Alone in the lock a thread raises this from 0 to 1; a second one inside would
                // make it 2.
                if (++inside != 1)
                    overlapped = true;
                ++counter;
                --inside;
            }
        });

    // The joins order the threads' writes before the reads below, which take no lock.
    for (auto& thread : threads)
        thread.join();

    EXPECT_FALSE (overlapped);
    // 6 threads of 20,000 rounds make 120,000.
    EXPECT_EQ (counter, static_cast<long> (kThreads) * kRoundsPerThread);
    EXPECT_FALSE (lock.isHeld());
}
