// Painting: images held in device pixels laid pixel for pixel into a software-rendered frame (the
// grid's composed image, the background layer's image, the toolbar band's, the point markers).
#pragma once

#include <juce_graphics/juce_graphics.h>

/** Draws `image` as `g.drawImageTransformed (image, toDevice)` does, with the same pixels. Where
    the frame is drawn by the software renderer, the transform lands the image on whole device
    pixels unscaled, the fill is not faded and the clip is a list of rectangles, the rows are written
    straight into the frame: an opaque (RGB) image is copied, an ARGB one blended with the renderer's
    own per-pixel blend. The renderer's own pass would first build an edge table of every row the
    image covers and clip it to the rectangles, then convert one pixel at a time: a few milliseconds
    for a whole frame at 200 %, and most of the cost of a small sprite under a clip of many parts.
    In every other case the renderer draws it. */
void drawImageOnWholePixels (juce::LowLevelGraphicsContext& context, const juce::Image& image, const juce::AffineTransform& toDevice);

inline void drawImageOnWholePixels (juce::Graphics& g, const juce::Image& image, const juce::AffineTransform& toDevice)
{
    drawImageOnWholePixels (g.getInternalContext(), image, toDevice);
}

/** Whether `drawImageOnWholePixels` would write the rows itself in this context (for the tests that
    hold both ways equal). */
bool canDrawImageOnWholePixels (juce::LowLevelGraphicsContext& context, const juce::Image& image, const juce::AffineTransform& toDevice);
