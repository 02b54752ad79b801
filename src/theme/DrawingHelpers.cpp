/*
 * Paints the shared pieces of the glass look: icons, button faces, wells and headings. The SVG
 * icons and the chain link are fitted from a 24-unit grid to the smaller side of their bounds,
 * with the stroke scaled alongside. Faces and wells are filled first and outlined last on a
 * rectangle from pixelAligned. Headings measure their text, draw it, then fill the remaining space
 * with one-pixel rules. Nothing is kept between calls except constants, but each call leaves its
 * own colour or gradient, and for headings its font, set on the Graphics.
 */
#include "theme/DrawingHelpers.h"

#include "theme/FixedColours.h"
#include "theme/ThemeManager.h"
#include "theme/UiFonts.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
constexpr float kIconDesignSize = 24.0f;

constexpr float kCloseHoverCorner = 4.0f;
// A share of the width, used for the vertical inset too.
constexpr float kCloseGlyphInsetOfWidth = 0.2f;
constexpr float kCloseStrokeWidth = 2.0f;
const juce::Colour kCloseHoverFill (0x18FFFFFF);
const juce::Colour kCloseGlyphHover (0xFFFFFFFF);
const juce::Colour kCloseGlyphResting (0xFF7C8AA0);
const char* const kCloseGlyphPath = "M18 6 L6 18 M6 6 L18 18";

constexpr float kLinkStrokeWidth = 2.0f;

constexpr float kGlassCorner = 2.0f;
constexpr float kGlassActiveBorderWidth = 1.5f;
constexpr float kGlassRestingBorderWidth = 0.8f;
constexpr float kGlassSheenInset = 2.0f;
const juce::Colour kGlassTop (0xFF0F0F14);
const juce::Colour kGlassBottom (0xFF0A0A10);
const juce::Colour kGlassHoverTop (0xFF141420);
const juce::Colour kGlassHoverBottom (0xFF0F0F18);
const juce::Colour kGlassSheen (0x10FFFFFF);

const juce::Colour kWellFill (0xFF07070C);
constexpr juce::uint8 kWellOutlineAlpha = 0x73;

constexpr float kHeadingFontHeight = 9.0f;
// Makes up for the fraction lost when the measured text width is cut to an int, so that the text
// is not shortened with an ellipsis.
constexpr int kHeadingTextSlack = 2;
// Pixels that must remain beside the text before a rule is drawn; this and the gap below do not
// grow with the scale.
constexpr int kHeadingRuleMinSpace = 14;
constexpr int kHeadingRuleGap = 8;
constexpr float kCentredHeadingGap = 5.0f;
constexpr int kCentredRuleMinSide = 2;
const juce::Colour kHeadingRule (0xFF1C1C26);

/** Half a pixel in from the bounds, so that one-pixel lines fall on pixel centres. */
juce::Rectangle<float> pixelAligned (juce::Rectangle<float> bounds)
{
    // Bounds of 100 x 20 at the origin become 99 x 19 at (0.5, 0.5), so the far edges land at 99.5
    // and 19.5. The clamp keeps bounds smaller than a pixel from turning negative.
    return { bounds.getX() + 0.5f, bounds.getY() + 0.5f,
             juce::jmax (0.0f, bounds.getWidth() - 1.0f), juce::jmax (0.0f, bounds.getHeight() - 1.0f) };
}

// Puts one space between neighbouring characters: "ABC" becomes "A B C". A space in the text is
// treated like a letter, so "A B" ends up with three spaces between its words, which keeps the
// word gap wider than the letter gap.
juce::String letterSpaced (const juce::String& text)
{
    juce::String spaced;
    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
    {
        if (spaced.isNotEmpty())
            spaced += ' ';
        spaced += *p;
    }
    return spaced;
}
} // namespace

