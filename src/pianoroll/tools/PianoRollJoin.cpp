// Edit operations: joining the selected notes into one gliding note, one undo step.
#include "pianoroll/core/PianoRollEditor.h"

#include "model/NoteSequence.h"
#include "pianoroll/tools/JoinNotes.h"
#include "pianoroll/tools/NoteToolState.h"
#include "pianoroll/tools/NoteTools.h"

#include <algorithm>

void PianoRollEditor::joinSelectedNotes()
{
    if (selectedNoteIds.size() < 2)
        return;

    sequence->pushUndoSnapshot();
    const auto notes = NoteTools::selectedNotes (*this);
    const JoinTransition transition { joinLength, joinRandom, joinRandomMin, joinRandomMax, getNoteToolState().joinSeed };
    NoteData joined;
    if (! joinNotes (notes, transition, joined))
        return;

    for (const auto& n : notes)
        sequence->removeNote (n.id);

    const int newId = sequence->addNoteAt (joined.noteNumber, joined.startBeat, joined.lengthBeats);
    const auto added = sequence->getNotes();
    const auto fresh = std::find_if (added.begin(), added.end(), [newId] (const NoteData& n) { return n.id == newId; });
    if (fresh == added.end())
        return;

    // Curves that no joined note had edited keep the defaults the store gave the new note.
    auto content = *fresh;
    const auto pitch = joined.pitchPoints;
    if (joined.pressureEdited) { content.pressurePoints = joined.pressurePoints; content.pressureEdited = true; }
    if (joined.slideEdited) { content.slidePoints = joined.slidePoints; content.slideEdited = true; }
    if (joined.panEdited) { content.panPoints = joined.panPoints; content.panEdited = true; }
    content.lfoSpans = joined.lfoSpans;
    content.velocity = joined.velocity;
    content.releaseVelocity = joined.releaseVelocity;
    content.hasCustomColours = joined.hasCustomColours;
    content.colourA = joined.colourA;
    content.colourB = joined.colourB;
    content.lineWidth = joined.lineWidth;
    content.hasPointColour = joined.hasPointColour;
    content.pointColour = joined.pointColour;
    content.expressionColourMode = joined.expressionColourMode;
    content.expressionGradient = joined.expressionGradient;
    content.gradientStops = joined.gradientStops;
    content.exprCCLane = joined.exprCCLane;
    sequence->replaceNote (newId, content);
    sequence->setPitchPoints (newId, pitch);
    if (! content.lfoSpans.empty())
        refitNoteLfos (newId);

    NoteTools::selectOnly (*this, { newId });
    repaint();
}

void PianoRollEditor::applyJoinTransitions()
{
    joinSelectedNotes();
    syncNotesFromModel();
}

void PianoRollEditor::showJoinSettingsDialog()
{
    auto& state = getNoteToolState();
    auto dialog = std::make_unique<JoinSettingsDialog> (&joinLength);
    dialog->canJoin = ! selectedNoteIds.empty();

    const auto takeRange = [this]
    {
        if (auto* d = getNoteToolState().joinSettingsDialog.get())
        {
            joinRandom = d->randomize;
            joinRandomMin = d->minLength;
            joinRandomMax = d->maxLength;
        }
    };

    dialog->onJoin = [this, takeRange]
    {
        takeRange();
        if (joinRandom)
            getNoteToolState().joinSeed = ToolDialogFrame::nextSeed();
        if (selectedNoteIds.empty() && primaryNoteId >= 0)
            selectedNoteIds.insert (primaryNoteId);
        if (selectedNoteIds.size() < 2)
            return;
        joinSelectedNotes();
        syncNotesFromModel();
        repaint();
    };
    dialog->onDone = [this, takeRange]
    {
        takeRange();
        juce::Component::SafePointer<PianoRollEditor> safe (this);
        juce::MessageManager::callAsync ([safe]
        {
            if (safe == nullptr)
                return;
            auto& slot = safe->getNoteToolState().joinSettingsDialog;
            if (slot == nullptr)
                return;
            safe->removeChildComponent (slot.get());
            slot.reset();
            safe->repaint();
        });
    };

    auto& shown = openFloatingDialog (state.joinSettingsDialog, std::move (dialog), FloatingDialogs::Placement::corner,
                                      JoinSettingsDialog::kBaseWidth, JoinSettingsDialog::kBaseHeight, FloatingDialogs::Focus::none);
    shown.resized();
}
