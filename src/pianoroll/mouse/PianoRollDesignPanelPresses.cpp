// Mouse handling: the presses of the Design panel (themes, display switches, UI scale, the Custom
// theme's colours and picker, the layout sliders, the playhead colour), the theme change that
// recolours the notes still wearing the old theme, and the openers of the Settings menu's panels.
#include "pianoroll/panels/SidePanelLayouts.h"

#include "model/NoteSequence.h"
#include "pianoroll/panels/DesignSliderTexts.h"
#include "pianoroll/panels/NoteDesignColours.h"
#include "pianoroll/panels/PanelLayout.h"
#include "settings/UserSettings.h"
#include "theme/ThemeManager.h"
#include "theme/UserThemeList.h"
#include "pianoroll/panels/RollDesignPanel.h"
#include "pianoroll/panels/RollSettingsPanels.h"
#include "pianoroll/panels/RollNoteDesignPanel.h"
#include "pianoroll/panels/RollHelpOverlay.h"
#include "pianoroll/mouse/RollMouseHandlers.h"

#include <cmath>

namespace
{
// Routes presses on the Design panel to its controls and applies what they change to the theme,
// the user settings or the roll. pressDesignPanel tests the controls in a fixed order and records
// a grabbed bar or slider in the drag flags or the slider index; dragDesignPanel reads these, at
// the press itself and on later moves, and closeDesignPanel clears them. The layout is computed
// afresh for each press and drag step. Choosing a built-in theme also recolours notes that match
// the previous one, as a single undo step.
constexpr int kUiScaleChoices[] = { 100, 125, 150, 175, 200 };
} // namespace

void PianoRollEditor::openShortcutEditor()
{
    // The overlay starts in edit mode on its first page with no key capture running, so nothing
    // carries over from its last use.
    panelFlags.shortcutOverlayOpen = true;
    helpOverlay->shortcutEditMode = true;
    helpOverlay->shortcutPage = 0;
    helpOverlay->captureActive = false;
    helpOverlay->shortcutStatus.clear();
    helpOverlay->panelScrollOffset = 0.0f;
    repaint();
}

void PianoRollEditor::openDesignPanel()
{
    panelFlags.designPanelOpen = true;
    repaint();
}

void PianoRollEditor::openPreferencesPanel()
{
    panelFlags.preferencesOpen = true;
    settingsPanels->prefsScroll = 0.0f;
    repaint();
}

void PianoRollEditor::openCameraPanel()
{
    panelFlags.cameraPanelOpen = true;
    repaint();
}

void RollDesignPanel::closeDesignPanel()
{
    roll.panelFlags.designPanelOpen = false;
    themeHueDragging = themeSaturationDragging = themeBrightnessDragging = false;
    designSliderDragged = -1;
    applyDesignHexText (false);
    // Tested before the flag is cleared below, so the cursor is reset only if the eyedropper had
    // changed it.
    if (themeEyedropperArmed)
        roll.setMouseCursor (juce::MouseCursor::NormalCursor);
    themeEyedropperArmed = false;
    roll.repaint();
}

void RollMouseHandlers::pressDesignPanels (const juce::MouseEvent& e)
{
    // With both panels open the Design panel takes the press and the Note Design panel gets none.
    if (roll.panelFlags.designPanelOpen)
        roll.designPanel->pressDesignPanel (e.position);
    else if (roll.panelFlags.noteDesignOpen)
        roll.noteDesignPanel->pressNoteDesignPanel (e);
}

