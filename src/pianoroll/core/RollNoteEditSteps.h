// Note edits of the roll that several folders make: LFO refits, retuning, what a new note takes,
// take polish, the clipboard, the marquee selection and the selection's delete, copy and ghosting,
// and the lane copy's refresh after a lane edit.
#pragma once

#include "pianoroll/core/RollSteps.h"

struct RollNoteEditSteps : RollSteps
{
    using RollSteps::RollSteps;

    /** Moves the note's LFO spans onto the curve points they belong to and takes their end
        values from the curve again, after the curve was edited. */
    void refitNoteLfos (int noteId);
    /** With tuning snap on (and no n-EDO grid), bends the notes onto the current tuning table. */
    void retuneNote (int noteId);
    void retuneNotes (const std::set<int>& noteIds);
    /** Flat pressure, slide and pan curves at the expression defaults. */
    void applyExpressionDefaultsToNote (int noteId);
    /** Makes the note's design the current one (a pressed note lends its look to the next). */
    void adoptNoteDesign (int noteId);
    /** The 14-bit wheel that sounds the note's fine pitch plus its curve at the fraction (clamped 0..1). */
    int getNoteBendAt (int noteId, double fraction) const;
    /** The pitch grid control: a division of 2 to 128 becomes the grid, asking whether to conform
        the notes when it changed; any other value changes nothing and answers false. */
    bool choosePitchDivision (int divisions);
    /** Vibrato capture, reduction and polish of one recorded or extracted note, written back in
        place; the number of vibrato spans captured. */
    int polishTakeNote (int noteId, bool takeMode, bool captureLfos);
    void deleteSelectedNotes();
    void copySelectedNotes();
    void toggleSelectionGhosted();
    /** Adds the clipboard's notes at the marker, selected; with keepStackGroups each copy joins the
        stack group of the note it was copied from. One undo step. */
    void pasteNotes (bool keepStackGroups);
    /** The notes of the ids, starts made relative to `reference` (else to the earliest of them). */
    void copyNotesToClipboard (const std::set<int>& ids, std::optional<double> reference);
    void rebaseNotesToCurveStarts (const std::set<int>& ids);
    /** Re-renders every expression LFO span of the note over its current curve and stores them. */
    void renderExpressionLfos (int noteId);
    /** Marquee selection of the notes that are not ghosted; replaces the selection unless additive. */
    void selectInRect (float x1, float y1, float x2, float y2, bool additive);
    /** Copies the lanes when the store's lane version moved since the last copy. */
    void refreshLocalCCLanes();
};
