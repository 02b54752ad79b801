// Spectrogram scanner: the scan's lifecycle (start, stop, clear), the result reads and the hand-over
// of the decoded audio to the audio thread.
#include "voice/SpectrogramScanner.h"
#include "voice/SpectrogramRenderCache.h"

#include <algorithm>
#include <system_error>
#include <utility>

namespace
{
constexpr int kStopWaitSteps = 100;
constexpr int kStopWaitStepMs = 5;
constexpr float kStartProgress = 0.01f;

/** Frees every retired buffer except the one the audio thread announces. */
void dropUnannounced (std::vector<SpectrogramScanner::DecodedAudioPtr>& retired,
                      const SpectrogramScanner::DecodedAudio* announced)
{
    retired.erase (std::remove_if (retired.begin(), retired.end(),
                                   [announced] (const SpectrogramScanner::DecodedAudioPtr& p) { return p.get() != announced; }),
                   retired.end());
}
}

SpectrogramScanner::SpectrogramScanner()
    : renderCache (std::make_unique<SpectrogramRenderCache>())
{
}

SpectrogramScanner::~SpectrogramScanner()
{
    stopRequested.store (true, std::memory_order_release);
    joinWorker();
}

void SpectrogramScanner::joinWorker()
{
    // A worker that ends up destroying its own scanner must not try to join itself.
    if (worker.joinable() && worker.get_id() != std::this_thread::get_id())
        worker.join();
}

void SpectrogramScanner::startScan (const juce::String& path, double tempo, double startBeat)
{
    if (running.load (std::memory_order_acquire))
    {
        stopRequested.store (true, std::memory_order_release);
        for (int i = 0; i < kStopWaitSteps && running.load (std::memory_order_acquire); ++i)
            juce::Thread::sleep (kStopWaitStepMs);
    }
    joinWorker();

    requestPath = path;
    requestTempo = tempo;
    requestStartBeat = startBeat;

    stopRequested.store (false, std::memory_order_release);
    failed.store (false, std::memory_order_release);
    progress.store (kStartProgress, std::memory_order_release);
    running.store (true, std::memory_order_release);

    Request request { path, tempo, startBeat, settings };
    try
    {
        worker = std::thread ([this, request = std::move (request)]
        {
            try
            {
                scanFile (request);
            }
            catch (...)
            {
                failed.store (true, std::memory_order_release);
                progress.store (0.0f, std::memory_order_release);
            }
            running.store (false, std::memory_order_release);
        });
    }
    catch (const std::system_error&)
    {
        // No thread to run on: the scan ends at once, failed, instead of the error reaching the
        // menu or panel that asked for it.
        failed.store (true, std::memory_order_release);
        progress.store (0.0f, std::memory_order_release);
        running.store (false, std::memory_order_release);
    }
}

void SpectrogramScanner::reloadIfFileExists()
{
    if (requestPath.isEmpty())
        return;
    const juce::File file (requestPath);
    if (file.existsAsFile())
        startScan (requestPath, requestTempo, requestStartBeat);
}

bool SpectrogramScanner::requestStop()
{
    if (! running.load (std::memory_order_acquire))
        return false;
    return stopRequested.exchange (true, std::memory_order_acq_rel);
}

void SpectrogramScanner::clear()
{
    {
        const std::lock_guard<std::mutex> lock (fileMutex);
        results.clear();
        fileName.clear();
    }
    setDecodedAudioBuffer ({}, 0.0);
    {
        const std::lock_guard<std::mutex> lock (imageMutex);
        image = {};
        columnCount = 0;
        imageStartBeat = imageEndBeat = 0.0;
        columnPeaks.clear();
        renderCache->magnitudesChanged();
    }
}

void SpectrogramScanner::rebuildImage()
{
    // A slider step re-renders only what its setting changes (nothing for the opacity, which the
    // painter applies); an unchanged picture keeps its revision, so nobody repaints for it.
    const std::lock_guard<std::mutex> lock (imageMutex);
    if (renderCache->render (magnitudes, columnCount, settings, workCopy, image))
        ++revision;
}

