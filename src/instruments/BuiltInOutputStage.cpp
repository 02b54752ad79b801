#include "instruments/BuiltInOutputStage.h"

#include "instruments/VectorMath.h"

#include <algorithm>
#include <cmath>

namespace BuiltInOutputStage
{
namespace
{
// One-pole smoothing per sample: about 200 samples to move 63 % of the way.
constexpr float kGainSmoothing = 1.0f - 0.995f;
constexpr float kSoftClipRange = 1.0f - softClipKnee;
constexpr float kSoftClipSteepness = 5.0f;
}

float gainForLevelDb (float levelDb) noexcept
{
    return levelDb <= silenceLevelDb ? 0.0f : (float) std::pow (10.0, levelDb / 20.0);
}

float softClip (float x) noexcept
{
    const auto magnitude = std::abs (x);
    if (magnitude <= softClipKnee)
        return x;
    const auto shaped = softClipKnee + kSoftClipRange * std::tanh ((magnitude - softClipKnee) * kSoftClipSteepness);
    return x < 0.0f ? -shaped : shaped;
}

void softClip (float* samples, int numSamples) noexcept
{
    // In passes that the compiler vectorises (a clamp that feeds more arithmetic in the same loop
    // would stay a branch). Below the knee the excess and its tanh are 0, so those samples come
    // back exactly as they went in.
    constexpr int pass = 64;
    float belowKnee[pass], shaped[pass];
    for (int done = 0; done < numSamples; done += pass)
    {
        auto* x = samples + done;
        const auto n = std::min (pass, numSamples - done);
        for (int i = 0; i < n; ++i)
            belowKnee[i] = std::min (std::abs (x[i]), softClipKnee);
        for (int i = 0; i < n; ++i)
            shaped[i] = std::max (std::abs (x[i]) - softClipKnee, 0.0f);
        for (int i = 0; i < n; ++i)
            shaped[i] *= kSoftClipSteepness;
        VectorMath::tanh (shaped, n);
        for (int i = 0; i < n; ++i)
            x[i] = std::copysign (belowKnee[i] + kSoftClipRange * shaped[i], x[i]);
    }
}

void apply (float* left, float* right, int numSamples, float target, float& smoothedGain) noexcept
{
    for (int i = 0; i < numSamples; ++i)
    {
        smoothedGain += (target - smoothedGain) * kGainSmoothing;
        left[i] *= smoothedGain;
        right[i] *= smoothedGain;
    }
    softClip (left, numSamples);
    softClip (right, numSamples);
}
}
