// InputRecorder: construction, starting and stopping, host time, takes, the frame callback and the
// analysis settings.
#include "voice/InputRecorder.h"

#include <cmath>

namespace
{
// Stands in while no sample rate is known yet, as sampleRate starts at 0.
constexpr double kFallbackRate = 48000.0;
constexpr int kMinLevelWindow = 16, kMaxLevelWindow = 1024;
// The probe threshold is 2.5 times the held peak, kept within 0.06 to 0.4: a peak of 0.01 gives
// 0.06, 0.1 gives 0.25 and 0.2 gives 0.4.
constexpr float kMinLatencyThreshold = 0.06f, kMaxLatencyThreshold = 0.4f, kLatencyPeakFactor = 2.5f;
constexpr double kMinTakeSeconds = 0.05;
// About 5.5 seconds of mono audio at 48 kHz can wait here while the disk is slow.
constexpr int kTakeWriterBufferSamples = 262144;
constexpr int kTakeBitsPerSample = 24;

/** The file itself when free, else the first free "name_2.ext", "name_3.ext", ... beside it. */
juce::File firstFreeTakeName (const juce::File& file)
{
    if (! file.exists())
        return file;
    // Numbering starts at 2 because the plain name counts as the first: "voice.wav" is followed by
    // "voice_2.wav".
    for (int n = 2;; ++n)
    {
        auto candidate = file.getSiblingFile (file.getFileNameWithoutExtension() + "_" + juce::String (n) + file.getFileExtension());
        if (! candidate.exists())
            return candidate;
    }
}

// Turns milliseconds into whole samples, rounded down and kept within 16 to 1024. 21 ms gives 1008
// samples at 48 kHz and 926 at 44.1 kHz, while at 96 kHz the 2016 samples are cut to 1024.
int levelWindowSamples (float ms, double rate) noexcept
{
    const double r = rate > 0.0 ? rate : kFallbackRate;
    return (int) juce::jlimit ((double) kMinLevelWindow, (double) kMaxLevelWindow, ms * r / 1000.0);
}
} // namespace

InputRecorder::InputRecorder()
{
    // Both curve sets start as the straight line i / 64, so entry 32 is 0.5 and the input curve is
    // neutral whichever set is active.
    for (int i = 0; i < kCurvePoints; ++i)
        for (auto& curve : dynamicsCurves)
            curve[i].store ((float) i / (kCurvePoints - 1), std::memory_order_relaxed);
}

InputRecorder::~InputRecorder()
{
    // While a take file is being written, stop() only clears the running flag, so finishTakeFile()
    // must follow to close the take. The steps after it pick up a callback or thread that remains
    // when stop() returned early because nothing was running.
    stop();
    finishTakeFile();
    if (auto* manager = deviceManager.exchange (nullptr))
        manager->removeAudioCallback (this);
    disposeAnalysisThread (kStopTimeoutMs);
    // The thread reads this object: wait for it however long it takes rather than free it under it.
    waitForRetiredThread();
    // Destroying a std::thread that is still joinable ends the program, so even a finished worker
    // has to be joined.
    if (decodeWorker.joinable())
        decodeWorker.join();
}

//==============================================================================
std::unique_ptr<InputRecorder::AnalysisThread> InputRecorder::startAnalysisThread (InputRecorder& owner)
{
    return std::make_unique<AnalysisThread> (owner);
}

