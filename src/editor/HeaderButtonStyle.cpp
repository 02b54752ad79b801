/*
 * Paints the shared look of the header controls in two layers: a bevelled face whose outline is
 * handed back for the border stroke, and icons scaled from a 24-unit box. The face must come
 * first, because strokePanelBorder needs the path it returns and the stroke has to lie over the
 * fill. The colour helpers derive lighter or darker shades without touching alpha. Nothing is kept
 * between calls except constants; the play colour is read from the theme at each call.
 */
#include "editor/HeaderButtonStyle.h"

#include "theme/DrawingHelpers.h"
#include "theme/ThemeManager.h"

#include <cmath>

namespace
{
constexpr float kPanelCornerRadius = 4.0f;
constexpr float kPanelCut = 7.0f;
constexpr float kHighlightLeft = 4.5f;
const juce::Colour kFaceTop (0xE0080C14);
const juce::Colour kFaceTopHovered (0xE8101820);
const juce::Colour kFaceBottom (0xF0040810);
const juce::Colour kHighlight (0x15FFFFFF);
const juce::Colour kRestingBorder (0xFF475569);
constexpr float kIconBox = 24.0f;
constexpr float kIconStrokeUnits = 2.0f;

// Drops the fraction first and clamps second, so 50.5 gives 50 and 300 gives 255; without the
// clamp the cast to uint8 would wrap 300 to 44.
juce::uint8 truncatedChannel (float value)
{
    return (juce::uint8) juce::jlimit (0, 255, (int) value);
}
} // namespace

namespace HeaderButtonStyle
{
juce::Path paintPanelFace (juce::Graphics& g, float w, float h, bool hovered, float highlightTrim)
{
    // The half-pixel inset keeps a 1 px border stroke, centred on the outline, inside the
    // component. The clamp to 0 covers a button without size.
    const float innerW = juce::jmax (w - 1.0f, 0.0f);
    const float innerH = juce::jmax (h - 1.0f, 0.0f);
    auto outline = makeBevelledPanelPath ({ 0.5f, 0.5f, innerW, innerH }, kPanelCornerRadius, kPanelCut);

    g.setGradientFill (juce::ColourGradient (hovered ? kFaceTopHovered : kFaceTop, 0.5f, 0.5f,
                                             kFaceBottom, 0.5f, h - 0.5f, false));
    g.fillPath (outline);

    g.setColour (kHighlight);
    g.fillRect (juce::Rectangle<float> (kHighlightLeft, 0.5f, juce::jmax (0.0f, innerW - highlightTrim), 1.0f));
    return outline;
}

void strokePanelBorder (juce::Graphics& g, const juce::Path& outline, juce::Colour colour, float width)
{
    g.setColour (colour);
    g.strokePath (outline, juce::PathStrokeType (width, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}

juce::Colour restingBorder()
{
    return kRestingBorder;
}

// With k = 0.5 a channel of 101 becomes 50. A k above 1 brightens until the channel stops at 255.
juce::Colour scaleChannels (juce::Colour c, float k)
{
    return juce::Colour (truncatedChannel ((float) c.getRed() * k), truncatedChannel ((float) c.getGreen() * k),
                         truncatedChannel ((float) c.getBlue() * k), c.getAlpha());
}

// With k = 0.5 a channel of 155 becomes 205: the distance to white, 100, is halved. A k of 1
// changes nothing and 0 gives white.
juce::Colour liftTowardsWhite (juce::Colour c, float k)
{
    const auto lift = [k] (juce::uint8 v) { return truncatedChannel (255.0f - (255.0f - (float) v) * k); };
    return juce::Colour (lift (c.getRed()), lift (c.getGreen()), lift (c.getBlue()), c.getAlpha());
}

juce::Colour themePlayColour()
{
    return juce::Colour (ThemeManager::instance().getCurrentTheme().play);
}

void strokeIcon24 (juce::Graphics& g, const juce::Path& path, juce::Rectangle<float> area, float size, juce::Colour colour)
{
    if (path.isEmpty() || g.getClipBounds().isEmpty())
        return;

    const float k = size / kIconBox;
    auto placed = path;
    // Scaling comes before the move, so the offset is in pixels: size 12 in a 30 x 20 area gives k
    // = 0.5 and offset (9, 4), which puts the box centre (12, 12) at (15, 10).
    placed.applyTransform (juce::AffineTransform::scale (k).translated (area.getX() + area.getWidth() / 2.0f - size / 2.0f,
                                                                        area.getY() + area.getHeight() / 2.0f - size / 2.0f));
    g.setColour (colour);
    g.strokePath (placed, juce::PathStrokeType (kIconStrokeUnits * k, juce::PathStrokeType::curved,
                                                juce::PathStrokeType::rounded));
}

void strokeIcon24Half (juce::Graphics& g, const juce::Path& path, juce::Rectangle<float> area, float size,
                       juce::Colour colour, bool leftHalf)
{
    const float centre = area.getCentreX();
    const float left = leftHalf ? area.getX() : centre;
    const float right = leftHalf ? centre : area.getRight();
    const int x0 = (int) std::floor (left);
    const int y0 = (int) std::floor (area.getY());
    const int x1 = (int) std::ceil (right);
    const int y1 = (int) std::ceil (area.getBottom());

    // The whole icon is drawn in its usual place and only the clip differs, so two halves in
    // different colours line up. The saved state restores the caller's clip on return.
    juce::Graphics::ScopedSaveState saved (g);
    g.reduceClipRegion (x0, y0, x1 - x0, y1 - y0);
    strokeIcon24 (g, path, area, size, colour);
}
} // namespace HeaderButtonStyle
