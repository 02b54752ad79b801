// Mouse handling: the presses of the Design panel (themes, display switches, UI scale, the Custom
// theme's colours and picker, the layout sliders, the playhead colour), the theme change that
// recolours the notes still wearing the old theme, and the openers of the Settings menu's panels.
#include "pianoroll/panels/SidePanelLayouts.h"

#include "model/NoteSequence.h"
#include "pianoroll/panels/PanelLayout.h"
#include "settings/UserSettings.h"
#include "theme/ThemeManager.h"

#include <cmath>

namespace
{
constexpr int kUiScaleChoices[] = { 100, 125, 150, 175, 200 };
constexpr int kPlayheadSlot = 6;
constexpr float kToneDeadZone = 0.05f;
constexpr std::uint32_t kPlayheadSwatches[] = { 0xFFFBBF24, 0xFFEF4444, 0xFF22C55E, 0xFF60A5FA,
                                                0xFFA78BFA, 0xFF67E8F9, 0xFFF472B6, 0xFFF1F5F9 };

/** Each colour channel divided by `factor`, alpha kept. */
juce::Colour dividedChannels (juce::Colour c, float factor)
{
    const auto channel = [factor] (juce::uint8 v) { return static_cast<juce::uint8> (static_cast<float> (v) / factor); };
    return juce::Colour (channel (c.getRed()), channel (c.getGreen()), channel (c.getBlue()), c.getAlpha());
}

std::uint32_t paletteSlot (const ThemePalette& p, int slot)
{
    const std::uint32_t colours[] = { p.background, p.header, p.accent, p.accent2, p.note, p.grid, p.playhead, p.play };
    return colours[juce::jlimit (0, 7, slot)];
}
} // namespace

void PianoRollEditor::openShortcutEditor()
{
    shortcutOverlayOpen = true;
    shortcutPageOpen = true;
    shortcutPageTab = 0;
    shortcutCapturing = false;
    shortcutPageMessage.clear();
    helpListScroll = 0.0f;
    repaint();
}

void PianoRollEditor::openDesignPanel()
{
    designPanelOpen = true;
    repaint();
}

void PianoRollEditor::openPreferencesPanel()
{
    preferencesPanelOpen = true;
    prefsScroll = 0.0f;
    repaint();
}

void PianoRollEditor::openCameraPanel()
{
    cameraPanelOpen = true;
    repaint();
}

void PianoRollEditor::closeDesignPanel()
{
    designPanelOpen = false;
    designSliderDragged = -1;
    repaint();
}

void PianoRollEditor::pressDesignPanels (const juce::MouseEvent& e)
{
    // The Note Design panel takes every press until its controls are built.
    if (designPanelOpen)
        pressDesignPanel (e.position);
}

void PianoRollEditor::applyThemeChoice (int theme)
{
    auto& themes = ThemeManager::instance();
    const auto old1 = themes.getNoteColour().getARGB(), old2 = themes.getNoteHighlightColour().getARGB();
    themes.setCurrentTheme (theme);
    applyThemeGridLook();

    const auto newA = themes.getNoteColour();
    const auto newB = dividedChannels (newA, 1.15f);
    const auto wearsOldTheme = [&] (const NoteData& n)
    {
        return ! n.hasCustomColours || n.colourA == old1 || n.colourA == old2 || n.colourB == old1 || n.colourB == old2;
    };

    const auto notes = sequence->getNotes();
    if (std::any_of (notes.begin(), notes.end(), wearsOldTheme))
    {
        sequence->pushUndoSnapshot();
        sequence->beginBatch();
        for (const auto& n : notes)
        {
            if (! wearsOldTheme (n))
                continue;
            sequence->setNoteColours (n.id, newA.getARGB(), newB.getARGB());
            sequence->setNoteUsesDefaultDesign (n.id, true);
        }
        sequence->endBatch();
    }

    if (currentNoteDesign.active && (currentNoteDesign.colourA == old1 || currentNoteDesign.colourA == old2))
    {
        currentNoteDesign.colourA = newA.getARGB();
        currentNoteDesign.colourB = themes.getNoteHighlightColour().getARGB();
    }

    designPickerHue = newA.getHue();
    designPickerSaturation = newA.getSaturation();
    designPickerBrightness = newA.getBrightness();
    playheadColour = juce::Colour (themes.getCurrentTheme().playhead);
    syncNotesFromModel();
    repaint();
    if (auto* top = getTopLevelComponent())
        top->repaint();
}