// Shared set-up of all three starts. The order is fixed: shut the audio block out, reset buffers
// and counters, start the analysis thread, then let audio in again. On failure captureReady stays
// false.
bool InputRecorder::setUpCapture (double rate, bool analyse)
{
    // The audio block may feed host input at any time; keep it out while the buffers change.
    captureReady.store (false);
    // The flag is cleared before this wait; the other way round, a block could slip in between the
    // check and the flag.
    while (audioInUse.load())
        std::this_thread::yield();

    sampleRate.store (rate, std::memory_order_release);
    // The level window is set in milliseconds: its length in samples follows the new rate, for the
    // tracker and for the take printer that places frames by it.
    tracker.levelWindow.store (levelWindowSamples (levelWindowMs.load(), rate), std::memory_order_release);
    if (monoBuffer.getNumChannels() != 1 || monoBuffer.getNumSamples() != kMaxBlock)
        monoBuffer.setSize (1, kMaxBlock);
    monoBuffer.clear();
    peakHold.store (0.0f);
    capturedTotal.store (0);
    lastFrameEnd.store (0);
    analysisEnabled.store (analyse, std::memory_order_release);

    if (analyse)
    {
        // The old thread uses the tracker and the FIFO, so it has to be gone before they are
        // reset. The first call may give up after its timeout and retire the thread; the second
        // then waits without a limit.
        disposeAnalysisThread (kStopTimeoutMs);
        waitForRetiredThread();

        tracker.prepare (rate, hopSamples.load());
        droppedTotal.store (0);
        hostFedCount.store (0);
        hostRingCount.store (0);
        // -1 means no host position has been marked since this set-up.
        lastHostCount.store (-1);
        if (fifoBuffer.getNumChannels() != 1 || fifoBuffer.getNumSamples() != fifoSize)
            fifoBuffer.setSize (1, fifoSize);
        fifoRead.store (0);
        fifoWrite.store (0);
        // Both totals restart together with the FIFO, because endTake() compares them and the
        // backlog is their difference.
        queuedTotal.store (0);
        analysedTotal.store (0);
        voicedRun = 0;
        latestPitch.store (0.0f);
        latestConfidence.store (0.0f);
        latestLevel.store (0.0f);
        framesAnalysed.store (0);

        bool started = false;
        // Creating the thread can throw and startThread() can return false; both end in the same
        // failure path below.
        try
        {
            analysisThread = startAnalysisThread (*this);
            started = analysisThread->startThread (juce::Thread::Priority::high);
        }
        catch (...)
        {
            started = false;
        }
        if (! started)
        {
            // Nothing runs: report the failure to the caller and stay idle.
            analysisThread.reset();
            analysisEnabled.store (false, std::memory_order_release);
            return false;
        }
        analysisStarts.fetch_add (1);
    }

    captureReady.store (true);
    return true;
}

bool InputRecorder::prepare (double rate, bool analyse)
{
    // A new rate is not taken up here while capture runs, so a caller that wants one has to stop
    // first.
    if (writingTakeFile.load() || running.load())
        return true;
    // Written as a negated comparison so that NaN is refused along with zero and negative rates.
    if (! (rate > 0.0))
        return false;
    if (! setUpCapture (rate, analyse))
        return false;

    deviceManager.store (nullptr);
    hostFed.store (true);
    running.store (true);
    return true;
}

bool InputRecorder::startDevice (juce::AudioDeviceManager& manager, bool analyse)
{
    if (writingTakeFile.load() || running.load())
        return true;

    auto* device = manager.getCurrentAudioDevice();
    if (device == nullptr || device->getActiveInputChannels().countNumberOfSetBits() == 0)
        return false;
    const double rate = device->getCurrentSampleRate();
    if (! (rate > 0.0) || ! setUpCapture (rate, analyse))
        return false;

    // The device is now the only producer: host blocks must no longer reach the FIFO.
    hostFed.store (false);
    deviceManager.store (&manager);
    running.store (true);
    // Registered last, since the device may call back at once and must find the buffers, the flags
    // and the manager pointer already set.
    manager.addAudioCallback (this);
    return true;
}

bool InputRecorder::startHostFed (double rate)
{
    if (writingTakeFile.load())
        return true;
    // The thread is checked as well as the flags, so capture whose analysis thread has ended is
    // started afresh.
    if (hostFed.load() && running.load() && isAnalysisRunning())
        return true;

    if (auto* manager = deviceManager.exchange (nullptr))
        manager->removeAudioCallback (this);
    disposeAnalysisThread (kAnalysisStopTimeoutMs);
    // prepare() returns without doing anything while running is set, so it has to be cleared
    // first.
    running.store (false);
    hostFed.store (false);
    return prepare (rate, true);
}

void InputRecorder::stop()
{
    if (! running.load())
        return;
    running.store (false);
    // The device callback and the analysis thread still serve the open take; finishTakeFile()
    // shuts them down.
    if (writingTakeFile.load())
        return;

    // Exchanging the pointer for null means the callback is removed once, however many shutdown
    // paths run afterwards.
    if (auto* manager = deviceManager.exchange (nullptr))
        manager->removeAudioCallback (this);
    disposeAnalysisThread (kStopTimeoutMs);
    analysisEnabled.store (false);
}

bool InputRecorder::isAnalysisRunning() const noexcept
{
    return analysisThread != nullptr && analysisThread->isThreadRunning();
}

void InputRecorder::stopAnalysisThread (int timeoutMs)
{
    disposeAnalysisThread (timeoutMs);
}

