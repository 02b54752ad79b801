// Mouse handling: the menus a right press opens in the note area: the ghost-note menu and the
// context menu of a selection of notes, with the selection commands that only these menus run
// (delete, copy, cut, paste, ghost, reset colour). Every item carries its own action.
#include "pianoroll/core/PianoRollEditor.h"
#include "pianoroll/mouse/RollMouseHandlers.h"
#include "pianoroll/stamps/RollStampTool.h"

#include "model/NoteSequence.h"
#include "pianoroll/mouse/NoteRemoval.h"
#include "settings/ShortcutRegistry.h"
#include "pianoroll/paint/RollToolbarState.h"
#include "pianoroll/core/RollClipboards.h"
#include "pianoroll/tools/NoteTools.h"

#include <algorithm>
#include <limits>

namespace
{
juce::String keyOf (ShortcutAction action)
{
    return ShortcutRegistry::instance().getKeyLabel (action);
}

void addAction (juce::PopupMenu& menu, int id, const juce::String& text, bool enabled, std::function<void()> action)
{
    juce::PopupMenu::Item item (text);
    item.itemID = id;
    item.isEnabled = enabled;
    item.action = std::move (action);
    menu.addItem (std::move (item));
}
} // namespace

void PianoRollEditor::showRollMenu (const juce::PopupMenu& menu)
{
    if (rollMenuShown != nullptr)
    {
        rollMenuShown (menu);
        return;
    }

    // The items run their own actions; the result needs no handling.
    juce::PopupMenu shown (menu);
    shown.showMenuAsync (juce::PopupMenu::Options().withMousePosition());
}

juce::PopupMenu RollMouseHandlers::buildGhostNoteMenu (int ghostId)
{
    juce::Component::SafePointer<PianoRollEditor> safe (&roll);
    const auto act = [safe, ghostId] (bool unghost)
    {
        if (safe == nullptr)
            return;

        auto& roll = *safe;

        if (unghost)
        {
            roll.sequence->pushUndoSnapshot();
            roll.sequence->setNoteGhosted (ghostId, false);
            roll.noteSelection.primaryNoteId = ghostId;
            roll.noteSelection.selectedNoteIds = { ghostId };
        }
        else
        {
            removeNoteAsOneStep (*roll.sequence, ghostId, roll.noteSelection.primaryNoteId, roll.noteSelection.selectedNoteIds);
        }

        roll.syncNotesFromModel();
        roll.repaint();
    };

    juce::PopupMenu menu;
    addAction (menu, 1, "Unghost Note", true, [act] { act (true); });
    addAction (menu, 2, "Delete Note", true, [act] { act (false); });
    return menu;
}

