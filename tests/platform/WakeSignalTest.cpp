/*
 * Checks a signal that stays set until one wait takes it, so an early one is not lost and repeats
 * do not pile up.
 */
#include "platform/WakeSignal.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

TEST (WakeSignal, ASignalGivenBeforeTheWaitIsKeptAndABurstCountsAsOne)
{
    WakeSignal wake;
    EXPECT_FALSE (wake.wait (0)) << "nothing signalled yet";

    wake.signal();
    wake.signal();
    wake.signal();
    EXPECT_TRUE (wake.wait (0));
    EXPECT_FALSE (wake.wait (0)) << "the wake used up the whole burst";

    wake.signal();
    EXPECT_TRUE (wake.wait (-1)) << "a kept signal ends even an unlimited wait";
}

TEST (WakeSignal, AWaitingThreadWakesOnTheSignalNotOnItsTimeOut)
{
    WakeSignal wake;
    std::atomic<bool> waiting { false };
    bool woken = false;
    std::thread waiter ([&]
    {
        waiting = true;
        // An hour: the wait can only end in time because of the signal.
        woken = wake.wait (60 * 60 * 1000);
    });

    // The flag is set just before the wait, so the signal may come before or during it; either
    // must wake the thread.
    while (! waiting)
        std::this_thread::yield();
    wake.signal();
    waiter.join();
    EXPECT_TRUE (woken);
}