void drawSvgPathIcon (juce::Graphics& g, const juce::String& pathData, juce::Rectangle<float> bounds,
                      juce::Colour colour, float strokeWidth)
{
    auto path = juce::Drawable::parseSVGPath (pathData);
    if (path.isEmpty())
        return;

    // For bounds of 48 x 36 at the origin the side is 36 and the scale 1.5; the icon starts at x =
    // 6, and a stroke of 2 design units is drawn 3 pixels wide.
    const auto side = juce::jmin (bounds.getWidth(), bounds.getHeight());
    const auto s = side / kIconDesignSize;
    // Scaling comes before the move, so the offset is in pixels and is not scaled itself.
    path.applyTransform (juce::AffineTransform::scale (s).translated (bounds.getX() + bounds.getWidth() / 2.0f - side / 2.0f,
                                                                      bounds.getY() + bounds.getHeight() / 2.0f - side / 2.0f));
    g.setColour (colour);
    g.strokePath (path, juce::PathStrokeType (strokeWidth * s, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

void drawCloseIcon (juce::Graphics& g, juce::Rectangle<float> bounds, bool hovered)
{
    if (hovered)
    {
        g.setColour (kCloseHoverFill);
        g.fillRoundedRectangle (bounds, kCloseHoverCorner);
    }

    // In a 20 x 20 box the inset is 4, leaving a glyph box of 12 x 12. That halves the design
    // grid, so the cross is stroked one pixel wide.
    const auto inset = bounds.getWidth() * kCloseGlyphInsetOfWidth;
    const juce::Rectangle<float> glyph (bounds.getX() + inset, bounds.getY() + inset,
                                        juce::jmax (0.0f, bounds.getWidth() - 2.0f * inset),
                                        juce::jmax (0.0f, bounds.getHeight() - 2.0f * inset));
    drawSvgPathIcon (g, kCloseGlyphPath, glyph, hovered ? kCloseGlyphHover : kCloseGlyphResting, kCloseStrokeWidth);
}

// Builds three open strokes: the middle bar, then the left and right halves of the link, mirrored
// about u = 12. They must stay open, since closing them would draw a line across the gap between
// the halves.
juce::Path makeLinkIconPath (juce::Point<float> origin, float unit)
{
    const auto at = [&] (float u, float v) { return juce::Point<float> (origin.x + u * unit, origin.y + v * unit); };

    juce::Path path;
    path.startNewSubPath (at (8.0f, 12.0f));
    path.lineTo (at (16.0f, 12.0f));

    path.startNewSubPath (at (9.0f, 17.0f));
    path.lineTo (at (7.0f, 17.0f));
    // Each curve is a quarter circle of radius 5. Its control points lie 2.7615 units along the
    // tangents, 5 times the usual factor 0.5523, hence 7 - 2.7615 = 4.2385.
    path.cubicTo (at (4.2385f, 17.0f), at (2.0f, 14.7615f), at (2.0f, 12.0f));
    path.cubicTo (at (2.0f, 9.2385f), at (4.2385f, 7.0f), at (7.0f, 7.0f));
    path.lineTo (at (9.0f, 7.0f));

    path.startNewSubPath (at (15.0f, 7.0f));
    path.lineTo (at (17.0f, 7.0f));
    path.cubicTo (at (19.7615f, 7.0f), at (22.0f, 9.2385f), at (22.0f, 12.0f));
    path.cubicTo (at (22.0f, 14.7615f), at (19.7615f, 17.0f), at (17.0f, 17.0f));
    path.lineTo (at (15.0f, 17.0f));
    return path;
}

void drawPathIcon24 (juce::Graphics& g, juce::Rectangle<float> bounds, juce::Colour colour)
{
    const auto s = juce::jmin (bounds.getWidth(), bounds.getHeight()) / kIconDesignSize;
    // Places the grid's centre (12, 12) on the centre of the bounds. The path is already built at
    // its final size, so only the stroke width still needs scaling.
    const juce::Point<float> origin (bounds.getX() + bounds.getWidth() / 2.0f - 12.0f * s,
                                     bounds.getY() + bounds.getHeight() / 2.0f - 12.0f * s);

    g.setColour (colour);
    g.strokePath (makeLinkIconPath (origin, s),
                  juce::PathStrokeType (kLinkStrokeWidth * s, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

// Runs clockwise from the end of the top-left curve; a is the corner radius and c the cut. Nothing
// is clamped, so a + c must not exceed the width or the height, or the straight edges would run
// backwards.
juce::Path makeBevelledPanelPath (juce::Rectangle<float> bounds, float a, float c)
{
    const auto x = bounds.getX();
    const auto y = bounds.getY();
    const auto right = bounds.getRight();
    const auto bottom = bounds.getBottom();

    juce::Path path;
    path.startNewSubPath (x + a, y);
    path.lineTo (right - c, y);
    path.lineTo (right, y + c);
    path.lineTo (right, bottom - a);
    // The control point is the square corner itself, so the curve leaves and meets both edges
    // along their own direction.
    path.quadraticTo (right, bottom, right - a, bottom);
    path.lineTo (x + c, bottom);
    path.lineTo (x, bottom - c);
    path.lineTo (x, y + a);
    path.quadraticTo (x, y, x + a, y);
    path.closeSubPath();
    return path;
}

void drawGlassButton (juce::Graphics& g, juce::Rectangle<float> bounds, bool active, bool hover, juce::Colour accent)
{
    const auto r = pixelAligned (bounds);

    // Both ends share the same x, which makes the gradient purely vertical; it spans exactly the
    // face being filled.
    g.setGradientFill (juce::ColourGradient (hover ? kGlassHoverTop : kGlassTop, 0.0f, r.getY(),
                                             hover ? kGlassHoverBottom : kGlassBottom, 0.0f, r.getBottom(), false));
    g.fillRoundedRectangle (r, kGlassCorner);

    g.setColour (kGlassSheen);
    // The inset equals the corner radius, so the highlight covers only the straight part of the
    // top edge.
    g.fillRect (juce::Rectangle<float> (r.getX() + kGlassSheenInset, r.getY(), r.getWidth() - 2.0f * kGlassSheenInset, 1.0f));

    if (active)
    {
        // Only the alpha is tested, so a default-constructed colour selects the palette's accent,
        // which is asked for on every paint. When the button is not active, the accent argument
        // has no effect.
        g.setColour (accent.getAlpha() == 0 ? ThemeManager::instance().getAccentColour() : accent);
        g.drawRoundedRectangle (r, kGlassCorner, kGlassActiveBorderWidth);
    }
    else
    {
        g.setColour (hover ? uiDividerGreyColour() : uiBorderGreyColour());
        g.drawRoundedRectangle (r, kGlassCorner, kGlassRestingBorderWidth);
    }
}

void drawInsetWell (juce::Graphics& g, juce::Rectangle<float> bounds, juce::Colour outline)
{
    const auto r = pixelAligned (bounds);

    g.setColour (kWellFill);
    g.fillRoundedRectangle (r, kGlassCorner);

    // The caller's alpha only decides between the two cases; any value other than 0 is replaced by
    // kWellOutlineAlpha.
    g.setColour (outline.getAlpha() == 0 ? uiBorderGreyColour() : outline.withAlpha (kWellOutlineAlpha));
    g.drawRoundedRectangle (r, kGlassCorner, kGlassRestingBorderWidth);
}

void drawSectionHeading (juce::Graphics& g, juce::Rectangle<int> area, const juce::String& text, float scale)
{
    const auto font = makeUiFontSemiBold (kHeadingFontHeight * scale);
    const auto shown = letterSpaced (text);
    // Measured on the spaced text, because that is what gets drawn and what the rule has to clear.
    const auto textWidth = (int) font.getStringWidthFloat (shown);

    g.setFont (font);
    g.setColour (sectionHeadingColour());
    g.drawText (shown, juce::Rectangle<int> (area.getX(), area.getY(), textWidth + kHeadingTextSlack, area.getHeight()),
                juce::Justification::centredLeft, true);

    if (area.getWidth() <= textWidth + kHeadingRuleMinSpace)
        return;

    // With an area 100 wide at x = 10 and text 60 wide, the rule starts at 78 and runs 32 pixels
    // to the right edge at 110.
    const auto ruleStart = area.getX() + textWidth + kHeadingRuleGap;
    if (ruleStart >= area.getRight())
        return;

    g.setColour (kHeadingRule);
    g.fillRect (ruleStart, area.getY() + area.getHeight() / 2, area.getRight() - ruleStart, 1);
}

void drawCentredHeading (juce::Graphics& g, juce::Rectangle<int> area, const juce::String& text, float scale)
{
    const auto font = makeUiFontSemiBold (kHeadingFontHeight * scale);
    // Capping at the area's width keeps the side from going negative; text that is too long is
    // then shortened with an ellipsis. Unlike in drawSectionHeading, the letters are not spaced
    // out.
    const auto textW = juce::jmin (area.getWidth(), (int) font.getStringWidthFloat (text) + kHeadingTextSlack);
    const auto side = (area.getWidth() - textW) / 2;
    const auto textX = area.getX() + side;

    g.setFont (font);
    g.setColour (sectionHeadingColour());
    g.drawText (text, juce::Rectangle<int> (textX, area.getY(), textW, area.getHeight()), juce::Justification::centred, true);

    // This gap follows the scale, unlike the one in drawSectionHeading.
    const auto gap = (int) (kCentredHeadingGap * scale);
    const auto midY = area.getY() + area.getHeight() / 2;
    g.setColour (kHeadingRule);

    // At scale 1 the gap is 5, so a side needs at least 8 pixels. In an area 100 wide at x = 0
    // with a text box of 42, each side is 29 and the left rule covers 0 to 24.
    if (side > gap + kCentredRuleMinSide && textX - gap > area.getX())
        g.fillRect (area.getX(), midY, textX - gap - area.getX(), 1);

    const auto right = area.getRight();
    const auto rightRuleStart = textX + textW + gap;
    // The right side is worked out afresh because halving rounds down: an odd leftover pixel
    // belongs to this side, so its rule can be one pixel longer than the left one.
    if (right - textW - textX > gap + kCentredRuleMinSide && right > rightRuleStart)
        g.fillRect (rightRuleStart, midY, right - rightRuleStart, 1);
}
