// LFO editing from the roll (PianoRollLfoEditing.cpp, PianoRollQuickLfo.cpp): the launchers of the
// LFO dialog for a pitch, expression or lane stretch, the span menus, the bakes and the quick LFO.
#pragma once

#include "pianoroll/core/RollSteps.h"
#include "modulation/panels/LFODialog.h"

struct RollLfoCommands : RollSteps
{
    using RollSteps::RollSteps;

    void openPitchLfoDialog (int noteId, int firstPoint, int lastPoint);
    /** kind: 1 pressure, 2 slide, 3 pan; first < last index the curve's points. */
    void openExpressionLfoDialog (int noteId, int kind, int first, int last);
    void openCcLaneLfoDialog (int laneId, int first, int last);
    void showExpressionLfoMenu (int noteId, int spanIndex, int screenX, int screenY);
    void showCcLaneLfoMenu (int laneId, int spanIndex, int screenX, int screenY);
    /** The menu of an LFO span: 1 "Edit LFO" ("Edit LFO..." on lanes), 2 "Bake LFO to Points", 3 "Delete LFO". */
    static juce::PopupMenu buildLfoSpanMenu (bool lane);
    void handleExpressionLfoMenuResult (int noteId, int spanIndex, int result);
    void bakeCcLaneLfo (int laneId, int spanIndex);
    LFODialog* getLfoDialog() const noexcept;
    /** Lays the last applied pitch LFO over the selected runs of every selected note, skipping runs
        that a span already covers: one undo step. Nothing without a selection or a last LFO. */
    void quickApplyLfo();
};
