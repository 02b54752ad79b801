// InputRecorder: the loaded audio file (slots, peaks, seeking), the one file-job worker, the input
// dynamics curve, the recent-audio copy and the offline analysis of the loaded file.
#include "voice/InputRecorder.h"

#include <cmath>

namespace
{
// Bounds the work per drawn bin, so a long file costs about as much to draw as a short one.
constexpr int kPeakReadsPerBin = 512;
constexpr int kOfflineBlock = 2048;
constexpr int kOfflineDecimation = 4;
// These limits and the curve constants below equal those of the live path in
// InputRecorderCallback.cpp; if they diverge, offline frames no longer match live ones.
constexpr float kMinLowPassHz = 1000.0f, kMinHighPassHz = 30.0f, kMuteDb = -100.0f;
constexpr double kMaxCornerShare = 0.45;
constexpr double kCurveReleaseSeconds = 0.06;
constexpr float kCurveFloor = 0.001f, kCurveRangeDb = 60.0f, kCurveMaxGain = 8.0f;
} // namespace

// The exchange on decodeBusy admits one job at a time: false means that another job is running or
// the thread could not be created, and the job will not run.
bool InputRecorder::startFileJob (FileJob job)
{
    if (decodeBusy.exchange (true))
        return false;

    // The previous job has finished (busy was clear); its thread only needs joining. The worker
    // never starts a job itself, so this never joins the calling thread.
    if (decodeWorker.joinable() && decodeWorker.get_id() != std::this_thread::get_id())
        decodeWorker.join();

    try
    {
        decodeWorker = std::thread ([this, body = std::move (job)]() mutable
        {
            try
            {
                // An empty job is accepted and simply finishes.
                if (body)
                    body();
            }
            catch (...)
            {
                // A job reports its own failures; nothing may leave the worker.
            }
            // Destroys the job's captures before busy is cleared, so whoever sees the worker idle
            // knows they have been released.
            body = nullptr;
            decodeBusy.store (false, std::memory_order_release);
        });
    }
    catch (...)
    {
        // No worker exists to clear the flag in this case; left set, it would refuse all later
        // jobs.
        decodeBusy.store (false, std::memory_order_release);
        return false;
    }
    return true;
}

// Fills out with one absolute peak per bin for a range given as fractions of the file. Without a
// loaded file out is left untouched, so the caller must initialise it.
void InputRecorder::getFilePeaks (double from, double to, int count, float* out) const
{
    const std::int64_t length = fileLength.load (std::memory_order_acquire);
    if (out == nullptr || count < 1 || length <= 0)
        return;
    const int slot = activeFileSlot.load (std::memory_order_acquire);
    const float* data = fileSlots[slot].getNumChannels() > 0 ? fileSlots[slot].getReadPointer (0) : nullptr;
    // The slot may switch between the loads, so the shorter of the two lengths bounds the reads.
    const std::int64_t slotLength = std::min (length, fileSlotLength[slot].load (std::memory_order_acquire));
    if (data == nullptr || slotLength <= 0)
        return;

    const double a = juce::jlimit (0.0, 1.0, from);
    // A reversed range collapses to a single point at from, and each bin then reads the same
    // sample.
    const double b = juce::jlimit (a, 1.0, std::max (to, from));
    const double start = a * (double) slotLength;
    const double binLength = (b - a) * (double) slotLength / count;
    // Long bins are sampled at intervals: 2880000 samples over 1000 bins give 2880 per bin and a
    // stride of 5, so 576 reads. Peaks between the strides can be missed.
    const std::int64_t stride = binLength / kPeakReadsPerBin >= 2.0 ? (std::int64_t) (binLength / kPeakReadsPerBin) : 1;
    for (int i = 0; i < count; ++i)
    {
        const std::int64_t s0 = std::min (slotLength - 1, (std::int64_t) (start + i * binLength));
        // Guarantees at least one sample per bin, so when zoomed in past one sample per bin,
        // neighbours repeat a value instead of dropping to zero.
        const std::int64_t s1 = std::max (s0 + 1, std::min (slotLength, (std::int64_t) (start + (i + 1) * binLength)));
        float peak = 0.0f;
        for (std::int64_t k = s0; k < s1; k += stride)
            peak = std::max (peak, std::abs (data[k]));
        out[i] = peak;
    }
}

