/*
 * Runs stereo audio through an optional saturating drive and then one or two state-variable
 * sections, either one sample at a time or a block at a time. Changes to rate, cutoff or resonance
 * only mark the coefficients dirty, and the next processed sample or block recomputes them before
 * a section runs. Both paths read and leave their integrator states in stageOne and stageTwo, so a
 * voice can switch between them from call to call. The block path writes the driven signal to the
 * output buffers first and then filters those buffers in place.
 */
#include "instruments/BuiltInSynthFilter.h"

#include "instruments/VectorMath.h"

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
    // The comparison uses the clamped value, so 25000 Hz followed by 30000 Hz counts as no change
    // (both become 20000) and costs no new tan() or pow().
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
    // The cap takes effect at rates below about 40.8 kHz: at 32000 Hz a cutoff of 20000 is
    // replaced by 0.49 x 32000 = 15680 Hz.
    g = std::tan (std::min (kMaxCutoffFractionOfRate * sampleRate, cutoff) * kPi / sampleRate);
    const auto r = std::clamp (resonance, 0.0, 1.0);
    // Resonance 0.5 gives Q = 0.5 x 10^0.9, about 3.97, and so k of about 0.25.
    k = 1.0 / (kBaseQ * std::pow (10.0, kResonanceDecades * r));
    // With trapezoidal integration the band output depends on itself within the same sample.
    // Dividing by 1 + g (g + k) solves that loop in closed form, so no one-sample delay is needed
    // in the feedback.
    a1 = 1.0 / (1.0 + g * (g + k));
    a2 = g * a1;
    a3 = g * a2;
    coefficientsDirty = false;
}

void BuiltInSynthFilter::updateDriveNorm() noexcept
{
    // cachedDrive starts at -1, so the first positive drive always fills the cache.
    if (drive != cachedDrive)
    {
        cachedDrive = drive;
        cachedDriveNorm = std::tanh (kDriveGain * drive + 1.0);
    }
}

double BuiltInSynthFilter::driven (double x) noexcept
{
    // Negative drive must leave here too: at -0.25 the gain 4d + 1 is 0, and the normalisation
    // below would divide by zero.
    if (drive <= 0.0)
        return x;

    updateDriveNorm();
    // Dividing by the tanh of the gain maps an input of 1 back to 1 at any drive. With drive 0.5
    // the gain is 3, so an input of 0.5 is shaped to about 0.91 and mixed half and half with the
    // dry signal to about 0.70.
    const auto shaped = std::tanh (x * (kDriveGain * drive + 1.0)) / cachedDriveNorm;
    return (double) (float) (shaped * drive + (1.0 - drive) * x);
}

// Expects drive above 0, which processBlock checks before calling; unlike driven() it has no
// bypass of its own.
void BuiltInSynthFilter::driveBlock (const float* in, float* out, int numSamples) noexcept
{
    // Single precision throughout, a few units in the last place from driven(): far below anything
    // audible, and four samples per instruction.
    updateDriveNorm();
    const auto inputGain = (float) (kDriveGain * drive + 1.0);
    const auto shapedGain = (float) (drive / cachedDriveNorm);
    const auto dryGain = (float) (1.0 - drive);
    constexpr int pass = 64;
    // The shaped signal needs its own buffer because the dry input is read again after the tanh,
    // and out may be the same memory as in. A block of 150 samples takes passes of 64, 64 and 22.
    float shaped[pass];
    for (int done = 0; done < numSamples; done += pass)
    {
        const auto n = std::min (pass, numSamples - done);
        for (int i = 0; i < n; ++i)
            shaped[i] = in[done + i] * inputGain;
        VectorMath::tanh (shaped, n);
        for (int i = 0; i < n; ++i)
            out[done + i] = shaped[i] * shapedGain + in[done + i] * dryGain;
    }
}

// Solves one sample for both outputs from the two stored states, then advances the states. From
// zero states an input x gives band = a2 x and low = a3 x.
void BuiltInSynthFilter::runSection (Integrators& section, double input, double& band, double& low) const noexcept
{
    const auto e = input - section.s2;
    band = a1 * section.s1 + a2 * e;
    low = section.s2 + a2 * section.s1 + a3 * e;
    // The states move only after both outputs are known, since low still reads the old s1.
    section.s1 = 2.0 * band - section.s1;
    section.s2 = 2.0 * low - section.s2;
}

namespace
{
// Left and right side by side: one instruction steps both channels.
using StereoPair = double __attribute__ ((vector_size (16)));

// runSection rewritten as a state-space update: each next state is two products of the current
// states plus an input term, which shortens the recursion that bounds the speed of a block.
// The outputs follow from the states: band = (s1 + s1') / 2 and low = (s2 + s2') / 2.
struct StateSpaceSection
{
    // The first digit names the state being computed and the second the state it is weighted by; x
    // marks the weight of the input.
    double c11, c12, c1x, c21, c22, c2x;

