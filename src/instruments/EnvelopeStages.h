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

/** Advances the attack, hold, decay or sustain stage by one sample. Returns false, changing
    nothing, in the idle and release stages, which the voice handles itself. */
inline bool stepToSustain (int& stage, double& amplitude, double& holdCounter, double sampleRate, const Times& t) noexcept
{
    switch (stage)
    {
        case attackStage:
            amplitude += 1.0 / std::max (1.0, sampleRate * t.attack);
            if (amplitude >= 1.0)
            {
                amplitude = 1.0;
                holdCounter = 0.0;
                stage = holdStage;
            }
            return true;

        case holdStage:
            holdCounter += 1.0;
            if (holdCounter >= sampleRate * t.hold)
                stage = decayStage;
            return true;

        case decayStage:
            amplitude = t.sustain + (amplitude - t.sustain) * std::exp (-kSixtyDbLog / std::max (sampleRate * t.decay, 1.0));
            if (amplitude - t.sustain <= kDecaySettleMargin)
            {
                amplitude = t.sustain;
                stage = sustainStage;
            }
            return true;

        case sustainStage:
            amplitude = t.sustain;
            return true;

        default:
            return false;
    }
}
} // namespace EnvelopeStages
