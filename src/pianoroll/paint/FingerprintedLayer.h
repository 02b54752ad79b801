// Painting: a part of the roll kept as an image whose key is the drawing itself. Each paint runs
// the part's painter against a context that rasterises nothing and hashes every call it receives
// (transforms, clips, fills, paths, glyphs, images); the same hash means the same pixels, so the
// image is laid instead of drawing again, and no state the painter reads can be left out of the
// key. Message thread only.
#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <functional>

struct FingerprintedLayer
{
    juce::Image image;                  // device pixels of `deviceArea`, opaque
    juce::Rectangle<int> deviceArea;
    std::uint64_t imageKey = 0;         // the drawing the image holds (0: none)
    std::uint64_t lastKey = 0;          // the drawing of the last paint

    /** Draws `draw` over `area` (roll pixels), from the image when the drawing is the one it holds.
        `under` paints what lies under the area (opaque); the image holds both. A drawing that
        changes from paint to paint is drawn directly and costs no image; one that reaches outside
        the area is always drawn directly. */
    void paint (juce::Graphics& g, juce::Rectangle<int> area, const std::function<void (juce::Graphics&)>& under,
                const std::function<void (juce::Graphics&)>& draw);

    /** Draws `draw`, which may lie anywhere within `area` (roll pixels) and is not opaque, over what
        the layers before it drew: the image holds the drawing alone (premultiplied, transparent
        around it), over the bounds it lands in, and is blended as the drawing itself would be.
        The drawing always reaches the frame through the image, kept or drawn anew. */
    void paintOver (juce::Graphics& g, juce::Rectangle<int> area, const std::function<void (juce::Graphics&)>& draw);
};
