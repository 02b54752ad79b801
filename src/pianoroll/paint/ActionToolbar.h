// The action toolbar's vocabulary: its buttons and their hints, the join-length ladder and the slide
// animation of its two fly-outs.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

class PianoRollEditor;

/** The action buttons, top to bottom. */
enum ActionButton
{
    actionRamp = 0,
    actionLfo,
    actionStrum,
    actionJoin,
    actionChop,
    actionDetunedUnison,
    actionArpeggiate,
    actionQuantize,
    kNumActionButtons
};

/** The status-bar hint of each action button, by ActionButton. */
extern const std::array<const char*, kNumActionButtons> actionButtonHints;

/** The menu of a folded column (a grid too short for every row): the rows from `firstFolded` on
    (an ActionButton, or kNumActionButtons for the flip row, which offers both flips), then the
    collapse item. The actions are greyed without a selection, as their buttons are. Item ids are
    the ActionButton plus 1, then the two flips and the collapse item below. */
juce::PopupMenu foldedActionMenu (int firstFolded, bool anySelection);
inline constexpr int kFoldedFlipVerticalItem = 101, kFoldedFlipHorizontalItem = 102, kFoldedCollapseItem = 103;

/** The names of the rows from `firstFolded` on, for the hint of the chevron that offers them. */
juce::String foldedActionNames (int firstFolded);

/** The join lengths (beats) the fly-out's arrows step through. */
inline constexpr std::array<double, 8> joinLengthLadder { 0.01, 0.0625, 0.125, 0.25, 0.5, 1.0, 2.0, 4.0 };

/** The roll's join length as a musician reads it: "Instant", "1/16th" ... "1 bar", else "3.00b". */
juce::String joinLengthName (const PianoRollEditor& roll);

/** The same for a length and a bar length in beats. */
juce::String joinLengthName (double lengthBeats, double barLengthBeats);

/** A fly-out that opens while the mouse is over its trigger, stays 150 ms after it leaves and slides
    in or out over 180 ms. Times are milliseconds of one clock, passed in by the caller. */
struct FlyoutAnimation
{
    static constexpr double kStayOpenMs = 150.0;
    static constexpr double kSlideMs = 180.0;

    bool hovered = false;
    bool leavePending = false;
    double leaveTimeMs = 0.0;
    float progress = 0.0f;          // 0 closed .. 1 open
    float animStartValue = 0.0f;
    float animTarget = 0.0f;
    double animStartTimeMs = 0.0;

    /** The mouse is over the trigger (or the fly-out), or has just left it. */
    void setHovered (bool over, double nowMs) noexcept;
    /** Moves the slide to nowMs; true while it moves or waits to close, so the owner repaints. */
    bool advance (double nowMs) noexcept;
};
