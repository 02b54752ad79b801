// Mouse handling: the presses of the note-tool strip at the grid's right edge (its collapse
// chevron, the join-length stepper, the eight tool buttons and the Flip split button) and of the
// Save as Pattern panel's frame. The strip's painter stores the rectangles tested here.
#include "pianoroll/core/PianoRollEditor.h"
#include "pianoroll/mouse/RollMouseHandlers.h"
#include "pianoroll/tools/NoteTools.h"

#include "model/NoteSequence.h"
#include "settings/UserSettings.h"
#include "pianoroll/stamps/RollStampTool.h"
#include "pianoroll/panels/RollHelpOverlay.h"
#include "pianoroll/panels/SidePanelLayouts.h"
#include "pianoroll/paint/RollToolbarState.h"
#include "pianoroll/mouse/RollLfoOverlay.h"

#include <algorithm>
#include "pianoroll/core/RollNoteQueries.h"
#include "pianoroll/paint/RollPaintCommands.h"
#include "pianoroll/tools/RollLfoCommands.h"
#include "pianoroll/tools/RollToolCommands.h"

namespace
{
// The Save as Pattern panel's name row, from the panel's corner.
constexpr float kNameRowX = 20.0f, kNameRowY = 128.0f, kNameRowWidth = 280.0f, kNameRowHeight = 24.0f;
} // namespace

// Returns true once the strip has taken the press, even where the button had nothing to act on, so
// such a press does not fall through to what lies beneath. False means that no control of the
// strip was hit.
bool RollMouseHandlers::pressNoteToolStrip (const juce::MouseEvent& e)
{
    const auto p = RollMouseHandlers::pressPointOf (e);
    if (! p.left())
        return false;

    const auto at = p.position();
    // The open Help card is painted over the tool strip: a press on it is the card's.
    if (roll.panelFlags.helpPanelOpen && roll.settingsPanels->layoutHelpPanel().panel.contains (at))
        return false;
    const bool onHelpPanel = roll.panelFlags.helpPanelOpen && roll.helpOverlay->helpPanelTop > 0 && p.y >= static_cast<float> (roll.helpOverlay->helpPanelTop);

    // A primary note counts as a selection even when the set of selected ids is empty.
    const bool anyNote = ! roll.noteSelection.selectedNoteIds.empty() || roll.noteSelection.primaryNoteId >= 0;

    if (! onHelpPanel && roll.toolbarState->actionToolbarToggleBounds.contains (at))
    {
        // A folded column's chevron offers the rows that do not fit (and collapsing).
        if (roll.toolbarState->actionToolbarFoldedFrom >= 0 && ! roll.toolbarState->actionToolbarCollapsed)
        {
            // The menu answers after this method has returned, and the editor may be gone by then.
            // The safe pointer turns null in that case, and the callback does nothing.
            juce::Component::SafePointer<PianoRollEditor> safeRoll (&roll);
            foldedActionMenu (roll.toolbarState->actionToolbarFoldedFrom, anyNote)
                .showMenuAsync (juce::PopupMenu::Options()
                                    .withTargetComponent (&roll)
                                    .withTargetScreenArea (roll.localAreaToGlobal (roll.toolbarState->actionToolbarToggleBounds.toNearestInt())),
                                [safeRoll] (int result)
                                {
                                    if (auto* r = safeRoll.getComponent())
                                        RollMouseHandlers { *r }.runFoldedAction (result);
                                });
            return true;
        }

        // The collapsed state is kept in three places: toolbarState, panelFlags and the user
        // settings. runFoldedAction writes the same three, so a change to one path has to be made
        // in the other as well.
        roll.toolbarState->actionToolbarCollapsed = ! roll.toolbarState->actionToolbarCollapsed;
        roll.panelFlags.quickBarCollapsed = roll.toolbarState->actionToolbarCollapsed;
        roll.toolbarState->actionToolbarToggleHovered = false;
        UserSettings::instance().setQuickBarCollapsed (roll.toolbarState->actionToolbarCollapsed);
        roll.repaint();
        return true;
    }

    if (roll.toolbarState->joinStepDownBounds.contains (at) || roll.toolbarState->joinStepUpBounds.contains (at))
    {
        RollPaintCommands { roll }.stepJoinLength (roll.toolbarState->joinStepDownBounds.contains (at) ? -1 : 1);
        return true;
    }

    // The index of a rectangle is also the action number in runNoteToolButton's switch, so the
    // painter's order and the action constants have to agree.
    for (int i = 0; i < kNumActionButtons; ++i)
    {
        if (! roll.toolbarState->actionButtonBounds[(size_t) i].contains (at))
            continue;

        // Selected pitch points are enough for the tool buttons, even without a selected note.
        // With neither, the press is taken but does nothing.
        if (! anyNote && roll.noteSelection.selectedPoints.empty())
            return true;

        roll.runNoteToolButton (i, p.shift());
        roll.repaint();
        return true;
    }

    // The main part applies the current flip; the fly-out applies the other and makes it current.
    if (roll.toolbarState->flipButtonBounds.contains (at))
    {
        if (! anyNote)
            return true;

        flipSelection (roll.toolbarState->flipVerticalMode);
        roll.repaint();
        return true;
    }

    if (roll.toolbarState->flipFlyoutBounds.contains (at))
    {
        // The mode is switched before the flip, so the flip just applied is also the one that the
        // main part repeats afterwards.
        roll.toolbarState->flipVerticalMode = ! roll.toolbarState->flipVerticalMode;
        flipSelection (roll.toolbarState->flipVerticalMode);
        roll.repaint();
        return true;
    }

    return false;
}

