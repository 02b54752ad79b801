// The expression editor's geometry and lane menus: the bar (lane strip) below the grid, its
// 18 px header and the body. Values 0..1 are shown over -0.1..1.0.
#pragma once

#include "pianoroll/core/RollSteps.h"
#include "pianoroll/mouse/ExpressionEditorState.h"

struct RollExpressionGeometry : RollSteps
{
    using RollSteps::RollSteps;

    /** Flips the expression editor's open flag and repaints. */
    void toggleExpressionPanel();
    /** The lane tab's menu and the add-lane menu, at a screen point. */
    void showCCLaneMenu (int laneId, juce::Point<int> screenPoint);
    void showAddLaneMenu (juce::Point<int> screenPoint);
    /** What the add-lane menu does with its choice, given as the lane controller: -99 learn, -1
        pitch bend, -2 channel pressure, 0..127 a controller, -1000 - k mapped parameter k. */
    using AddLaneMenuAction = std::function<void (int laneCc)>;
    /** The add-lane menu handing the chosen lane controller to `onLane`; a dismissed menu or a
        disabled entry calls nothing. */
    void showAddLaneMenu (juce::Point<int> screenPoint, AddLaneMenuAction onLane);
    juce::Rectangle<float> getExpressionPanelHeaderBounds() const noexcept;
    juce::Rectangle<float> getExpressionPanelBounds() const noexcept;
    float expressionValueToY (double value, juce::Rectangle<float> body) const noexcept;
    double yToExpressionValue (float y, juce::Rectangle<float> body) const noexcept;
    float expressionValueToHeight (double offset, juce::Rectangle<float> body) const noexcept;
    /** (bottom - y) / height x 126 + 1, rounded, 1..127. */
    static int yToVelocity (float y, juce::Rectangle<float> body) noexcept;
    /** A visible note (of the selection when there is one) whose start lies within 10 px of x. */
    int findNoteStartNearX (float x) const;
    /** The primary or a selected note, not ghosted, whose velocity bar top lies within 12 px across
        and 16 px up or down of the point; -1 for none and outside the open body. A press never
        edits a note outside the selection through its bar. */
    int findVelocityBarAt (float x, float y) const;
    /** The bar's controls while the editor is open; the painter draws from the same layout. */
    ExpressionBarLayout layoutExpressionBar() const;
    static double expressionPixelsToValue (float dy, juce::Rectangle<float> body) noexcept;
    /** 0.05 for a body of 300 px or more, 0.1 from 180 px, else 0.25: value snap and value grid. */
    static double expressionValueSnapStep (float bodyHeight) noexcept;
    /** One slide step towards the open flag; false when already there. */
    bool animateExpressionPanel (std::uint32_t nowMs);
    static juce::String expressionChipText (const CCLane& lane);
    const CCLane* findLocalLane (int laneId) const noexcept;
};
