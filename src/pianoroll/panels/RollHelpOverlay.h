// The Help overlay's state and its Customize Shortcuts page: the search, tab and scroll of the
// overlay, its fade, the page's keys while it is open, and the buttons its painters store for the
// mouse code. Message thread only.
#pragma once

#include "settings/ShortcutRegistry.h"

#include <juce_gui_basics/juce_gui_basics.h>

class PianoRollEditor;

struct RollHelpOverlay
{
    explicit RollHelpOverlay (PianoRollEditor& owner) : roll (owner) {}

    PianoRollEditor& roll;

    juce::String shortcutOverlayText;             // the Help overlay's search field
    int helpSection = 0;                          // 0 "All"
    float panelScrollOffset = 0.0f;               // px
    // The list's scroll bar as its painter left it; empty while the list fits.
    juce::Rectangle<float> panelScrollTrack;
    float panelScrollMax = 0.0f;                  // px
    // The Help overlay's Customize Shortcuts page: its keys while it is open.
    bool shortcutEditMode = false;
    int shortcutPage = 0;                         // 0 "Keys", 1 "Modifiers"
    bool captureActive = false;                   // the next character becomes a key
    ShortcutAction captureAction = ShortcutAction::toolPencil;
    bool captureAlternate = false;
    juce::String shortcutStatus;
    bool shortcutPageKeyPressed (const juce::KeyPress& key);

    // The overlay's fade and where its painter left its top edge.
    int helpPanelTop = 0;
    bool helpFadeStarted = false;
    juce::uint32 helpFadeStartMs = 0;

    // The Help overlay's buttons, stored for the mouse code.
    juce::Rectangle<float> customizeButtonBounds, resetDefaultsBounds, doneButtonBounds;
    void paintCustomizeShortcutsPage (juce::Graphics& g, juce::Rectangle<float> card);
    void paintShortcutKeyRows (juce::Graphics& g, juce::Rectangle<float> card, float listTop, float listHeight);
    void paintModifierRows (juce::Graphics& g, float cx, float cw, float listTop);
};
