#include "ThemeTestSupport.h"

#include "theme/DrawingHelpers.h"
#include "theme/FixedColours.h"
#include "theme/UiFonts.h"

namespace
{
constexpr std::uint32_t kInk = 0xFFFF0000;
constexpr std::uint32_t kHeadingRule = 0xFF1C1C26;

template <typename Paint>
juce::Image paint (int width, int height, Paint&& painter)
{
    auto image = clearImage (width, height);
    juce::Graphics g (image);
    painter (g);
    return image;
}

bool anyPixel (const juce::Image& image)
{
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (! isClear (image, x, y))
                return true;
    return false;
}

/** The right-most column holding a pixel of the row range, or -1. */
int rightMostInk (const juce::Image& image, int fromX, int toX, int fromY, int toY)
{
    for (int x = toX - 1; x >= fromX; --x)
        for (int y = fromY; y < toY; ++y)
            if (! isClear (image, x, y))
                return x;
    return -1;
}

bool rowHasExactColour (const juce::Image& image, int y, std::uint32_t colour)
{
    for (int x = 0; x < image.getWidth(); ++x)
        if (image.getPixelAt (x, y).getARGB() == colour)
            return true;
    return false;
}
} // namespace

TEST (SvgPathIcon, drawsNothingForAnEmptyPathOrOnlyMoves)
{
    for (const auto* data : { "", "M 5 5", "M5 5 M 10 10" })
        EXPECT_FALSE (anyPixel (paint (48, 24, [&] (juce::Graphics& g)
                                       { drawSvgPathIcon (g, data, { 0.0f, 0.0f, 48.0f, 24.0f }, juce::Colour (kInk), 2.0f); })))
            << data;
}

TEST (SvgPathIcon, theDesignBoxIsCentredAndScaledToTheSmallerSide)
{
    // A horizontal line across the design box: in a 48 x 24 area it runs from x 12 to 36.
    const auto image = paint (48, 24, [] (juce::Graphics& g)
                              { drawSvgPathIcon (g, "M0 12 L24 12", { 0.0f, 0.0f, 48.0f, 24.0f }, juce::Colour (kInk), 2.0f); });
    EXPECT_TRUE (pixelIs (image, 24, 11, kInk));
    EXPECT_TRUE (pixelIs (image, 14, 12, kInk));
    EXPECT_TRUE (pixelIs (image, 34, 12, kInk));
    EXPECT_TRUE (isClear (image, 8, 12));
    EXPECT_TRUE (isClear (image, 40, 12));
    EXPECT_TRUE (isClear (image, 24, 9));    // the stroke is 2 pixels wide at scale 1
    EXPECT_TRUE (isClear (image, 24, 14));

    // Twice the size doubles the stroke.
    const auto large = paint (96, 48, [] (juce::Graphics& g)
                              { drawSvgPathIcon (g, "M0 12 L24 12", { 0.0f, 0.0f, 96.0f, 48.0f }, juce::Colour (kInk), 2.0f); });
    EXPECT_TRUE (pixelIs (large, 48, 22, kInk));
    EXPECT_TRUE (pixelIs (large, 48, 25, kInk));
    EXPECT_TRUE (isClear (large, 48, 19));
}

TEST (CloseIcon, theGlyphBoxShrinksByFortyPercentOfTheWidthInBothDirections)
{
    // 40 x 20: the glyph box is 24 x 4 at (8, 8), so the cross spans only (19, 9) to (21, 11).
    // A box shrunk by 40 % of the height instead would draw a cross from (17, 7) to (23, 13).
    const auto image = paint (40, 20, [] (juce::Graphics& g) { drawCloseIcon (g, { 0.0f, 0.0f, 40.0f, 20.0f }, false); });
    EXPECT_TRUE (rgbNear (image.getPixelAt (20, 10), 0xFF7C8AA0, 40));
    EXPECT_GT (image.getPixelAt (20, 10).getAlpha(), 0);
    // The corners of those pixels may catch a trace of the thin stroke's round caps.
    for (const auto& [x, y] : { std::pair { 18, 8 }, { 22, 12 }, { 22, 8 }, { 18, 12 }, { 1, 1 } })
        EXPECT_LT (image.getPixelAt (x, y).getAlpha(), 60) << x << ", " << y;
}

