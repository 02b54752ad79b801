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

    ~HostNoticeScheduler() override
    {
        stopTimer();
        cancelPendingUpdate();
    }

    void startTicking (int intervalMs) { startTimer (intervalMs); }

    /** The deferred notices run once, on the message thread, after the current call has returned. */
    void deferNotices() { triggerAsyncUpdate(); }

    /** Runs pending deferred notices now (message thread). */
    void runDeferredNoticesNow() { handleUpdateNowIfNeeded(); }

private:
    void timerCallback() override { onTick(); }
    void handleAsyncUpdate() override { onDeferred(); }

    std::function<void()> onTick;
    std::function<void()> onDeferred;

    JUCE_DECLARE_NON_COPYABLE (HostNoticeScheduler)
};
