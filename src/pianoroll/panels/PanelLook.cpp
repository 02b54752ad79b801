/*
 * Draws the backdrop and chrome that panels have in common, and gives the boxes for the title and
 * the close button. paintFrame runs the steps in a fixed order, veil, body, title, cross, because
 * each one is painted over the last. The title and close boxes are derived from the body rectangle
 * alone, so a caller with the same body gets the same boxes. Nothing is kept between calls, but
 * the colour, fill and font set on the Graphics stay changed afterwards.
 */
#include "pianoroll/panels/PanelLook.h"

#include <algorithm>
#include <cmath>

#include "theme/UiFonts.h"

namespace PanelLook
{
// The values are top colour, bottom colour, outline and radius, in the order of BodyStyle's
// fields; equal top and bottom colours give a flat fill.
BodyStyle designBodyStyle (float radius)     { return { 0xf2141418, 0xf20a0a0e, controlBorder, radius }; }
BodyStyle cameraBodyStyle (float radius)     { return { 0xf0141c2e, 0xf0141c2e, 0x30ffffff, radius }; }
BodyStyle tuningSnapBodyStyle (float radius) { return { 0xff0e1220, 0xff060a12, controlBorder, radius }; }
BodyStyle scanAudioBodyStyle (float radius)  { return { 0xf20e1220, 0xf2060a12, 0xff39465e, radius }; }

void paintVeil (juce::Graphics& g, juce::Rectangle<float> area, juce::uint32 colour)
{
    g.setColour (juce::Colour (colour));
    // Under a shrunk panel's transform (PanelFit) the veil still covers all that is drawn.
    g.fillRect (area.getUnion (g.getClipBounds().toFloat()));
}

void fillRoundedBody (juce::Graphics& g, juce::Rectangle<float> body, float radius)
{
    // A corner can't be larger than half the shorter side: a body 10 px high asked for radius 8
    // gets 5.
    const float r = juce::jlimit (0.0f, std::min (body.getWidth(), body.getHeight()) / 2.0f, radius);
    // Both limits round towards the middle, so the plain rectangle never reaches into a curve. A
    // body from y 10.5 to 110.5 with radius 8 gives 19 and 102: path bands on rows 10 to 19 and
    // 102 to 111, the rectangle between them.
    const float capTop = std::ceil (body.getY() + r), capBottom = std::floor (body.getBottom() - r);
    // No whole row is left between the curves, as with height 16 and radius 8, so the shape is
    // filled in one go.
    if (capBottom <= capTop)
    {
        g.fillRoundedRectangle (body, r);
        return;
    }

    // Whole rows split the bands, so the three parts meet without a seam.
    juce::Path shape;
    shape.addRoundedRectangle (body, r);
    // The bands round outwards to whole pixels, so the clip doesn't cut off a fractional edge of
    // the body.
    const int left = static_cast<int> (std::floor (body.getX())), right = static_cast<int> (std::ceil (body.getRight()));
    for (const auto& band : { juce::Rectangle<int>::leftTopRightBottom (left, static_cast<int> (std::floor (body.getY())), right, static_cast<int> (capTop)),
                              juce::Rectangle<int>::leftTopRightBottom (left, static_cast<int> (capBottom), right, static_cast<int> (std::ceil (body.getBottom()))) })
    {
        // The clip must be restored after each band; otherwise the second band would be cut
        // against the first and nothing would be left of it.
        juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (band);
        g.fillPath (shape);
    }
    g.fillRect (juce::Rectangle<float>::leftTopRightBottom (body.getX(), capTop, body.getRight(), capBottom));
}

void paintBody (juce::Graphics& g, juce::Rectangle<float> body, const BodyStyle& style)
{
    // Set before fillRoundedBody, which fills with whatever is current; its three parts share this
    // one gradient, so the colours run on across them.
    g.setGradientFill (juce::ColourGradient (juce::Colour (style.top), body.getX(), body.getY(),
                                             juce::Colour (style.bottom), body.getX(), body.getBottom(), false));
    fillRoundedBody (g, body, style.radius);
    g.setColour (juce::Colour (style.outline));
    g.drawRoundedRectangle (body.reduced (0.5f), style.radius, 1.0f);
    g.setColour (juce::Colour (0x12ffffff));
    // The highlight stops 5 px short of each side; a body narrower than 10 px gets none.
    g.fillRect (body.getX() + 5.0f, body.getY(), juce::jmax (0.0f, body.getWidth() - 10.0f), 1.0f);
}

juce::Rectangle<float> titleBounds (juce::Rectangle<float> body)
{
    return { body.getX() + 24.0f, body.getY() + 20.0f, juce::jmax (0.0f, body.getWidth() - 48.0f), 24.0f };
}

void paintTitle (juce::Graphics& g, juce::Rectangle<float> body, const juce::String& title)
{
    g.setColour (juce::Colour (headingColour));
    g.setFont (makeUiFontSemiBold (18.0f));
    g.drawText (title, titleBounds (body), juce::Justification::centredLeft, true);
}

juce::Rectangle<float> closeBounds (juce::Rectangle<float> body)
{
    return { body.getRight() - 42.0f, body.getY() + 18.0f, 24.0f, 24.0f };
}

void paintCloseBox (juce::Graphics& g, juce::Rectangle<float> box, bool hovered, juce::Colour idle)
{
    // The UI font has no multiplication-cross glyph: the cross is drawn at the glyph's size instead
    // (a 16 px font's cross spans about 9 px of a 24 px box), growing with the box as the glyph
    // would with the UI scale.
    const float size = box.getWidth() / 24.0f;
    g.setColour (hovered ? juce::Colours::white : idle);
    // A 24 px box gives a 9 px cross with 1.6 px strokes, a 48 px box an 18 px cross with 3.2 px
    // strokes.
    const auto cross = juce::Rectangle<float> (9.0f * size, 9.0f * size).withCentre (box.getCentre());
    g.drawLine (cross.getX(), cross.getY(), cross.getRight(), cross.getBottom(), 1.6f * size);
    g.drawLine (cross.getX(), cross.getBottom(), cross.getRight(), cross.getY(), 1.6f * size);
}

juce::Rectangle<float> paintFrame (juce::Graphics& g, juce::Rectangle<float> area, juce::Rectangle<float> body,
                                   const juce::String& title, juce::uint32 veil, bool closeHovered,
                                   const BodyStyle& style)
{
    if (veil != 0)
        paintVeil (g, area, veil);
    paintBody (g, body, style);
    paintTitle (g, body, title);
    const auto close = closeBounds (body);
    paintCloseBox (g, close, closeHovered);
    return close;
}

void paintControl (juce::Graphics& g, juce::Rectangle<float> box, bool active, juce::Colour accent, float radius)
{
    g.setColour (active ? accent.withAlpha (0.25f) : juce::Colour (controlFill));
    g.fillRoundedRectangle (box, radius);
    g.setColour (active ? accent : juce::Colour (controlBorder));
    g.drawRoundedRectangle (box.reduced (0.5f), radius, 1.0f);
}
} // namespace PanelLook
