// Hover and status hints: the status line's text and the toast, the two status-bar hint slots the
// move chain fills, and what the hover remembers of the mouse. Message thread only.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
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

    // What lies under the pointer and lights there. The stage of the move chain that takes a move
    // names what it lit; when that changes, the old and the new area are repainted, whichever stage
    // took the move, and the pointer leaving the roll puts it out. Painters that light something
    // under the pointer read the pointer from here, never the raw mouse position, so a window that
    // redraws only what was asked for always equals a fresh paint.
    enum class Lit
    {
        nothing,
        performRow,            // the Perform tool's row band and its note-name label
        ccRecordPanel,
        setPitchPanel,
        spectrogramPanel,
        recordingPanel,
        mpeDefaultsPanel,
        tuningSnapPanel,
        playbackSettingsPanel,
        stretchPanel,
        preferencesPanel,
        expressionBar,
        lfoButtons,            // the open LFO span's phase and shape buttons
        stampPatternButtons,
    };
    struct LitTarget
    {
        Lit what = Lit::nothing;
        int control = -1;                          // the control under the pointer, -1 none
        std::array<juce::Rectangle<int>, 2> areas; // repainted when it lights or goes out
        juce::Point<float> pointer { -1.0f, -1.0f };

        bool looksLike (const LitTarget& other) const noexcept { return what == other.what && control == other.control && areas == other.areas; }
    };

    /** The stage that takes this move lights `what` in `area` (the control under the pointer: `control`). */
    void light (Lit what, juce::Point<float> at, juce::Rectangle<float> area, int control = -1);
    /** The same for what is lit in two places apart (a row band and its label). */
    void light (Lit what, juce::Point<float> at, juce::Rectangle<int> first, juce::Rectangle<int> second);
    /** The move is done: when what is lit changed, the old and the new area are repainted. */
    void commitLit();
    /** The pointer left the roll: nothing stays lit. */
    void putOut() { nextLit = {}; commitLit(); }
    /** Where the pointer stands over `what` while it is lit, else (-1, -1). */
    juce::Point<float> pointerOver (Lit what) const noexcept { return lit.what == what ? lit.pointer : juce::Point<float> { -1.0f, -1.0f }; }
    const LitTarget& litTarget() const noexcept { return lit; }

    // What the note painters highlight.
    std::pair<int, int> hoveredPoint { -1, -1 };  // (noteId, pointIndex)
    bool noteEndBadgeHovered = false;
    int hoveredEndBadgeNote = -1;
    int hoveredSegmentBracket = -1;               // index into the LFO overlay's segmentBrackets
    int hoveredSelectionButton = -1;              // 0 the selection's LFO button, 1 its Chop button

private:
    LitTarget lit, nextLit;
};
