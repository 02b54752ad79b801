// Edit operations: the ramp dialog's launcher, preview, Apply and Cancel, and the quick ramp.
#include "pianoroll/core/PianoRollEditor.h"
#include "pianoroll/core/RollChildren.h"

#include "model/CurveEvaluation.h"
#include "model/NoteSequence.h"
#include "pianoroll/tools/HashUnit.h"
#include "pianoroll/tools/NoteToolState.h"
#include "pianoroll/tools/NoteTools.h"
#include "pianoroll/tools/RollToolSteps.h"
#include "pianoroll/tools/RollToolCommands.h"

namespace
{
constexpr double kShortestNote = 0.001;
// Random factors from here up are treated as exactly 1, the unscaled ramp.
constexpr double kFullDepthFactor = 0.999;

// Timing is written only on request, so a ramp that does not extend the note can leave its start
// and length alone.
void writeRampedNote (NoteSequence& sequence, int id, const RampedNote& ramped, bool retime)
{
    if (retime)
        sequence.setNoteTiming (id, ramped.startBeat, ramped.lengthBeats);
    sequence.setPitchPoints (id, ramped.pitchPoints);
}

// Puts back timing as well as pitch points, since a preview may have lengthened the note. The
// roll's own notes are not synced here.
void restoreRampSnapshot (NoteSequence& sequence, const std::vector<NoteToolState::RampSnapshotEntry>& snapshot)
{
    for (const auto& entry : snapshot)
    {
        sequence.setNoteTiming (entry.noteId, entry.startBeat, entry.lengthBeats);
        sequence.setPitchPoints (entry.noteId, entry.pitchPoints);
    }
}

RampSettings dialogRamp (RampDialog& dialog)
{
    // Filled by position, so the order must match the fields of RampSettings.
    return { dialog.rampTimeBeats, dialog.extendMidi, dialog.atEnd, dialog.getShapeCanvas().getPoints() };
}

// The snapshot is emptied first, which makes any late preview return early. The flag is refreshed
// after the release because it is derived from the dialog pointer.
void closeRampDialog (PianoRollEditor& roll, NoteToolState& state)
{
    state.rampSnapshot.clear();
    releaseChildAsync (roll, state.rampDialog);
    RollToolSteps { roll }.refreshToolDialogOpen();
    roll.syncNotesFromModel();
    roll.repaint();
}
} // namespace

void RollToolCommands::showRampDialog()
{
    if (roll.noteSelection.selectedNoteIds.empty())
        return;

    auto& state = roll.getNoteToolState();
    roll.panelFlags.helpPanelOpen = false;
    // The snapshot below is built from the roll's local notes, so they must be current.
    roll.syncNotesFromModel();
    state.rampSnapshot.clear();
    for (const auto& n : roll.localNotes)
        if (roll.noteSelection.selectedNoteIds.count (n.id) != 0)
            state.rampSnapshot.push_back ({ n.id, n.pitchPoints, n.startBeat, n.lengthBeats });
    if (state.rampSnapshot.empty())
        return;

    // The first selected note stands for the whole selection in the dialog: its length, and its
    // pitch at the note's start as the base value. The ramp time is cut to that length, so 1 beat
    // becomes 0.5 for a half-beat note.
    const auto& first = state.rampSnapshot.front();
    auto dialog = std::make_unique<RampDialog>();
    dialog->noteLengthBeats = first.lengthBeats;
    dialog->rampBaseValue = first.pitchPoints.empty() ? 0.0 : pitchCurveValueAt (first.pitchPoints, 0.0);
    if (first.lengthBeats < dialog->rampTimeBeats)
        dialog->rampTimeBeats = first.lengthBeats;
    dialog->updateTimeLabel();
    dialog->firePreview();
    if (roll.tempoSource != nullptr && roll.tempoSource->load() > 0.0)
    {
        dialog->hostBpm = roll.tempoSource->load();
        // The label is made again now that the tempo is known.
        dialog->updateTimeLabel();
    }

    dialog->onPreview = [&roll = roll] (std::vector<PitchPoint>) { NoteTools::previewRamp (roll); };
    dialog->onApply = [&roll = roll] { NoteTools::commitRamp (roll); };
    dialog->onCancel = [&roll = roll] { NoteTools::cancelRamp (roll); };
    RollToolSteps { roll }.openFloatingDialog (state.rampDialog, std::move (dialog), FloatingDialogs::Placement::corner, RampDialog::kBaseWidth,
                        RampDialog::kBaseHeight, FloatingDialogs::Focus::none);
}

