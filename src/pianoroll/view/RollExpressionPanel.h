// The expression editor's panel below the grid (its code in view/): open flag and slide, tab and
// lane, heights, the strip's free area and what its paints leave for the presses. Message thread
// only.
#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstdint>

/** What the expression editor's body edits: velocities, one of the three note curves (the
    curve kind + 1), or the points of one controller lane. */
enum ExpressionTab : int
{
    expressionTabVelocity = 0,
    expressionTabPressure = 1,
    expressionTabSlide = 2,
    expressionTabPan = 3,
    expressionTabLane = 4
};

struct RollExpressionPanel
{
    static constexpr float expressionCollapsedHeight = 40.0f;
    static constexpr int kDefaultPanelHeight = 150;

    bool expressionPanelOpen = false;
    float expressionPanelSlide = 0.0f;                 // 0 closed .. 1 open
    float expressionStripHeight = expressionCollapsedHeight;     // px at every UI scale
    int expressionTab = expressionTabVelocity;    // an ExpressionTab
    int expressionLaneId = -1;
    int expressionPanelHeight = kDefaultPanelHeight;        // "uiExprH", px
    std::uint32_t expressionPanelLastTick = 0;
    float stripFreeAreaStart = 100.0f;
    juce::Rectangle<int> stripFreeArea;
    juce::Rectangle<float> velocityBarBody;       // the body the velocity bars of this paint stand in

    // The lowest and highest pitch the notes reach, for the pitch colour mode; kept per note copy.
    mutable bool expressionPitchRangeValid = false;
    mutable std::int64_t expressionPitchRangeVersion = 0;
    mutable double expressionPitchLow = 0.0, expressionPitchHigh = 0.0;
};