juce::PopupMenu RollMouseHandlers::buildSelectionMenu (int targetNote)
{
    juce::Component::SafePointer<PianoRollEditor> safe (&roll);
    const auto command = [safe] (void (PianoRollEditor::*run)())
    {
        return [safe, run]
        {
            if (safe != nullptr)
                (safe.getComponent()->*run)();
        };
    };
    // The mouse code's own commands: made around the roll when chosen, since the menu outlives this call.
    const auto handlerCommand = [safe] (void (RollMouseHandlers::*run)())
    {
        return [safe, run]
        {
            if (safe != nullptr)
                (RollMouseHandlers { *safe.getComponent() }.*run)();
        };
    };

    const juce::String n (static_cast<int> (roll.noteSelection.selectedNoteIds.size()));
    bool anyGhosted = false, anyCurved = false;

    for (const auto& note : roll.localNotes)
    {
        if (roll.noteSelection.selectedNoteIds.count (note.id) == 0)
            continue;

        anyGhosted = anyGhosted || note.ghosted;
        anyCurved = anyCurved || ! note.pitchPoints.empty();
    }

    juce::PopupMenu menu;
    int id = 0;
    const auto add = [&menu, &id] (const juce::String& text, std::function<void()> action, bool enabled = true)
    { addAction (menu, ++id, text, enabled, std::move (action)); };

    add ("Delete " + n + " notes", command (&PianoRollEditor::deleteSelectedNotes));
    add ("Copy  (Ctrl+C)", command (&PianoRollEditor::copySelectedNotes));
    add ("Cut  (Ctrl+X)", handlerCommand (&RollMouseHandlers::cutSelectedNotes));
    add ("Paste  (Ctrl+V)", handlerCommand (&RollMouseHandlers::pasteClipboardNotes), ! roll.clipboards->noteClipboard.empty());
    menu.addSeparator();
    add ("Arpeggiate " + n + " notes", command (&PianoRollEditor::showArpDialog));
    add ("Strum " + n + " notes  (Ctrl+" + keyOf (ShortcutAction::strum) + ")", command (&PianoRollEditor::showStrumDialog));
    add ("Join " + n + " notes  (" + keyOf (ShortcutAction::quickJoin) + ")", command (&PianoRollEditor::applyJoinTransitions));
    add ("Tune " + n + " notes  (" + keyOf (ShortcutAction::tune) + " / Ctrl+" + keyOf (ShortcutAction::tune) + ")",
         command (&PianoRollEditor::showTuneDialog));
    menu.addSeparator();
    add ((anyGhosted ? "Unghost " : "Ghost ") + n + " notes", command (&PianoRollEditor::toggleSelectionGhosted));
    menu.addSeparator();
    add ("Simplify Pitch Points  (Ctrl+Q)", command (&PianoRollEditor::openPitchSimplify));

    if (roll.expressionPanel.expressionTab >= 1 && roll.expressionPanel.expressionTab <= 3)
    {
        static const char* const curveNames[] = { "Pressure", "Slide", "Pan" };
        add ("Simplify " + juce::String (curveNames[roll.expressionPanel.expressionTab - 1]) + " Points  (Ctrl+Q)",
             command (&PianoRollEditor::openExpressionSimplify));
    }

    add ("Set Pitch...", [safe]
    {
        if (safe != nullptr)
            NoteTools::showSetPitchPrompt (*safe);
    });
    menu.addSeparator();
    add ("Change Design (" + n + " notes)...", [safe, targetNote]
    {
        if (safe == nullptr)
            return;

        safe->openNoteDesignFor (targetNote);
    });
    add ("Reset Color", [safe]
    {
        if (safe == nullptr)
            return;

        safe->sequence->pushUndoSnapshot();
        safe->sequence->beginBatch();

        for (const int noteId : safe->noteSelection.selectedNoteIds)
            safe->sequence->clearNoteColours (noteId);

        safe->sequence->endBatch();
        safe->syncNotesFromModel();
        safe->repaint();
    });
    menu.addSeparator();
    add ("Detuned Unison...  (" + keyOf (ShortcutAction::unison) + ")", command (&PianoRollEditor::showUnisonDialog));
    menu.addSeparator();
    add ("Flip Vertical", command (&PianoRollEditor::invertSelectedNotes));
    add ("Flip Horizontal (Reverse)", command (&PianoRollEditor::reverseSelectedNotes));
    add ("Time-Stretch (BPM match)...", command (&PianoRollEditor::showTimeStretchPrompt));
    add ("Chop...  (" + keyOf (ShortcutAction::chop) + ")", [safe]
    {
        if (safe != nullptr)
            safe->showChopDialog (-1, -1);
    });
    menu.addSeparator();
    add ("Save as Pattern...", [safe]
    {
        if (safe != nullptr)
            safe->stamp->openSaveAsPatternPanel();
    });

    if (anyCurved)
    {
        menu.addSeparator();
        add ("Convert to Standard MIDI", command (&PianoRollEditor::convertSelectionToStandardMidi));
    }

    return menu;
}

//==================================================================================================
void PianoRollEditor::deleteSelectedNotes()
{
    sequence->pushUndoSnapshot();
    sequence->beginBatch();

    for (const int noteId : noteSelection.selectedNoteIds)
        sequence->removeNote (noteId);

    sequence->endBatch();

    if (noteSelection.selectedNoteIds.count (noteSelection.primaryNoteId) != 0)
        noteSelection.primaryNoteId = -1;

    noteSelection.selectedNoteIds.clear();
    noteSelection.selectedPoints.clear();
    noteSelection.selectedSegments.clear();
    syncNotesFromModel();
    repaint();
}

void PianoRollEditor::copySelectedNotes()
{
    copyNotesToClipboard (noteSelection.selectedNoteIds, toolbarState->timeRangeShown && toolbarState->timeRangeStart < toolbarState->timeRangeEnd ? std::optional<double> (toolbarState->timeRangeStart)
                                                                                          : std::nullopt);
}

void RollMouseHandlers::cutSelectedNotes()
{
    roll.copySelectedNotes();
    roll.deleteSelectedNotes();
    roll.noteSelection.primaryNoteId = -1;
}

void RollMouseHandlers::pasteClipboardNotes()
{
    if (! roll.clipboards->noteClipboard.empty())
        roll.pasteNotes (false);
}

void PianoRollEditor::toggleSelectionGhosted()
{
    bool anyGhosted = false;

    for (const auto& note : localNotes)
        anyGhosted = anyGhosted || (noteSelection.selectedNoteIds.count (note.id) != 0 && note.ghosted);

    sequence->pushUndoSnapshot();
    sequence->beginBatch();

    for (const int noteId : noteSelection.selectedNoteIds)
        sequence->setNoteGhosted (noteId, ! anyGhosted);

    sequence->endBatch();
    syncNotesFromModel();
    repaint();
}

//==================================================================================================
void PianoRollEditor::askSetPitchForSelection()
{
    openSetPitchPanel ({}, noteSelection.selectedNoteIds);
}