    // The weights come from putting the band and low formulas of runSection into s1' = 2 band - s1
    // and s2' = 2 low - s2. For instance, s1 appears in 2 a1 s1 - s1, which gives c11 = 2 a1 - 1.
    StateSpaceSection (double a1, double a2, double a3) noexcept
        : c11 (2.0 * a1 - 1.0), c12 (-2.0 * a2), c1x (2.0 * a2),
          c21 (2.0 * a2), c22 (1.0 - 2.0 * a3), c2x (2.0 * a3)
    {
    }

    void step (StereoPair& s1, StereoPair& s2, StereoPair x, StereoPair& band, StereoPair& low) const noexcept
    {
        // The brackets add the cross and input terms first, leaving one multiply and one add on
        // the path from a state to its own next value.
        const StereoPair next1 = c11 * s1 + (c12 * s2 + c1x * x);
        const StereoPair next2 = c22 * s2 + (c21 * s1 + c2x * x);
        // Both outputs average the old and the next state, so they must be taken before s1 and s2
        // are overwritten.
        band = 0.5 * (s1 + next1);
        low = 0.5 * (s2 + next2);
        s1 = next1;
        s2 = next2;
    }
};
}

// The mode is a template argument so that it is decided once per block and not inside the sample
// loop.
template <int blockMode>
void BuiltInSynthFilter::filterBlock (float* left, float* right, int numSamples) noexcept
{
    const StateSpaceSection section (a1, a2, a3);
    // The states are held in locals during the loop and stored back after it; without the store
    // the next call would restart from stale states.
    StereoPair oneS1 { stageOne[0].s1, stageOne[1].s1 }, oneS2 { stageOne[0].s2, stageOne[1].s2 };
    StereoPair twoS1 { stageTwo[0].s1, stageTwo[1].s1 }, twoS2 { stageTwo[0].s2, stageTwo[1].s2 };
    const auto damping = k;
    for (int i = 0; i < numSamples; ++i)
    {
        const StereoPair x { (double) left[i], (double) right[i] };
        StereoPair band, low;
        section.step (oneS1, oneS2, x, band, low);
        StereoPair y = x;
        if constexpr (blockMode == lowPass12)
            y = low;
        else if constexpr (blockMode == lowPass24)
        {
            // The second section filters the low output of the first for the steeper slope. Only
            // this mode advances the stageTwo states.
            StereoPair band2, low2;
            section.step (twoS1, twoS2, low, band2, low2);
            y = low2;
        }
        else if constexpr (blockMode == highPass12)
            y = x - damping * band - low;
        else if constexpr (blockMode == bandPass12)
            y = damping * band;
        else if constexpr (blockMode == notch)
            y = x - damping * band;
        // Any other mode passes the driven input, though the first section still runs.
        left[i] = (float) y[0];
        right[i] = (float) y[1];
    }
    stageOne[0] = { oneS1[0], oneS2[0] };
    stageOne[1] = { oneS1[1], oneS2[1] };
    stageTwo[0] = { twoS1[0], twoS2[0] };
    stageTwo[1] = { twoS1[1], twoS2[1] };
}

void BuiltInSynthFilter::processBlock (const float* inLeft, const float* inRight, float* outLeft, float* outRight,
                                       int numSamples) noexcept
{
    if (enabled && drive > 0.0)
    {
        driveBlock (inLeft, outLeft, numSamples);
        driveBlock (inRight, outRight, numSamples);
    }
    else
    {
        // filterBlock works on the output buffers alone, so they must hold the input before it
        // runs; in-place calls already satisfy that.
        if (inLeft != outLeft)
            std::copy (inLeft, inLeft + numSamples, outLeft);
        if (inRight != outRight)
            std::copy (inRight, inRight + numSamples, outRight);
    }

    if (! enabled)
        return;

    if (coefficientsDirty)
        updateCoefficients();

    switch (mode)
    {
        case lowPass12:  filterBlock<lowPass12> (outLeft, outRight, numSamples); break;
        case lowPass24:  filterBlock<lowPass24> (outLeft, outRight, numSamples); break;
        case highPass12: filterBlock<highPass12> (outLeft, outRight, numSamples); break;
        case bandPass12: filterBlock<bandPass12> (outLeft, outRight, numSamples); break;
        case notch:      filterBlock<notch> (outLeft, outRight, numSamples); break;
        // -1 matches no enumerator, which selects the pass-through branch of filterBlock.
        default:         filterBlock<-1> (outLeft, outRight, numSamples); break;
    }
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

    // Low, k x band and the high-pass output add up to x, so high pass is found by subtraction,
    // and notch is x without its band part.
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
