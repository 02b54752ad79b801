// InputRecorder: the "Glimmerode Voice Analysis" thread. Drains the FIFO into the tracker, smooths
// voiced pitch, appends take frames, publishes the newest values and calls the frame callback.
#include "voice/InputRecorder.h"

namespace
{
constexpr int kDrainStep = 2048;
constexpr int kIdleWaitMs = 2;
constexpr float kVoicedConfidence = 0.2f;

float median3 (float a, float b, float c) noexcept
{
    return std::max (std::min (a, b), std::min (std::max (a, b), c));
}
} // namespace

InputRecorder::AnalysisThread::AnalysisThread (InputRecorder& owner)
    : juce::Thread ("Glimmerode Voice Analysis"), recorder (&owner)
{
}

InputRecorder::AnalysisThread::~AnalysisThread()
{
    // The recorder only deletes a thread that has ended.
    jassert (! isThreadRunning());
}

void InputRecorder::AnalysisThread::run()
{
    InputRecorder& r = *recorder;
    float local[kDrainStep];
    PitchTracker::Frame frame;
    std::int64_t drained = 0;
    const float* fifo = r.fifoBuffer.getReadPointer (0);

    auto waiting = [&r]
    {
        const int a = r.fifoWrite.load (std::memory_order_acquire) - r.fifoRead.load (std::memory_order_relaxed);
        return a < 0 ? a + fifoSize : a;
    };

    while (! threadShouldExit())
    {
        int owed = waiting();
        if (owed == 0)
        {
            wait (kIdleWaitMs);
            continue;
        }

        while (owed > 0 && ! threadShouldExit())
        {
            const int c = std::min ({ kDrainStep, owed, waiting() });
            if (c <= 0)
                break;
            const int read = r.fifoRead.load (std::memory_order_relaxed);
            const int firstRun = std::min (c, fifoSize - read);
            std::copy (fifo + read, fifo + read + firstRun, local);
            std::copy (fifo, fifo + (c - firstRun), local + firstRun);
            r.fifoRead.store ((read + c) % fifoSize, std::memory_order_release);
            const std::int64_t captured = r.capturedTotal.load (std::memory_order_acquire);
            const std::int64_t queued = waiting();
            drained += c;
            owed -= c;

            for (int i = 0; i < c; ++i)
                if (r.tracker.pushSample (local[i], frame))
                    r.deliverFrame (frame, captured, queued, drained, drained - c + i + 1);
            r.analysedTotal.store (drained, std::memory_order_release);
        }
    }
}

void InputRecorder::deliverFrame (PitchTracker::Frame& frame, std::int64_t captured, std::int64_t queued, std::int64_t drained,
                                  std::int64_t analysedAt)
{
    if (frame.pitch > 0.0f && frame.confidence > kVoicedConfidence)
    {
        voicedPitches[voicedRun % 3] = frame.pitch;
        ++voicedRun;
        if (voicedRun >= 3)
            frame.pitch = median3 (voicedPitches[0], voicedPitches[1], voicedPitches[2]);
    }
    else
    {
        voicedRun = 0;
    }

    // Raised before recording is read, so that startTake can wait for an append to finish.
    // A take that is closing still takes the frames of the samples queued before its end.
    takeAppending.store (true);
    const bool inTake = recording.load() || analysedAt <= takeEndSample.load();
    if (inTake && takeFrames.size() < std::min ((size_t) kMaxTakeFrames, takeFrames.capacity()))
    {
        takeFrames.push_back (frame);
        takeFrames.back().samplePos += droppedTotal.load (std::memory_order_acquire);
        takeFrameCount.store ((std::int64_t) takeFrames.size(), std::memory_order_release);
    }
    takeAppending.store (false);

    latestPitch.store (frame.pitch, std::memory_order_release);
    latestConfidence.store (frame.confidence, std::memory_order_release);
    latestLevel.store (frame.level, std::memory_order_release);
    lastFrameEnd.store (frame.samplePos + PitchTracker::kWindow, std::memory_order_release);
    lastFrameCaptureEnd.store (frame.samplePos + PitchTracker::kWindow + (captured - queued) - drained,
                               std::memory_order_release);
    framesAnalysed.fetch_add (1, std::memory_order_acq_rel);

    // Raise the running mark before looking at the swap flag, so that the setter either sees this
    // call or this call sees the setter.
    callbackRunning.store (true);
    if (! callbackSwapping.load() && frameCallback)
    {
        try
        {
            frameCallback (frame);
        }
        catch (...)
        {
            // A failing consumer loses this frame; the analysis goes on.
        }
    }
    callbackRunning.store (false);
}