// Ends the thread in one of two ways: deleted here when it exits in time, otherwise moved to
// retiredAnalysisThread, where waitForRetiredThread() later collects it.
void InputRecorder::disposeAnalysisThread (int timeoutMs)
{
    if (analysisThread == nullptr)
        return;

    analysisThread->signalThreadShouldExit();
    // Wakes the thread if it is sleeping in a wait, so that it sees the exit request without
    // delay.
    analysisThread->notify();
    if (analysisThread->waitForThreadToExit (timeoutMs))
    {
        analysisThread.reset();
        return;
    }
    // Still inside a frame callback: keep the object alive until the thread has left it.
    waitForRetiredThread();
    retiredAnalysisThread = std::move (analysisThread);
}

void InputRecorder::waitForRetiredThread()
{
    if (retiredAnalysisThread == nullptr)
        return;
    // A timeout of -1 waits without limit.
    retiredAnalysisThread->waitForThreadToExit (-1);
    retiredAnalysisThread.reset();
}

//==============================================================================
void InputRecorder::pushHostInput (const float* const* channels, int numChannels, int numSamples) noexcept
{
    if (! hostFed.load (std::memory_order_acquire) || channels == nullptr || numChannels <= 0 || numSamples <= 0)
        return;
    hostFedCount.fetch_add (numSamples, std::memory_order_acq_rel);
    processBlock (channels, numChannels, nullptr, 0, numSamples);
}

void InputRecorder::markHostTime (double hostPos) noexcept
{
    // Pairs the position with the samples counted so far: after two pushed blocks of 512 the mark
    // holds 1024.
    const auto count = hostFedCount.load (std::memory_order_acquire);
    lastHostPos.store (hostPos, std::memory_order_release);
    lastHostCount.store (count, std::memory_order_release);
    const int k = hostRingCount.load (std::memory_order_relaxed);
    hostCountRing[k % kHostRingSize].store (count, std::memory_order_release);
    hostPosRing[k % kHostRingSize].store (hostPos, std::memory_order_release);
    // Raised only after both entries are written, so a reader that acquires the count finds the
    // pair complete. The slot is k modulo 1024, so mark 1024 overwrites mark 0.
    hostRingCount.store (k + 1, std::memory_order_release);
}

void InputRecorder::audioDeviceAboutToStart (juce::AudioIODevice* device)
{
    if (device != nullptr)
        sampleRate.store (device->getCurrentSampleRate(), std::memory_order_release);
}

//==============================================================================
void InputRecorder::clearTakeFrames()
{
    // The analysis thread may be appending to the previous take: let it finish first.
    recording.store (false);
    while (takeAppending.load())
        juce::Thread::sleep (1);

    takeFrames.clear();
    try
    {
        // Room is taken up front so that storing frames need not move the vector, which would
        // invalidate the pointer getTakeFrames() gives out.
        takeFrames.reserve ((size_t) kMaxTakeFrames);
    }
    catch (const std::bad_alloc&)
    {
        // Appends stop at the capacity there is; the take keeps fewer frames.
    }
    takeFrameCount.store (0, std::memory_order_release);
}

void InputRecorder::startTake (double startValue)
{
    clearTakeFrames();
    takeEndSample.store (-1);
    takeStartValue.store (startValue);
    takeStartCount.store (hostFedCount.load());
    // Set last, so that collecting starts only with an empty take and its start value and start
    // count in place.
    recording.store (true);
}

void InputRecorder::endTake()
{
    if (! recording.load())
        return;

    // Until the end is known every analysed frame still belongs to the take. A block that began
    // while the take recorded is part of it: once it is through, the end is what has been queued,
    // unless a block that began after the take closed has fixed it already.
    takeEndSample.store (kTakeOpen);
    // takeEndSample is set before this flag drops; otherwise frames analysed in between would
    // belong neither to a recording take nor to a closing one.
    recording.store (false);
    while (audioInUse.load())
        std::this_thread::yield();
    auto open = kTakeOpen;
    // Writes the end only if it is still open. With 48000 samples queued and 47000 analysed, the
    // end becomes 48000 and the loop below waits for the last 1000.
    takeEndSample.compare_exchange_strong (open, queuedTotal.load());
    const auto end = takeEndSample.load();

    auto analysed = analysedTotal.load();
    auto progressMs = juce::Time::getMillisecondCounter();
    while (analysed < end && isAnalysisRunning())
    {
        juce::Thread::sleep (1);
        const auto now = juce::Time::getMillisecondCounter();
        if (const auto reached = analysedTotal.load(); reached != analysed)
        {
            // Each step forward restarts the two-second limit, so a slow analysis is waited for
            // and only a stalled one is given up. The unsigned subtraction stays right when the
            // millisecond counter wraps.
            analysed = reached;
            progressMs = now;
        }
        else if (now - progressMs > (juce::uint32) kStopTimeoutMs)
        {
            break;
        }
    }
    takeEndSample.store (-1);
}