//==================================================================================================
bool SpectrogramScanner::hasImage() const
{
    const std::lock_guard<std::mutex> lock (imageMutex);
    return image.isValid();
}

double SpectrogramScanner::getStartBeat() const
{
    const std::lock_guard<std::mutex> lock (imageMutex);
    return imageStartBeat;
}

double SpectrogramScanner::getEndBeat() const
{
    const std::lock_guard<std::mutex> lock (imageMutex);
    return imageEndBeat;
}

int SpectrogramScanner::getColumnCount() const
{
    const std::lock_guard<std::mutex> lock (imageMutex);
    return columnCount;
}

std::vector<float> SpectrogramScanner::copyColumnPeaks() const
{
    const std::lock_guard<std::mutex> lock (imageMutex);
    return columnPeaks;
}

std::vector<float> SpectrogramScanner::copyMagnitudes() const
{
    const std::lock_guard<std::mutex> lock (imageMutex);
    return magnitudes;
}

SpectrogramScanner::ImageSnapshot SpectrogramScanner::getImageSnapshot() const
{
    const std::lock_guard<std::mutex> lock (imageMutex);
    return { image, imageStartBeat, imageEndBeat, columnCount, revision, image.isValid() };
}

void SpectrogramScanner::setImageExtent (double startBeat, double endBeat, int columns)
{
    const std::lock_guard<std::mutex> lock (imageMutex);
    columnCount = std::max (0, columns);
    magnitudes.assign ((size_t) columnCount * kRows, 0.0f);
    columnPeaks.assign ((size_t) columnCount, 0.0f);
    imageStartBeat = startBeat;
    imageEndBeat = endBeat;
    image = {};
    renderCache->magnitudesChanged();
    renderCache->render (magnitudes, columnCount, settings, workCopy, image);
    ++revision;
}

bool SpectrogramScanner::hasResult() const
{
    const std::lock_guard<std::mutex> lock (fileMutex);
    return ! results.empty();
}

juce::String SpectrogramScanner::getFileName() const
{
    const std::lock_guard<std::mutex> lock (fileMutex);
    return fileName;
}

juce::String SpectrogramScanner::getPath() const
{
    return requestPath;
}

double SpectrogramScanner::getTempo() const
{
    return requestTempo;
}

//==================================================================================================
void SpectrogramScanner::setDecodedAudio (DecodedAudio samples, double rate)
{
    setDecodedAudioBuffer (samples.empty() ? DecodedAudioPtr() : std::make_shared<const DecodedAudio> (std::move (samples)),
                     rate);
}

void SpectrogramScanner::setDecodedAudioBuffer (DecodedAudioPtr samples, double rate)
{
    auto fresh = samples != nullptr && ! samples->empty() ? std::move (samples) : DecodedAudioPtr();
    const std::lock_guard<std::mutex> lock (ownerMutex);

    // Reserve first, so that retiring the old buffer below cannot throw after the swap.
    retiredAudio.reserve (retiredAudio.size() + 1);

    if (rate > 0.0)
        sampleRate.store (rate, std::memory_order_release);

    // The count goes to 0 before a swap and up after it, so that a reader that sees a count finds
    // a buffer at least that long or none at all.
    sampleCount.store (0, std::memory_order_release);
    auto old = std::exchange (currentOwner, fresh);
    currentAudio.store (fresh.get(), std::memory_order_seq_cst);
    sampleCount.store (fresh != nullptr ? (int) fresh->size() : 0, std::memory_order_release);

    if (old != nullptr)
        retiredAudio.push_back (std::move (old));

    dropUnannounced (retiredAudio, audioInUse.load (std::memory_order_seq_cst));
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
    const std::lock_guard<std::mutex> lock (ownerMutex);
    dropUnannounced (retiredAudio, audioInUse.load (std::memory_order_seq_cst));
}

SpectrogramScanner::DecodedAudioPtr SpectrogramScanner::getDecodedAudio() const
{
    const std::lock_guard<std::mutex> lock (ownerMutex);
    return currentOwner;
}

size_t SpectrogramScanner::getRetiredAudioCount() const
{
    const std::lock_guard<std::mutex> lock (ownerMutex);
    return retiredAudio.size();
}