// Works from the snapshot each time, so previews replace one another. No undo step is taken, and
// nothing happens once the snapshot is empty or the dialog is gone.
void NoteTools::previewRamp (PianoRollEditor& roll)
{
    auto& state = roll.getNoteToolState();
    if (state.rampSnapshot.empty() || state.rampDialog == nullptr)
        return;

    auto& dialog = *state.rampDialog;
    const auto settings = dialogRamp (dialog);
    for (std::size_t i = 0; i < state.rampSnapshot.size(); ++i)
    {
        const auto& entry = state.rampSnapshot[i];
        // The random factor moves the ramp's points towards the base; Apply also scales the handle heights.
        const double k = dialog.randomDepth ? hashUnit (static_cast<std::int64_t> (i), dialog.rampSeed) : 1.0;
        auto ramped = rampNote (entry.pitchPoints, entry.startBeat, entry.lengthBeats, dialog.getDepth() / 2.0, settings,
                                k < kFullDepthFactor ? k : 1.0);
        // Every preview sets the timing, so one that extended the note is undone by the next.
        writeRampedNote (*roll.sequence, entry.noteId, ramped, true);
    }

    roll.syncNotesFromModel();
    roll.repaint();
}

// Stores the settings for the quick ramp, then restores the notes before the undo snapshot so that
// undo leads back to the state before any preview.
void NoteTools::commitRamp (PianoRollEditor& roll)
{
    auto& state = roll.getNoteToolState();
    if (state.rampDialog == nullptr)
        return;

    auto& dialog = *state.rampDialog;
    const auto settings = dialogRamp (dialog);
    roll.quickSettings.rampDepth = dialog.getDepth();
    roll.quickSettings.rampTime = settings.timeBeats;
    roll.quickSettings.rampExtend = settings.extend;
    roll.quickSettings.rampAtEnd = settings.atEnd;
    state.rampRandom = dialog.randomDepth;
    state.rampShape = settings.shape;

    restoreRampSnapshot (*roll.sequence, state.rampSnapshot);
    roll.sequence->pushUndoSnapshot();
    for (std::size_t i = 0; i < state.rampSnapshot.size(); ++i)
    {
        const auto& entry = state.rampSnapshot[i];
        // Uses the same index and seed as the preview, so each note keeps the random factor it was
        // shown with. A depth of 4 gives a half of 2, or 1 with a factor of 0.5.
        const double half = dialog.getDepth() / 2.0 * (dialog.randomDepth ? hashUnit (static_cast<std::int64_t> (i), dialog.rampSeed) : 1.0);
        // Without extension the ramp has to fit in the note, so the shorter of the two lengths
        // decides. Notes skipped here keep their restored state.
        if (! settings.extend && std::min (entry.lengthBeats, settings.timeBeats) < kShortestNote)
            continue;
        writeRampedNote (*roll.sequence, entry.noteId, rampNote (entry.pitchPoints, entry.startBeat, entry.lengthBeats, half, settings),
                        settings.extend);
    }

    closeRampDialog (roll, state);
}

// The stored quick-ramp settings are left as they were, and no undo step is needed because the
// notes end where they began.
void NoteTools::cancelRamp (PianoRollEditor& roll)
{
    auto& state = roll.getNoteToolState();
    restoreRampSnapshot (*roll.sequence, state.rampSnapshot);
    closeRampDialog (roll, state);
}

// Repeats the ramp without a dialog, using the settings kept by the last Apply. It starts from the
// notes as they stand, not from a snapshot, so each repeat builds on the one before and has its
// own undo step.
void NoteTools::reapplyRamp (PianoRollEditor& roll)
{
    if (roll.noteSelection.selectedNoteIds.empty())
        return;

    auto& state = roll.getNoteToolState();
    roll.syncNotesFromModel();
    // Until a shape has been stored, the default for the chosen end of the note is used.
    const RampSettings settings { roll.quickSettings.rampTime, roll.quickSettings.rampExtend, roll.quickSettings.rampAtEnd,
                                  state.rampShape.empty() ? defaultRampShape (roll.quickSettings.rampAtEnd) : state.rampShape };
    roll.sequence->pushUndoSnapshot();

    for (const auto& n : roll.localNotes)
    {
        // This length check holds even when extending, unlike the one in the dialog's commit.
        if (roll.noteSelection.selectedNoteIds.count (n.id) == 0 || n.lengthBeats < kShortestNote)
            continue;
        if (! settings.extend && std::min (n.lengthBeats, settings.timeBeats) < kShortestNote)
            continue;
        // The factor hangs on the note id and a fixed seed, so a note gets the same one on each
        // repeat, whatever else is selected.
        const double half = roll.quickSettings.rampDepth / 2.0 * (state.rampRandom ? hashUnit (n.id, 0) : 1.0);
        writeRampedNote (*roll.sequence, n.id, rampNote (n.pitchPoints, n.startBeat, n.lengthBeats, half, settings), settings.extend);
    }

    roll.syncNotesFromModel();
    roll.repaint();
}
