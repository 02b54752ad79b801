#include "voice/SpectrogramScanner.h"

SpectrogramScanner::~SpectrogramScanner()
{
    stopRequested.store (true, std::memory_order_release);

    // A worker that ends up destroying its own scanner must not try to join itself.
    if (worker != nullptr && juce::Thread::getCurrentThread() != worker.get())
        worker->stopThread (kWorkerStopTimeoutMs);
}