void RollDesignPanel::applyThemeChoice (int theme)
{
    auto& themes = ThemeManager::instance();
    // Must be read before the theme is set: afterwards the same getters answer for the new theme,
    // and the old colours could no longer be recognised.
    const auto old1 = themes.getNoteColour().getARGB(), old2 = themes.getNoteHighlightColour().getARGB();
    themes.setCurrentTheme (theme);
    roll.applyThemeGridLook();

    const auto newA = themes.getNoteColour();
    // Notes get a second colour derived from the first, while the current design and the Note
    // Design panel below take the theme's highlight colour.
    const juce::Colour newB (NoteDesignColours::divided (newA.getARGB(), 1.15f));
    const auto wearsOldTheme = [&] (const NoteData& n)
    {
        // One match is enough, and both colours are then replaced: a note with its own first
        // colour but an old theme colour as its second loses both. Notes without custom colours
        // always qualify.
        return ! n.hasCustomColours || n.colourA == old1 || n.colourA == old2 || n.colourB == old1 || n.colourB == old2;
    };

    const auto notes = roll.sequence->getNotes();
    // Checked first so that a theme change affecting no note adds no undo step.
    if (std::any_of (notes.begin(), notes.end(), wearsOldTheme))
    {
        // One snapshot, taken before the first change, lets a single undo bring back the colours
        // of every note in the loop.
        roll.sequence->pushUndoSnapshot();
        roll.sequence->beginBatch();
        for (const auto& n : notes)
        {
            if (! wearsOldTheme (n))
                continue;
            roll.sequence->setNoteColours (n.id, newA.getARGB(), newB.getARGB());
            roll.sequence->setNoteUsesDefaultDesign (n.id, true);
        }
        roll.sequence->endBatch();
    }

    // Only the first colour decides here, unlike the test for notes.
    if (roll.noteLook.currentDesign.valid && (roll.noteLook.currentDesign.colourA == old1 || roll.noteLook.currentDesign.colourA == old2))
    {
        roll.noteLook.currentDesign.colourA = newA.getARGB();
        roll.noteLook.currentDesign.colourB = themes.getNoteHighlightColour().getARGB();
    }

    // The Note Design panel starts from the new theme's colours.
    roll.noteDesignPanel->designColourA = newA.getARGB();
    roll.noteDesignPanel->designColourB = themes.getNoteHighlightColour().getARGB();
    roll.noteDesignPanel->designHue = newA.getHue();
    roll.noteDesignPanel->designSaturation = newA.getSaturation();
    roll.noteDesignPanel->designBrightness = newA.getBrightness();
    // The roll keeps its own copy of the playhead colour, so a new theme shows there only once it
    // is copied over. This replaces a colour picked from the swatches.
    roll.displaySettings.playheadColour = juce::Colour (themes.getCurrentTheme().playhead);
    roll.syncNotesFromModel();
    roll.repaint();
    if (auto* top = roll.getTopLevelComponent())
        top->repaint();
}

void RollDesignPanel::pressDesignPanel (juce::Point<float> at)
{
    const auto l = layoutDesignPanel();
    auto& settings = UserSettings::instance();
    auto& themes = ThemeManager::instance();
    auto& saved = UserThemeList::instance();
    // Controls in the scrolling part react only inside the viewport, so one scrolled out of sight
    // cannot be hit. The close button is tested without this limit.
    const bool inView = l.viewport.contains (at);

    if (l.close.contains (at))
    {
        closeDesignPanel();
        return;
    }

    if (inView)
    {
        if (const int theme = PanelLayout::indexContaining (l.themes, at); theme >= 0)
        {
            applyThemeChoice (theme);
            return;
        }

        if (l.saveTheme.contains (at))
        {
            // A second press on the button while the entry is open keeps the text typed so far.
            if (! themeNameEntryOpen)
            {
                themeNameEntryOpen = true;
                themeNameEntryText.clear();
            }
            roll.repaint();
            return;
        }

        if (themeNameEntryOpen && l.okTheme.contains (at))
        {
            saveDesignTheme();
            return;
        }

        // Tested before the rows, so that where a delete button overlaps its row the press deletes
        // the theme instead of applying it.
        if (const int del = PanelLayout::indexContaining (l.savedDeletes, at); del >= 0)
        {
            saved.remove (del);
            roll.repaint();
            return;
        }

        if (const int row = PanelLayout::indexContaining (l.savedRows, at); row >= 0)
        {
            // Unlike applyThemeChoice, this branch neither sets note colours nor takes an undo
            // snapshot itself.
            saved.applyToCurrent (row);
            roll.displaySettings.playheadColour = juce::Colour (themes.getCurrentTheme().playhead);
            roll.syncNotesFromModel();
            roll.repaint();
            if (auto* parent = roll.getParentComponent())
                parent->repaint();
            return;
        }

        if (const int toggle = PanelLayout::indexContaining (l.toggles, at); toggle >= 0)
        {
            // The first two switches live on the roll, the others go through the user settings.
            // Any index from 3 up lands in the last branch.
            if (toggle == 0)
                roll.displaySettings.cleanView = ! roll.displaySettings.cleanView;
            else if (toggle == 1)
                roll.displaySettings.flatBackground = ! roll.displaySettings.flatBackground;
            else if (toggle == 2)
                settings.setRealisticPianoKeys (! settings.realisticPianoKeys);
            else
                settings.setPointTimeRail (! settings.pointTimeRail);
            roll.repaint();
            return;
        }

        if (const int scale = PanelLayout::indexContaining (l.scales, at); scale >= 0)
        {
            // The box's index picks the percentage, so index 2 means 150. The layout's boxes must
            // match the table in order and not outnumber it.
            RollMouseHandlers { roll }.applyUiScale (kUiScaleChoices[scale]);
            roll.repaint();
            return;
        }

        if (const int slot = PanelLayout::indexContaining (l.slots, at); slot >= 0)
        {
            themeColourSlot = slot;
            applyDesignHexText (false);
            const juce::Colour c (NoteDesignColours::paletteSlot (themes.getCurrentTheme(), slot));
            // Loads the picker with the slot's present colour, so a later drag of one bar starts
            // from it and changes only that component.
            themePickerHue = c.getHue();
            themePickerSaturation = c.getSaturation();
            themePickerBrightness = c.getBrightness();
            roll.repaint();
            return;
        }

        if (themeColourSlot >= 0 && l.hexBox.contains (at))
        {
            openDesignHexField();
            return;
        }

        if (themeColourSlot >= 0 && l.eyedropper.contains (at))
        {
            themeEyedropperArmed = ! themeEyedropperArmed;
            roll.setMouseCursor (themeEyedropperArmed ? juce::MouseCursor::CrosshairCursor : juce::MouseCursor::NormalCursor);
            roll.repaint();
            return;
        }
    }

    // Comes before the test for presses outside the panel, which would close it; an armed
    // eyedropper can therefore pick anywhere. The controls tested above still work while it is
    // armed.
    if (themeEyedropperArmed && themeColourSlot >= 0)
    {
        pickDesignColourAt (at);
        return;
    }

    applyDesignHexText (false);

    if (! l.panel.contains (at))
    {
        closeDesignPanel();
        return;
    }

    // A press on the panel's frame, outside the viewport, ends here without closing anything.
    if (! inView)
        return;

    if (const int picked = PanelLayout::indexContaining (l.pickerBars(), at); picked >= 0 && themeColourSlot >= 0)
    {
        // Exactly one flag becomes true. The drag step then runs at once, so a press without any
        // movement already sets the value.
        themeHueDragging = picked == 0;
        themeSaturationDragging = picked == 1;
        themeBrightnessDragging = picked == 2;
        dragDesignPanel (at);
    }
    else if (const int slider = PanelLayout::indexContaining (l.sliders, at); slider >= 0)
    {
        designSliderDragged = slider;
        dragDesignPanel (at);
        // Must follow the drag step, which has just written the opacity that is stored here under
        // the theme's name.
        if (slider == 0)
            settings.setThemeGridOpacity (themes.getCurrentTheme().name, roll.gridState.gridOpacity);
    }
    else if (const int swatch = PanelLayout::indexContaining (l.swatches, at); swatch >= 0)
    {
        roll.displaySettings.playheadColour = juce::Colour (NoteDesignColours::swatches[(size_t) swatch]);
        roll.repaint();
    }
}