// Tool items are numbered from 1, because a popup menu reports 0 when it is dismissed: item 3 runs
// button 2. A result that matches no item returns without a repaint.
void RollMouseHandlers::runFoldedAction (int item)
{
    auto& toolbar = *roll.toolbarState;
    if (item == kFoldedCollapseItem)
    {
        toolbar.actionToolbarCollapsed = true;
        roll.panelFlags.quickBarCollapsed = true;
        UserSettings::instance().setQuickBarCollapsed (true);
    }
    else if (item == kFoldedFlipVerticalItem || item == kFoldedFlipHorizontalItem)
    {
        // As the fly-out does: the flip chosen becomes the button's.
        toolbar.flipVerticalMode = item == kFoldedFlipVerticalItem;
        flipSelection (toolbar.flipVerticalMode);
    }
    else if (item >= 1 && item <= kNumActionButtons)
    {
        // A menu choice carries no Shift state, so the button always runs in its plain form from
        // here.
        roll.runNoteToolButton (item - 1, false);
    }
    else
    {
        return;
    }

    roll.repaint();
}

// Shift matters only to Quantize; an index outside the known actions does nothing.
void PianoRollEditor::runNoteToolButton (int index, bool shift)
{
    switch (index)
    {
        case actionRamp:          RollToolCommands { *this }.showRampDialog(); break;
        case actionLfo:           RollMouseHandlers { *this }.openLfoDialogForSelection(); break;
        case actionStrum:         RollToolCommands { *this }.showStrumDialog(); break;
        case actionJoin:          RollToolCommands { *this }.showJoinSettingsDialog(); break;
        case actionChop:          RollToolCommands { *this }.showChopDialog (-1, -1); break;
        case actionDetunedUnison: RollToolCommands { *this }.showUnisonDialog(); break;
        case actionArpeggiate:    RollToolCommands { *this }.showArpDialog(); break;
        case actionQuantize:      NoteTools::quantizeButton (*this, shift); break;
        default: break;
    }
}

void RollMouseHandlers::flipSelection (bool vertical)
{
    if (vertical)
        RollToolCommands { roll }.invertSelectedNotes();
    else
        RollToolCommands { roll }.reverseSelectedNotes();
}

