// Hover and status hints: the status line's text and the toast, the two status-bar hint slots the
// move chain fills, and what the hover remembers of the mouse. Message thread only.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <utility>

class PianoRollEditor;

struct RollHoverHints
{
    explicit RollHoverHints (PianoRollEditor& owner) : roll (owner) {}

    PianoRollEditor& roll;

    // Status line.
    juce::String statusText;
    juce::uint32 statusUntilMs = 0;
    juce::String toastTitle, toastMessage;       // the toast shown last
    float toastAlpha = 0.0f;
    bool toastShown = false;
    float toastRise = 0.0f;                       // px risen since it was shown

    // Hover: the two status-bar hint slots and the hover state of the move chain.
    int hoveredCurveEndNote = -1;                 // note whose curve end zone the Point tool hovers
    bool trimEndPreferred = false;                // in an end trim zone the end wins over a start handle
    juce::String hoverHint;                       // widget under the mouse; replaces the tool's hint
    juce::String itemHint;                        // grid item under the mouse
    juce::uint32 hoverSuppressUntilMs = 0;        // the zoom cursor stays until then (0 = none)
    juce::Point<int> hoverSuppressPoint;
    bool panelScrollHovered = false;
    juce::Point<float> lastMousePosition { -1.0f, -1.0f };   // where the mouse last moved over the roll
    // The pointer over the side panel whose hover took the last move (the controller-lane recording,
    // Set Pitch or spectrogram panel), which lights its controls from it; (-1, -1) elsewhere.
    juce::Point<float> panelPointer { -1.0f, -1.0f };
    juce::Rectangle<int> panelPointerArea;        // that panel's area, repainted when the pointer is off it

    /** The move at `at` is over the panel in `area`: its painter lights what lies under `at`. */
    void holdPanelPointer (juce::Point<float> at, juce::Rectangle<float> area);
    /** The pointer is off the panel that held it: that panel is repainted with nothing lit. */
    void releasePanelPointer();

    // What the note painters highlight.
    std::pair<int, int> hoveredPoint { -1, -1 };  // (noteId, pointIndex)
    bool noteEndBadgeHovered = false;
    int hoveredEndBadgeNote = -1;
    int hoveredSegmentBracket = -1;               // index into the LFO overlay's segmentBrackets
    int hoveredSelectionButton = -1;              // 0 the selection's LFO button, 1 its Chop button
};
