// Mouse handling: the presses of the note-tool strip at the grid's right edge (its collapse
// chevron, the join-length stepper, the eight tool buttons and the Flip split button) and of the
// Save as Pattern panel's frame. The strip's painter stores the rectangles tested here.
#include "pianoroll/core/PianoRollEditor.h"
#include "pianoroll/tools/NoteTools.h"

#include "model/NoteSequence.h"
#include "settings/UserSettings.h"
#include "pianoroll/stamps/RollStampTool.h"
#include "pianoroll/panels/RollHelpOverlay.h"
#include "pianoroll/paint/RollToolbarState.h"

#include <algorithm>

namespace
{
// The Save as Pattern panel, centred in the roll, and its name row.
constexpr float kPatternPanelWidth = 320.0f, kPatternPanelHeight = 370.0f;
constexpr float kNameRowX = 20.0f, kNameRowY = 128.0f, kNameRowWidth = 280.0f, kNameRowHeight = 24.0f;
} // namespace

bool PianoRollEditor::pressNoteToolStrip (const juce::MouseEvent& e)
{
    const auto p = pressPointOf (e);
    if (! p.left())
        return false;

    const auto at = p.position();
    const bool onHelpPanel = helpPanelOpen && helpOverlay->helpPanelTop > 0 && p.y >= static_cast<float> (helpOverlay->helpPanelTop);

    if (! onHelpPanel && toolbarState->actionToolbarToggleBounds.contains (at))
    {
        toolbarState->actionToolbarCollapsed = ! toolbarState->actionToolbarCollapsed;
        quickBarCollapsed = toolbarState->actionToolbarCollapsed;
        toolbarState->actionToolbarToggleHovered = false;
        UserSettings::instance().setQuickBarCollapsed (toolbarState->actionToolbarCollapsed);
        repaint();
        return true;
    }

    if (toolbarState->joinStepDownBounds.contains (at) || toolbarState->joinStepUpBounds.contains (at))
    {
        stepJoinLength (toolbarState->joinStepDownBounds.contains (at) ? -1 : 1);
        return true;
    }

    const bool anyNote = ! selectedNoteIds.empty() || primaryNoteId >= 0;

    for (int i = 0; i < kNumActionButtons; ++i)
    {
        if (! toolbarState->actionButtonBounds[(size_t) i].contains (at))
            continue;

        if (! anyNote && selectedPoints.empty())
            return true;

        runNoteToolButton (i, p.shift());
        repaint();
        return true;
    }

    // The main part applies the current flip; the fly-out applies the other and makes it current.
    if (toolbarState->flipButtonBounds.contains (at))
    {
        if (! anyNote)
            return true;

        flipSelection (toolbarState->flipVerticalMode);
        repaint();
        return true;
    }

    if (toolbarState->flipFlyoutBounds.contains (at))
    {
        toolbarState->flipVerticalMode = ! toolbarState->flipVerticalMode;
        flipSelection (toolbarState->flipVerticalMode);
        repaint();
        return true;
    }

    return false;
}

void PianoRollEditor::runNoteToolButton (int index, bool shift)
{
    switch (index)
    {
        case actionRamp:          showRampDialog(); break;
        case actionLfo:           openLfoDialogForSelection(); break;
        case actionStrum:         showStrumDialog(); break;
        case actionJoin:          showJoinSettingsDialog(); break;
        case actionChop:          showChopDialog (-1, -1); break;
        case actionDetunedUnison: showUnisonDialog(); break;
        case actionArpeggiate:    showArpDialog(); break;
        case actionQuantize:      NoteTools::quantizeButton (*this, shift); break;
        default: break;
    }
}

void PianoRollEditor::flipSelection (bool vertical)
{
    if (vertical)
        invertSelectedNotes();
    else
        reverseSelectedNotes();
}

void PianoRollEditor::openLfoDialogForSelection()
{
    if (selectedNoteIds.empty() && primaryNoteId >= 0)
        selectedNoteIds.insert (primaryNoteId);

    if (selectedNoteIds.empty())
        for (const auto& point : selectedPoints)
            selectedNoteIds.insert (point.first);

    if (selectedNoteIds.empty())
        return;

    const int id = *selectedNoteIds.begin();
    const auto stored = sequence->getNotes();
    const auto note = std::find_if (stored.begin(), stored.end(), [id] (const NoteData& n) { return n.id == id; });

    // A note without a curve gets its start point first, so the dialog always has two points.
    if (note != stored.end() && note->pitchPoints.size() < 2)
    {
        sequence->ensurePitchStartPoint (id);
        syncNotesFromModel();
    }

    const NoteData* local = findLocalNote (id);
    if (local == nullptr || local->pitchPoints.size() < 2)
        return;

    const int count = static_cast<int> (local->pitchPoints.size());
    const auto runs = getSelectedSegmentRuns (id);
    int first = 0, last = count - 1;

    if (! runs.empty())
    {
        first = runs.front().first;
        last = runs.front().second;
    }
    else
    {
        std::vector<int> points;
        for (const auto& [noteId, index] : selectedPoints)
            if (noteId == id)
                points.push_back (index);

        if (points.size() >= 2)
        {
            std::sort (points.begin(), points.end());
            first = points.front();
            last = points.back();
        }
    }

    lfoDialogSegmentRuns = runs;
    openPitchLfoDialog (id, first, last);
}

//==================================================================================================
void PianoRollEditor::pressSaveAsPatternPanel (const juce::MouseEvent& e)
{
    const juce::Rectangle<float> panel (static_cast<float> (getWidth()) / 2.0f - kPatternPanelWidth / 2.0f,
                                        static_cast<float> (getHeight()) / 2.0f - kPatternPanelHeight / 2.0f,
                                        kPatternPanelWidth, kPatternPanelHeight);

    if (! panel.contains (e.position))
    {
        stamp->closeSaveAsPatternPanel();
        return;
    }

    const juce::Rectangle<float> nameRow (panel.getX() + kNameRowX, panel.getY() + kNameRowY, kNameRowWidth, kNameRowHeight);

    if (nameRow.contains (e.position))
    {
        if (stamp->patternNameField != nullptr)
            stamp->patternNameField->grabKeyboardFocus();
        return;
    }

    stamp->stampPanelMouseDown (e);
}
