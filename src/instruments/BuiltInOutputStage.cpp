#include "instruments/BuiltInOutputStage.h"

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

void apply (float* left, float* right, int numSamples, float target, float& smoothedGain) noexcept
{
    for (int i = 0; i < numSamples; ++i)
    {
        smoothedGain += (target - smoothedGain) * kGainSmoothing;
        left[i] = softClip (left[i] * smoothedGain);
        right[i] = softClip (right[i] * smoothedGain);
    }
}
}
