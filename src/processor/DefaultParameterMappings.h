// The bindings of a fresh instance: host parameters 0..14 drive the built-in synthesizer.
#pragma once

#include "instruments/BuiltInSynthParamId.h"

#include <array>

// Each row ties a host parameter index to a built-in synthesizer parameter id and a display name;
// the table is a compile-time constant, so it needs no start-up code.
struct DefaultParameterMapping
{
    int parameterIndex;
    int synthParamId;     // BuiltInSynthParamId
    const char* name;
};

// Change the 15 together with the rows: an extra row does not compile, while a missing one leaves
// a zeroed entry with index 0 and a null name.
inline constexpr std::array<DefaultParameterMapping, 15> defaultParameterMappings { {
    { 0, paramCutoff, "Cutoff" },
    { 1, paramResonance, "Resonance" },
    { 2, paramAttack, "Attack" },
    { 3, paramDecay, "Decay" },
    { 4, paramSustain, "Sustain" },
    { 5, paramRelease, "Release" },
    { 6, paramDetune, "Detune" },
    { 7, paramLevel, "Level" },
    { 8, paramMacro1, "Macro 1" },
    { 9, paramMacro2, "Macro 2" },
    { 10, paramMacro3, "Macro 3" },
    { 11, paramMacro4, "Macro 4" },
    { 12, paramGlide, "Glide" },
    { 13, paramVelocityAmount, "Vel Range" },
    { 14, paramVelocityToCutoff, "Vel > Cutoff" },
} };
