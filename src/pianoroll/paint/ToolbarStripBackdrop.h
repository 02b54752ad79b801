// The toolbar band's look shared by its two painters: the backdrop (its vertical shade and edge
// lines) changes only with the roll's width, the band's height and the theme, so the background
// layer draws it and keeps it in its image; the band's controls are drawn over it at every paint.
#pragma once

#include <juce_graphics/juce_graphics.h>

namespace ToolbarStripLook
{
/** The colour with each channel divided by (1 + amount); alpha kept. */
juce::Colour darker (juce::Colour colour, float amount);

void drawBackdrop (juce::Graphics& g, float width, float height, juce::Colour background);
} // namespace ToolbarStripLook