TEST (CloseIcon, hoveringFillsTheBoxAndWhitensTheGlyph)
{
    const auto resting = paint (48, 48, [] (juce::Graphics& g) { drawCloseIcon (g, { 0.0f, 0.0f, 48.0f, 48.0f }, false); });
    const auto hovered = paint (48, 48, [] (juce::Graphics& g) { drawCloseIcon (g, { 0.0f, 0.0f, 48.0f, 48.0f }, true); });

    EXPECT_TRUE (pixelIs (resting, 24, 24, 0xFF7C8AA0, 2));
    EXPECT_TRUE (isClear (resting, 24, 3));
    EXPECT_TRUE (pixelIs (hovered, 24, 24, 0xFFFFFFFF, 2));
    EXPECT_TRUE (pixelIs (hovered, 24, 3, 0x18FFFFFF, 1));
}

TEST (LinkIcon, drawsTheBarAndBothHalfLinksWithAGapBetween)
{
    // 48 x 48: scale 2, so the design point (u, v) lies at (2u, 2v).
    const auto image = paint (48, 48, [] (juce::Graphics& g) { drawPathIcon24 (g, { 0.0f, 0.0f, 48.0f, 48.0f }, juce::Colour (kInk)); });
    EXPECT_TRUE (pixelIs (image, 24, 23, kInk));    // the bar
    EXPECT_TRUE (pixelIs (image, 15, 13, kInk));    // top of the left link
    EXPECT_TRUE (pixelIs (image, 4, 24, kInk));     // the left link's outer arc
    EXPECT_TRUE (pixelIs (image, 43, 24, kInk));    // the right link's outer arc
    EXPECT_TRUE (isClear (image, 24, 14));          // the gap between the links
    EXPECT_TRUE (isClear (image, 24, 34));
    EXPECT_TRUE (isClear (image, 10, 24));          // inside the left link
}

TEST (BevelledPanelPath, cutsTopRightAndBottomLeftAndRoundsTheOthers)
{
    const auto path = makeBevelledPanelPath ({ 10.0f, 20.0f, 100.0f, 50.0f }, 4.0f, 7.0f);
    EXPECT_EQ (path.getBounds(), juce::Rectangle<float> (10.0f, 20.0f, 100.0f, 50.0f));
    EXPECT_TRUE (path.contains (60.0f, 45.0f));
    EXPECT_FALSE (path.contains (108.5f, 21.5f));   // top-right cut
    EXPECT_TRUE (path.contains (102.0f, 21.0f));
    EXPECT_FALSE (path.contains (11.5f, 68.5f));    // bottom-left cut
    EXPECT_FALSE (path.contains (10.3f, 20.3f));    // top-left rounded
    EXPECT_TRUE (path.contains (12.0f, 22.0f));
    EXPECT_FALSE (path.contains (109.7f, 69.7f));   // bottom-right rounded
    EXPECT_TRUE (path.contains (108.0f, 68.0f));
}

TEST (GlassButton, anActiveBorderTakesTheGivenAccentOrTheThemeAccent)
{
    ScopedThemeState keep;
    ThemeManager::instance().setCurrentTheme (2);   // Obsidian, accent 0xFFA78BFA

    const auto themed = paint (40, 20, [] (juce::Graphics& g) { drawGlassButton (g, { 0.0f, 0.0f, 40.0f, 20.0f }, true, false, {}); });
    EXPECT_TRUE (pixelIs (themed, 20, 0, 0xFFA78BFA, 2));

    const auto green = paint (40, 20, [] (juce::Graphics& g)
                              { drawGlassButton (g, { 0.0f, 0.0f, 40.0f, 20.0f }, true, false, juce::Colour (0xFF4ADE80)); });
    EXPECT_TRUE (pixelIs (green, 20, 0, 0xFF4ADE80, 2));
}

