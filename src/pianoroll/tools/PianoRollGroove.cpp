// Edit operations: the groove dialog's launcher, preview, Keep live / Bake / Apply and cancel.
#include "pianoroll/core/PianoRollEditor.h"
#include "pianoroll/core/RollChildren.h"
#include "pianoroll/mouse/RollGesture.h"

#include "model/NoteSequence.h"
#include "pianoroll/tools/NoteToolState.h"
#include "pianoroll/tools/NoteTools.h"
#include "pianoroll/tools/RollNoteToolPreviews.h"
#include "pianoroll/tools/RollToolSteps.h"

#include <algorithm>
#include <cmath>
#include <map>
#include "pianoroll/tools/RollToolCommands.h"

namespace
{
/** The notes of `notes` whose id is in `ids` (all of them when `ids` is null), assigned over those
    `into` holds, reusing their buffers. */
void assignNotesWithIds (const std::vector<NoteData>& notes, const std::set<int>* ids, std::vector<NoteData>& into)
{
    std::size_t count = 0;
    for (const auto& note : notes)
    {
        if (ids != nullptr && ids->count (note.id) == 0)
            continue;

        if (count < into.size())
            into[count] = note;
        else
            into.push_back (note);
        ++count;
    }
    // Drops what is left of a longer earlier list: with five old notes and three kept, the last
    // two go. The count never exceeds the size, so this does not grow the vector.
    into.resize (count);
}

// The same filter into a fresh vector, for callers without a buffer to reuse.
std::vector<NoteData> notesWithIds (const std::vector<NoteData>& notes, const std::set<int>* ids)
{
    std::vector<NoteData> kept;
    assignNotesWithIds (notes, ids, kept);
    return kept;
}

/** Only what a groove changes of a note. */
bool sameGrooveResult (const NoteData& a, const NoteData& b) noexcept
{
    // Exact comparison is enough here: the slightest difference simply causes the note to be
    // written again.
    return a.id == b.id && a.startBeat == b.startBeat && a.lengthBeats == b.lengthBeats && a.velocity == b.velocity;
}
} // namespace

NoteToolState& PianoRollEditor::getNoteToolState()
{
    // Created on first use, so callers can take the reference without checking for null.
    if (noteToolState == nullptr)
        noteToolState = std::make_unique<NoteToolState>();
    return *noteToolState;
}

// Takes the snapshots that preview, scope change, apply and cancel depend on, then opens the
// dialog and previews its settings. No undo step is pushed here; applyGroove does that.
void RollToolCommands::showGrooveDialog()
{
    auto& state = roll.getNoteToolState();

    // A dialog still open has its preview taken back first, notes and settings both; otherwise the
    // snapshots below would record the previewed groove as the opening state.
    if (state.grooveDialog != nullptr)
    {
        restoreGrooveSnapshot();
        roll.setGrooveSettings (roll.toolPreviews->grooveAtOpen);
    }

    roll.toolPreviews->grooveNotesAtOpen = roll.sequence->getNotes();
    roll.toolPreviews->grooveAtOpen = roll.toolPreviews->liveGrooveSettings;
    // Every preview starts again from these base notes, so successive settings do not pile up on
    // each other. Only this call passes true as the last argument; those that lay a groove on the
    // base pass false.
    state.grooveBaseNotes = roll.toolPreviews->grooveNotesAtOpen;
    applyGrooveToNotes (state.grooveBaseNotes, roll.toolPreviews->grooveAtOpen, true);

    auto dialog = std::make_unique<GrooveDialog>();
    dialog->settings = roll.toolPreviews->liveGrooveSettings;
    // Switched on in the dialog's copy only, so the first preview has a groove to show even when
    // the live one is off, while grooveAtOpen keeps the real setting.
    dialog->settings.enabled = true;
    dialog->hasNotes = ! roll.toolPreviews->grooveNotesAtOpen.empty();

    state.grooveApplyToSelection = false;
    // The selection is fixed at opening; later changes to it do not alter which notes the groove
    // reaches. Without selected notes, the primary note stands in.
    state.grooveSelectedIds = roll.noteSelection.selectedNoteIds;
    if (state.grooveSelectedIds.empty() && roll.noteSelection.primaryNoteId >= 0)
        state.grooveSelectedIds.insert (roll.noteSelection.primaryNoteId);

    const auto count = state.grooveSelectedIds.size();
    dialog->selectionAvailable = count > 0;
    dialog->applyToSelection = false;
    dialog->selectionLabel = "Selection - " + juce::String (static_cast<int> (count)) + (count == 1 ? " note" : " notes");
    dialog->anyNoteChopped = std::any_of (roll.toolPreviews->grooveNotesAtOpen.begin(), roll.toolPreviews->grooveNotesAtOpen.end(), [] (const NoteData& n) { return n.hasChop; });

    dialog->onScopeChanged = [&roll = roll] (bool toSelection) { NoteTools::changeGrooveScope (roll, toSelection); };
    dialog->onGrooveChanged = [&roll = roll] (const GrooveSettings& g) { NoteTools::previewGroove (roll, g); };
    dialog->onKeepLive = [&roll = roll] { NoteTools::applyGroove (roll, true); };
    dialog->onBake = [&roll = roll] { NoteTools::applyGroove (roll, false); };
    dialog->onCancel = [&roll = roll] { NoteTools::cancelGroove (roll); };
    roll.toolPreviews->grooveDialogOpen = true;

    auto& shown = RollToolSteps { roll }.openFloatingDialog (state.grooveDialog, std::move (dialog), FloatingDialogs::Placement::centred,
                                      GrooveDialog::kBaseWidth, GrooveDialog::kBaseHeight, FloatingDialogs::Focus::keyboard);
    NoteTools::previewGroove (roll, shown.settings);
}