juce::String InputRecorder::openTakeWriter (const juce::File& file, double rate)
{
    if (! file.getParentDirectory().createDirectory())
        return "Could not create " + file.getFullPathName();
    // A FileOutputStream on an existing file appends to it, so the caller passes a name that is
    // still free.
    auto stream = std::make_unique<juce::FileOutputStream> (file);
    if (! stream->openedOk())
        return "Could not create " + file.getFullPathName();

    // The writer owns the stream only when it was created.
    std::unique_ptr<juce::AudioFormatWriter> writer (
        juce::WavAudioFormat().createWriterFor (stream.get(), rate, 1, kTakeBitsPerSample, {}, 0));
    if (writer == nullptr)
    {
        // The stream is closed before the delete, because some platforms refuse to delete an open
        // file.
        stream.reset();
        file.deleteFile();
        return "WAV writer failed";
    }
    stream.release();

    // This thread moves the buffered samples to disk, so it has to run for as long as takeWriter
    // exists.
    writerThread.startThread();
    takeWriter = std::make_unique<juce::AudioFormatWriter::ThreadedWriter> (writer.release(), writerThread,
                                                                            kTakeWriterBufferSamples);
    return {};
}

bool InputRecorder::startTakeFile (juce::AudioDeviceManager& manager, juce::File file,
                                   const std::atomic<double>* positionSource, bool analyse)
{
    if (writingTakeFile.load())
        return true;

    // Earlier capture is shut down before the checks below, so it stays stopped even if the take
    // then fails to open.
    if (running.load())
    {
        running.store (false);
        if (auto* previous = deviceManager.exchange (nullptr))
            previous->removeAudioCallback (this);
        disposeAnalysisThread (kStopTimeoutMs);
    }

    const auto fail = [this] (const juce::String& text)
    {
        lastError = text;
        return false;
    };

    auto* device = manager.getCurrentAudioDevice();
    if (device == nullptr)
        return fail ("No audio device open");
    // Inputs are not required in file mode.
    if (! fileMode.load() && device->getActiveInputChannels().countNumberOfSetBits() == 0)
        return fail ("No input channels enabled");
    const double rate = device->getCurrentSampleRate();
    if (! (rate > 0.0))
        return fail ("Device not started");

    // A second take within the same second gets a name of its own rather than replacing the first.
    file = firstFreeTakeName (file);
    if (const auto error = openTakeWriter (file, rate); error.isNotEmpty())
        return fail (error);

    takeFile = file;
    takePositionSource.store (positionSource, std::memory_order_release);
    takePositionCaptured.store (false, std::memory_order_release);
    takeStartValue.store (positionSource != nullptr ? positionSource->load() : 0.0);
    recordedSamples.store (0);

    if (! setUpCapture (rate, analyse))
    {
        // Destroying the writer closes the file, so it comes before the delete.
        takeWriter.reset();
        file.deleteFile();
        return fail ("Voice analysis could not start");
    }
    if (analyse)
    {
        clearTakeFrames();
        takeStartCount.store (0);
    }

    // The device is the only producer while the take runs.
    hostFed.store (false);
    deviceManager.store (&manager);
    recording.store (true);
    // running is not set for a file take; this flag is what makes prepare(), startDevice() and
    // startHostFed() return early meanwhile.
    writingTakeFile.store (true);
    manager.addAudioCallback (this);
    lastError.clear();
    return true;
}

