// Side panels: where the Note Design panel's controls sit, laid out once for its painter and its
// presses from the panel's bounds, the tab shown and the designed note.
#pragma once

#include "pianoroll/panels/RollNoteDesignPanel.h"

#include <array>
#include <vector>

struct RollNoteDesignPanel::NoteDesignLayout
{
    juce::Rectangle<float> panel, defaultToggle, square, hueBar, preview, hexText, solid, gradient, slotTop, slotBottom;
    std::array<juce::Rectangle<float>, 3> tabs;
    std::array<juce::Rectangle<float>, 6> pairSwatches;   // empty when no room is left beside the square
    juce::Rectangle<float> content;                       // the visible tab content, above the buttons
    float contentHeight = 0.0f;                           // of the whole tab content, unscrolled
    juce::Rectangle<float> cancel, apply;

    // Color tab.
    std::array<juce::Rectangle<float>, 6> presets;
    juce::Rectangle<float> designSave, designNameField, designOk;
    std::vector<juce::Rectangle<float>> designRows, designDeletes;

    // Style tab.
    juce::Rectangle<float> lineSlider, lineToggle, pointAuto, pointCustom;
    std::array<juce::Rectangle<float>, 8> pointSwatches;   // empty without a custom point colour

    // Expression tab.
    juce::Rectangle<float> exprOff, exprOn, relative, global, ccLane, reset, bar;
    std::array<juce::Rectangle<float>, 6> sources;         // empty while the colouring is off
    std::array<juce::Rectangle<float>, 8> gradientPresets;
    std::vector<juce::Rectangle<float>> stopMarkers;
    juce::Rectangle<float> gradientSave, gradientNameField, gradientOk;
    std::vector<juce::Rectangle<float>> gradientRows, gradientDeletes;
};
