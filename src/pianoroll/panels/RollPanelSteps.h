// The side panels' own steps of the piano roll: the Set Pitch panel's apply. Declared apart from
// the roll's class so that only the panel code (and the tests) include this list.
#pragma once

#include "pianoroll/core/PianoRollEditor.h"

/** Made on the spot around the roll (`RollPanelSteps { *this }.step (...)`) and holding nothing but the
    reference: a callback that runs later captures the roll and makes a new one. */
struct RollPanelSteps
{
    PianoRollEditor& roll;

    // The Set Pitch panel.
    void applySetPitch();
};
