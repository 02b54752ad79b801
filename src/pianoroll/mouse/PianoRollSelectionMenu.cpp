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
#include "pianoroll/core/RollNoteEditSteps.h"
#include "pianoroll/curves/RollCurveCommands.h"
#include "pianoroll/tools/RollToolCommands.h"
#include "pianoroll/panels/RollPanelCommands.h"

namespace
{
// The item ids of the ghost-note menu and of the selection's menu. Simplifying the shown expression
// curve and converting to standard MIDI share one id.
enum GhostNoteMenuAction { ghostNoteUnghost = 1, ghostNoteDelete = 2 };
enum SelectionMenuAction
{
    selectionDelete = 1,
    selectionArpeggiate = 2,
    selectionJoin = 3,
    selectionTune = 4,
    selectionGhostToggle = 5,
    selectionSimplifyPitch = 6,
    selectionChangeDesign = 7,
    selectionResetColour = 8,
    selectionSetPitch = 9,
    selectionUnison = 10,
    selectionFlipVertical = 11,
    selectionFlipHorizontal = 12,
    selectionStrum = 13,
    selectionCopy = 14,
    selectionCut = 15,
    selectionPaste = 16,
    selectionChop = 20,
    selectionSimplifyExpression = 21,
    // Both items can be in one menu, for instance with the Slide tab shown and a curved note
    // selected. This works because showRollMenu ignores the chosen id and each item runs its own
    // action; code that switched on the id could not tell them apart.
    selectionConvertToStandardMidi = 21,
    selectionSaveAsPattern = 25,
    selectionTimeStretch = 26
};

/** The struct a pointer to a step belongs to. */
template <typename Run> struct StepsOfRun;
// Matches a pointer to a member function that takes nothing, returns void and is not const, and
// yields its struct: &RollToolCommands::showArpDialog gives RollToolCommands. The general template
// is only declared, so a pointer of another shape does not compile.
template <typename Steps> struct StepsOfRun<void (Steps::*)()> { using type = Steps; };
template <typename Run> using StepsOf = typename StepsOfRun<Run>::type;

juce::String keyOf (ShortcutAction action)
{
    return ShortcutRegistry::instance().getKeyLabel (action);
}

// Builds an item that carries its own action. The action is taken by value and moved into the
// item, so the menu owns it after this call.
void addAction (juce::PopupMenu& menu, int id, const juce::String& text, bool enabled, std::function<void()> action)
{
    juce::PopupMenu::Item item (text);
    item.itemID = id;
    item.isEnabled = enabled;
    item.action = std::move (action);
    menu.addItem (std::move (item));
}
} // namespace

// When rollMenuShown is set, it receives the finished menu and nothing is opened here. Otherwise
// the menu opens at the mouse.
void PianoRollEditor::showRollMenu (const juce::PopupMenu& menu)
{
    if (rollMenuShown != nullptr)
    {
        rollMenuShown (menu);
        return;
    }

    // The items run their own actions; the result needs no handling.
    juce::PopupMenu shown (menu);
    // This returns before a choice is made. The actions therefore run after the function that
    // built the menu has ended, and must not refer to its local variables.
    shown.showMenuAsync (juce::PopupMenu::Options().withMousePosition());
}

juce::PopupMenu RollMouseHandlers::buildGhostNoteMenu (int ghostId)
{
    // Becomes null when the editor is deleted, which can happen while the menu is open. Every
    // action checks it before touching the roll.
    juce::Component::SafePointer<PianoRollEditor> safe (&roll);
    // One body serves both items, since both end by syncing and repainting. The ghost's id is
    // copied in, so the action does not depend on where the mouse is later.
    const auto act = [safe, ghostId] (bool unghost)
    {
        if (safe == nullptr)
            return;

        auto& target = *safe;

        if (unghost)
        {
            // The snapshot has to come before the change, or undo would return to the already
            // unghosted note.
            target.sequence->pushUndoSnapshot();
            target.sequence->setNoteGhosted (ghostId, false);
            // The unghosted note becomes the primary note and the whole selection, replacing
            // whatever was selected before.
            target.noteSelection.primaryNoteId = ghostId;
            target.noteSelection.selectedNoteIds = { ghostId };
        }
        else
        {
            removeNoteAsOneStep (*target.sequence, ghostId, target.noteSelection.primaryNoteId, target.noteSelection.selectedNoteIds);
        }

        // The roll works from its own copy of the notes, so it must be read again after the
        // sequence changed and before the repaint.
        target.syncNotesFromModel();
        target.repaint();
    };

    juce::PopupMenu menu;
    addAction (menu, ghostNoteUnghost, "Unghost Note", true, [act] { act (true); });
    addAction (menu, ghostNoteDelete, "Delete Note", true, [act] { act (false); });
    return menu;
}

