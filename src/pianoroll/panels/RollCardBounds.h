// The rectangles the side panels and the roll's cards (scan, link, help, keyboard banner, synth
// swap) store when they paint, for the press code to test; empty while hidden. Also the synth swap
// card's own state. Message thread only.
#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <vector>

class PianoRollEditor;

struct RollCardBounds
{
    explicit RollCardBounds (PianoRollEditor& owner) : roll (owner) {}

    PianoRollEditor& roll;

    // Rectangles the side panels store when they paint; empty while hidden.
    juce::Rectangle<float> panelScrollThumb;
    std::array<juce::Rectangle<float>, 6> scanAudioButtonBounds {};
    juce::Rectangle<float> recArmedBounds;
    std::array<juce::Rectangle<float>, 5> setPitchControlBounds {};
    juce::Rectangle<float> scanPanelBounds;
    std::vector<juce::Rectangle<float>> scanPanelControlBounds;
    std::array<juce::Rectangle<float>, 2> scanPanelOctaveBounds {};
    juce::Rectangle<float> scanPanelOverlayToggleBounds;
    // Rectangles the roll's cards store for the mouse code.
    juce::Rectangle<float> scanCancelBounds, linkButtonBounds, helpButtonBounds, keyboardBannerBounds;
    juce::Rectangle<float> swapDialogBounds, swapConfirmBounds, swapCancelBounds;
    bool linkPromptUnlink = false;                // the swap card offers the own synth back
    juce::String linkPromptName;                  // the instance whose synth a swap takes
};
