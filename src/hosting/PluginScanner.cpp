#include "hosting/PluginScanner.h"

PluginScanner::~PluginScanner()
{
    stopAndJoin();
}

void PluginScanner::stopAndJoin()
{
    cancelRequested.store (true, std::memory_order_release);

    for (auto& thread : scanThreads)
        if (thread != nullptr)
            thread->stopThread (kScanStopTimeoutMs);

    scanThreads.clear();
}
