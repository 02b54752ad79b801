// InputRecorder: the device callback body (audio thread). Source, gain, filters, automatic gain,
// the dynamics curve, the rings, the FIFO, monitoring and the take writer. Takes no lock and
// allocates nothing.
#include "voice/InputRecorder.h"

#include <cmath>

namespace
{
constexpr double kButterworthQ = 0.7071;   // alpha = sin w / (2 Q)
// A requested corner below these limits switches the filter off in conditionBlock; it is not
// raised to the limit.
constexpr float kMinLowPassHz = 1000.0f, kMinHighPassHz = 30.0f;
constexpr float kLowPassRetuneHz = 5.0f, kHighPassRetuneHz = 0.5f;
// Keeps the low-pass corner below half the sample rate, where the design formulas stop working: at
// 48000 Hz the cap is 21600 Hz.
constexpr double kMaxCornerShare = 0.45;
constexpr float kGainEpsilonDb = 0.01f, kMuteDb = -100.0f;

constexpr float kAgcMinPeak = 0.004f;
constexpr double kAgcEnvelopeDecay = 0.0288;
constexpr float kAgcTargetPeak = 0.89f, kAgcMinEnvelope = 0.0045f, kAgcActiveEnvelope = 0.001f;
// kDbToNeper is ln(10) / 20, so exp(dB * kDbToNeper) turns decibels into a linear factor.
constexpr double kAgcFastDbPerSecond = 14.0, kAgcSlowDbPerSecond = 4.0, kDbToNeper = 0.11513;
constexpr float kAgcMinGain = 0.05f, kAgcMaxGain = 200.0f;

constexpr double kCurveReleaseSeconds = 0.06;
// The floor of 0.001 is -60 dB, the bottom of the curve's 60 dB range, so the two must change
// together.
constexpr float kCurveFloor = 0.001f, kCurveRangeDb = 60.0f, kCurveMaxGain = 8.0f;
constexpr double kPeakHoldSeconds = 0.3;

// Sets the audio thread's in-use mark for the span of one block.
struct AudioUse
{
    // The destructor lowers the mark, so each early return in processBlock releases it too.
    explicit AudioUse (std::atomic<bool>& f) noexcept : flag (f) { flag.store (true); }
    ~AudioUse() { flag.store (false); }
    std::atomic<bool>& flag;
};
} // namespace

// Filters in place. The last two inputs and outputs stay in the members, so consecutive blocks
// join without a step; one instance must therefore serve one continuous stream.
void InputRecorder::Biquad::process (float* data, int n) noexcept
{
    for (int i = 0; i < n; ++i)
    {
        const float x = data[i];
        const float y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        data[i] = y;
    }
}

// Bilinear-transform design with all coefficients divided by a0, which process relies on. The
// history is left alone, so a retune in mid-stream does not restart the filter. For fc = rate / 4,
// cos w is 0 and alpha about 0.707, giving b0 = b2 = 0.293, b1 = 0.586, a1 = 0 and a2 = 0.172: a
// gain of 1 at DC.
void InputRecorder::Biquad::setLowPass (double fc, double rate) noexcept
{
    const double w = 2.0 * juce::MathConstants<double>::pi * fc / rate;
    const double alpha = std::sin (w) / (2.0 * kButterworthQ);
    const double a0 = 1.0 + alpha;
    b0 = b2 = (float) ((1.0 - std::cos (w)) / 2.0 / a0);
    b1 = (float) ((1.0 - std::cos (w)) / a0);
    a1 = (float) (-2.0 * std::cos (w) / a0);
    a2 = (float) ((1.0 - alpha) / a0);
}

// Differs from the low-pass only in the numerator: b0 + b1 + b2 is zero, so a constant offset is
// removed completely.
void InputRecorder::Biquad::setHighPass (double fc, double rate) noexcept
{
    const double w = 2.0 * juce::MathConstants<double>::pi * fc / rate;
    const double alpha = std::sin (w) / (2.0 * kButterworthQ);
    const double a0 = 1.0 + alpha;
    b0 = b2 = (float) ((1.0 + std::cos (w)) / 2.0 / a0);
    b1 = (float) (-(1.0 + std::cos (w)) / a0);
    a1 = (float) (-2.0 * std::cos (w) / a0);
    a2 = (float) ((1.0 - alpha) / a0);
}