void PianoRollEditor::pressDesignPanel (juce::Point<float> at)
{
    const auto l = layoutDesignPanel();
    auto& settings = UserSettings::instance();
    auto& themes = ThemeManager::instance();

    if (l.close.contains (at) || ! l.panel.contains (at))
    {
        closeDesignPanel();
        return;
    }

    if (! l.content.contains (at))
        return;

    if (const int theme = PanelLayout::indexContaining (l.themes, at); theme >= 0)
    {
        applyThemeChoice (theme);
        return;
    }

    if (const int toggle = PanelLayout::indexContaining (l.toggles, at); toggle >= 0)
    {
        if (toggle == 0)
            cleanView = ! cleanView;
        else if (toggle == 1)
            flatBackground = ! flatBackground;
        else if (toggle == 2)
            settings.setRealisticPianoKeys (! settings.realisticPianoKeys);
        else
            settings.setPointTimeRail (! settings.pointTimeRail);
    }
    else if (const int scale = PanelLayout::indexContaining (l.scales, at); scale >= 0)
        applyUiScale (kUiScaleChoices[scale]);
    else if (const int slot = PanelLayout::indexContaining (l.slots, at); slot >= 0)
    {
        customSlot = slot;
        const juce::Colour c (paletteSlot (themes.getCurrentTheme(), slot));
        designPickerHue = c.getHue();
        designPickerSaturation = c.getSaturation();
        designPickerBrightness = c.getBrightness();
    }
    else if (const int picked = PanelLayout::indexContaining (l.picker, at); picked >= 0 && customSlot >= 0)
    {
        designSliderDragged = picked;
        const float v = PanelLayout::sliderValueAt (l.picker[(size_t) picked], at.x);
        (picked == 0 ? designPickerHue : picked == 1 ? designPickerSaturation : designPickerBrightness) = v;
        const auto colour = juce::Colour::fromHSV (designPickerHue, designPickerSaturation, designPickerBrightness, 1.0f);

        // Only the Custom theme takes single colours: the theme in use lends it its palette first.
        if (themes.getCurrentThemeIndex() != themes.getCustomThemeIndex())
        {
            themes.copyThemeToCustom (themes.getCurrentThemeIndex());
            themes.setCurrentTheme (themes.getCustomThemeIndex());
        }
        themes.setCustomColour (customSlot, colour.getARGB());
        if (customSlot == kPlayheadSlot)
            playheadColour = colour;
        if (auto* top = getTopLevelComponent())
            top->repaint();
    }
    else if (const int slider = PanelLayout::indexContaining (l.sliders, at); slider >= 0)
    {
        designSliderDragged = 3 + slider;
        const float v = PanelLayout::sliderValueAt (l.sliders[(size_t) slider], at.x);
        switch (slider)
        {
            case 0: settings.setThemeGridOpacity (themes.getCurrentTheme().name, v); break;
            case 1:
            {
                const float tone = 2.0f * v - 1.0f;
                themes.setGridTone (std::abs (tone) < kToneDeadZone ? 0.0f : tone);
                break;
            }
            case 2: noteWidthFactor = 0.02f + 1.98f * v * v; break;
            case 3: pitchPointSize = 24.0f * v; break;
            case 4: playheadOpacity = v; break;
            default: playheadThickness = 1.0f + 4.0f * v; break;
        }
    }
    else if (const int swatch = PanelLayout::indexContaining (l.swatches, at); swatch >= 0)
        playheadColour = juce::Colour (kPlayheadSwatches[swatch]);
    else
        return;

    repaint();
}