bool RollDesignPanel::dragDesignPanel (juce::Point<float> at)
{
    const bool pickerDragged = themeHueDragging || themeSaturationDragging || themeBrightnessDragging;
    // False tells the caller that no drag of this panel is running. Once something is grabbed the
    // answer is true, even if no colour slot is chosen and nothing changes.
    if (! roll.panelFlags.designPanelOpen || (! pickerDragged && designSliderDragged < 0))
        return false;

    const auto l = layoutDesignPanel();
    if (pickerDragged)
    {
        if (themeColourSlot < 0)
            return true;
        // The same bar order as in pressDesignPanel: hue, saturation, brightness.
        const size_t bar = themeHueDragging ? 0 : themeSaturationDragging ? 1 : 2;
        const float v = PanelLayout::sliderFractionAt (l.pickerBars()[bar], at.x);
        (themeHueDragging ? themePickerHue : themeSaturationDragging ? themePickerSaturation : themePickerBrightness) = v;
        // Built from all three stored fractions, of which this step has replaced just one.
        applyCustomPaletteColour (juce::Colour::fromHSV (themePickerHue, themePickerSaturation, themePickerBrightness, 1.0f));
        return true;
    }

    const int slider = designSliderDragged;
    const float v = PanelLayout::sliderFractionAt (l.sliders[(size_t) slider], at.x);
    // The cases follow the order of the layout's slider rectangles, so the two must change
    // together. At mid-slider the point size becomes 12 and the playhead thickness 3. Grid tone
    // goes to the theme manager, the other values to the roll.
    switch (slider)
    {
        case 0: roll.gridState.gridOpacity = v; break;
        case 1: ThemeManager::instance().setGridTone (DesignSliderTexts::gridToneAt (v)); break;
        case 2: roll.displaySettings.noteWidthFactor = dragGainCurve (v); break;
        case 3: roll.displaySettings.pitchPointSize = 24.0f * v; break;
        case 4: roll.displaySettings.playheadOpacity = v; break;
        default: roll.displaySettings.playheadThickness = 1.0f + 4.0f * v; break;
    }
    roll.repaint();
    return true;
}
