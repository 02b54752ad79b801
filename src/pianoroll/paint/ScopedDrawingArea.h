// Painting: a small drawing made with the clip first reduced to its own area.
#pragma once

#include <juce_graphics/juce_graphics.h>

/** Keeps the clip within an area around a small drawing (a button, a badge, an icon) while it is
    drawn, and puts the clip, colour and font back afterwards. The software renderer builds each
    path's edge table over every row of the clip: left at a whole frame's clip, a button's rounded
    rectangle costs as many rows as the frame has device pixels (over a thousand at 200 %, with an
    allocation of that size), where its own area has a few dozen. The pixels are the same as long
    as everything drawn inside the scope lies within the area, so the area must hold the shapes,
    their strokes, their shadows and their antialiased edges. */
class ScopedDrawingArea
{
public:
    ScopedDrawingArea (juce::Graphics& g, juce::Rectangle<float> area)
        : graphics (g)
    {
        const auto bounds = area.getSmallestIntegerContainer();
        const auto before = g.getClipBounds();
        shown = g.clipRegionIntersects (bounds);
        g.saveState();

        // The clip is taken only where it spans the area as far as its own bounds do: where one of
        // its parts cuts into the area (a repaint of some strips), the edge table would end at the
        // cut instead of where the clip's other parts reach, which moves an edge pixel's blend by
        // a level; that clip is left as it is.
        if (reduces && shown && g.reduceClipRegion (bounds) && g.getClipBounds() != bounds.getIntersection (before))
        {
            g.restoreState();
            g.saveState();
        }
    }

    ~ScopedDrawingArea() { graphics.restoreState(); }

    /** Whether any of the area lies within the clip: a drawing outside it shows nothing, and a
        repaint of a few strips (a play head's move) skips it rather than building its paths. */
    bool isShown() const noexcept { return shown; }

    /** Off, the clip is left as it is: the tests compare the pictures both ways, which differ
        only where an area was drawn too small. */
    static inline bool reduces = true;

    ScopedDrawingArea (const ScopedDrawingArea&) = delete;
    ScopedDrawingArea& operator= (const ScopedDrawingArea&) = delete;

private:
    juce::Graphics& graphics;
    bool shown = false;
};
