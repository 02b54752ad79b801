// BuiltInSynthVoice: the amplitude and filter envelopes, stepped sample by sample or a block at a time.
#include "instruments/BuiltInSynthVoice.h"

#include "instruments/VectorMath.h"

#include <algorithm>

namespace
{
using EnvelopeStages::kDecaySettleMargin;
// This is the time for a 60 dB fall, but kSilentLevel lies 80 dB down, so a fast release from full
// level lasts a third longer: at 48 kHz about 192 samples, or 4 ms.
constexpr double kFastReleaseSeconds = 0.003;
constexpr double kSilentLevel = 0.0001;
}

// The steppers read these cached values, so this has to run again after a change to the sample
// rate, an envelope time or the amplitude sustain. The release curve and the filter sustain are
// read straight from the settings instead.
void BuiltInSynthVoice::updateEnvelopeSteps() noexcept
{
    using EnvelopeStages::sixtyDbFactor;
    steps.amplitude = EnvelopeStages::stepsFor ({ settings.attack, settings.hold, settings.decay, settings.sustain }, sampleRate);
    steps.fastReleaseFactor = sixtyDbFactor (kFastReleaseSeconds, sampleRate);
    // With the floor of one sample, a release time of 0 gives an increment of 1, which ends the
    // voice on its first release step.
    steps.releaseIncrement = 1.0 / std::max (sampleRate * settings.release, 1.0);
    steps.filterAttackIncrement = 1.0 / std::max (1.0, settings.filterEnvAttack * sampleRate);
    steps.filterDecayFactor = sixtyDbFactor (settings.filterEnvDecay, sampleRate);
    steps.filterReleaseFactor = sixtyDbFactor (settings.filterEnvRelease, sampleRate);
}

void BuiltInSynthVoice::stepAmplitudeEnvelope() noexcept
{
    if (EnvelopeStages::stepToSustain (amplitudeStage, amplitude, holdCounter, steps.amplitude))
        return;

    switch (amplitudeStage)
    {
        case releaseStage:
            if (fastRelease)
            {
                amplitude *= steps.fastReleaseFactor;
                if (amplitude <= kSilentLevel)
                {
                    amplitude = 0.0;
                    active = false;
                    amplitudeStage = idle;
                    fastRelease = false;
                }
                break;
            }

            releaseProgress += steps.releaseIncrement;
            if (releaseProgress >= 1.0)
            {
                amplitude = 0.0;
                active = false;
                amplitudeStage = idle;
                break;
            }
            // The level follows from the starting level and the progress, not from the previous
            // level. With a curve of 2, half the release time leaves a quarter of
            // releaseStartLevel.
            amplitude = releaseStartLevel * std::pow (1.0 - releaseProgress, settings.releaseCurve);
            if (amplitude <= kSilentLevel)
            {
                amplitude = 0.0;
                active = false;
                amplitudeStage = idle;
            }
            break;

        default:
            break;
    }
}

// Attack leads straight to decay, with no hold between them. Reaching idle here leaves active
// alone, as the amplitude envelope is what ends the voice.
void BuiltInSynthVoice::stepFilterEnvelope() noexcept
{
    const auto sustainLevel = settings.filterEnvSustain;
    switch (filterEnvStage)
    {
        case attackStage:
            filterEnvLevel += steps.filterAttackIncrement;
            if (filterEnvLevel >= 1.0)
            {
                filterEnvLevel = 1.0;
                filterEnvStage = decayStage;
            }
            break;

        case decayStage:
            filterEnvLevel = sustainLevel + (filterEnvLevel - sustainLevel) * steps.filterDecayFactor;
            // From 1 towards a sustain of 0.5, the distance falls from 0.5 to the margin of 0.0005
            // in just the decay time. If the sustain is raised above the current level, the level
            // jumps to it.
            if (filterEnvLevel <= sustainLevel + kDecaySettleMargin)
            {
                filterEnvLevel = sustainLevel;
                filterEnvStage = sustainStage;
            }
            break;

        case sustainStage:
            filterEnvLevel = sustainLevel;
            break;

        case releaseStage:
            filterEnvLevel *= steps.filterReleaseFactor;
            if (filterEnvLevel <= kSilentLevel)
            {
                filterEnvLevel = 0.0;
                filterEnvStage = idle;
            }
            break;

        default:
            break;
    }
}

// Returns how many gains were written. A count below numSamples means that the voice ended on that
// sample, and the rest of gains is left untouched.
int BuiltInSynthVoice::stepEnvelopes (const SpanPlan& plan, float* gains, int numSamples) noexcept
{
    if (amplitudeStage == releaseStage && ! fastRelease)
        return stepCurvedRelease (plan, gains, numSamples);

    if (amplitudeStage == sustainStage)
    {
        // The level holds for the whole block (it follows the sustain parameter, which changes
        // only between blocks).
        amplitude = steps.amplitude.sustain;
        std::fill (gains, gains + numSamples, (float) (amplitude * plan.levelFactor));
        if (plan.stepFilterEnv)
            for (int n = 0; n < numSamples; ++n)
                stepFilterEnvelope();
        return numSamples;
    }

    for (int n = 0; n < numSamples; ++n)
    {
        stepAmplitudeEnvelope();
        // This comes before the check of active, so the sample on which the voice ends still
        // advances the filter envelope.
        if (plan.stepFilterEnv)
            stepFilterEnvelope();
        if (! active)
            return n;
        gains[n] = (float) (amplitude * plan.levelFactor);
    }
    return numSamples;
}

// Here numSamples must not exceed blockLength, the size of the two stack arrays.
int BuiltInSynthVoice::stepCurvedRelease (const SpanPlan& plan, float* gains, int numSamples) noexcept
{
    // The progress takes the same additions as sample by sample; the power curve then runs over
    // the whole block at once instead of once per sample.
    double progress[blockLength], levels[blockLength];
    int curved = 0;
    for (; curved < numSamples; ++curved)
    {
        releaseProgress += steps.releaseIncrement;
        // Stopping here also keeps each stored level above zero, as VectorMath::pow needs positive
        // bases.
        if (releaseProgress >= 1.0)
            break;
        progress[curved] = releaseProgress;
        levels[curved] = 1.0 - releaseProgress;
    }
    VectorMath::pow (levels, curved, settings.releaseCurve);

    // The release ends on the sample whose progress reaches 1 or whose level falls to silence.
    int sounding = curved;
    for (int n = 0; n < curved; ++n)
    {
        const auto level = releaseStartLevel * levels[n];
        if (level <= kSilentLevel)
        {
            sounding = n;
            // The first loop ran the progress on past this sample, so it goes back to where single
            // steps would have stopped.
            releaseProgress = progress[n];
            break;
        }
        amplitude = level;
        gains[n] = (float) (level * plan.levelFactor);
    }

    const bool ended = sounding < numSamples;
    // The ending sample counts as a filter step too: silence at n = 10 in a block of 32 gives 10
    // gains, 11 filter steps and a return value of 10.
    if (plan.stepFilterEnv)
        for (int n = 0; n < (ended ? sounding + 1 : sounding); ++n)
            stepFilterEnvelope();

    if (ended)
    {
        amplitude = 0.0;
        active = false;
        amplitudeStage = idle;
    }
    return sounding;
}
