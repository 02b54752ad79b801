// Edit operations: the unison dialog: the source note leaves at opening (one undo step), each
// preview swaps in a fresh set of voices, Apply keeps them and Cancel brings the source back.
#include "pianoroll/core/PianoRollEditor.h"
#include "pianoroll/core/RollChildren.h"

#include "model/NoteSequence.h"
#include "pianoroll/tools/NoteToolState.h"
#include "pianoroll/tools/NoteTools.h"
#include "pianoroll/tools/RollToolSteps.h"
#include "pianoroll/tools/RollToolCommands.h"

namespace
{
void removeVoices (NoteSequence& sequence, std::vector<int>& voiceIds)
{
    for (const int id : voiceIds)
        sequence.removeNote (id);
    voiceIds.clear();
}

} // namespace

void NoteTools::selectOnly (PianoRollEditor& roll, const std::vector<int>& ids)
{
    roll.noteSelection.selectedNoteIds = std::set<int> (ids.begin(), ids.end());
    roll.noteSelection.primaryNoteId = ids.empty() ? -1 : ids.front();
}

void RollToolCommands::showUnisonDialog()
{
    const int sourceId = roll.noteSelection.primaryNoteId >= 0 ? roll.noteSelection.primaryNoteId : roll.noteSelection.selectedNoteIds.empty() ? -1 : *roll.noteSelection.selectedNoteIds.begin();
    if (sourceId < 0)
        return;

    auto& state = roll.getNoteToolState();
    if (state.unisonDialog != nullptr)
    {
        roll.removeChildComponent (state.unisonDialog.get());
        state.unisonDialog.reset();
    }

    state.unisonSourceId = sourceId;
    state.unisonVoiceIds.clear();

    const auto notes = roll.sequence->getNotes();
    const auto source = std::find_if (notes.begin(), notes.end(), [sourceId] (const NoteData& n) { return n.id == sourceId; });
    if (source == notes.end())
        return;

    state.unisonSource = *source;
    roll.sequence->pushUndoSnapshot();
    state.unisonUndoSerial = roll.sequence->getNewestUndoSerial();
    roll.sequence->removeNote (sourceId);

    auto dialog = std::make_unique<UnisonDialog>();
    dialog->sourceNote = state.unisonSource;
    dialog->onPreview = [&roll = roll] (std::vector<NoteData> voices)
    {
        auto& s = roll.getNoteToolState();
        // A change the dialog posted before it was closed arrives too late to count.
        if (s.unisonDialog == nullptr)
            return;
        removeVoices (*roll.sequence, s.unisonVoiceIds);
        // Without a spread there are no copies: the source itself stands in for them, so the note
        // stays in sight and Apply keeps it.
        if (voices.empty())
            s.unisonVoiceIds.push_back (roll.sequence->restoreNote (s.unisonSource));
        for (auto& voice : voices)
            s.unisonVoiceIds.push_back (roll.sequence->addNote (voice));
        NoteTools::selectOnly (roll, s.unisonVoiceIds);
        roll.syncNotesFromModel();
        roll.repaint();
    };
    dialog->onApply = [&roll = roll]
    {
        auto& s = roll.getNoteToolState();
        // The source left the store at opening: an Apply before any voice arrived keeps it.
        if (s.unisonVoiceIds.empty() && s.unisonSourceId >= 0)
            s.unisonVoiceIds.push_back (roll.sequence->restoreNote (s.unisonSource));
        NoteTools::selectOnly (roll, s.unisonVoiceIds);
        s.unisonSourceId = -1;
        s.unisonVoiceIds.clear();
        releaseChildAsync (roll, s.unisonDialog);
        roll.syncNotesFromModel();
        roll.repaint();
    };
    dialog->onCancel = [&roll = roll] { NoteTools::cancelUnison (roll); };

    auto& shown = RollToolSteps { roll }.openFloatingDialog (state.unisonDialog, std::move (dialog), FloatingDialogs::Placement::corner,
                                      UnisonDialog::kBaseWidth, UnisonDialog::kBaseHeight, FloatingDialogs::Focus::toFrontWithFocus);
    shown.rebuildPreview();
}

void NoteTools::cancelUnison (PianoRollEditor& roll)
{
    auto& state = roll.getNoteToolState();
    auto& sequence = *roll.sequence;
    removeVoices (sequence, state.unisonVoiceIds);

    // The dialog does not hold the roll: other edits may have come after the opening's entry (or
    // the opening was undone and something else done), and an undo would then take back one of
    // those and leave the source lost. Undo only the opening's own entry; otherwise the source
    // comes back as it was, under its own id, unless it is there already.
    if (sequence.undoIfNewest (state.unisonUndoSerial))
        roll.loadGrooveFromSequence();
    else if (state.unisonSourceId >= 0 && sequence.findNote (state.unisonSourceId) == nullptr)
        state.unisonSourceId = sequence.restoreNote (state.unisonSource);

    selectOnly (roll, state.unisonSourceId >= 0 ? std::vector<int> { state.unisonSourceId } : std::vector<int> {});
    state.unisonSourceId = -1;
    releaseChildAsync (roll, state.unisonDialog);
    roll.syncNotesFromModel();
    roll.repaint();
}
