// Scoped measurements of the audio block for the editor's performance overlay. They read no clock
// while timing is off, so they cost nothing in normal use.
#pragma once

#include "platform/PlatformClock.h"

#include <algorithm>
#include <atomic>

/** Decaying peak of one stage's time in milliseconds. */
class StageTimer
{
public:
    static constexpr float kPeakDecay = 0.995f;

    StageTimer (std::atomic<float>& peakSlot, bool timingOn) noexcept
        : peak (peakSlot), on (timingOn), startMs (timingOn ? PlatformClock::highResolutionMs() : 0.0) {}

    ~StageTimer()
    {
        if (! on)
            return;
        const auto elapsed = (float) (PlatformClock::highResolutionMs() - startMs);
        peak.store (std::max (peak.load (std::memory_order_relaxed) * kPeakDecay, elapsed), std::memory_order_relaxed);
    }

    StageTimer (const StageTimer&) = delete;
    StageTimer& operator= (const StageTimer&) = delete;

private:
    std::atomic<float>& peak;
    const bool on;
    const double startMs;
};

/** The load figures of the whole block, written by the audio thread and read by the editor. */
struct ProcessLoadFigures
{
    static constexpr int kMinMeasuredSamples = 16;
    static constexpr float kMaxLoadScore = 60.0f;
    static constexpr float kLoadScoreDecay = 0.999f;

    std::atomic<bool> timingEnabled { false };
    std::atomic<float> blockPeakMs { 0.0f };
    std::atomic<float> instrumentPeakMs { 0.0f };
    std::atomic<float> fxChainPeakMs { 0.0f };
    std::atomic<float> enginePeakMs { 0.0f };
    std::atomic<float> mergedTriggerPeakMs { 0.0f };
    std::atomic<float> paintTotalPeakMs { 0.0f };       // the piano roll's whole paint (message thread)
    std::atomic<float> editorTickPeakMs { 0.0f };       // the editor's tick (message thread)
    std::atomic<int> overrunCount { 0 };
    std::atomic<float> loadScore { 0.0f };
    std::atomic<int> lastMeasuredBlockSize { 0 };

    /** End of a block that took elapsedMs: blocks shorter than 16 samples are not measured. */
    void noteBlock (double elapsedMs, int numSamples, double sampleRate) noexcept
    {
        if (sampleRate <= 0.0 || numSamples < kMinMeasuredSamples)
            return;

        lastMeasuredBlockSize.store (numSamples, std::memory_order_relaxed);
        blockPeakMs.store (std::max (blockPeakMs.load (std::memory_order_relaxed) * StageTimer::kPeakDecay, (float) elapsedMs),
                           std::memory_order_relaxed);

        const double budgetMs = (double) numSamples / sampleRate * 1000.0;
        const float score = loadScore.load (std::memory_order_relaxed);
        if (elapsedMs > budgetMs)
        {
            overrunCount.fetch_add (1, std::memory_order_relaxed);
            loadScore.store (std::min (score + 1.0f, kMaxLoadScore), std::memory_order_relaxed);
        }
        else
        {
            loadScore.store (score * kLoadScoreDecay, std::memory_order_relaxed);
        }
    }
};

/** Measures one whole block from construction to destruction. */
class ProcessLoadMonitor
{
public:
    ProcessLoadMonitor (ProcessLoadFigures& f, int samples, double rate) noexcept
        : figures (f), numSamples (samples), sampleRate (rate),
          armed (f.timingEnabled.load (std::memory_order_relaxed)),
          startMs (armed ? PlatformClock::highResolutionMs() : 0.0) {}

    ~ProcessLoadMonitor()
    {
        if (armed)
            figures.noteBlock (PlatformClock::highResolutionMs() - startMs, numSamples, sampleRate);
    }

    ProcessLoadMonitor (const ProcessLoadMonitor&) = delete;
    ProcessLoadMonitor& operator= (const ProcessLoadMonitor&) = delete;

private:
    ProcessLoadFigures& figures;
    const int numSamples;
    const double sampleRate;
    const bool armed;
    const double startMs;
};
