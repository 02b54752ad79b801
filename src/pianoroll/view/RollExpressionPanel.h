// The expression editor's panel below the grid (its code in view/): open flag and slide, tab and
// lane, heights, the strip's free area and what its paints leave for the presses. Message thread
// only.
#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstdint>

struct RollExpressionPanel
{
    static constexpr float expressionCollapsedHeight = 40.0f;
    static constexpr int kDefaultPanelHeight = 150;

    bool expressionPanelOpen = false;
    float expressionPanelSlide = 0.0f;                 // 0 closed .. 1 open
    float expressionStripHeight = expressionCollapsedHeight;     // px at every UI scale
    int expressionTab = 0;                        // 0 pitch, 1 pressure, 2 slide, 3 pan, 4 lanes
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
