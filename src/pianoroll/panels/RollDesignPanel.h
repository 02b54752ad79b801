// The Design panel's state and code: the theme choice, the Custom palette's colour picker, hex
// field, theme-name entry and eyedropper, its scrolling and its layout sliders. Message thread only.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class PianoRollEditor;

struct RollDesignPanel
{
    explicit RollDesignPanel (PianoRollEditor& owner) : roll (owner) {}

    PianoRollEditor& roll;

    // The Design panel's colour picker, 0..1 each.
    float themePickerHue = 0.0f;
    float themePickerSaturation = 1.0f;
    float themePickerBrightness = 1.0f;

    // The Design panel.
    struct DesignPanelLayout;
    DesignPanelLayout layoutDesignPanel() const;
    void pressDesignPanel (juce::Point<float> at);
    void applyThemeChoice (int theme);
    void closeDesignPanel();
    int themeColourSlot = -1;                     // the Custom theme's colour being edited, -1 none
    bool themeHueDragging = false, themeSaturationDragging = false, themeBrightnessDragging = false;
    int designSliderDragged = -1;                 // the layout slider being dragged, 0..5

    // The Design panel's scrolling, theme-name entry, hex field and eyedropper.
    float designScrollOffset = 0.0f;
    bool themeEyedropperArmed = false;
    std::unique_ptr<juce::TextEditor> themeHexField;
    bool themeNameEntryOpen = false;
    juce::String themeNameEntryText;
    void openDesignHexField();
    void applyDesignHexText (bool apply);
    /** Every colour edit of the Design panel: into the Custom palette's edited slot. */
    void applyCustomPaletteColour (juce::Colour colour);
    void pickDesignColourAt (juce::Point<float> at);
    void saveDesignTheme();
    bool designPanelKeyPressed (const juce::KeyPress& key);
    bool dragDesignPanel (juce::Point<float> at);
    bool designPanelWheel (juce::Point<float> at, float deltaY);
    /** The Design panel's pointer: crosshair while the eyedropper is armed, a hand over its controls. */
    void designPanelMouseMove (juce::Point<float> at);
};
