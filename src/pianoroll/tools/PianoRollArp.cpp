// Edit operations: the arpeggiator's launcher and its three callbacks. The chord leaves the store
// when the dialog opens; every preview replaces the arpeggio notes in the store; Apply keeps them,
// Cancel brings the chord back. The whole operation is the one undo entry pushed at opening.
#include "pianoroll/core/PianoRollEditor.h"
#include "pianoroll/core/RollChildren.h"

#include "model/NoteSequence.h"
#include "pianoroll/tools/NoteToolState.h"
#include "pianoroll/tools/NoteTools.h"
#include "settings/UserSettings.h"
#include "tuning/panels/ArpDialog.h"

#include <algorithm>
#include <map>
#include "pianoroll/tools/RollToolCommands.h"

namespace
{
constexpr int kEdgeMargin = 10;
constexpr int kTopMargin = 30;

void removeNotes (NoteSequence& sequence, std::vector<int>& ids)
{
    sequence.beginBatch();
    for (const auto id : ids)
        sequence.removeNote (id);
    sequence.endBatch();
    ids.clear();
}

// The selection with every note id that the map renames replaced by its new id.
NoteSelection remapNoteIds (const NoteSelection& selection, const std::map<int, int>& newIds)
{
    const auto renamed = [&newIds] (int id)
    {
        const auto found = newIds.find (id);
        return found != newIds.end() ? found->second : id;
    };
    NoteSelection out;
    out.primaryNoteId = selection.primaryNoteId >= 0 ? renamed (selection.primaryNoteId) : -1;
    for (const int id : selection.selectedNoteIds)
        out.selectedNoteIds.insert (renamed (id));
    for (const auto& [id, index] : selection.selectedPoints)
        out.selectedPoints.insert ({ renamed (id), index });
    for (const auto& [id, index] : selection.selectedSegments)
        out.selectedSegments.insert ({ renamed (id), index });
    return out;
}
} // namespace

juce::Rectangle<int> NoteTools::arpDialogBounds (int rollWidth, int rollHeight, int uiScalePercent)
{
    const auto pct = juce::jlimit (100, 200, uiScalePercent);
    const int w = (int) (pct / 100.0 * ArpDialog::kBaseWidth), h = (int) (pct / 100.0 * ArpDialog::kBaseHeight);
    const int x = juce::jlimit (kEdgeMargin, std::max (kEdgeMargin, rollWidth - w - kEdgeMargin), (2 * rollWidth) / 3 - w / 2);
    const int y = juce::jlimit (kTopMargin, std::max (kTopMargin, rollHeight - h - kEdgeMargin), (rollHeight - h) / 2);
    return { x, y, w, h };
}

void RollToolCommands::showArpDialog()
{
    if (roll.noteSelection.selectedNoteIds.empty())
        return;

    auto& state = roll.getNoteToolState();

    // A dialog still open is dropped without its callbacks: its arpeggio stays as plain notes.
    if (state.arpDialog != nullptr)
    {
        roll.removeChildComponent (state.arpDialog.get());
        state.arpDialog.reset();
    }

    state.arpOriginals.clear();
    state.arpSavedSelection = roll.noteSelection;
    state.arpPreviewIds.clear();

    for (const auto& note : roll.sequence->getNotes())
        if (roll.noteSelection.selectedNoteIds.count (note.id) != 0)
            state.arpOriginals.push_back (note);

    if (state.arpOriginals.empty())
        return;

    roll.sequence->pushUndoSnapshot();
    state.arpUndoSerial = roll.sequence->getNewestUndoSerial();

    roll.sequence->beginBatch();
    for (const auto& note : state.arpOriginals)
        roll.sequence->removeNote (note.id);
    roll.sequence->endBatch();

    state.arpDialog = std::make_unique<ArpDialog>();
    auto& dialog = *state.arpDialog;
    const auto barBeats = roll.gridState.timeSigDenominator != 0 ? roll.gridState.timeSigNumerator * 4.0 / roll.gridState.timeSigDenominator : 0.0;
    dialog.barLengthBeats = barBeats > 0.0 ? barBeats : 4.0;
    dialog.sourceNotes = state.arpOriginals;
    dialog.refreshPreview();

    dialog.onPreview = [&roll = roll] (std::vector<NoteData> notes)
    {
        auto& tools = roll.getNoteToolState();
        removeNotes (*roll.sequence, tools.arpPreviewIds);

        roll.sequence->beginBatch();
        for (auto& note : notes)
            tools.arpPreviewIds.push_back (roll.sequence->addNote (std::move (note)));
        roll.sequence->endBatch();

        NoteTools::selectOnly (roll, tools.arpPreviewIds);
        roll.syncNotesFromModel();
        roll.repaint();
    };

    dialog.onApply = [&roll = roll]
    {
        auto& tools = roll.getNoteToolState();
        NoteTools::selectOnly (roll, tools.arpPreviewIds);
        tools.arpOriginals.clear();
        tools.arpSavedSelection = {};
        tools.arpPreviewIds.clear();
        releaseChildAsync (roll, tools.arpDialog);
        roll.syncNotesFromModel();
        roll.repaint();
    };

    dialog.onCancel = [&roll = roll] { NoteTools::cancelArp (roll); };

    dialog.setBounds (NoteTools::arpDialogBounds (roll.getWidth(), roll.getHeight(), UserSettings::instance().getUiScalePercent()));
    roll.addAndMakeVisible (dialog);
    roll.syncNotesFromModel();
    roll.repaint();
}

void NoteTools::cancelArp (PianoRollEditor& roll)
{
    auto& state = roll.getNoteToolState();
    auto& sequence = *roll.sequence;
    removeNotes (sequence, state.arpPreviewIds);

    // The dialog does not hold the roll: an edit made meanwhile (or after an undo of the opening)
    // would be what an undo takes back, and the chord would stay lost. Undo only the opening's own
    // entry; otherwise the chord's notes that are missing come back (under the ids the store gives
    // them, as it keeps its ids ascending) and the saved selection follows them.
    auto selection = state.arpSavedSelection;
    if (sequence.undoIfNewest (state.arpUndoSerial))
    {
        roll.loadGrooveFromSequence();
    }
    else
    {
        std::map<int, int> newIds;
        sequence.beginBatch();
        for (const auto& note : state.arpOriginals)
            if (sequence.findNote (note.id) == nullptr)
                newIds[note.id] = sequence.addNote (note);
        sequence.endBatch();
        selection = remapNoteIds (selection, newIds);
    }

    roll.noteSelection = selection;
    state.arpOriginals.clear();
    state.arpSavedSelection = {};
    releaseChildAsync (roll, state.arpDialog);
    roll.syncNotesFromModel();
    roll.repaint();
}
