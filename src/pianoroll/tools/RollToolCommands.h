// The note tools' commands that the menus, the toolbars and the keys start: the tool dialogs,
// the selection's transforms, the note menu's commands and the preview restores.
#pragma once

#include "pianoroll/core/RollSteps.h"

struct RollToolCommands : RollSteps
{
    using RollSteps::RollSteps;

    void showKeyboardMidiDialog();
    void showGrooveDialog();
    void showScaleHighlightDialog();
    void showArpDialog();
    void showStrumDialog();
    void applyJoinTransitions();
    void showTuneDialog();
    void showTunePointsDialog();
    /** Applies the last applied tuning again to the selected notes and the notes of selected points. */
    void repeatLastTuning();
    void showUnisonDialog();
    void showTimeStretchPrompt();
    void showChopDialog (int firstPoint, int lastPoint);
    void showRampDialog();
    void showJoinSettingsDialog();
    void showQuantizeDialog();
    /** Shift on the Quantize button: the last quantize again, or its dialog when there is none. */
    void quantizeRepeatOrOpen();
    void invertSelectedNotes();
    void reverseSelectedNotes();
    /** Asks for one pitch ("G#5", "C4 +40") and moves every pitch point of the selected notes to it. */
    void askSetPitchForSelection();
    /** Turns the selected notes into plain notes without pitch curves. */
    void convertSelectionToStandardMidi();
    /** Closes every open Visualizer window of the roll at once. */
    void closeAllVisualizers();
    void restoreQuantizeSnapshot();
    void restoreGrooveSnapshot();
    void handleNoteMenuResult (int result, const NoteMenuContext& context);
    void joinSelectedNotes();
    /** Cuts every note the stroke crosses (its body, or its drawn curve) where it crosses. */
    void sliceNotesAlongLine (float x0, float y0, float x1, float y1);
    /** Opens the Note Design panel on a note: its own colours, else the colour notes are shown in. */
    void openNoteDesignFor (int noteId);
};
