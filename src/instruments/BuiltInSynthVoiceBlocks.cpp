// BuiltInSynthVoice: rendering a span in blocks, with the unison oscillators side by side, the
// high-pass, the filter and the mix each running over a whole block.
#include "instruments/BuiltInSynthVoice.h"

#include "instruments/BuiltInWavetables.h"

#include <algorithm>
#include <cmath>

namespace
{
// Oscillator phases in 64-bit fixed point, one cycle = 2^64: the phase wraps by itself, and the
// table index and the interpolation fraction are plain bit fields of it.
namespace FixedPhase
{
constexpr double cycle = 18446744073709551616.0;  // 2^64
constexpr int indexShift = 64 - 11;               // the top 11 bits index the 2048 samples
constexpr int fractionShift = indexShift - 31;    // the 31 bits below them
constexpr float fractionScale = 1.0f / 2147483648.0f;
constexpr int doubleShift = 64 - 53;              // a double in [0, 1) holds 53 bits
constexpr double doubleScale = 1.0 / 9007199254740992.0;
static_assert ((1 << (64 - indexShift)) == BuiltInWavetables::tableSize);

/** Any number of cycles, reduced to a fraction of one; a non-finite value gives 0. */
std::uint64_t fromCycles (double cycles) noexcept
{
    if (! std::isfinite (cycles))
        return 0;
    const auto wrapped = cycles - std::floor (cycles);
    return wrapped < 1.0 ? (std::uint64_t) (wrapped * cycle) : 0;
}

/** 0 to just below 1. */
double toCycles (std::uint64_t phase) noexcept
{
    return (double) (phase >> doubleShift) * doubleScale;
}
}

// The unison oscillators of one voice as a structure of arrays, for one span.
struct OscillatorBank
{
    std::array<std::uint64_t, (std::size_t) maxUnisonVoices> phases {}, increments {}, offsets {};
    std::array<const float*, (std::size_t) maxUnisonVoices> tables {};
    std::array<float, (std::size_t) maxUnisonVoices> leftGains {}, rightGains {};
    // The one-pole high-pass at the fundamental that follows two or more oscillators.
    double highPassCoefficient = 0.0;
    double highPassLeft = 0.0, highPassRight = 0.0;
};

// Sample by sample with every oscillator in the inner loop, which the count unrolls; the sum keeps
// the oscillators' order, so it rounds as the per-sample code does.
template <int count>
void renderOscillators (OscillatorBank& bank, float* left, float* right, int numSamples) noexcept
{
    constexpr std::uint32_t indexMask = BuiltInWavetables::tableSize - 1;
    std::uint64_t phases[(std::size_t) count];
    for (int i = 0; i < count; ++i)
        phases[i] = bank.phases[(std::size_t) i];
    const auto highPassCoefficient = bank.highPassCoefficient;
    auto highPassLeft = bank.highPassLeft, highPassRight = bank.highPassRight;
    for (int n = 0; n < numSamples; ++n)
    {
        float l = 0.0f, r = 0.0f;
        for (int i = 0; i < count; ++i)
        {
            phases[i] += bank.increments[(std::size_t) i];
            const auto readPhase = phases[i] + bank.offsets[(std::size_t) i];
            const auto index = (std::uint32_t) (readPhase >> FixedPhase::indexShift);
            const auto fraction = (float) (std::int32_t) ((readPhase >> FixedPhase::fractionShift) & 0x7fffffffu)
                                * FixedPhase::fractionScale;
            const auto* table = bank.tables[(std::size_t) i];
            const auto a = table[index];
            const auto b = table[(index + 1) & indexMask];
            const auto sample = a + (b - a) * fraction;
            l += sample * bank.leftGains[(std::size_t) i];
            r += sample * bank.rightGains[(std::size_t) i];
        }
        if constexpr (count >= 2)
        {
            highPassLeft += (l - highPassLeft) * highPassCoefficient;
            l = (float) (l - highPassLeft);
            highPassRight += (r - highPassRight) * highPassCoefficient;
            r = (float) (r - highPassRight);
        }
        left[n] = l;
        right[n] = r;
    }
    for (int i = 0; i < count; ++i)
        bank.phases[(std::size_t) i] = phases[i];
    bank.highPassLeft = highPassLeft;
    bank.highPassRight = highPassRight;
}

void renderOscillators (OscillatorBank& bank, int count, float* left, float* right, int numSamples) noexcept
{
    switch (count)
    {
        case 1:  renderOscillators<1> (bank, left, right, numSamples); break;
        case 2:  renderOscillators<2> (bank, left, right, numSamples); break;
        case 3:  renderOscillators<3> (bank, left, right, numSamples); break;
        case 4:  renderOscillators<4> (bank, left, right, numSamples); break;
        case 5:  renderOscillators<5> (bank, left, right, numSamples); break;
        case 6:  renderOscillators<6> (bank, left, right, numSamples); break;
        default: renderOscillators<7> (bank, left, right, numSamples); break;
    }
}
}

void BuiltInSynthVoice::renderInBlocks (const SpanPlan& plan, float* left, float* right, int numSamples) noexcept
{
    // The phases stay in fixed point for the whole span and return to cycles at its end.
    OscillatorBank bank;
    for (int i = 0; i < plan.count; ++i)
    {
        const auto slot = (std::size_t) i;
        bank.phases[slot] = FixedPhase::fromCycles (oscillatorPhases[slot]);
        bank.increments[slot] = FixedPhase::fromCycles (plan.increments[slot]);
        bank.offsets[slot] = FixedPhase::fromCycles (plan.phaseOffsets[slot]);
        bank.tables[slot] = plan.tables[slot];
        bank.leftGains[slot] = plan.leftGains[slot];
        bank.rightGains[slot] = plan.rightGains[slot];
    }
    bank.highPassCoefficient = plan.highPassCoefficient;
    bank.highPassLeft = highPassLeft;
    bank.highPassRight = highPassRight;

    alignas (16) float gains[blockLength];
    alignas (16) float dryLeft[blockLength], dryRight[blockLength];
    alignas (16) float wetLeft[blockLength], wetRight[blockLength];

    for (int done = 0; done < numSamples;)
    {
        const auto length = stepEnvelopes (plan, gains, std::min (blockLength, numSamples - done));
        if (length == 0)
            break;

        renderOscillators (bank, plan.count, dryLeft, dryRight, length);

        const float* outLeft = dryLeft;
        const float* outRight = dryRight;
        if (plan.filterOn)
        {
            filter.processBlock (dryLeft, dryRight, wetLeft, wetRight, length);
            if (plan.blendFilter)
            {
                const auto mix = plan.mix;
                for (int n = 0; n < length; ++n)
                {
                    wetLeft[n] = dryLeft[n] + (wetLeft[n] - dryLeft[n]) * mix;
                    wetRight[n] = dryRight[n] + (wetRight[n] - dryRight[n]) * mix;
                }
            }
            outLeft = wetLeft;
            outRight = wetRight;
        }

        auto* l = left + done;
        auto* r = right + done;
        const auto leftPan = plan.leftPanGain, rightPan = plan.rightPanGain;
        for (int n = 0; n < length; ++n)
        {
            l[n] += gains[n] * outLeft[n] * leftPan;
            r[n] += gains[n] * outRight[n] * rightPan;
        }

        done += length;
        if (! active)
            break;
    }

    for (int i = 0; i < plan.count; ++i)
        oscillatorPhases[(std::size_t) i] = FixedPhase::toCycles (bank.phases[(std::size_t) i]);
    highPassLeft = bank.highPassLeft;
    highPassRight = bank.highPassRight;
}
