/*
 * Fills the band with a vertical gradient of two darkened shades of one colour, then lays thin
 * edge lines over it.
 */
#include "pianoroll/paint/ToolbarStripBackdrop.h"

namespace ToolbarStripLook
{
juce::Colour darker (juce::Colour c, float a)
{
    const float f = 1.0f / (1.0f + a);
    // The casts drop fractions: 255 at amount 0.16 gives 219.8, stored as 219.
    return juce::Colour ((juce::uint8) (c.getRed() * f), (juce::uint8) (c.getGreen() * f), (juce::uint8) (c.getBlue() * f), c.getAlpha());
}

void drawBackdrop (juce::Graphics& g, float width, float height, juce::Colour background)
{
    g.setGradientFill (juce::ColourGradient (darker (background, 0.02f), 0.0f, 0.0f, darker (background, 0.16f), 0.0f, height, false));
    g.fillRect (0.0f, 0.0f, width, height);
    // Nearly transparent, so it needs the gradient already beneath it; it sits just above the
    // bottom edge line.
    g.setColour (juce::Colours::white.withAlpha (8.0f / 255.0f));
    g.fillRect (0.0f, height - 2.0f, width, 1.0f);
    g.setColour (juce::Colour (0xff3a4555u));
    g.fillRect (0.0f, 0.0f, width, 1.0f);
    g.fillRect (0.0f, height - 1.0f, width, 1.0f);
}
} // namespace ToolbarStripLook
