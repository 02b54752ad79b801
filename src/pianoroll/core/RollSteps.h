// What every struct of the roll's steps shares: the roll it works on.
#pragma once

#include "pianoroll/core/PianoRollEditor.h"

/** Made on the spot around the roll (`RollNoteQueries { roll }.step (...)`) and holding nothing but
    the reference: a callback that runs later captures the roll and makes a new one. */
struct RollSteps
{
    explicit RollSteps (PianoRollEditor& owner) noexcept : roll (owner) {}
    /** For the read-only steps, from a const roll or a const step. */
    explicit RollSteps (const PianoRollEditor& owner) noexcept : roll (const_cast<PianoRollEditor&> (owner)) {}

    PianoRollEditor& roll;
};
