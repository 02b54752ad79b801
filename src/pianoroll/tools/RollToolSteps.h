// The edit tools' own steps of the piano roll: the LFO span menus and bakes, the note menu's
// commands, the tuning and the preview of a floating dialog. Declared apart from the roll's class
// so that only the tools code (and the tests) include this list.
#pragma once

#include "pianoroll/core/PianoRollEditor.h"
#include "pianoroll/core/RollChildren.h"
#include "pianoroll/tools/FloatingDialogs.h"
#include "tuning/Tuning.h"

class ScaleHighlightDialog;

/** Made on the spot around the roll (`RollToolSteps { *this }.step (...)`) and holding nothing but the
    reference: a callback that runs later captures the roll and makes a new one. */
struct RollToolSteps
{
    PianoRollEditor& roll;

    // Floating edit dialogs: one owning slot per kind on the roll. A launcher checks its
    // precondition and, for the kinds that preview, takes its snapshot; these do the rest.
    /** Ends an open dialog of the kind at once (its snapshot is the launcher's to write back first),
        stores the new one in the slot, sizes and places it and adds it on top. */
    template <typename Dialog>
    Dialog& openFloatingDialog (std::unique_ptr<Dialog>& slot, std::unique_ptr<Dialog> dialog, FloatingDialogs::Placement placement,
                                int logicalWidth, int logicalHeight, FloatingDialogs::Focus focus)
    {
        if (slot != nullptr)
        {
            roll.removeChildComponent (slot.get());
            slot.reset();
        }

        slot = std::move (dialog);
        RollToolSteps { roll }.placeFloatingDialog (*slot, placement, logicalWidth, logicalHeight, focus);
        refreshToolDialogOpen();
        return *slot;
    }

    /** The roll's tool-dialog flag follows the dialogs that animate over the notes: it is set while
        the chop, strum, join or ramp dialog, or the LFO dialog opened on a pitch curve, is open.
        Every opening and closing of one of them calls this after it has filled or emptied the slot. */
    void refreshToolDialogOpen();

    /** The commit: snapshot back, exactly one undo step, the result, snapshot cleared, the dialog
        released from inside its own callback. */
    template <typename Dialog>
    void commitFromSnapshot (std::vector<NoteData>& snapshot, const std::vector<NoteData>& result, std::unique_ptr<Dialog>& slot)
    {
        RollToolSteps { roll }.commitSnapshotEdit (snapshot, result);
        releaseChildAsync (roll, slot);
        refreshToolDialogOpen();
        roll.syncNotesFromModel();
        roll.repaint();
    }

    /** The cancel: snapshot back, cleared, dialog released; no undo step. */
    template <typename Dialog>
    void cancelFromSnapshot (std::vector<NoteData>& snapshot, std::unique_ptr<Dialog>& slot)
    {
        RollToolSteps { roll }.cancelSnapshotEdit (snapshot);
        releaseChildAsync (roll, slot);
        refreshToolDialogOpen();
        roll.syncNotesFromModel();
        roll.repaint();
    }

    ScaleHighlightDialog* getScaleHighlightDialog() const noexcept { return roll.scaleHighlightDialog.get(); }

    // The Tune dialog and the tuning of one point.
    /** Moves the point to the nearest semitone of its pitch plus that semitone's offset. */
    void retunePoint (int noteId, int pointIndex, const Tuning& tuning, int root, double referenceHz);

    // The preview of a floating edit dialog.
    /** A preview: the result (computed from the snapshot) written back by id as one publish, without
        an undo step. */
    void previewFromSnapshot (const std::vector<NoteData>& result);

    /** Opens the Tune dialog on the notes, replacing an open one; Apply pushes one undo step, runs
        the apply with (tuning, automatic root, root, reference) and remembers the tuning. */
    void openTuneDialog (std::vector<NoteData> shownNotes, std::function<void (const Tuning&, bool, int, double)> apply);

    // LFO editing from the roll: the pitch span's menu, the menu results and bakes, the close.
    void showPitchLfoMenu (int noteId, int spanIndex, int screenX, int screenY);
    void handlePitchLfoMenuResult (int noteId, int spanIndex, int result);
    void handleCcLaneLfoMenuResult (int laneId, int spanIndex, int result);
    void bakeExpressionLfo (int noteId, int spanIndex);
    /** Hides the dialog and deletes it on a later message-thread turn (never inside its callback). */
    void closeLfoDialog();
    /** Ctrl + the quick-LFO key: the dialog over the first selected pitch segment, else over the
        selected pitch points of one note; false when nothing is selected that way. */
    bool openLfoDialogForSelectedPoints();

    // The note menu's commands.
    std::set<int> selectionWithNote (int noteId) const;
    /** An unselected note becomes the only selected note and the primary one. */
    void selectNoteAlone (int noteId);
    /** Copies after the notes' extent (or at the ruler selection); linked copies share stack groups. */
    void duplicateNotes (const std::set<int>& ids, bool linked);
    void bakeChopOf (int noteId);
    /** Flattens the notes onto the copied pitch. */
    void pastePitch (const std::set<int>& ids);
    /** Each curved note becomes plain notes, one per run of one rounded pitch. */
    void convertNotesToStandardMidi (const std::set<int>& ids);
    void convertVibratoToLfo (int noteId);
    void polishTakeFromMenu (int noteId);
    void setNotesOpacity (const std::set<int>& ids, double opacity);

    // Floating edit dialogs: placing one, and committing or cancelling its snapshot edit.
    void placeFloatingDialog (juce::Component& dialog, FloatingDialogs::Placement placement, int logicalWidth,
                              int logicalHeight, FloatingDialogs::Focus focus);
    void commitSnapshotEdit (std::vector<NoteData>& snapshot, const std::vector<NoteData>& result);
    void cancelSnapshotEdit (std::vector<NoteData>& snapshot);
};