// The dialog works on one note. The selected ids come first, then the primary note, then the
// owners of selected points. Whichever source is used is written into selectedNoteIds, so that
// selection remains after the dialog has opened.
void RollMouseHandlers::openLfoDialogForSelection()
{
    if (roll.noteSelection.selectedNoteIds.empty() && roll.noteSelection.primaryNoteId >= 0)
        roll.noteSelection.selectedNoteIds.insert (roll.noteSelection.primaryNoteId);

    if (roll.noteSelection.selectedNoteIds.empty())
        for (const auto& point : roll.noteSelection.selectedPoints)
            roll.noteSelection.selectedNoteIds.insert (point.first);

    if (roll.noteSelection.selectedNoteIds.empty())
        return;

    const int id = *roll.noteSelection.selectedNoteIds.begin();
    // Kept in a local variable, so the iterator found in it stays valid while the model is changed
    // below.
    const auto stored = roll.sequence->getNotes();
    const auto note = std::find_if (stored.begin(), stored.end(), [id] (const NoteData& n) { return n.id == id; });

    // A note without a curve gets its start point first, so the dialog always has two points.
    if (note != stored.end() && note->pitchPoints.size() < 2)
    {
        roll.sequence->ensurePitchStartPoint (id);
        roll.syncNotesFromModel();
    }

    // Looked up only after the sync, so a start point added just now is counted. A note that still
    // has fewer than two points has no segment to modulate.
    const NoteData* local = RollNoteQueries { roll }.findLocalNote (id);
    if (local == nullptr || local->pitchPoints.size() < 2)
        return;

    const int count = static_cast<int> (local->pitchPoints.size());
    const auto runs = RollNoteQueries { roll }.getSelectedSegmentRuns (id);
    // The range defaults to the whole curve. Selected segments narrow it to their first run;
    // otherwise two or more selected points narrow it to their outermost pair. Points 5, 1 and 3
    // give 1 to 5, while a single selected point leaves the whole curve.
    int first = 0, last = count - 1;

    if (! runs.empty())
    {
        first = runs.front().first;
        last = runs.front().second;
    }
    else
    {
        std::vector<int> points;
        for (const auto& [noteId, index] : roll.noteSelection.selectedPoints)
            if (noteId == id)
                points.push_back (index);

        if (points.size() >= 2)
        {
            std::sort (points.begin(), points.end());
            first = points.front();
            last = points.back();
        }
    }

    // All runs are stored before the dialog opens, though only the first set the range. An empty
    // list is stored too, so no runs from an earlier dialog remain.
    roll.lfoOverlay->lfoDialogSegmentRuns = runs;
    RollLfoCommands { roll }.openPitchLfoDialog (id, first, last);
}

//==================================================================================================
void RollMouseHandlers::pressSaveAsPatternPanel (const juce::MouseEvent& e)
{
    // Where the panel shows: shrunk into a roll too short for it.
    const auto fit = roll.stamp->saveAsPatternFit();
    // A press outside the panel as shown closes it and does nothing more.
    const auto panel = roll.stamp->saveAsPatternPanelArea();

    if (! fit.shown (panel).contains (e.position))
    {
        roll.stamp->closeSaveAsPatternPanel();
        return;
    }

    // The row is in the panel's unshrunk coordinates, so the mouse position has to go through
    // toPanel before it is compared. The test above compares in roll coordinates and maps the
    // panel instead.
    const juce::Rectangle<float> nameRow (panel.getX() + kNameRowX, panel.getY() + kNameRowY, kNameRowWidth, kNameRowHeight);

    if (nameRow.contains (fit.toPanel (e.position)))
    {
        // A press on the name row ends here even when there is no text field to focus.
        if (roll.stamp->patternNameField != nullptr)
            roll.stamp->patternNameField->grabKeyboardFocus();
        return;
    }

    roll.stamp->stampPanelMouseDown (e);
}
