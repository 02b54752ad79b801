#include "voice/SpectrogramScanner.h"

#include <algorithm>
#include <utility>

SpectrogramScanner::~SpectrogramScanner()
{
    stopRequested.store (true, std::memory_order_release);

    // A worker that ends up destroying its own scanner must not try to join itself.
    if (worker != nullptr && juce::Thread::getCurrentThread() != worker.get())
        worker->stopThread (kWorkerStopTimeoutMs);
}

void SpectrogramScanner::setDecodedAudio (DecodedAudio samples, double sampleRate)
{
    DecodedAudioPtr fresh;
    if (! samples.empty())
        fresh = std::make_shared<const DecodedAudio> (std::move (samples));

    // Reserve first, so that retiring the old buffer below cannot throw after the swap.
    retiredAudio.reserve (retiredAudio.size() + 1);

    if (sampleRate > 0.0)
        fileSampleRate.store (sampleRate, std::memory_order_release);

    // The count goes to 0 before a swap and up after it, so that a reader that sees a count finds
    // a buffer at least that long or none at all.
    decodedSampleCount.store (0, std::memory_order_release);
    auto old = std::exchange (currentOwner, fresh);
    currentAudio.store (fresh.get(), std::memory_order_seq_cst);
    decodedSampleCount.store (fresh != nullptr ? (int) fresh->size() : 0, std::memory_order_release);

    if (old != nullptr)
        retiredAudio.push_back (std::move (old));

    releaseRetiredAudio();
}

const SpectrogramScanner::DecodedAudio* SpectrogramScanner::acquireDecodedAudio() noexcept
{
    // The publisher stores the new pointer before it looks at the slot; the reader announces before
    // it re-reads. Either the re-read sees the new pointer, or the publisher sees the announcement.
    for (;;)
    {
        const auto* p = currentAudio.load (std::memory_order_seq_cst);
        audioInUse.store (p, std::memory_order_seq_cst);
        if (currentAudio.load (std::memory_order_seq_cst) == p)
            return p;
    }
}

void SpectrogramScanner::releaseRetiredAudio()
{
    const auto* announced = audioInUse.load (std::memory_order_seq_cst);
    retiredAudio.erase (std::remove_if (retiredAudio.begin(), retiredAudio.end(),
                                        [announced] (const DecodedAudioPtr& p) { return p.get() != announced; }),
                        retiredAudio.end());
}

void SpectrogramScanner::setImageExtent (double startBeat, double endBeat, int frameCount)
{
    const std::lock_guard<std::mutex> lock (resultMutex);
    imageStartBeat = startBeat;
    imageEndBeat = endBeat;
    imageFrameCount = frameCount;
}

double SpectrogramScanner::getStartBeat() const
{
    const std::lock_guard<std::mutex> lock (resultMutex);
    return imageStartBeat;
}

double SpectrogramScanner::getEndBeat() const
{
    const std::lock_guard<std::mutex> lock (resultMutex);
    return imageEndBeat;
}

int SpectrogramScanner::getFrameCount() const
{
    const std::lock_guard<std::mutex> lock (resultMutex);
    return imageFrameCount;
}
