// The curve tools' own steps of the piano roll: the simplify dialog's budget, bounds and refresh.
// Declared apart from the roll's class so that only the curve code (and the tests) include this list.
#pragma once

#include "pianoroll/core/PianoRollEditor.h"

/** Made on the spot around the roll (`RollCurveSteps { *this }.step (...)`) and holding nothing but the
    reference: a callback that runs later captures the roll and makes a new one. */
struct RollCurveSteps
{
    PianoRollEditor& roll;

    // The simplify dialog.
    /** openExpressionSimplify while a pressure, slide or pan curve is being edited. */
    void refreshExpressionSimplify();
    /** The budget a new simplify dialog starts at: the remembered one when above 1 (at most
        maxPoints), else 0.75 x maxPoints rounded to even, at least 2. */
    static int initialSimplifyBudget (int maxPoints, int remembered);
    /** Where the simplify dialog sits in the roll at the current UI scale. */
    juce::Rectangle<int> simplifyDialogBounds() const;
};
