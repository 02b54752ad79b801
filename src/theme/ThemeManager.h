#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <memory>
#include <vector>

/** One colour palette of the editor. Colours are 0xAARRGGBB. */
struct ThemePalette
{
    juce::String name;
    std::uint32_t background = 0;
    std::uint32_t header = 0;
    std::uint32_t accent = 0;
    std::uint32_t accent2 = 0;
    std::uint32_t note = 0;
    std::uint32_t grid = 0;
    std::uint32_t playhead = 0;
    std::uint32_t play = 0;
    float gridOpacity = 0.0f;

    /** True when the background's brightest channel is above half scale. */
    bool isLight() const;
};

/** The process-wide colour theme: twelve fixed palettes, the user-editable "Custom" palette last,
    the selection and a live grid tone.

    Threading: no lock. The message thread paints with it and edits it; the host's state save and
    restore read and write it. Colours are read at paint time and never cached, so one selection
    colours every open instance of the process. */
class ThemeManager
{
public:
    static constexpr int kNumThemes = 13;
    static constexpr int kNumCustomColourSlots = 8;

    static ThemeManager& instance();

    int getCurrentThemeIndex() const noexcept { return currentIndex; }
    const ThemePalette& getCurrentTheme() const noexcept;
    int getCustomThemeIndex() const noexcept { return kNumThemes - 1; }
    const std::vector<ThemePalette>& getThemes() const noexcept { return themes; }
    float getGridTone() const noexcept { return gridTone; }

    juce::Colour getBackgroundColour() const;
    juce::Colour getAccentColour() const;
    juce::Colour getAccent2Colour() const;
    juce::Colour getNoteColour() const;

    // Colours derived from the selected palette on every call.
    juce::Colour getPanelColour() const;
    juce::Colour getBorderColour() const;
    juce::Colour getInsetColour() const;
    juce::Colour getTextColour() const;
    juce::Colour getSecondaryTextColour() const;
    juce::Colour getDimTextColour() const;
    /** True when the palette's background is brighter than half. */
    bool isLightTheme() const;
    /** The background pushed 0.18 away from the palette's own brightness (darker on a light theme,
        brighter on a dark one), for panels that must stand out from the roll. */
    juce::Colour getContrastBackground() const;

    // The piano roll's colours, derived from the palette's background and grid colours and the grid
    // tone on every call (ThemeManagerRollColours.cpp). The light or dark variant is chosen by the
    // background's brightness, also for the colours derived from the grid colour.
    /** Mixes the colour towards white (tone > 0.001) or black (tone < -0.001) by |tone|, keeping its alpha. */
    juce::Colour applyGridTone (juce::Colour colour) const;
    juce::Colour keyShadeA() const;
    juce::Colour keyShadeB() const;
    juce::Colour keyShadeC() const;
    juce::Colour keyShadeD() const;
    juce::Colour tonedGridColour() const;
    juce::Colour gridLineColourMedium() const;
    juce::Colour gridLineColour() const;
    juce::Colour gridLineColourStrong() const;
    /** The palette's note colour brightened: the top of a note body's gradient. */
    juce::Colour getNoteHighlightColour() const;
    /** The palette's note colour brightened further at alpha 0.95: the glow of a selected note. */
    juce::Colour getSelectedNoteGlowColour() const;
    /** The flat key column's white and black keys: the background lifted and darkened. */
    juce::Colour getWhiteKeyColour() const;
    juce::Colour blackKeyColour() const;

    /** Selects palette n; an index outside 0..12 changes nothing. */
    void setCurrentTheme (int n);
    /** Stores t clamped to -1..1. */
    void setGridTone (float t);
    /** Copies the eight colours of built-in palette n (0..11) into Custom, which keeps its name
        and grid opacity; any other n changes nothing. */
    void copyThemeToCustom (int n);
    /** Slot 0 background, 1 header, 2 accent, 3 accent2, 4 note, 5 grid, 6 playhead, 7 play;
        other slots change nothing. */
    void setCustomColour (int slot, std::uint32_t argb);
    /** Renames the Custom palette (a user theme applied to it lends its name). */
    void setCustomName (const juce::String& name);

    /** A new "Theme" element holding the selection and the Custom colours; the caller owns it. */
    std::unique_ptr<juce::XmlElement> toXml() const;
    /** Restores the selection and the Custom colours from a "Theme" element. */
    void fromXml (const juce::XmlElement& element);

    /** A manager in its first-use state. The process uses instance(); separate managers let the
        state element be checked as a fresh process would read it. */
    ThemeManager();

private:
    ThemePalette& customPalette() noexcept { return themes.back(); }

    float gridTone = 0.0f;
    std::vector<ThemePalette> themes;
    int currentIndex = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ThemeManager)
};

/** The selected palette's background. */
juce::Colour currentThemeBackground();