void InputRecorder::audioDeviceIOCallbackWithContext (const float* const* inputs, int numInputs, float* const* outputs,
                                                      int numOutputs, int numSamples,
                                                      const juce::AudioIODeviceCallbackContext&)
{
    processBlock (inputs, numInputs, outputs, numOutputs, numSamples);
}

// Returns with fileSlotInUse still set, even when the result is null, so the caller has to store
// -1 once it has finished with the data. If the slot changes during both attempts, the block goes
// without file audio.
const float* InputRecorder::acquireActiveSlot (int& slot, std::int64_t& length) const noexcept
{
    // Mark the slot before trusting it, then re-read: a decode that switched slots in between is
    // seen here, and a decode that checks the mark afterwards waits for this block.
    for (int attempt = 0; attempt < 2; ++attempt)
    {
        slot = activeFileSlot.load();
        fileSlotInUse.store (slot);
        if (activeFileSlot.load() == slot)
        {
            length = fileSlotLength[slot].load();
            const auto& buffer = fileSlots[slot];
            // A slot whose buffer is shorter than its stated length is refused, so callers may
            // index up to length without further checks.
            if (buffer.getNumChannels() < 1 || length <= 0 || buffer.getNumSamples() < length)
                return nullptr;
            return buffer.getReadPointer (0);
        }
    }
    length = 0;
    return nullptr;
}

// Copies up to n samples from the play position and returns how many. The rest of dest is not
// touched; processBlock clears it beforehand, so the last, partial block of a file ends in
// silence. With no usable data or a position outside the file, playback stops.
int InputRecorder::readFileBlock (float* dest, int n) noexcept
{
    int slot = 0;
    std::int64_t length = 0;
    const float* data = acquireActiveSlot (slot, length);
    int copied = 0;
    std::int64_t pos = filePos.load();
    if (data == nullptr || pos >= length || pos < 0)
    {
        filePlaying.store (false);
    }
    else
    {
        copied = (int) std::min<std::int64_t> (n, length - pos);
        std::copy (data + pos, data + pos + copied, dest);
        pos += copied;
        if (loopEnabled.load())
        {
            // The clamps keep the loop at least one sample long and inside the file: with length
            // 1000, a start of 1200 and an end of 500 become 999 and 1000.
            const std::int64_t e = juce::jlimit<std::int64_t> (0, length - 1, loopStart.load());
            const std::int64_t f = juce::jlimit<std::int64_t> (e + 1, length, loopEnd.load());
            if (pos >= f)
                pos = e;
        }
        // Cannot be reached with looping on, since the wrap above has already put pos at or below
        // length - 1.
        if (pos >= length)
            filePlaying.store (false);
        filePos.store (pos);
    }
    // Releases the mark that acquireActiveSlot set, on the failure path as well; left set, it
    // would make the slot look busy after this block.
    fileSlotInUse.store (-1);
    return copied;
}

