/*
 * Estimates the pitch of a sample by comparing a window of it with itself at a range of lags. The
 * strongest correlation decides whether there is a pitch at all; a second pass then looks for the
 * shortest lag that peaks nearly as high. That lag is the period, which is converted to the
 * nearest MIDI note.
 */
#include "instruments/SampleRootDetection.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace SampleRootDetection
{
namespace
{
constexpr double kMinEnergy = 1.0e-10;
constexpr int kMinLag = 2;
}

int detectRootNote (const juce::AudioBuffer<float>& audio, int length, double sampleRate)
{
    if (audio.getNumChannels() < 1 || length <= 0 || sampleRate <= 0.0)
        return defaultRootNote;

    const auto n = std::min (length, maxWindowFrames);
    const auto shortestLag = std::max (kMinLag, (int) (sampleRate / highestDetectableHz));
    // At 44.1 kHz the lags run from 11 to 1469. Capping them at n / 2 keeps at least half the
    // window in each comparison.
    const auto longestLag = std::min ((int) (sampleRate / lowestDetectableHz), n / 2); // exclusive
    if (shortestLag >= longestLag)
        return defaultRootNote;

    // The window starts a quarter of the way in, or earlier if it would not fit: 5000 frames give
    // 904, not 1250.
    const auto windowStart = std::max (0, std::min (length - n, length / 4));
    const auto* x = audio.getReadPointer (0) + windowStart;

    // Prefix sums of squares give each lag's normaliser in constant time.
    std::vector<double> energyBefore ((std::size_t) n + 1, 0.0);
    for (int k = 0; k < n; ++k)
        energyBefore[(std::size_t) k + 1] = energyBefore[(std::size_t) k] + (double) x[k] * x[k];

    if (energyBefore[(std::size_t) n] < kMinEnergy)
        return defaultRootNote;

    // Lies below any real correlation (-1 to 1), so skipped lags cannot win or hide a neighbouring
    // peak.
    constexpr double unusable = -2.0;
    std::vector<double> correlation ((std::size_t) longestLag + 1, unusable);
    int bestLag = -1;
    double best = unusable;

    for (int lag = shortestLag; lag < longestLag; ++lag)
    {
        const auto count = n - lag;
        const auto headEnergy = energyBefore[(std::size_t) count];
        const auto tailEnergy = energyBefore[(std::size_t) n] - energyBefore[(std::size_t) lag];
        const auto normaliser = std::sqrt (headEnergy * tailEnergy);
        if (normaliser < kMinEnergy)
            continue;

        double sum = 0.0;
        for (int k = 0; k < count; ++k)
            sum += (double) x[k] * x[k + lag];

        const auto r = sum / normaliser;
        correlation[(std::size_t) lag] = r;
        if (r > best)
        {
            best = r;
            bestLag = lag;
        }
    }

    if (bestLag < 0 || best < minCorrelation)
        return defaultRootNote;

    auto chosenLag = bestLag;
    // The range leaves out both end lags because each test reads two neighbours. If no peak
    // qualifies, bestLag stands.
    for (int lag = shortestLag + 1; lag < longestLag - 1; ++lag)
    {
        const auto r = correlation[(std::size_t) lag];
        if (r >= peakFractionOfBest * best && r > correlation[(std::size_t) lag - 1] && r >= correlation[(std::size_t) lag + 1])
        {
            chosenLag = lag;
            break;
        }
    }

    // A lag of 100 at 44.1 kHz is 441 Hz, which rounds to note 69.
    const auto note = std::round (12.0 * std::log2 (sampleRate / chosenLag / 440.0) + 69.0);
    return (int) std::clamp (note, 0.0, 127.0);
}
}
