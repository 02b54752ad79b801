// The roll's grid and scale steps: beat snapping, bar and count lengths, the bend range and the
// highlighted scale (PianoRollSnapping.cpp).
#pragma once

#include "pianoroll/core/PianoRollEditor.h"

/** Made on the spot around the roll (`RollSnapSteps { roll }.step (...)`) and holding nothing but the
    reference: a callback that runs later captures the roll and makes a new one. */
struct RollSnapSteps
{
    explicit RollSnapSteps (PianoRollEditor& owner) noexcept : roll (owner) {}
    /** For the read-only steps, from a const roll or a const step. */
    explicit RollSnapSteps (const PianoRollEditor& owner) noexcept : roll (const_cast<PianoRollEditor&> (owner)) {}

    PianoRollEditor& roll;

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