void InputRecorder::seekFileFraction (double x)
{
    const std::int64_t length = fileLength.load (std::memory_order_acquire);
    // Scales by length - 1, so a fraction of 1 lands on the last sample and not past the end.
    if (length > 0)
        seekFile ((std::int64_t) ((double) (length - 1) * juce::jlimit (0.0, 1.0, x)));
}

// Clamps the position into the file. During playback only the position moves; when stopped, the
// samples leading up to it are also copied into the scrub preview.
void InputRecorder::seekFile (std::int64_t position)
{
    const std::int64_t length = fileLength.load (std::memory_order_acquire);
    if (length <= 0)
        return;
    const std::int64_t pos = juce::jlimit<std::int64_t> (0, length - 1, position);
    filePos.store (pos, std::memory_order_release);
    if (filePlaying.load (std::memory_order_acquire))
        return;

    const int slot = activeFileSlot.load (std::memory_order_acquire);
    const float* data = fileSlots[slot].getNumChannels() > 0 ? fileSlots[slot].getReadPointer (0) : nullptr;
    for (int i = 0; i < kScrubPreviewSamples; ++i)
    {
        // The preview ends at the sample just before pos; places that would fall before the file's
        // start are filled with zeros.
        const std::int64_t k = pos - kScrubPreviewSamples + i;
        scrubPreview[i] = (data != nullptr && k >= 0 && k < length) ? data[k] : 0.0f;
    }
    // Cleared only after the preview is written, so a reader that acquires false also sees the new
    // samples.
    scrubPreviewFilled.store (false, std::memory_order_release);
}

double InputRecorder::getFilePositionSeconds() const noexcept
{
    const double rate = sampleRate.load (std::memory_order_acquire);
    return rate > 0.0 ? (double) filePos.load (std::memory_order_acquire) / rate : 0.0;
}

double InputRecorder::getFileLengthSeconds() const noexcept
{
    const double rate = sampleRate.load (std::memory_order_acquire);
    return rate > 0.0 ? (double) fileLength.load (std::memory_order_acquire) / rate : 0.0;
}

// Resamples the given points to kCurvePoints in the table not in use, then switches to it, so the
// audio thread needs no lock. Calls must not overlap, since both would pick the same target table.
void InputRecorder::publishInputCurve (const float* values, int count)
{
    if (values == nullptr || count < 2)
        return;
    const int target = 1 - activeCurve.load (std::memory_order_acquire);
    for (int i = 0; i < kCurvePoints; ++i)
    {
        const double pos = (double) i / (kCurvePoints - 1) * (count - 1);
        // At the last point pos equals count - 1; the cap keeps k + 1 valid. With values 0, 0.2
        // and 1, pos 2 gives k = 1 and a fraction of 1, hence exactly 1.
        const int k = std::min ((int) pos, count - 2);
        const double v = values[k] + (values[k + 1] - values[k]) * (pos - k);
        dynamicsCurves[target][i].store ((float) juce::jlimit (0.0, 1.0, v), std::memory_order_relaxed);
    }
    activeCurve.store (target, std::memory_order_release);
}

void InputRecorder::copyRecentAudio (std::vector<float>& out) const
{
    out.resize ((size_t) kRecentAudioSamples);
    const int end = captureWrite.load (std::memory_order_acquire);
    // Adding the ring size keeps the start from going negative, provided kRecentAudioSamples does
    // not exceed it. The output runs from oldest to newest.
    const int start = (end - kRecentAudioSamples + kCaptureRingSize) % kCaptureRingSize;
    for (int i = 0; i < kRecentAudioSamples; ++i)
        out[(size_t) i] = captureRing[(start + i) % kCaptureRingSize].load (std::memory_order_relaxed);
}

