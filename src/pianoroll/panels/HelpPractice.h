// Side panels: the Help card's practice mini-roll, a strip of five rows under the hint lines where
// the gestures the card teaches can be tried on small items: place, move, stretch, bend, erase.
// Its geometry lives here so that the painter, the press, the drags and the double-click agree.
#pragma once

#include <juce_graphics/juce_graphics.h>

#include <algorithm>
#include <vector>

/** One item of the practice mini-roll. */
struct PracticeItem
{
    int row = 0;
    float start = 0.0f, length = 0.125f;        // fractions of the practice width
    std::vector<juce::Point<float>> points;     // x 0..1 along the item, y positive upwards
};

namespace HelpPractice
{
constexpr float kKeyGutter = 22.0f;        // px of mini keys left of the rows
constexpr int kRows = 5;
constexpr int kLastMovableRow = 2;         // a moved item stays in the top three rows
constexpr float kEighth = 0.125f;          // items snap to eighths of the practice width
constexpr float kBoxInset = 1.5f;          // px between an item's box and its row's edges
constexpr float kResizeZone = 6.0f;        // px at an item's right end that stretch it
constexpr float kPointReach = 5.0f;        // px around a drawn curve point that grab it
constexpr float kDrawnPointReach = 0.4f;   // a point of value 1 sits this share of the box above its centre

struct Geometry
{
    explicit Geometry (juce::Rectangle<float> practiceArea) noexcept
        : area (practiceArea),
          x0 (practiceArea.getX() + kKeyGutter),
          width (practiceArea.getWidth() - kKeyGutter),
          rowHeight (practiceArea.getHeight() / static_cast<float> (kRows))
    {
    }

    juce::Rectangle<float> boxOf (const PracticeItem& item) const noexcept
    {
        return { x0 + width * item.start, area.getY() + static_cast<float> (item.row) * rowHeight + kBoxInset,
                 width * item.length, rowHeight - 2.0f * kBoxInset };
    }

    /** Where a curve point of the item is drawn, as the double-click that adds one places it. */
    juce::Point<float> pointPosition (const PracticeItem& item, juce::Point<float> point) const noexcept
    {
        const auto box = boxOf (item);
        return { box.getX() + point.x * box.getWidth(), box.getCentreY() - point.y * box.getHeight() * kDrawnPointReach };
    }

    /** The row under y, kept to the rows an item may be moved into. */
    int movableRowAt (float y) const noexcept
    {
        return std::clamp (static_cast<int> ((y - area.getY()) / rowHeight), 0, kLastMovableRow);
    }

    juce::Rectangle<float> area;
    float x0, width, rowHeight;
};

/** The last item (searching from the end, the one drawn on top) whose box holds `at`; -1 none. */
inline int lastItemAt (const std::vector<PracticeItem>& items, const Geometry& geometry, juce::Point<float> at) noexcept
{
    for (int i = static_cast<int> (items.size()) - 1; i >= 0; --i)
        if (geometry.boxOf (items[(size_t) i]).contains (at))
            return i;
    return -1;
}
} // namespace HelpPractice
