// One modulation route of the built-in synthesizer, with its sources and targets.
#pragma once

enum SynthModSource
{
    modSourceMacro1 = 0,
    modSourceMacro2 = 1,
    modSourceMacro3 = 2,
    modSourceMacro4 = 3,
    modSourceVelocity = 4,
    modSourcePressure = 5,
    modSourceSlide = 6,
    modSourceFilterEnv = 7
};

enum SynthModTarget
{
    modTargetCutoff = 0,
    modTargetResonance = 1,
    modTargetDrive = 2,
    modTargetDetune = 3,
    modTargetBlend = 4,
    modTargetWidth = 5,
    modTargetLevel = 6,
    modTargetFilterMix = 7,
    numSynthModTargets = 8
};

constexpr int maxSynthModRoutes = 16;

struct SynthModRoute
{
    int source = 0;
    int target = 0;
    /** Signed amount; -1 to 1 when set through the depth setter. */
    double depth = 0.0;
    /** Bipolar: the 0..1 source value is mapped to -1..+1 before scaling. */
    bool b = false;
    bool enabled = true;
};