// Runs the loaded file through the conditioning chain and a tracker of its own, so the live
// tracker, filters and envelope are not disturbed. Frames are appended, so the caller clears the
// vector if it wants only this file's.
void InputRecorder::analyseFileTake (std::vector<PitchTracker::Frame>& frames, int hop)
{
    const std::int64_t length = fileLength.load (std::memory_order_acquire);
    const double rate = sampleRate.load (std::memory_order_acquire);
    if (length <= 0 || rate <= 0.0)
        return;
    const int slot = activeFileSlot.load (std::memory_order_acquire);
    if (fileSlots[slot].getNumChannels() < 1 || fileSlots[slot].getNumSamples() < length)
        return;
    const float* data = fileSlots[slot].getReadPointer (0);

    auto offline = std::make_unique<PitchTracker>();
    offline->prepare (rate, hop);
    // The pitch search moves to the decimated signal once that holds a full window; at 48000 Hz it
    // then works at 12000 Hz.
    offline->decimation.store (kOfflineDecimation);
    applyAnalysisSettings (*offline);

    // With automatic gain on, the last value published by the live path is used as one constant
    // gain for the whole file.
    const float gainDb = autoGain.load() ? autoGainDb.load() : inputGainDb.load();
    const float gain = gainDb <= kMuteDb ? 0.0f : std::pow (10.0f, gainDb / 20.0f);
    const float lpf = lpfHz.load(), hpf = hpfHz.load();
    const bool curveOn = curveEnabled.load();
    Biquad low, high;
    if (lpf >= kMinLowPassHz)
        low.setLowPass (std::min ((double) lpf, kMaxCornerShare * rate), rate);
    if (hpf >= kMinHighPassHz)
        high.setHighPass (hpf, rate);
    float curve[kCurvePoints];
    const int active = activeCurve.load (std::memory_order_acquire);
    // Copied once, so a curve published during the analysis cannot change the result halfway
    // through the file.
    for (int i = 0; i < kCurvePoints; ++i)
        curve[i] = dynamicsCurves[active][i].load (std::memory_order_relaxed);
    const float release = (float) (1.0 - std::exp (-1.0 / (rate * kCurveReleaseSeconds)));
    float env = 0.0f;

    float block[kOfflineBlock];
    for (std::int64_t pos = 0; pos < length; pos += kOfflineBlock)
    {
        const int n = (int) std::min<std::int64_t> (kOfflineBlock, length - pos);
        // The gain goes before the filters even when it stems from the automatic stage, which live
        // comes after them; for a constant gain the order makes no difference.
        for (int i = 0; i < n; ++i)
            block[i] = data[pos + i] * gain;
        if (lpf >= kMinLowPassHz)
            low.process (block, n);
        if (hpf >= kMinHighPassHz)
            high.process (block, n);
        if (curveOn)
            for (int i = 0; i < n; ++i)
            {
                const float a = std::abs (block[i]);
                // Same curve arithmetic as in conditionBlock, with env carried from block to
                // block; the two must stay in step.
                env = a > env ? a : env + (a - env) * release;
                const float inDb = std::max (20.0f * std::log10 (std::max (env, kCurveFloor)), -kCurveRangeDb);
                const float u = juce::jlimit (0.0f, 1.0f, (inDb + kCurveRangeDb) / kCurveRangeDb) * (kCurvePoints - 1);
                const int k = std::min ((int) u, kCurvePoints - 2);
                const float outDb = kCurveRangeDb * (curve[k] + (curve[k + 1] - curve[k]) * (u - k)) - kCurveRangeDb;
                const float g = (outDb > kMuteDb ? std::pow (10.0f, outDb / 20.0f) : 0.0f) / std::max (env, kCurveFloor);
                block[i] *= juce::jlimit (0.0f, kCurveMaxGain, g);
            }
        // The new tracker counts from zero, so the samplePos of each frame is relative to the
        // start of the file.
        offline->pushSamples (block, n, frames);
    }
}
