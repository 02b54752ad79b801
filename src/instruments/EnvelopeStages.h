// The amplitude envelope's stages that the synthesizer's and the sampler's voices share: a linear
// attack, a hold, and an exponential decay to the sustain level. Each voice keeps its own release.
#pragma once

#include <algorithm>
#include <cmath>

namespace EnvelopeStages
{
enum Stage
{
    idle = 0,
    attackStage = 1,
    holdStage = 2,
    decayStage = 3,
    sustainStage = 4,
    releaseStage = 5
};

constexpr double kSixtyDbLog = 6.907755;          // ln 1000: decay and release times fall by 60 dB
constexpr double kDecaySettleMargin = 0.0005;

struct Times
{
    double attack, hold, decay, sustain;          // seconds, seconds, seconds, level 0..1
};

/** The per-sample steps of the stages for one sample rate, worked out once per settings change. */
struct Steps
{
    double attackIncrement = 1.0;
    double holdSamples = 0.0;
    double decayFactor = 0.0;
    double sustain = 0.0;
};

/** Multiplier per sample that falls by 60 dB in `seconds` (at least one sample). */
inline double sixtyDbFactor (double seconds, double sampleRate) noexcept
{
    return std::exp (-kSixtyDbLog / std::max (sampleRate * seconds, 1.0));
}

inline Steps stepsFor (const Times& t, double sampleRate) noexcept
{
    return { 1.0 / std::max (1.0, sampleRate * t.attack), sampleRate * t.hold,
             sixtyDbFactor (t.decay, sampleRate), t.sustain };
}

/** Advances the attack, hold, decay or sustain stage by one sample. Returns false, changing
    nothing, in the idle and release stages, which the voice handles itself. */
inline bool stepToSustain (int& stage, double& amplitude, double& holdCounter, const Steps& s) noexcept
{
    switch (stage)
    {
        case attackStage:
            amplitude += s.attackIncrement;
            if (amplitude >= 1.0)
            {
                amplitude = 1.0;
                holdCounter = 0.0;
                stage = holdStage;
            }
            return true;

        case holdStage:
            holdCounter += 1.0;
            if (holdCounter >= s.holdSamples)
                stage = decayStage;
            return true;

        case decayStage:
            amplitude = s.sustain + (amplitude - s.sustain) * s.decayFactor;
            if (amplitude - s.sustain <= kDecaySettleMargin)
            {
                amplitude = s.sustain;
                stage = sustainStage;
            }
            return true;

        case sustainStage:
            amplitude = s.sustain;
            return true;

        default:
            return false;
    }
}
} // namespace EnvelopeStages
