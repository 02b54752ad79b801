/*
 * Converts a 0..1 parameter value into the units of one BuiltInSynth setter and calls that setter.
 * Cutoff follows an exponential curve, times follow a square so that short ones get more of the
 * travel, and the rest are linear. The value is not clamped here, so anything outside 0..1 reaches
 * the setter as mapped.
 */
#include "instruments/BuiltInSynthParamId.h"

#include "instruments/BuiltInSynth.h"

namespace
{
constexpr double kCutoffMinHz = 20.0;
constexpr double kCutoffRange = 1000.0;          // 20 Hz .. 20 kHz, exponential
constexpr double kEnvelopeMaxSeconds = 32.0;     // squared taper
constexpr double kDetuneMaxCents = 100.0;
constexpr float kLevelSpanDb = 66.0f;            // -60 dB .. +6 dB
constexpr float kLevelFloorDb = -60.0f;
constexpr double kGlideMaxSeconds = 2.0;
constexpr double kFilterEnvMaxOctaves = 4.0;
constexpr double kFilterEnvMaxSeconds = 4.0;
constexpr double kVelocityToCutoffMaxOctaves = 3.0;
}

void applyBuiltInSynthParam (BuiltInSynth& synth, int id, float value)
{
    const auto v = (double) value;
    switch (id)
    {
        // Equal steps of v are equal frequency ratios: 0.5 gives 20 x sqrt(1000), about 632 Hz.
        case paramCutoff:           synth.setFilterCutoff (kCutoffMinHz * std::pow (kCutoffRange, v)); break;
        case paramResonance:        synth.setFilterResonance (v); break;
        // Half travel gives 32 x 0.25 = 8 s, and 0.1 gives 0.32 s.
        case paramAttack:           synth.setAttack (kEnvelopeMaxSeconds * v * v); break;
        case paramDecay:            synth.setDecay (kEnvelopeMaxSeconds * v * v); break;
        case paramSustain:          synth.setSustain (v); break;
        case paramRelease:          synth.setRelease (kEnvelopeMaxSeconds * v * v); break;
        case paramDetune:           synth.setDetune (kDetuneMaxCents * v); break;
        // Half travel is -27 dB, and 0 dB sits at 60 / 66, about 0.91.
        case paramLevel:            synth.setLevelDb (kLevelSpanDb * value + kLevelFloorDb); break;
        // The subtraction turns ids 8..11 into macro indices 0..3, so the four ids must stay
        // consecutive.
        case paramMacro1: case paramMacro2: case paramMacro3: case paramMacro4:
                                    synth.setMacro (id - paramMacro1, v); break;
        case paramGlide:            synth.setGlide (kGlideMaxSeconds * v * v); break;
        // The centre, 0.5, means no modulation; 0 gives -4 octaves and 1 gives +4.
        case paramFilterEnvAmount:  synth.setFilterEnvAmount ((2.0 * v - 1.0) * kFilterEnvMaxOctaves); break;
        case paramFilterEnvAttack:  synth.setFilterEnvAttack (kFilterEnvMaxSeconds * v * v); break;
        case paramFilterEnvDecay:   synth.setFilterEnvDecay (kFilterEnvMaxSeconds * v * v); break;
        case paramFilterEnvSustain: synth.setFilterEnvSustain (v); break;
        case paramFilterEnvRelease: synth.setFilterEnvRelease (kFilterEnvMaxSeconds * v * v); break;
        case paramVelocityAmount:   synth.setVelocityAmount (v); break;
        case paramVelocityToCutoff: synth.setVelocityToCutoff (kVelocityToCutoffMaxOctaves * v); break;
        default: break;
    }
}
