// Tuning tables the tuning tests and the tuning benchmark share: 5-limit just intonation (12
// degrees, from a root) and 19 equal steps.
#pragma once

#include "tuning/Tuning.h"

namespace TestTunings
{
inline Tuning fiveLimit()
{
    Tuning t;
    t.name = "5-limit";
    t.rootDependent = true;
    t.numIntervals = 12;
    t.centOffsets = { 0.0, 11.73, 3.91, 15.64, -13.69, -1.96, -9.78, 1.96, 13.69, -15.64, 17.60, -11.73 };
    return t;
}

inline Tuning nineteenEqual()
{
    Tuning t;
    t.name = "19-EDO";
    t.rootDependent = false;
    t.numIntervals = 19;
    t.centOffsets.assign (19, 0.0);
    return t;
}
} // namespace TestTunings
