// The roll's tuning: the snap to a tuning table (PianoRollTuningGrid.cpp) and the last tuning the
// Tune dialog applied, for its repeat (tools/). Message thread only.
#pragma once

#include "tuning/Tuning.h"

struct RollTuningState
{
    bool tuneSnapOn = false;            // "tuneSnapOn"
    int tuningPresetIndex = 0;          // "tuneSnapIdx"
    double tuneSnapHz = 440.0;          // "tuneSnapHz"
    Tuning currentTuning;
    bool tuningLoaded = false;

    // The last applied tuning, for repeatLastTuning; never saved.
    bool tuningApplied = false;
    int lastTuningIndex = 0;            // into the built-in tunings followed by the user ones
    int lastTuningRoot = 0;
    double lastTuningReference = 440.0;
    bool lastTuningFixedRoot = false;
};