// Runs in place and in a fixed order: manual gain, low-pass, high-pass, automatic gain, dynamics
// curve. Manual and automatic gain exclude each other. analyseFileTake repeats this chain offline,
// so a change here usually needs its counterpart there.
void InputRecorder::conditionBlock (float* x, int n, double rate) noexcept
{
    const bool agcOn = autoGain.load (std::memory_order_relaxed);
    const float gainDb = inputGainDb.load (std::memory_order_relaxed);
    // A setting of -100 dB or less gives true silence instead of a very small factor; -6 dB gives
    // about 0.501.
    if (! agcOn && std::abs (gainDb) > kGainEpsilonDb)
        juce::FloatVectorOperations::multiply (x, gainDb <= kMuteDb ? 0.0f : std::pow (10.0f, gainDb / 20.0f), n);

    const float lpf = lpfHz.load (std::memory_order_relaxed);
    if (lpf >= kMinLowPassHz)
    {
        if (std::abs (lpf - lowPass.corner) > kLowPassRetuneHz)
        {
            lowPass.setLowPass (std::min ((double) lpf, kMaxCornerShare * rate), rate);
            // Stores the requested corner, not the capped one. Otherwise a request far above the
            // cap would differ from it on every block and redesign the filter each time.
            lowPass.corner = lpf;
        }
        lowPass.process (x, n);
    }
    else
        lowPass.corner = -1.0f;

    const float hpf = hpfHz.load (std::memory_order_relaxed);
    if (hpf >= kMinHighPassHz)
    {
        if (std::abs (hpf - highPass.corner) > kHighPassRetuneHz)
        {
            highPass.setHighPass (hpf, rate);
            highPass.corner = hpf;
        }
        highPass.process (x, n);
    }
    else
        highPass.corner = -1.0f;

    if (agcOn)
    {
        const auto range = juce::FloatVectorOperations::findMinAndMax (x, n);
        const float p = std::max (range.getEnd(), -range.getStart());
        // Blocks at or below this peak leave the envelope frozen, so the gain does not creep up
        // during pauses. Louder peaks raise it at once, while its decay is only about 3 percent
        // per second.
        if (p > kAgcMinPeak)
            agcEnvelope = std::max (agcEnvelope * (float) std::exp (-kAgcEnvelopeDecay * n / rate), p);
        const float target = kAgcTargetPeak / std::max (kAgcMinEnvelope, agcEnvelope);
        // More than a factor of two (about 6 dB) from the target selects the fast rate. With an
        // envelope of 0.089 the target is 10: starting from gain 1, it climbs at 14 dB per second
        // up to 5, then at 4 dB per second.
        const bool farOff = agcGain > 2.0f * target || target > 2.0f * agcGain;
        // The exponent scales with n / rate, so the speed of the gain does not depend on the
        // device's block size.
        const float step = (float) std::exp ((farOff ? kAgcFastDbPerSecond : kAgcSlowDbPerSecond) * kDbToNeper * n / rate);
        if (agcEnvelope > kAgcActiveEnvelope)
        {
            // The min and max stop the step exactly at the target, which prevents it from
            // oscillating around it.
            agcGain = agcGain < target ? std::min (agcGain * step, target) : std::max (agcGain / step, target);
            agcGain = juce::jlimit (kAgcMinGain, kAgcMaxGain, agcGain);
        }
        juce::FloatVectorOperations::multiply (x, agcGain, n);
        autoGainDb.store (std::max (kMuteDb, 20.0f * std::log10 (agcGain)), std::memory_order_relaxed);
    }
    else
    {
        // Back to unity, so that automatic gain starts from 0 dB when it is next enabled.
        agcGain = 1.0f;
        autoGainDb.store (0.0f, std::memory_order_relaxed);
    }

    // One-pole coefficient for a 60 ms release; at 48000 Hz it is about 0.00035 per sample.
    const float release = (float) (1.0 - std::exp (-1.0 / (kCurveReleaseSeconds * rate)));
    float env = curveEnvelope;
    if (curveEnabled.load (std::memory_order_relaxed))
    {
        // The index is read once, so the whole block uses the same table. The acquire pairs with
        // the release in publishInputCurve and makes the new points visible.
        const auto& curve = dynamicsCurves[activeCurve.load (std::memory_order_acquire)];
        for (int i = 0; i < n; ++i)
        {
            const float a = std::abs (x[i]);
            // Attack is immediate and only the release is smoothed, so env is never below the
            // current sample's magnitude.
            env = a > env ? a : env + (a - env) * release;
            const float inDb = std::max (20.0f * std::log10 (std::max (env, kCurveFloor)), -kCurveRangeDb);
            // Maps -60..0 dB onto the table's index range. An envelope of 0.1 is -20 dB, two
            // thirds of the way along; if the curve reads 0.5 there, the output level is -30 dB
            // and the gain about 0.316.
            const float u = juce::jlimit (0.0f, 1.0f, (inDb + kCurveRangeDb) / kCurveRangeDb) * (kCurvePoints - 1);
            // At full scale u equals the last index; the cap keeps k + 1 inside the table and the
            // interpolation then yields the last point.
            const int k = std::min ((int) u, kCurvePoints - 2);
            const float c0 = curve[k].load (std::memory_order_relaxed), c1 = curve[k + 1].load (std::memory_order_relaxed);
            const float outDb = kCurveRangeDb * (c0 + (c1 - c0) * (u - k)) - kCurveRangeDb;
            const float g = (outDb > kMuteDb ? std::pow (10.0f, outDb / 20.0f) : 0.0f) / std::max (env, kCurveFloor);
            // The cap of 8 (about 18 dB) limits how far a steep curve can lift quiet input.
            x[i] *= juce::jlimit (0.0f, kCurveMaxGain, g);
        }
    }
    else
    {
        // The envelope is followed with the curve off too, so the display keeps moving and
        // enabling the curve starts from the current level.
        for (int i = 0; i < n; ++i)
        {
            const float a = std::abs (x[i]);
            env = a > env ? a : env + (a - env) * release;
        }
    }
    curveEnvelope = env;
    envelopeDisplay.store (env, std::memory_order_relaxed);
}

