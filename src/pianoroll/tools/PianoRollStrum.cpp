// Edit operations: the strum dialog's launcher, preview, Apply and Cancel, and the quick strum.
#include "pianoroll/core/PianoRollEditor.h"
#include "pianoroll/core/RollChildren.h"

#include "model/NoteSequence.h"
#include "pianoroll/tools/NoteToolState.h"
#include "pianoroll/tools/NoteTools.h"
#include "pianoroll/tools/RollToolSteps.h"
#include "pianoroll/tools/RollToolCommands.h"

namespace
{
// Strums the selected notes, either at once from stored settings or through a dialog with a live
// preview. Opening the dialog copies the selected notes into the note tool state, and its preview,
// Apply and Cancel each write those copies back first, so a strum starts from the notes as they
// were at opening. Apply also stores the dialog's choices in the roll's quick settings and the
// tool state, which is where the quick strum reads them. After the sequence changes, the roll's
// local notes are synced, because the strum is given those as its input.
StrumSettings storedStrum (const PianoRollEditor& roll, const NoteToolState& state)
{
    return { roll.quickSettings.strumAmount, roll.quickSettings.strumDirection, roll.quickSettings.strumKeep, state.strumCurve, state.strumSeed };
}

// Writes the notes back as they were at opening, by id: curves, ends and all. A note deleted
// meanwhile stays deleted.
void restoreStrumSnapshot (NoteSequence& sequence, const std::vector<NoteData>& originals)
{
    sequence.beginBatch();
    for (const auto& n : originals)
        sequence.replaceNote (n.id, n);
    sequence.endBatch();
}

// Direction 0 gives up, 1 gives down and every other value random. End mode 0 alone sets the flag
// that keeps the ends.
StrumSettings dialogStrum (const StrumDialog& dialog)
{
    const int direction = dialog.direction == 0 ? strumUp : dialog.direction == 1 ? strumDown : strumRandom;
    return { dialog.amountBeats, direction, dialog.endMode == 0, dialog.getCurvePoints(), dialog.strumSeed };
}
} // namespace

void NoteTools::applyStrum (PianoRollEditor& roll)
{
    if (roll.noteSelection.selectedNoteIds.empty())
        return;

    auto& state = roll.getNoteToolState();
    roll.syncNotesFromModel();
    roll.sequence->pushUndoSnapshot();
    // Only the random direction draws a new seed, and it must do so before the settings are read
    // below; up and down leave the stored seed alone.
    if (roll.quickSettings.strumDirection == strumRandom)
        state.strumSeed = ToolDialogFrame::nextSeed();
    strumChords (*roll.sequence, roll.localNotes, roll.noteSelection.selectedNoteIds, storedStrum (roll, state));
    roll.syncNotesFromModel();
    roll.repaint();
}

void RollToolCommands::showStrumDialog()
{
    if (roll.noteSelection.selectedNoteIds.empty())
        return;

    auto& state = roll.getNoteToolState();
    roll.panelFlags.helpPanelOpen = false;
    // An open dialog goes without its callbacks, even when no new one opens below.
    if (state.strumDialog != nullptr)
    {
        roll.removeChildComponent (state.strumDialog.get());
        state.strumDialog.reset();
        RollToolSteps { roll }.refreshToolDialogOpen();
    }
    roll.syncNotesFromModel();
    state.strumSnapshot.clear();
    state.strumOriginals.clear();
    for (const auto& n : roll.localNotes)
        if (roll.noteSelection.selectedNoteIds.count (n.id) != 0)
        {
            state.strumSnapshot.push_back ({ n.id, n.startBeat, n.lengthBeats });
            state.strumOriginals.push_back (n);
        }
    // The selection may hold ids that match no local note; then nothing opens.
    if (state.strumSnapshot.empty())
        return;

    auto dialog = std::make_unique<StrumDialog>();
    // Without a positive tempo the dialog keeps its own default.
    if (roll.tempoSource != nullptr && roll.tempoSource->load() > 0.0)
    {
        dialog->hostBpm = roll.tempoSource->load();
        dialog->updateAmountLabel();
    }

    dialog->onPreview = [&roll = roll]
    {
        auto& s = roll.getNoteToolState();
        if (s.strumSnapshot.empty() || s.strumDialog == nullptr)
            return;
        // Going back to the originals keeps previews from adding up: a note moved from beat 4 to
        // 4.1 returns to 4 before the next strum.
        restoreStrumSnapshot (*roll.sequence, s.strumOriginals);
        roll.syncNotesFromModel();
        strumChords (*roll.sequence, roll.localNotes, roll.noteSelection.selectedNoteIds, dialogStrum (*s.strumDialog));
        roll.syncNotesFromModel();
        roll.repaint();
    };
    dialog->onApply = [&roll = roll]
    {
        auto& s = roll.getNoteToolState();
        if (s.strumDialog == nullptr)
            return;
        const auto chosen = dialogStrum (*s.strumDialog);
        roll.quickSettings.strumDirection = chosen.direction;
        roll.quickSettings.strumAmount = chosen.amount;
        roll.quickSettings.strumKeep = chosen.keepEnds;
        s.strumCurve = chosen.timingCurve;
        s.strumSeed = chosen.seed;
        s.strumConfigured = true;

        // The preview is taken back before the undo snapshot, so undoing lands on the notes from
        // before the dialog and not on the last preview.
        restoreStrumSnapshot (*roll.sequence, s.strumOriginals);
        roll.sequence->pushUndoSnapshot();
        roll.syncNotesFromModel();
        strumChords (*roll.sequence, roll.localNotes, roll.noteSelection.selectedNoteIds, chosen);
        // With the snapshot empty, a preview that still arrives returns at its first check.
        s.strumSnapshot.clear();
        s.strumOriginals.clear();
        releaseChildAsync (roll, s.strumDialog);
        RollToolSteps { roll }.refreshToolDialogOpen();
        roll.syncNotesFromModel();
        roll.repaint();
    };
    dialog->onCancel = [&roll = roll]
    {
        auto& s = roll.getNoteToolState();
        // Previews push no undo entry, so writing the originals back is all that Cancel has to
        // reverse.
        restoreStrumSnapshot (*roll.sequence, s.strumOriginals);
        s.strumSnapshot.clear();
        s.strumOriginals.clear();
        releaseChildAsync (roll, s.strumDialog);
        RollToolSteps { roll }.refreshToolDialogOpen();
        roll.syncNotesFromModel();
        roll.repaint();
    };

    RollToolSteps { roll }.openFloatingDialog (state.strumDialog, std::move (dialog), FloatingDialogs::Placement::corner, StrumDialog::kBaseWidth,
                        StrumDialog::kBaseHeight, FloatingDialogs::Focus::toFrontWithFocus);
}
