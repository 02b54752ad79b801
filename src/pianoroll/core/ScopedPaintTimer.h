// Decaying peak timing of one paint section, measured only while the performance overlay is on.
#pragma once

/** Lives on the painter's stack; stores max(previous x decay, elapsed ms) in its target once. */
class ScopedPaintTimer
{
public:
    /** Per-frame decay of a stored peak: a slow frame shows at once and fades over ~138 frames. */
    static constexpr float kPeakDecay = 0.995f;

    ScopedPaintTimer (float* target, bool active) noexcept;
    ~ScopedPaintTimer() { stop(); }

    /** Stores the peak and ends the measurement; later calls (and the destructor) do nothing. */
    void stop() noexcept;

    /** The peak update shared with the processor's total: the larger of the decayed and the new. */
    static float decayedPeak (float previous, float elapsedMs) noexcept
    {
        const float decayed = previous * kPeakDecay;
        return decayed > elapsedMs ? decayed : elapsedMs;
    }

    ScopedPaintTimer (const ScopedPaintTimer&) = delete;
    ScopedPaintTimer& operator= (const ScopedPaintTimer&) = delete;

private:
    float* target;
    bool active;
    double start;
};