// Writes the groove for the current scope into the store, touching only notes whose result differs
// from the previous step. If a slider move shifts 3 of 200 notes, 3 are replaced.
void NoteTools::previewGroove (PianoRollEditor& roll, const GrooveSettings& settings)
{
    auto& state = roll.getNoteToolState();

    // With selection scope the live groove is left alone, because it would also reach the notes
    // outside the selection.
    if (! state.grooveApplyToSelection)
        roll.setGrooveSettings (settings);

    const bool toSelection = state.grooveApplyToSelection;
    if (! state.grooveBaseNotes.empty() && (! toSelection || ! state.grooveSelectedIds.empty()))
    {
        auto& sequence = *roll.sequence;
        // Two buffers alternate between steps: `written` holds what the store received last,
        // `next` is filled with the new result.
        auto& next = state.groovePreviewNext;
        auto& written = state.groovePreviewWritten;
        assignNotesWithIds (state.grooveBaseNotes, toSelection ? &state.grooveSelectedIds : nullptr, next);
        applyGrooveToNotes (next, settings, false);

        // Any other edit since the last step (a scope change, an undo) publishes a new version;
        // then every note is written again.
        const bool storeHoldsWritten = sequence.getNotesVersion() == state.groovePreviewVersion && written.size() == next.size();
        sequence.beginBatch();
        for (std::size_t i = 0; i < next.size(); ++i)
            if (! storeHoldsWritten || ! sameGrooveResult (written[i], next[i]))
                sequence.replaceNote (next[i].id, next[i]);
        sequence.endBatch();

        // Read after the batch ends, so this step's own writes are not mistaken for someone else's
        // edit next time.
        state.groovePreviewVersion = sequence.getNotesVersion();
        // The new result becomes the reference for the next step, and the older buffer is kept for
        // reuse.
        std::swap (written, next);
    }

    roll.syncNotesFromModel();
    roll.repaint();
}

// The notes return to their opening state before the new scope is previewed; otherwise notes
// outside the selection would keep the groove from the whole-roll preview.
void NoteTools::changeGrooveScope (PianoRollEditor& roll, bool toSelection)
{
    auto& state = roll.getNoteToolState();
    state.grooveApplyToSelection = toSelection;
    RollToolCommands { roll }.restoreGrooveSnapshot();

    // Going back to the whole roll needs no counterpart, since previewGroove then sets the live
    // groove itself.
    if (toSelection)
        roll.setGrooveSettings (roll.toolPreviews->grooveAtOpen);

    if (state.grooveDialog != nullptr)
        previewGroove (roll, state.grooveDialog->settings);
}