// Texts, counts and enabled states are fixed while the menu is built, but the commands read the
// selection when they run. Only the clicked note's id is captured, for the design command.
juce::PopupMenu RollMouseHandlers::buildSelectionMenu (int clickedNoteId)
{
    juce::Component::SafePointer<PianoRollEditor> safe (&roll);
    // A command of a steps struct, made around the roll when chosen, since the menu outlives this call.
    const auto command = [safe] (auto run)
    {
        return [safe, run]
        {
            if (safe != nullptr)
                (StepsOf<decltype (run)> { *safe.getComponent() }.*run)();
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

    // Looks only at selected notes and notes whether at least one is a ghost and whether at least
    // one has pitch points. The first decides the ghost item's wording, the second whether the
    // conversion is offered.
    for (const auto& note : roll.localNotes)
    {
        if (roll.noteSelection.selectedNoteIds.count (note.id) == 0)
            continue;

        anyGhosted = anyGhosted || note.ghosted;
        anyCurved = anyCurved || ! note.pitchPoints.empty();
    }

    juce::PopupMenu menu;
    // Holds the menu by reference, which is fine because it is used only while this function runs.
    // It must not be captured in an action.
    const auto add = [&menu] (int id, const juce::String& text, std::function<void()> action, bool enabled = true)
    { addAction (menu, id, text, enabled, std::move (action)); };

    add (selectionDelete, "Delete " + n + " notes", [safe]
    {
        if (safe == nullptr)
            return;

        // The primary note goes with the selection's menu even when it was not among the deleted.
        RollNoteEditSteps { *safe.getComponent() }.deleteSelectedNotes();
        safe->noteSelection.primaryNoteId = -1;
    });
    add (selectionCopy, "Copy  (Ctrl+C)", command (&RollNoteEditSteps::copySelectedNotes));
    add (selectionCut, "Cut  (Ctrl+X)", handlerCommand (&RollMouseHandlers::cutSelectedNotes));
    // Disabled when the clipboard is empty at this moment; pasteClipboardNotes checks again when
    // the item is chosen.
    add (selectionPaste, "Paste  (Ctrl+V)", handlerCommand (&RollMouseHandlers::pasteClipboardNotes), ! roll.clipboards->noteClipboard.empty());
    menu.addSeparator();
    add (selectionArpeggiate, "Arpeggiate " + n + " notes", command (&RollToolCommands::showArpDialog));
    add (selectionStrum, "Strum " + n + " notes  (Ctrl+" + keyOf (ShortcutAction::strum) + ")", command (&RollToolCommands::showStrumDialog));
    add (selectionJoin, "Join " + n + " notes  (" + keyOf (ShortcutAction::quickJoin) + ")", command (&RollToolCommands::applyJoinTransitions));
    add (selectionTune, "Tune " + n + " notes  (" + keyOf (ShortcutAction::tune) + " / Ctrl+" + keyOf (ShortcutAction::tune) + ")",
         command (&RollToolCommands::showTuneDialog));
    menu.addSeparator();
    // Uses the same test as toggleSelectionGhosted, so text and effect agree: with three notes of
    // which one is a ghost, it reads "Unghost 3 notes" and clears all three.
    add (selectionGhostToggle, (anyGhosted ? "Unghost " : "Ghost ") + n + " notes", command (&RollNoteEditSteps::toggleSelectionGhosted));
    menu.addSeparator();
    add (selectionSimplifyPitch, "Simplify Pitch Points  (Ctrl+Q)", command (&RollCurveCommands::openPitchSimplify));

    // Only tabs 1 to 3 have a name in the table, which is indexed from 0: tab 2 reads entry 1,
    // "Slide". Any other tab adds no item and must not reach the lookup.
    if (roll.expressionPanel.expressionTab >= 1 && roll.expressionPanel.expressionTab <= 3)
    {
        static const char* const curveNames[] = { "Pressure", "Slide", "Pan" };
        add (selectionSimplifyExpression, "Simplify " + juce::String (curveNames[roll.expressionPanel.expressionTab - 1]) + " Points  (Ctrl+Q)",
             command (&RollCurveCommands::openExpressionSimplify));
    }

    add (selectionSetPitch, "Set Pitch...", [safe]
    {
        if (safe != nullptr)
            NoteTools::showSetPitchPrompt (*safe);
    });
    menu.addSeparator();
    add (selectionChangeDesign, "Change Design (" + n + " notes)...", [safe, clickedNoteId]
    {
        if (safe == nullptr)
            return;

        // The command gets the note that was clicked, which the selection alone would not reveal.
        RollToolCommands { *safe }.openNoteDesignFor (clickedNoteId);
    });
    add (selectionResetColour, "Reset Color", [safe]
    {
        if (safe == nullptr)
            return;

        // One snapshot is taken before the loop, so a single undo brings back the colours of the
        // whole selection.
        safe->sequence->pushUndoSnapshot();
        safe->sequence->beginBatch();

        for (const int noteId : safe->noteSelection.selectedNoteIds)
            safe->sequence->clearNoteColours (noteId);

        safe->sequence->endBatch();
        safe->syncNotesFromModel();
        safe->repaint();
    });
    menu.addSeparator();
    add (selectionUnison, "Detuned Unison...  (" + keyOf (ShortcutAction::unison) + ")", command (&RollToolCommands::showUnisonDialog));
    menu.addSeparator();
    add (selectionFlipVertical, "Flip Vertical", command (&RollToolCommands::invertSelectedNotes));
    add (selectionFlipHorizontal, "Flip Horizontal (Reverse)", command (&RollToolCommands::reverseSelectedNotes));
    add (selectionTimeStretch, "Time-Stretch (BPM match)...", command (&RollToolCommands::showTimeStretchPrompt));
    // Written as its own lambda because showChopDialog takes arguments, while the command helper
    // accepts only functions without them.
    add (selectionChop, "Chop...  (" + keyOf (ShortcutAction::chop) + ")", [safe]
    {
        if (safe != nullptr)
            RollToolCommands { *safe }.showChopDialog (-1, -1);
    });
    menu.addSeparator();
    add (selectionSaveAsPattern, "Save as Pattern...", [safe]
    {
        if (safe != nullptr)
            safe->stamp->openSaveAsPatternPanel();
    });

    // Offered only when a selected note has pitch points.
    if (anyCurved)
    {
        menu.addSeparator();
        add (selectionConvertToStandardMidi, "Convert to Standard MIDI", command (&RollToolCommands::convertSelectionToStandardMidi));
    }

    return menu;
}

//==================================================================================================
void RollNoteEditSteps::deleteSelectedNotes()
{
    // One snapshot ahead of the batch makes the deletion of several notes a single undo step.
    roll.sequence->pushUndoSnapshot();
    roll.sequence->beginBatch();

    // The loop walks the selection itself, so the set may be cleared only after it has finished.
    for (const int noteId : roll.noteSelection.selectedNoteIds)
        roll.sequence->removeNote (noteId);

    roll.sequence->endBatch();

    // The primary note is dropped only if it was deleted. With notes 3 and 7 selected, a primary
    // of 7 becomes -1 while a primary of 9 stays. Callers that want it gone regardless reset it
    // themselves.
    if (roll.noteSelection.selectedNoteIds.count (roll.noteSelection.primaryNoteId) != 0)
        roll.noteSelection.primaryNoteId = -1;

    // Points and segments are cleared with the notes, since they could refer to notes that no
    // longer exist.
    roll.noteSelection.selectedNoteIds.clear();
    roll.noteSelection.selectedPoints.clear();
    roll.noteSelection.selectedSegments.clear();
    roll.syncNotesFromModel();
    roll.repaint();
}

void RollNoteEditSteps::copySelectedNotes()
{
    // The start of the time range is passed along only if the range is shown and has a length
    // above zero. In other cases the copy gets no start beat, so a hidden or empty range has no
    // influence.
    copyNotesToClipboard (roll.noteSelection.selectedNoteIds, roll.toolbarState->timeRangeShown && roll.toolbarState->timeRangeStart < roll.toolbarState->timeRangeEnd ? std::optional<double> (roll.toolbarState->timeRangeStart)
                                                                                          : std::nullopt);
}

void RollMouseHandlers::cutSelectedNotes()
{
    // Copying must come first, because the deletion empties the selection that the copy reads.
    RollNoteEditSteps { roll }.copySelectedNotes();
    RollNoteEditSteps { roll }.deleteSelectedNotes();
    // The deletion keeps a primary note that was outside the selection; a cut clears it in every
    // case.
    roll.noteSelection.primaryNoteId = -1;
}

void RollMouseHandlers::pasteClipboardNotes()
{
    // An empty clipboard leaves the roll untouched.
    if (! roll.clipboards->noteClipboard.empty())
        RollNoteEditSteps { roll }.pasteNotes (false);
}

void RollNoteEditSteps::toggleSelectionGhosted()
{
    bool anyGhosted = false;

    // Finished before the first edit, so the decision rests on the state the notes had when the
    // command was chosen.
    for (const auto& note : roll.localNotes)
        anyGhosted = anyGhosted || (roll.noteSelection.selectedNoteIds.count (note.id) != 0 && note.ghosted);

    roll.sequence->pushUndoSnapshot();
    roll.sequence->beginBatch();

    // Every note gets the same state instead of flipping its own. A mixed selection becomes wholly
    // unghosted, and a second call then ghosts all of it.
    for (const int noteId : roll.noteSelection.selectedNoteIds)
        roll.sequence->setNoteGhosted (noteId, ! anyGhosted);

    roll.sequence->endBatch();
    roll.syncNotesFromModel();
    roll.repaint();
}

//==================================================================================================
void RollToolCommands::askSetPitchForSelection()
{
    RollPanelCommands { roll }.openSetPitchPanel ({}, roll.noteSelection.selectedNoteIds);
}
