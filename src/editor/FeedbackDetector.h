// Tells whether the voice input carries the plug-in's own output: the newest second of the input
// (mean values per 16 samples) is compared with the output at lags of up to 900 values, the lag
// that fits best decides. Reads the audio block's feedback rings without a lock; a check that
// reads values of different blocks only loses a little precision.
#pragma once

#include "processor/OutputMeters.h"

namespace FeedbackDetector
{
    constexpr int kWindow = 1024;             // values compared
    constexpr int kMaxLag = 900;
    constexpr int kLagStep = 3;
    constexpr int kSampleStep = 2;
    constexpr std::uint32_t kMinValuesWritten = 1933;
    constexpr double kMinEnergy = 1.0e-4;
    constexpr double kMinLagEnergy = 1.0e-9;

    /** The best correlation (0..1) of the input with the output over the lags; 0 while fewer than
        1933 values were written or either side is silent. */
    double correlate (const OutputMeters& meters);
}
