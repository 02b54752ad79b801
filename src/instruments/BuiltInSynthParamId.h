// The synthesizer parameters that a host-automatable mappable parameter can drive, and the mapping
// from the parameter's 0..1 value onto each setter's range.
#pragma once

class BuiltInSynth;

enum BuiltInSynthParamId
{
    paramCutoff = 0,
    paramResonance = 1,
    paramAttack = 2,
    paramDecay = 3,
    paramSustain = 4,
    paramRelease = 5,
    paramDetune = 6,
    paramLevel = 7,
    paramMacro1 = 8,
    paramMacro2 = 9,
    paramMacro3 = 10,
    paramMacro4 = 11,
    paramGlide = 12,
    paramFilterEnvAmount = 13,
    paramFilterEnvAttack = 14,
    paramFilterEnvDecay = 15,
    paramFilterEnvSustain = 16,
    paramFilterEnvRelease = 17,
    paramVelocityAmount = 18,
    paramVelocityToCutoff = 19,
    numBuiltInSynthParamIds = 20
};

/** Calls the setter that `id` names with v (0..1) mapped onto its range; other ids do nothing.
    Takes no lock, so it may run on the audio thread between blocks. */
void applyBuiltInSynthParam (BuiltInSynth& synth, int id, float v);
