// Scans an audio file into a spectrogram (and plays it back as a reference) on a worker thread.
// Idle with no worker at construction; destruction stops and joins the worker.
#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <memory>

class SpectrogramScanner
{
public:
    SpectrogramScanner() = default;
    ~SpectrogramScanner();

    bool isScanning() const noexcept { return worker != nullptr && worker->isThreadRunning(); }

private:
    static constexpr int kWorkerStopTimeoutMs = 5000;

    std::atomic<bool> stopRequested { false };
    std::unique_ptr<juce::Thread> worker;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SpectrogramScanner)
};