// Must come last in apply and cancel, as it discards the snapshots they read.
void NoteTools::closeGrooveDialog (PianoRollEditor& roll, NoteToolState& state)
{
    roll.toolPreviews->grooveDialogOpen = false;
    roll.toolPreviews->grooveNotesAtOpen.clear();
    state.grooveBaseNotes.clear();
    state.groovePreviewWritten = {};
    state.groovePreviewNext = {};
    state.groovePreviewVersion = 0;
    releaseChildAsync (roll, state.grooveDialog);
    roll.syncNotesFromModel();
    roll.repaint();
}

// Maps the index of each lane point under a moved note to its new time. The result is empty when
// the lock is off or no lane is shown. Points are looked up at the old note positions, so this has
// to run before the lane itself is changed.
std::map<int, double> NoteTools::lockedLaneMoves (const PianoRollEditor& roll, std::vector<NoteData> before, const std::vector<NoteData>& after)
{
    std::map<int, double> newTimes;
    const int laneId = roll.expressionPanel.expressionLaneId;
    if (! roll.gesture->laneLock || laneId < 0)
        return newTimes;

    std::map<int, double> newStart;
    for (const auto& n : after)
        newStart[n.id] = n.startBeat;

    // Ordering by start decides who owns a point under overlapping notes, because emplace keeps
    // the first entry. If a note over 0 to 2 moves by 0.1 and one over 1 to 3 by 0.05, the point
    // at 1.5 goes to 1.6.
    std::stable_sort (before.begin(), before.end(), [] (const NoteData& a, const NoteData& b) { return a.startBeat < b.startBeat; });
    for (const auto& n : before)
    {
        const auto moved = newStart.find (n.id);
        if (moved == newStart.end())
            continue;
        const double shift = moved->second - n.startBeat;
        // A note that stays put claims no points, leaving them to a moving note that overlaps it.
        if (std::abs (shift) < 1.0e-9)
            continue;
        for (const auto& ref : roll.sequence->findCCLanePointsInRange (laneId, n.startBeat, n.startBeat + n.lengthBeats))
            newTimes.emplace (ref.pointIndex, ref.time + shift);
    }
    return newTimes;
}

void NoteTools::applyGroove (PianoRollEditor& roll, bool keepLive)
{
    auto& state = roll.getNoteToolState();
    if (state.grooveDialog == nullptr)
        return;

    // Copied, because the settings are still needed after the notes are restored and the dialog is
    // on its way out.
    const auto groove = state.grooveDialog->settings;
    const bool toSelection = state.grooveApplyToSelection;

    if (! state.grooveBaseNotes.empty() && (! toSelection || ! state.grooveSelectedIds.empty()))
    {
        // Back to the opening state first, groove included, so the one undo step returns to both.
        RollToolCommands { roll }.restoreGrooveSnapshot();
        roll.setGrooveSettings (roll.toolPreviews->grooveAtOpen);
        roll.sequence->pushUndoSnapshot();
        auto notes = notesWithIds (state.grooveBaseNotes, toSelection ? &state.grooveSelectedIds : nullptr);
        applyGrooveToNotes (notes, groove, false);
        // Shifts are measured from the notes as they stood at opening, not from the base notes,
        // since the lane points lie under the former.
        const auto laneMoves = NoteTools::lockedLaneMoves (roll, roll.toolPreviews->grooveNotesAtOpen, notes);
        FloatingDialogs::writeBackById (*roll.sequence, notes);
        NoteTools::moveLockedLanePoints (roll, laneMoves);
    }

    // With selection scope the opening groove stays in force for the roll. Otherwise keeping it
    // live stores the dialog's groove, and baking resets the setting to its defaults, leaving the
    // result in the notes alone.
    if (toSelection)
        roll.setGrooveSettings (roll.toolPreviews->grooveAtOpen);
    else
        roll.setGrooveSettings (keepLive ? groove : GrooveSettings {});

    closeGrooveDialog (roll, state);
}

void NoteTools::cancelGroove (PianoRollEditor& roll)
{
    auto& state = roll.getNoteToolState();
    // Restoring has to precede closing, which clears grooveNotesAtOpen. No undo is involved, as
    // opening pushed none.
    RollToolCommands { roll }.restoreGrooveSnapshot();
    roll.setGrooveSettings (roll.toolPreviews->grooveAtOpen);
    closeGrooveDialog (roll, state);
}
