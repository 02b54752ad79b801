#include "instruments/BuiltInSynthFilter.h"

#include <algorithm>
#include <cmath>

namespace
{
// The pre-warp stays below Nyquist so that tan() never reaches its pole.
constexpr double kMaxCutoffFractionOfRate = 0.49;
// Q = 0.5 x 10^(1.8 r): Q 0.5 (k = 2) at resonance 0, Q 31.5 at resonance 1.
constexpr double kBaseQ = 0.5;
constexpr double kResonanceDecades = 1.8;
constexpr double kDriveGain = 4.0;
constexpr double kPi = 3.14159265358979323846;
}

void BuiltInSynthFilter::setSampleRate (double newSampleRate) noexcept
{
    sampleRate = newSampleRate;
    coefficientsDirty = true;
    resetStates();
}

void BuiltInSynthFilter::setCutoff (double hz) noexcept
{
    const auto clamped = std::clamp (hz, minCutoffHz, maxCutoffHz);
    if (clamped != cutoff)
    {
        cutoff = clamped;
        coefficientsDirty = true;
    }
}

void BuiltInSynthFilter::setResonance (double newResonance) noexcept
{
    const auto clamped = std::clamp (newResonance, 0.0, 1.0);
    if (clamped != resonance)
    {
        resonance = clamped;
        coefficientsDirty = true;
    }
}

void BuiltInSynthFilter::resetStates() noexcept
{
    for (int c = 0; c < 2; ++c)
    {
        stageOne[c] = {};
        stageTwo[c] = {};
    }
}

void BuiltInSynthFilter::updateCoefficients() noexcept
{
    g = std::tan (std::min (kMaxCutoffFractionOfRate * sampleRate, cutoff) * kPi / sampleRate);
    const auto r = std::clamp (resonance, 0.0, 1.0);
    k = 1.0 / (kBaseQ * std::pow (10.0, kResonanceDecades * r));
    a1 = 1.0 / (1.0 + g * (g + k));
    a2 = g * a1;
    a3 = g * a2;
    coefficientsDirty = false;
}

double BuiltInSynthFilter::driven (double x) noexcept
{
    if (drive <= 0.0)
        return x;

    if (drive != cachedDrive)
    {
        cachedDrive = drive;
        cachedDriveNorm = std::tanh (kDriveGain * drive + 1.0);
    }

    const auto shaped = std::tanh (x * (kDriveGain * drive + 1.0)) / cachedDriveNorm;
    return (double) (float) (shaped * drive + (1.0 - drive) * x);
}

void BuiltInSynthFilter::runSection (Integrators& section, double input, double& band, double& low) const noexcept
{
    const auto e = input - section.s2;
    band = a1 * section.s1 + a2 * e;
    low = section.s2 + a2 * section.s1 + a3 * e;
    section.s1 = 2.0 * band - section.s1;
    section.s2 = 2.0 * low - section.s2;
}

float BuiltInSynthFilter::processSample (float input, int channel) noexcept
{
    if (! enabled)
        return input;

    if (coefficientsDirty)
        updateCoefficients();

    const auto x = driven ((double) input);
    const auto c = channel & 1;

    double band = 0.0, low = 0.0;
    runSection (stageOne[c], x, band, low);

    switch (mode)
    {
        case lowPass12:  return (float) low;
        case lowPass24:
        {
            double band2 = 0.0, low2 = 0.0;
            runSection (stageTwo[c], low, band2, low2);
            return (float) low2;
        }
        case highPass12: return (float) (x - k * band - low);
        case bandPass12: return (float) (k * band);
        case notch:      return (float) (x - k * band);
        default:         return (float) x;
    }
}
