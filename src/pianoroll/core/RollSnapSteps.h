// The roll's grid and scale steps: beat snapping, bar and count lengths, the bend range and the
// highlighted scale (PianoRollSnapping.cpp).
#pragma once

#include "pianoroll/core/RollSteps.h"

struct RollSnapSteps : RollReadSteps
{
    using RollReadSteps::RollReadSteps;

    int getGridDivisionsPerBeat() const noexcept;
    double snapBeatToGrid (double beat) const noexcept;
    double snapBeat (double beat, bool bypass) const noexcept;
    double snapBeatNonNegative (double beat, bool bypass) const noexcept;
    double getBeatsPerBar() const noexcept;
    double getCountLengthBeats() const noexcept;
    double getBendUnitsPerSemitone() const noexcept;
    bool isPitchInScale (int note) const noexcept;
    int snapPitchToScale (int note) const noexcept;
};
