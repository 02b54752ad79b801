// Edit operations: the unison dialog: the source note leaves at opening (one undo step), each
// preview swaps in a fresh set of voices, Apply keeps them and Cancel brings the source back.
#include "pianoroll/core/PianoRollEditor.h"

#include "model/NoteSequence.h"
#include "pianoroll/tools/NoteToolState.h"
#include "pianoroll/tools/NoteTools.h"
#include "pianoroll/tools/RollToolSteps.h"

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

void PianoRollEditor::showUnisonDialog()
{
    const int sourceId = noteSelection.primaryNoteId >= 0 ? noteSelection.primaryNoteId : noteSelection.selectedNoteIds.empty() ? -1 : *noteSelection.selectedNoteIds.begin();
    if (sourceId < 0)
        return;

    auto& state = getNoteToolState();
    if (state.unisonDialog != nullptr)
    {
        removeChildComponent (state.unisonDialog.get());
        state.unisonDialog.reset();
    }

    state.unisonSourceId = sourceId;
    state.unisonVoiceIds.clear();

    const auto notes = sequence->getNotes();
    const auto source = std::find_if (notes.begin(), notes.end(), [sourceId] (const NoteData& n) { return n.id == sourceId; });
    if (source == notes.end())
        return;

    state.unisonSource = *source;
    sequence->pushUndoSnapshot();
    state.unisonUndoDepth = sequence->getUndoCount();
    sequence->removeNote (sourceId);

    auto dialog = std::make_unique<UnisonDialog>();
    dialog->sourceNote = state.unisonSource;
    dialog->onPreview = [this] (std::vector<NoteData> voices)
    {
        auto& s = getNoteToolState();
        // A change the dialog posted before it was closed arrives too late to count.
        if (s.unisonDialog == nullptr)
            return;
        removeVoices (*sequence, s.unisonVoiceIds);
        for (auto& voice : voices)
            s.unisonVoiceIds.push_back (sequence->addNote (voice));
        NoteTools::selectOnly (*this, s.unisonVoiceIds);
        syncNotesFromModel();
        repaint();
    };
    dialog->onApply = [this]
    {
        auto& s = getNoteToolState();
        NoteTools::selectOnly (*this, s.unisonVoiceIds);
        s.unisonSourceId = -1;
        s.unisonVoiceIds.clear();
        releaseChildAsync (s.unisonDialog);
        syncNotesFromModel();
        repaint();
    };
    dialog->onCancel = [this] { NoteTools::cancelUnison (*this); };

    auto& shown = RollToolSteps { *this }.openFloatingDialog (state.unisonDialog, std::move (dialog), FloatingDialogs::Placement::corner,
                                      UnisonDialog::kBaseWidth, UnisonDialog::kBaseHeight, FloatingDialogs::Focus::toFrontWithFocus);
    shown.rebuildPreview();
}

void NoteTools::cancelUnison (PianoRollEditor& roll)
{
    auto& state = roll.getNoteToolState();
    auto& sequence = *roll.sequence;
    removeVoices (sequence, state.unisonVoiceIds);

    // The dialog does not hold the roll: other edits may have come after the opening's entry, and
    // an undo would then take back one of those and leave the source lost. Undo only while the
    // opening's entry is surely the newest (a full history no longer tells); otherwise the source
    // comes back as it was, under its own id.
    const bool openingEntryNewest = sequence.getUndoCount() == state.unisonUndoDepth
                                    && state.unisonUndoDepth < NoteSequence::maxUndoEntries;
    if (openingEntryNewest && sequence.canUndo())
    {
        sequence.undo();
        roll.loadGrooveFromSequence();
    }
    else if (state.unisonSourceId >= 0)
    {
        state.unisonSourceId = sequence.restoreNote (state.unisonSource);
    }

    selectOnly (roll, state.unisonSourceId >= 0 ? std::vector<int> { state.unisonSourceId } : std::vector<int> {});
    state.unisonSourceId = -1;
    roll.releaseChildAsync (state.unisonDialog);
    roll.syncNotesFromModel();
    roll.repaint();
}