TEST (GlassButton, restingAndHoveredFacesUseTheirGreys)
{
    const auto resting = paint (40, 20, [] (juce::Graphics& g) { drawGlassButton (g, { 0.0f, 0.0f, 40.0f, 20.0f }, false, false, {}); });
    const auto hovered = paint (40, 20, [] (juce::Graphics& g) { drawGlassButton (g, { 0.0f, 0.0f, 40.0f, 20.0f }, false, true, {}); });

    EXPECT_TRUE (rgbNear (resting.getPixelAt (20, 10), 0xFF0C0C12, 2));
    EXPECT_TRUE (rgbNear (hovered.getPixelAt (20, 10), 0xFF111119, 2));
    EXPECT_LT (rgbDistance (resting.getPixelAt (0, 10), 0xFF252530), rgbDistance (resting.getPixelAt (0, 10), 0xFF3A3A48));
    EXPECT_LT (rgbDistance (hovered.getPixelAt (0, 10), 0xFF3A3A48), rgbDistance (hovered.getPixelAt (0, 10), 0xFF252530));
}

TEST (InsetWell, fillsDarkAndOutlinesInTheTranslucentOutlineColour)
{
    const auto red = paint (40, 20, [] (juce::Graphics& g) { drawInsetWell (g, { 0.0f, 0.0f, 40.0f, 20.0f }, juce::Colour (0xFFEF4444)); });
    const auto grey = paint (40, 20, [] (juce::Graphics& g) { drawInsetWell (g, { 0.0f, 0.0f, 40.0f, 20.0f }, {}); });

    EXPECT_TRUE (pixelIs (red, 20, 10, 0xFF07070C));
    const auto edge = red.getPixelAt (0, 10);
    EXPECT_GT (edge.getRed(), 2 * edge.getGreen());
    // The outline's alpha is 0x73: a plain 0xFFEF4444 edge would be far redder.
    EXPECT_LT (edge.getRed(), 0xC0);

    const auto greyEdge = grey.getPixelAt (0, 10);
    EXPECT_LT (rgbDistance (greyEdge, 0xFF252530), rgbDistance (greyEdge, 0xFF07070C));
}

TEST (SectionHeading, isLetterSpacedAndFollowedByARuleWhenThereIsRoom)
{
    ScopedUiScale scale (100);
    const auto wide = paint (200, 20, [] (juce::Graphics& g) { drawSectionHeading (g, { 0, 0, 200, 20 }, "MIX", 1.0f); });

    EXPECT_TRUE (pixelIs (wide, 199, 10, kHeadingRule, 0));
    EXPECT_TRUE (isClear (wide, 199, 9));
    EXPECT_TRUE (isClear (wide, 199, 11));

    const auto textEnd = rightMostInk (wide, 0, 200, 0, 9);
    const auto ruleStart = [&]
    {
        for (int x = 0; x < 200; ++x)
            if (wide.getPixelAt (x, 10).getARGB() == kHeadingRule && wide.getPixelAt (x + 1, 10).getARGB() == kHeadingRule)
                return x;
        return -1;
    }();
    const auto unspacedWidth = makeUiFontSemiBold (9.0f).getStringWidthFloat ("MIX");
    EXPECT_GT ((float) textEnd, unspacedWidth + 3.0f);   // the spaces widen the text
    EXPECT_GT (ruleStart, textEnd);
    EXPECT_LE (ruleStart - textEnd, 9);

    // No room for text plus 14 pixels: no rule at all.
    const auto narrow = paint (30, 20, [] (juce::Graphics& g) { drawSectionHeading (g, { 0, 0, 30, 20 }, "MIX", 1.0f); });
    EXPECT_FALSE (rowHasExactColour (narrow, 10, kHeadingRule));
}

TEST (CentredHeading, sitsBetweenTwoRules)
{
    ScopedUiScale scale (100);
    const auto image = paint (200, 20, [] (juce::Graphics& g) { drawCentredHeading (g, { 0, 0, 200, 20 }, "OUT", 1.0f); });
    EXPECT_TRUE (pixelIs (image, 0, 10, kHeadingRule, 0));
    EXPECT_TRUE (pixelIs (image, 199, 10, kHeadingRule, 0));
    EXPECT_TRUE (isClear (image, 0, 9));

    const auto left = rightMostInk (image, 0, 100, 0, 9);
    EXPECT_GT (left, 85);   // the text is centred, not at the left edge
    EXPECT_FALSE (pixelIs (image, 100, 10, kHeadingRule, 0));

    const auto narrow = paint (24, 20, [] (juce::Graphics& g) { drawCentredHeading (g, { 0, 0, 24, 20 }, "OUT", 1.0f); });
    EXPECT_FALSE (rowHasExactColour (narrow, 10, kHeadingRule));
}