// Clears the outputs before anything can return, so a block that is skipped plays silence.
void InputRecorder::processBlock (const float* const* inputs, int numInputs, float* const* outputs, int numOutputs,
                                  int numSamples) noexcept
{
    for (int c = 0; c < numOutputs; ++c)
        if (outputs != nullptr && outputs[c] != nullptr)
            juce::FloatVectorOperations::clear (outputs[c], numSamples);

    // Raised before captureReady is read. A thread that clears captureReady and then sees this
    // mark down knows that later blocks will turn back at the test below.
    const AudioUse use (audioInUse);
    if (! captureReady.load())
        return;

    const bool takeRecording = recording.load (std::memory_order_acquire);
    if (! takeRecording)
    {
        // The first block after a take closed: the take ends at what was queued before it.
        auto open = kTakeOpen;
        // Succeeds only while the value is still kTakeOpen, so later blocks cannot move the end.
        // deliverFrame compares against it to let the samples already queued finish the take.
        takeEndSample.compare_exchange_strong (open, queuedTotal.load (std::memory_order_acquire));

        if (! running.load (std::memory_order_acquire) && ! hostFed.load (std::memory_order_acquire))
            return;
    }
    else if (! takePositionCaptured.load (std::memory_order_acquire))
    {
        if (const auto* source = takePositionSource.load (std::memory_order_acquire))
            takeStartValue.store (source->load (std::memory_order_acquire));
        // Set even without a source, so the position is sampled once per take. The release store
        // comes after the value, so a reader that sees the flag also sees the position.
        takePositionCaptured.store (true, std::memory_order_release);
    }

    const int n = std::min (numSamples, kMaxBlock);
    if (n < 1)
        return;
    const double rate = sampleRate.load (std::memory_order_acquire) > 0.0 ? sampleRate.load (std::memory_order_acquire) : 48000.0;
    float* x = monoBuffer.getWritePointer (0);
    juce::FloatVectorOperations::clear (x, n);

    const bool inFileMode = fileMode.load (std::memory_order_acquire);
    const bool playingFile = inFileMode && filePlaying.load (std::memory_order_acquire);
    // A stopped file still sends silence through the conditioning, capture ring and meter, but
    // does not advance the captured total, waveform or FIFO.
    const bool counts = ! inFileMode || playingFile;
    if (inFileMode)
    {
        if (playingFile)
            readFileBlock (x, n);
    }
    else if (inputs != nullptr)
    {
        int added = 0;
        for (int c = 0; c < numInputs; ++c)
            if (inputs[c] != nullptr)
            {
                juce::FloatVectorOperations::add (x, inputs[c], n);
                ++added;
            }
        // Averages the connected channels only: two inputs at 0.5 give 0.5, and a null channel
        // does not dilute the result.
        if (added > 1)
            juce::FloatVectorOperations::multiply (x, 1.0f / (float) added, n);
    }

    conditionBlock (x, n, rate);

    int cw = captureWrite.load (std::memory_order_relaxed);
    float blockPeak = 0.0f;
    for (int i = 0; i < n; ++i)
    {
        captureRing[cw].store (x[i], std::memory_order_relaxed);
        cw = cw + 1 == kCaptureRingSize ? 0 : cw + 1;
        blockPeak = std::max (blockPeak, std::abs (x[i]));
    }
    // Published after the samples; copyRecentAudio acquires this index before reading them.
    captureWrite.store (cw, std::memory_order_release);

    peakHold.store (std::max (peakHold.load (std::memory_order_relaxed) * (float) std::exp (-n / (kPeakHoldSeconds * rate)), blockPeak),
                    std::memory_order_relaxed);

    if (latencyArmed.load (std::memory_order_acquire) && blockPeak > latencyThreshold.load (std::memory_order_relaxed))
    {
        // The time is stored before the trigger is disarmed, so whoever sees it disarmed can read
        // the matching tick count. Disarming makes this fire once per arming.
        latencyTicks.store (juce::Time::getHighResolutionTicks(), std::memory_order_release);
        latencyArmed.store (false, std::memory_order_release);
    }

    // Raised before the FIFO write, so samples the analysis thread can drain are already included
    // in this total.
    if (counts)
        capturedTotal.fetch_add (n, std::memory_order_acq_rel);

    const bool monitor = inFileMode ? (playingFile && ! fileMonitorMuted.load (std::memory_order_relaxed))
                                    : monitorInput.load (std::memory_order_relaxed);
    if (monitor && outputs != nullptr)
        for (int c = 0; c < numOutputs; ++c)
            if (outputs[c] != nullptr)
                juce::FloatVectorOperations::addWithMultiply (outputs[c], x, kMonitorGain, n);

    if (counts)
    {
        int ww = waveformWrite.load (std::memory_order_relaxed);
        for (int i = 0; i < n; ++i)
        {
            waveformRing[ww].store (x[i], std::memory_order_relaxed);
            ww = (ww + 1) % kWaveformRingSize;
        }
        waveformWrite.store (ww, std::memory_order_release);
    }

    if (counts && analysisEnabled.load (std::memory_order_acquire))
    {
        const int write = fifoWrite.load (std::memory_order_relaxed);
        const int read = fifoRead.load (std::memory_order_acquire);
        // One place stays empty so that equal indices can only mean an empty FIFO. With size 8,
        // read 2 and write 6, four are queued and (2 - 6 - 1 + 8) % 8 = 3 are free.
        const int free = (read - write - 1 + fifoSize) % fifoSize;
        // When the FIFO is full, the end of the block is dropped; the audio thread does not wait
        // for the analysis.
        const int fits = std::min (n, free);
        float* fifo = fifoBuffer.getWritePointer (0);
        const int firstRun = std::min (fits, fifoSize - write);
        std::copy (x, x + firstRun, fifo + write);
        std::copy (x + firstRun, x + fits, fifo);
        // The release store hands the copied samples to the analysis thread, so it must follow
        // both copies.
        fifoWrite.store ((write + fits) % fifoSize, std::memory_order_release);
        queuedTotal.fetch_add (fits, std::memory_order_acq_rel);
        if (fits < n)
        {
            droppedSamples.fetch_add (n - fits, std::memory_order_acq_rel);
            // deliverFrame adds this total to the position of take frames, because the tracker
            // counts only the samples that reached it.
            droppedTotal.fetch_add (n - fits, std::memory_order_acq_rel);
        }
    }

    // The take writer exists only while a take file is open (created before the flag is raised,
    // deleted only after this callback has been removed from its device).
    if (takeRecording && writingTakeFile.load (std::memory_order_acquire))
        if (auto* writer = takeWriter.get())
        {
            if (writerThread.isThreadRunning())
            {
                const float* channels[] = { x };
                // The take receives the conditioned mono signal. A block the writer refuses
                // returns here and is not added to recordedSamples.
                if (! writer->write (channels, n))
                    return;
            }
            recordedSamples.fetch_add (n, std::memory_order_acq_rel);
        }
}
