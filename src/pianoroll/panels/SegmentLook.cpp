// Side panels: the segment look shared by the Help panel's strips and the Preferences rows.
#include "pianoroll/panels/SegmentLook.h"

namespace SegmentLook
{
// Draws the pieces of segmented controls: the filled and labelled segment, the divider between
// segments, and the tick and cross marks. An active segment takes its fill and outline from one
// accent colour through scaled, which rounds each channel and limits it to 0..255, so a factor
// above 1 saturates instead of wrapping round. Sizes follow the box or scale passed in, and no
// state is kept between calls.
juce::Colour scaled (juce::Colour c, float k)
{
    const auto channel = [k] (juce::uint8 v) { return static_cast<juce::uint8> (juce::jlimit (0, 255, juce::roundToInt (v * k))); };
    return juce::Colour (channel (c.getRed()), channel (c.getGreen()), channel (c.getBlue()), c.getAlpha());
}

void paint (juce::Graphics& g, const juce::Path& shape, juce::Rectangle<float> bounds, bool active,
            juce::Colour accent, const juce::String& label, const juce::Font& font, const Fill& fill)
{
    // The factors darken the accent from top to bottom, and the outline is darker still: a channel
    // of 220 becomes 200, 157 and 147.
    const auto top = active ? scaled (accent, 10.0f / 11.0f) : juce::Colour (fill.inactiveTop);
    const auto bottom = active ? scaled (accent, 5.0f / 7.0f) : juce::Colour (fill.inactiveBottom);
    // Both x values are 0, so the gradient runs straight down. It spans `bounds` and not the
    // shape, so the two should cover the same area.
    g.setGradientFill (juce::ColourGradient (top, 0.0f, bounds.getY(), bottom, 0.0f, bounds.getBottom(), false));
    g.fillPath (shape);
    g.setColour (active ? scaled (accent, 2.0f / 3.0f) : juce::Colour (0xff475569));
    g.strokePath (shape, juce::PathStrokeType (fill.outlineWidth));
    g.setFont (font);
    g.setColour (active ? juce::Colours::white : juce::Colour (0xff94a3b8));
    g.drawText (label, bounds, juce::Justification::centred, false);
}

void paintDivider (juce::Graphics& g, float x, juce::Rectangle<float> strip, float s)
{
    g.setColour (juce::Colours::black.withAlpha (0.5f));
    // A strip lower than 4 s would give a negative height; it is limited to 0.
    g.fillRect (x, strip.getY() + 2.0f * s, 1.0f, juce::jmax (0.0f, strip.getHeight() - 4.0f * s));
}
void paintTick (juce::Graphics& g, juce::Rectangle<float> box, juce::Colour colour)
{
    // All points derive from this inset square. The stroke is 14% of the box width, but at least
    // 1.2 px, which takes over below a width of about 8.6.
    const auto r = box.reduced (box.getWidth() * 0.22f);
    juce::Path tick;
    tick.startNewSubPath (r.getX(), r.getCentreY());
    tick.lineTo (r.getX() + r.getWidth() * 0.38f, r.getBottom() - r.getHeight() * 0.1f);
    tick.lineTo (r.getRight(), r.getY() + r.getHeight() * 0.1f);
    g.setColour (colour);
    g.strokePath (tick, juce::PathStrokeType (juce::jmax (1.2f, box.getWidth() * 0.14f), juce::PathStrokeType::curved,
                                              juce::PathStrokeType::rounded));
}

void paintCross (juce::Graphics& g, juce::Rectangle<float> box, juce::Colour colour, float size)
{
    // Only the box's centre is used; `size` alone sets how large the cross is.
    const auto r = juce::Rectangle<float> (size, size).withCentre (box.getCentre());
    juce::Path cross;
    cross.startNewSubPath (r.getTopLeft());
    cross.lineTo (r.getBottomRight());
    // A new sub-path keeps the two diagonals from being joined by a line along the edge.
    cross.startNewSubPath (r.getTopRight());
    cross.lineTo (r.getBottomLeft());
    g.setColour (colour);
    g.strokePath (cross, juce::PathStrokeType (juce::jmax (1.2f, size * 0.14f), juce::PathStrokeType::mitered,
                                               juce::PathStrokeType::rounded));
}
} // namespace SegmentLook
