// What a new note takes from the roll: the Note Design panel's design, the saved designs and
// expression gradients, the per-key note settings and the MPE expression defaults (the automatic
// set, which follows the last note pressed, or the manual one while mpeDefaultsMode is Manual).
// Message thread only.
#pragma once

#include "pianoroll/core/PianoRollTypes.h"
#include "processor/KeyNoteSettings.h"
#include "processor/SavedExpressionGradient.h"
#include "processor/SavedNoteDesign.h"

#include <map>
#include <vector>

struct RollNoteLook
{
    CurrentNoteDesign currentDesign;
    bool designDefault = true;                    // "autoColor"
    std::vector<SavedNoteDesign> savedDesigns;    // "SavedDesigns"
    std::vector<SavedExpressionGradient> savedGradients;       // "SavedExprGrads"
    bool exprPitchGlobal = false;                 // "exprPitchGlobal"
    std::map<int, KeyNoteSettings> keyNoteSettings;             // custom names and colours of the key column

    int mpeDefaultsMode = 0;                      // 0 auto, else the manual defaults
    double manualPressure = NoteData::defaultPressure, manualSlide = NoteData::defaultSlide, manualPan = NoteData::defaultPan;
    // Follows the last note pressed and the last expression point dragged.
    double autoPressure = NoteData::defaultPressure, autoSlide = NoteData::defaultSlide, autoPan = NoteData::defaultPan;

    /** The set a new note takes and an audition sends: the automatic one in Auto mode, else the manual one. */
    ExpressionDefaults currentExpressionDefaults() const noexcept
    {
        return mpeDefaultsMode == 0 ? ExpressionDefaults { autoPressure, autoSlide, autoPan }
                                    : ExpressionDefaults { manualPressure, manualSlide, manualPan };
    }
};
