// What every struct of the roll's steps shares: the roll it works on, writable or read-only.
#pragma once

#include "pianoroll/core/PianoRollEditor.h"

/** Made on the spot around the roll (`RollNoteEditSteps { roll }.step (...)`) and holding nothing but
    the reference: a callback that runs later captures the roll and makes a new one. The base of the
    structs with steps that write to the roll, so only a roll that may be written makes one. */
struct RollSteps
{
    explicit RollSteps (PianoRollEditor& owner) noexcept : roll (owner) {}

    PianoRollEditor& roll;
};

/** The base of the structs whose steps only read: made around a const roll too (the roll's const
    functions, the read-only steps), so the roll is const here and a step that writes does not compile. */
struct RollReadSteps
{
    explicit RollReadSteps (const PianoRollEditor& owner) noexcept : roll (owner) {}

    const PianoRollEditor& roll;
};
