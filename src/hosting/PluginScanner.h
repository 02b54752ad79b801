// Scans the system for VST3 plug-ins (quick and deep scans) and rates them. Created by the
// processor on first use; its scan threads are joined by stopAndJoin before it is deleted.
#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <memory>
#include <vector>

class PluginScanner
{
public:
    PluginScanner() = default;
    ~PluginScanner();

    /** Raises the cancel flag and joins every scan thread. */
    void stopAndJoin();

    bool isCancelled() const noexcept { return cancelRequested.load (std::memory_order_acquire); }

private:
    static constexpr int kScanStopTimeoutMs = 10000;

    std::atomic<bool> cancelRequested { false };
    std::vector<std::unique_ptr<juce::Thread>> scanThreads;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginScanner)
};
