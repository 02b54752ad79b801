// The Visualizer's persistence image drawn pixel by pixel: thousands of short trace segments per
// frame cost too much as separate framework lines (each builds an edge table), and the frame's fade
// need only touch the part of the image that still holds a trace.
#pragma once

#include <juce_graphics/juce_graphics.h>

namespace TraceRaster
{
/** Multiplies every (premultiplied) pixel inside area by amount, exactly as juce::Image::multiplyAllAlphas does. */
void fade (juce::Image::BitmapData& pixels, juce::Rectangle<int> area, float amount) noexcept;

/** How many fades by amount it takes until a fully opaque pixel is clear (at most 256). */
int framesUntilClear (float amount) noexcept;

/** Blends an antialiased butt-ended line of the given width in colour (its alpha included) into the
    pixels; returns the pixel rectangle it may have touched (empty when it drew nothing). */
juce::Rectangle<int> drawLine (juce::Image::BitmapData& pixels, juce::Line<float> line, float width,
                               juce::Colour colour) noexcept;
} // namespace TraceRaster
