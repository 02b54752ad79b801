#include "voice/SpectrogramScanner.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <functional>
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

namespace
{
constexpr int kStopWaitSteps = 100;
constexpr int kStopWaitStepMs = 5;
constexpr double kSecondsPerMinute = 60.0;

class ScanWorker final : public juce::Thread
{
public:
    explicit ScanWorker (std::function<void()> job) : juce::Thread ("Spectrogram scan"), run_ (std::move (job)) {}
    void run() override { run_(); }

private:
    std::function<void()> run_;
};
}

void SpectrogramScanner::stopWorker()
{
    if (worker == nullptr)
        return;
    stopRequested.store (true, std::memory_order_release);
    worker->stopThread (kStopWaitSteps * kStopWaitStepMs);
    worker.reset();
}

void SpectrogramScanner::startScan (const juce::String& path, double tempo, double startBeat)
{
    stopWorker();
    stopRequested.store (false, std::memory_order_release);
    failed.store (false, std::memory_order_release);
    {
        const std::lock_guard<std::mutex> lock (resultMutex);
        scanPath = path;
        requestTempo = tempo;
        requestStartBeat = startBeat;
    }
    worker = std::make_unique<ScanWorker> ([this, path, tempo, startBeat] { scanFile (path, tempo, startBeat); });
    worker->startThread();
}

void SpectrogramScanner::scanFile (const juce::String& path, double tempo, double startBeat)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    const std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (juce::File (path)));

    if (reader == nullptr || reader->lengthInSamples < 1 || reader->sampleRate <= 0.0 || tempo <= 0.0)
    {
        failed.store (true, std::memory_order_release);
        return;
    }
    if (stopRequested.load (std::memory_order_acquire))
        return;

    const double seconds = static_cast<double> (reader->lengthInSamples) / reader->sampleRate;
    const std::lock_guard<std::mutex> lock (resultMutex);
    imageStartBeat = startBeat;
    imageEndBeat = startBeat + seconds * tempo / kSecondsPerMinute;
    // Paths may come from either kind of system: the name is what follows the last separator.
    fileName = path.fromLastOccurrenceOf ("/", false, false).fromLastOccurrenceOf ("\\", false, false);
    resultHeld = true;
}

void SpectrogramScanner::clear()
{
    stopWorker();
    const std::lock_guard<std::mutex> lock (resultMutex);
    resultHeld = false;
    fileName.clear();
    scanPath.clear();
    imageStartBeat = imageEndBeat = 0.0;
    imageFrameCount = 0;
    imageHeld.store (false, std::memory_order_release);
}

bool SpectrogramScanner::hasResult() const
{
    const std::lock_guard<std::mutex> lock (resultMutex);
    return resultHeld;
}

juce::String SpectrogramScanner::getFileName() const
{
    const std::lock_guard<std::mutex> lock (resultMutex);
    return fileName;
}

double SpectrogramScanner::getTempo() const
{
    const std::lock_guard<std::mutex> lock (resultMutex);
    return requestTempo;
}
