// Runs the processor's notices to the host on the message thread: a regular look at what the
// bound targets hold, and the notices of a restore, which wait until the host's restore call has
// returned (a host may hold a lock of its own while it restores and never expect a call back).
#pragma once

#include <juce_events/juce_events.h>

#include <functional>
#include <utility>

class HostNoticeScheduler : private juce::Timer,
                            private juce::AsyncUpdater
{
public:
    HostNoticeScheduler (std::function<void()> onTickIn, std::function<void()> onDeferredIn)
        : onTick (std::move (onTickIn)), onDeferred (std::move (onDeferredIn))
    {
    }

    // A plug-in's message thread need not be the thread that destroys it: a notice already under
    // way there finishes before the destructor returns, and none starts afterwards.
    ~HostNoticeScheduler() override
    {
        stopTimer();
        cancelPendingUpdate();
        const juce::ScopedLock lock (runningLock);
        stopped = true;
    }

    void startTicking (int intervalMs) { startTimer (intervalMs); }

    /** The deferred notices run once, on the message thread, after the current call has returned. */
    void deferNotices() { triggerAsyncUpdate(); }

    /** Runs pending deferred notices now (message thread). */
    void runDeferredNoticesNow() { handleUpdateNowIfNeeded(); }

private:
    void timerCallback() override { runUnlessStopped (onTick); }
    void handleAsyncUpdate() override { runUnlessStopped (onDeferred); }

    void runUnlessStopped (const std::function<void()>& notice)
    {
        const juce::ScopedLock lock (runningLock);
        if (! stopped)
            notice();
    }

    std::function<void()> onTick;
    std::function<void()> onDeferred;
    juce::CriticalSection runningLock;
    bool stopped = false;   // under runningLock

    JUCE_DECLARE_NON_COPYABLE (HostNoticeScheduler)
};