InputRecorder::TakeFileResult InputRecorder::finishTakeFile()
{
    TakeFileResult result;
    if (! writingTakeFile.load())
        return result;

    // The order matters: endTake() needs the analysis thread alive to finish the queued samples,
    // the callback must be gone before the writer it feeds is destroyed, and the writer flushes
    // its buffer before its thread is stopped.
    endTake();
    if (auto* manager = deviceManager.exchange (nullptr))
        manager->removeAudioCallback (this);
    disposeAnalysisThread (kStopTimeoutMs);
    takeWriter.reset();
    writerThread.signalThreadShouldExit();
    writerThread.notify();
    writerThread.waitForThreadToExit (kStopTimeoutMs);
    writingTakeFile.store (false);

    result.startValue = takeStartValue.load();
    const double rate = sampleRate.load();
    result.seconds = rate > 0.0 ? (double) recordedSamples.load() / rate : 0.0;
    // The length must exceed the minimum: at 48 kHz 2400 samples are exactly 0.05 s and the file
    // is deleted, while 2401 keep it. The seconds are reported either way.
    if (result.seconds > kMinTakeSeconds && takeFile != juce::File() && takeFile.existsAsFile())
        result.file = takeFile;
    else if (takeFile != juce::File())
        takeFile.deleteFile();
    return result;
}

// Leaves callbackSwapping set; the caller clears it when done. It must not be called from inside
// the frame callback, which would then wait for itself.
void InputRecorder::holdFrameCallback()
{
    callbackSwapping.store (true);
    for (int step = 0; step < kCallbackSwapSteps && callbackRunning.load(); ++step)
        juce::Thread::sleep (kCallbackSwapStepMs);
    // A call still running after the bounded wait must not have its callable destroyed under it.
    while (callbackRunning.load())
        juce::Thread::sleep (kCallbackSwapStepMs);
}

void InputRecorder::setFrameCallback (FrameCallback callback)
{
    holdFrameCallback();
    frameCallback = std::move (callback);
    callbackSwapping.store (false);
}

void InputRecorder::setLevelWindowMs (float ms)
{
    // The milliseconds are kept as well as the samples, so that setUpCapture() can work out the
    // length again for a new rate.
    levelWindowMs.store (ms);
    tracker.levelWindow.store (levelWindowSamples (ms, sampleRate.load()), std::memory_order_release);
}

void InputRecorder::applyAnalysisSettings (PitchTracker& t)
{
    t.f1LowHz.store (f1LowHz.load());
    t.f1HighHz.store (f1HighHz.load());
    t.f2LowHz.store (f2LowHz.load());
    t.f2HighHz.store (f2HighHz.load());
    t.f2CurveLowHz.store (f2CurveLowHz.load());
    t.f2CurveHighHz.store (f2CurveHighHz.load());
    t.f2CurveBrightLow.store (f2CurveBrightLow.load());
    t.f2CurveBrightHigh.store (f2CurveBrightHigh.load());
    t.vowelLean.store (vowelLean.load());
    t.clipThreshold.store (clipThreshold.load());
    t.levelWindow.store (levelWindowSamples (levelWindowMs.load(), sampleRate.load()), std::memory_order_release);

    // Without templates of its own the recorder leaves the tracker's current set in place.
    if (vowelTemplates.count >= 1)
    {
        // Fill the set the tracker is not reading, then switch: a live tracker may be mid-match.
        const int active = t.activeTemplateSet.load (std::memory_order_acquire);
        const int target = active == 0 ? 1 : 0;
        t.templateSets[target] = vowelTemplates;
        t.activeTemplateSet.store (target, std::memory_order_release);
    }
}

void InputRecorder::armLatencyProbe() noexcept
{
    latencyThreshold.store (juce::jlimit (kMinLatencyThreshold, kMaxLatencyThreshold, peakHold.load() * kLatencyPeakFactor));
    latencyTicks.store (0);
    // Armed last with release, so whoever sees the flag also sees the new threshold and the
    // cleared tick count.
    latencyArmed.store (true, std::memory_order_release);
}

void InputRecorder::copyRecentLevels (float* dest, int count) const noexcept
{
    if (dest == nullptr || count <= 0)
        return;
    if (count > kWaveformRingSize)
    {
        std::fill (dest, dest + count, 0.0f);
        return;
    }
    const int end = waveformWrite.load (std::memory_order_acquire);
    // Adding the ring size keeps the start from going negative: with end 100 and count 256 it is
    // 65380, and the copy wraps to index 0 after 156 samples.
    const int start = (end - count + kWaveformRingSize) % kWaveformRingSize;
    for (int i = 0; i < count; ++i)
        dest[i] = waveformRing[(start + i) % kWaveformRingSize].load (std::memory_order_relaxed);
}

juce::String voiceBusLetter (int index)
{
    return juce::String::charToString ((juce::juce_wchar) ('A' + juce::jlimit (0, 7, index)));
}
