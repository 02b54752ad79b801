// The feedback check over the audio block's rings.
#include "editor/FeedbackDetector.h"

#include <cmath>

// Normalised cross-correlation: for each lag the products of input and output are summed and
// divided by the root of both energies, so loudness cancels out. The absolute value lets a
// phase-inverted signal count as well.
double FeedbackDetector::correlate (const OutputMeters& meters)
{
    const auto written = meters.feedbackWriteCounter.load (std::memory_order_acquire);
    if (written < kMinValuesWritten)
        return 0.0;

    constexpr int size = OutputMeters::kFeedbackRingSize;
    // The counter stands one past the newest value, hence the subtraction before wrapping. The
    // oldest age read below is 900 + 1022 = 1922, which the minimum of 1933 written values covers.
    const auto newest = (int) ((written - 1u) % (std::uint32_t) size);
    const auto value = [newest] (const std::array<std::atomic<float>, size>& ring, int age)
    {
        return (double) ring[(size_t) ((newest - age + size) % size)].load (std::memory_order_relaxed);
    };
    const auto in = [&] (int age) { return value (meters.feedbackInputRing, age); };
    const auto out = [&] (int age) { return value (meters.feedbackOutputRing, age); };

    double inputEnergy = 0.0, outputEnergy = 0.0;
    for (int i = 0; i < kWindow; ++i)
    {
        inputEnergy += in (i) * in (i);
        outputEnergy += out (i) * out (i);
    }

    // Near-silence on either side ends the check here, before a tiny energy can become a divisor.
    if (inputEnergy <= kMinEnergy || outputEnergy <= kMinEnergy)
        return 0.0;

    // Every second value is compared: half of the input's energy takes part.
    inputEnergy *= 0.5;
    double best = 0.0;

    for (int lag = 0; lag <= kMaxLag; lag += kLagStep)
    {
        double cross = 0.0, lagEnergy = 0.0;
        for (int j = 0; j < kWindow; j += kSampleStep)
        {
            const double o = out (lag + j);
            cross += in (j) * o;
            lagEnergy += o * o;
        }

        if (lagEnergy > kMinLagEnergy)
            best = std::max (best, std::abs (cross / std::sqrt (inputEnergy * lagEnergy)));
    }

    return best;
}
