// What the expression editor's presses leave for its drags, and the layout of its tab row that the
// painter and the press share.
#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <utility>
#include <vector>

/** A drag of a lane or curve point, of the selection, of a handle or of a segment, begun by a body press. */
struct ExpressionPointDrag
{
    bool active = false;
    int owner = -1;                  // lane id or note id
    int index = -1;                  // the pressed point, or the segment's first point
    bool isIn = false, sidePending = false, handleDragBreak = false;
    juce::Point<float> press;
    // A moving selection's points where the drag began, and the pressed point's time and value;
    // taken at the first drag step, before anything has moved.
    bool originsTaken = false;
    std::vector<std::pair<double, double>> origins;
    double pressTime = 0.0, pressValue = 0.0;
};

/** The tab row of the open expression editor. Empty rectangles are never hit. */
struct ExpressionBarLayout
{
    static constexpr int numTabs = 4;
    std::array<juce::Rectangle<float>, numTabs> tabs {};
    juce::Rectangle<float> strike, release;            // tab 0 only
    juce::Rectangle<float> record, snap, lock, simplify;
    juce::Rectangle<float> handle;                     // the title area that opens and closes the editor
    std::vector<juce::Rectangle<float>> chips;         // the first eight lanes
    juce::Rectangle<float> addChip;
    juce::Rectangle<int> free;                         // lent to the snap toolbar; empty when too narrow
    float freeStart = 0.0f;
};
