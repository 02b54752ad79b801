/*
 * Checks what several look-and-feel objects draw and measure by calling their methods directly,
 * with no component repainting itself. Drawing tests go through paint, which runs a lambda on a
 * cleared image and hands back the pixels; text is then judged by mostOpaquePixel and shapes by
 * single probe pixels. Measuring tests compare fonts, bounds and border sizes with tables of
 * worked values. The UI scale and the current theme are not arguments of the methods under test,
 * so the scoped guards have to be declared before the calls they affect.
 */
#include "ThemeTestSupport.h"

#include "theme/AudioSetupLnF.h"
#include "theme/GlassCallOutLookAndFeel.h"
#include "theme/LinkLnF.h"
#include "theme/ModalBtnLF.h"
#include "theme/TipLnF.h"

namespace
{
// Runs the painter before returning, so lambdas may capture the test's locals by reference. Since
// the image starts clear, alpha 0 in the result means that the painter left a pixel alone, which
// the pressed-panel and link-icon tests depend on.
template <typename Paint>
juce::Image paint (int width, int height, Paint&& painter)
{
    auto image = clearImage (width, height);
    juce::Graphics g (image);
    painter (g);
    return image;
}

/** The colour of the most opaque pixel: inside a glyph stroke the text colour itself. */
juce::Colour mostOpaquePixel (const juce::Image& image)
{
    // Starting from transparent and comparing with a strict > returns the first of equally opaque
    // pixels in row order. An image without drawing gives transparent back, so the alpha checks on
    // the ink fail when no text was drawn.
    juce::Colour best (0x00000000);
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getAlpha() > best.getAlpha())
                best = image.getPixelAt (x, y);
    return best;
}

// A button with a caption, so that drawButtonText has glyphs to paint, in the same 100 by 30 size
// as the images. Hover and press are passed to the draw calls as flags; only the enabled state is
// set on the component.
struct Button
{
    explicit Button (int width = 100, int height = 30)
    {
        button.setButtonText ("Apply");
        button.setSize (width, height);
    }

    juce::TextButton button;
};
} // namespace

//==================================================================================================
TEST (ModalBtnLF, withoutAccentBordersInSlateGreyAndWritesLightText)
{
    ScopedUiScale scale (100);
    // With false the colour given first does not reach the drawing: border and text are expected
    // in fixed greys. The accent test below passes true and gets its own red back.
    VoiceStyle::ModalBtnLF look (0xFF94A3B8, false);
    Button b;

    const auto face = paint (100, 30, [&] (juce::Graphics& g) { look.drawButtonBackground (g, b.button, {}, false, false); });
    const auto edge = face.getPixelAt (0, 15);
    // The border pixel is judged by which of two greys it is closer to, not by an exact value. A
    // nearly black pixel would pass that comparison too, so the next line also asks for a red
    // above 0x30.
    EXPECT_LT (rgbDistance (edge, 0xFF475569), rgbDistance (edge, 0xFF64748B));
    EXPECT_GT (edge.getRed(), 0x30);

    const auto text = paint (100, 30, [&] (juce::Graphics& g) { look.drawButtonText (g, b.button, false, false); });
    const auto ink = mostOpaquePixel (text);
    // Full alpha is part of the resting look: a disabled button's text has 115 and accented text
    // 0xCC.
    EXPECT_EQ (ink.getAlpha(), 255);
    EXPECT_TRUE (rgbNear (ink, 0xFFD0D8E0, 1));

    const auto lit = paint (100, 30, [&] (juce::Graphics& g) { look.drawButtonText (g, b.button, true, false); });
    EXPECT_TRUE (rgbNear (mostOpaquePixel (lit), 0xFFE2E8F0, 1));
}

TEST (ModalBtnLF, aDisabledButtonFadesItsTextAndVeilsItsFace)
{
    ScopedUiScale scale (100);
    VoiceStyle::ModalBtnLF look (0xFF94A3B8, false);
    Button enabled, disabled;
    disabled.button.setEnabled (false);

    const auto text = paint (100, 30, [&] (juce::Graphics& g) { look.drawButtonText (g, disabled.button, false, false); });
    // The fade is done through alpha: 0.45 * 255 = 114.75, which rounds to 115.
    EXPECT_EQ (mostOpaquePixel (text).getAlpha(), 115);

    const auto faceOn = paint (100, 30, [&] (juce::Graphics& g) { look.drawButtonBackground (g, enabled.button, {}, false, false); });
    const auto faceOff = paint (100, 30, [&] (juce::Graphics& g) { look.drawButtonBackground (g, disabled.button, {}, false, false); });
    // The veil is painted over the face, so coverage goes up while the colour sinks to nearly
    // black. Comparing the colour alone would miss a face that was just swapped for a darker one.
    EXPECT_GT (faceOff.getPixelAt (50, 15).getAlpha(), faceOn.getPixelAt (50, 15).getAlpha());
    EXPECT_TRUE (rgbNear (faceOff.getPixelAt (50, 15), 0xFF0A0A10, 6));
}

TEST (ModalBtnLF, aPressedPanelStartsOnePixelLower)
{
    VoiceStyle::ModalBtnLF look (0xFF94A3B8, false);
    Button b;
    const auto up = paint (100, 30, [&] (juce::Graphics& g) { look.drawButtonBackground (g, b.button, {}, false, false); });
    const auto down = paint (100, 30, [&] (juce::Graphics& g) { look.drawButtonBackground (g, b.button, {}, false, true); });
    // Row 0 at the middle column is painted when the button is up and empty when it is down, while
    // row 1 is painted in both. That pins the shift at exactly one pixel.
    EXPECT_GT (up.getPixelAt (50, 0).getAlpha(), 0);
    EXPECT_EQ (down.getPixelAt (50, 0).getAlpha(), 0);
    EXPECT_GT (down.getPixelAt (50, 1).getAlpha(), 0);
}

TEST (ModalBtnLF, anAccentTintsTheHoveredFaceBorderAndText)
{
    ScopedUiScale scale (100);
    VoiceStyle::ModalBtnLF look (0xFFEF4444, true);
    Button b;

    const auto resting = paint (100, 30, [&] (juce::Graphics& g) { look.drawButtonBackground (g, b.button, {}, false, false); });
    const auto hovered = paint (100, 30, [&] (juce::Graphics& g) { look.drawButtonBackground (g, b.button, {}, true, false); });
    const auto restingCentre = resting.getPixelAt (50, 15);
    const auto hoveredCentre = hovered.getPixelAt (50, 15);
    // At rest the face keeps its bluish tone even with an accent. Under the mouse red has to be
    // more than twice green, which the accent's 0xEF against 0x44 (239 to 68) can bring about and
    // a plain brightening of the face would not.
    EXPECT_LT (restingCentre.getRed(), restingCentre.getBlue());
    EXPECT_GT (hoveredCentre.getRed(), 2 * hoveredCentre.getGreen());
    EXPECT_GT (hovered.getPixelAt (0, 15).getRed(), resting.getPixelAt (0, 15).getRed());

    const auto text = paint (100, 30, [&] (juce::Graphics& g) { look.drawButtonText (g, b.button, false, false); });
    const auto ink = mostOpaquePixel (text);
    // 0xCC is 204, or 0.8 * 255: unhovered accent text is slightly transparent. Colours read back
    // at partial alpha lose precision, hence the wider tolerance on the next line.
    EXPECT_EQ (ink.getAlpha(), 0xCC);
    EXPECT_TRUE (rgbNear (ink, 0xFFEF4444, 3)) << ink.toString();   // premultiplied rounding
}

//==================================================================================================
TEST (AudioSetupLnF, fontSizesAreClampedBeforeTheUiScale)
{
    VoiceStyle::AudioSetupLnF look;
    juce::ComboBox box;
    juce::Label label;
    juce::TextButton button;

    struct Case
    {
        int percent, comboHeight, labelHeight, buttonHeight;
        float combo, labelFont, buttonFont;
    };
    // The rows fit a share of the height, 0.5 for the box, 0.62 for the label and 0.44 for the
    // button, held between 10 and 12 (box) or 12.5 (the others) times the scale. A label 18 high
    // gives 18 * 0.62 = 11.16; one 60 high at 200% would give 37.2 and stops at 12.5 * 2 = 25.
    const Case cases[] {
        { 100, 30, 16, 20, 12.0f, 10.0f, 10.0f },
        { 150, 30, 16, 20, 15.0f, 15.0f, 15.0f },
        { 100, 22, 18, 26, 11.0f, 11.16f, 11.44f },
        { 200, 60, 60, 100, 24.0f, 25.0f, 25.0f },
        { 100, 10, 10, 200, 10.0f, 10.0f, 12.5f },
    };
    for (const auto& c : cases)
    {
        // Made anew in each pass, so one row's scale ends before the next row sets its own.
        ScopedUiScale scale (c.percent);
        box.setSize (120, c.comboHeight);
        label.setSize (120, c.labelHeight);
        EXPECT_NEAR (look.getComboBoxFont (box).getHeight(), c.combo, 1.0e-3f) << c.percent << "% box " << c.comboHeight;
        EXPECT_NEAR (look.getLabelFont (label).getHeight(), c.labelFont, 1.0e-3f) << c.percent << "% label " << c.labelHeight;
        EXPECT_NEAR (look.getTextButtonFont (button, c.buttonHeight).getHeight(), c.buttonFont, 1.0e-3f)
            << c.percent << "% button " << c.buttonHeight;
    }
}

TEST (AudioSetupLnF, comboTextIsPlacedClearOfTheChevron)
{
    ScopedUiScale scale (100);
    VoiceStyle::AudioSetupLnF look;
    juce::ComboBox box;
    juce::Label label;
    // The unit is u = height / 24, but at least 1. The text starts at 8u and leaves 16u free on
    // the right for the chevron: 30 high gives u = 1.25, so x = 10 and width = 200 - 10 - 20 =
    // 170. At 12 high u stays 1, hence the same 8 and 176 as at 24.
    const std::tuple<int, juce::Rectangle<int>> cases[] {
        { 48, { 16, 0, 152, 48 } },
        { 24, { 8, 0, 176, 24 } },
        { 12, { 8, 0, 176, 12 } },
        { 30, { 10, 0, 170, 30 } },
    };
    for (const auto& [height, bounds] : cases)
    {
        box.setSize (200, height);
        look.positionComboBoxText (box, label);
        EXPECT_EQ (label.getBounds(), bounds) << height;
        EXPECT_EQ (label.findColour (juce::Label::textColourId).getARGB(), 0xFFCBD5E1u);
    }
}

TEST (AudioSetupLnF, theChevronScalesWithTheBoxHeight)
{
    VoiceStyle::AudioSetupLnF look;
    juce::ComboBox box;
    box.setSize (200, 48);
    // 48 high: u = 2, the chevron's tip at (178, 27.8), its arms 6.4 to each side, 2.6 wide.
    const auto image = paint (200, 48, [&] (juce::Graphics& g) { look.drawComboBox (g, 200, 48, false, 0, 0, 0, 0, box); });
    EXPECT_TRUE (rgbNear (image.getPixelAt (178, 27), 0xFF555568, 3));
    // The arm ends are probed close to where the stroke stops, so blended pixels are allowed for
    // with a tolerance of 12 instead of 3.
    EXPECT_TRUE (rgbNear (image.getPixelAt (172, 21), 0xFF555568, 12));
    EXPECT_TRUE (rgbNear (image.getPixelAt (184, 21), 0xFF555568, 12));
    // The gap between the arms above the tip, a spot left of the arms and the middle of the box
    // must all show the bare face. A filled triangle or a chevron drawn too large would fail here.
    EXPECT_TRUE (rgbNear (image.getPixelAt (178, 19), 0xFF0C0C12, 3));
    EXPECT_TRUE (rgbNear (image.getPixelAt (165, 21), 0xFF0C0C12, 3));
    EXPECT_TRUE (rgbNear (image.getPixelAt (100, 24), 0xFF0C0C12, 3));
}

TEST (AudioSetupLnF, aTickedBoxDrawsTheTickInTheAccentOrGreyWhenDisabled)
{
    // The theme is selected on the process-wide manager that other tests use too, so the guard is
    // declared before the change.
    ScopedThemeState keep;
    ThemeManager::instance().setCurrentTheme (3);   // Deep Ocean, accent 0xFF38BDF8
    VoiceStyle::AudioSetupLnF look;
    juce::ToggleButton owner;

    const auto tick = [&] (bool ticked, bool enabled)
    {
        return paint (40, 40, [&] (juce::Graphics& g) { look.drawTickBox (g, owner, 0.0f, 0.0f, 40.0f, 40.0f, ticked, enabled, false, false); });
    };
    // Box (1, 1, 38, 38), inner box from 11.26 to 28.74; the tick's elbow sits at (19.0, 28.74).
    EXPECT_TRUE (rgbNear (tick (true, true).getPixelAt (19, 27), 0xFF38BDF8, 3));
    EXPECT_TRUE (rgbNear (tick (true, false).getPixelAt (19, 27), 0xFF555568, 3));
    EXPECT_TRUE (rgbNear (tick (false, true).getPixelAt (19, 27), 0xFF0C0C12, 3));
    // The frame at the top edge takes the accent as well when the box is ticked, not just the
    // tick.
    EXPECT_TRUE (pixelIs (tick (true, true), 20, 1, 0xFF38BDF8, 3));
}

TEST (AudioSetupLnF, popupMenusHaveAGradientFaceAndAGreyFrame)
{
    VoiceStyle::AudioSetupLnF look;
    const auto image = paint (60, 100, [&] (juce::Graphics& g) { look.drawPopupMenuBackground (g, 60, 100); });
    // Only the first element names std::pair; the type of the list is deduced from it and the bare
    // braces convert to it. The middles of the four edges must match with tolerance 0.
    for (const auto& [x, y] : { std::pair { 0, 50 }, { 59, 50 }, { 30, 0 }, { 30, 99 } })
        EXPECT_TRUE (pixelIs (image, x, y, 0xFF252530, 0));
    // Rows 2 and 97 lie just inside the frame, near the two ends of the vertical gradient, so they
    // are close to its end colours.
    EXPECT_TRUE (rgbNear (image.getPixelAt (30, 2), 0xFF0F0F14, 1));
    EXPECT_TRUE (rgbNear (image.getPixelAt (30, 97), 0xFF0A0A10, 1));
}

//==================================================================================================
TEST (LinkLnF, theIconColourFollowsTheToggleAndHoverState)
{
    VoiceStyle::LinkLnF look;
    juce::ToggleButton button;
    button.setSize (26, 26);

    // When on, hovering changes the colour itself; when off, it changes only the alpha, from 0x73
    // (0.45) to 0xD9 (0.85).
    const std::tuple<bool, bool, std::uint32_t> cases[] {
        { true, true, 0xFF4ED07E }, { true, false, 0xFF22C55E },
        { false, true, 0xD994A3B8 }, { false, false, 0x7394A3B8 },
    };
    for (const auto& [on, highlighted, colour] : cases)
    {
        button.setToggleState (on, juce::dontSendNotification);
        const bool hovered = highlighted;   // a lambda cannot capture a structured binding before C++20
        const auto image = paint (26, 26, [&] (juce::Graphics& g) { look.drawToggleButton (g, button, hovered, false); });
        // The icon box is (1, 1, 24, 24) at scale 1: the bar runs along y = 13 from x = 9 to 17.
        EXPECT_TRUE (pixelIs (image, 13, 12, colour, 3)) << on << highlighted;   // premultiplied rounding
        // Above the bar but inside the icon's box nothing may be painted, so a filled background
        // would be noticed.
        EXPECT_TRUE (isClear (image, 13, 8)) << on << highlighted;
    }
}

//==================================================================================================
TEST (GlassCallOutLookAndFeel, borderGrowsWithTheUiScaleAndTheFaceIsGlass)
{
    GlassCallOutLookAndFeel look;
    juce::Component parent, content;
    parent.setSize (400, 400);
    content.setSize (120, 60);
    // Given a parent, the box places itself inside that component instead of on the desktop.
    // Parent and content are declared first and therefore outlive the box that refers to them.
    juce::CallOutBox box (content, { 150, 150, 20, 20 }, &parent);

    // The base is 9 pixels times the scale, with the fraction dropped: 9 * 1.5 = 13.5 gives 13,
    // not 14.
    for (const auto& [percent, border] : { std::pair { 100, 9 }, { 150, 13 }, { 200, 18 } })
    {
        ScopedUiScale scale (percent);
        EXPECT_EQ (look.getCallOutBoxBorderSize (box), border) << percent;
    }

    juce::Path outline;
    // The half-pixel inset puts the path on pixel centres, so a one-pixel stroke along it fills
    // column 0 completely and the frame colour can be read there unblended.
    outline.addRectangle (0.5f, 0.5f, (float) box.getWidth() - 1.0f, (float) box.getHeight() - 1.0f);
    juce::Image unused;
    const auto image = paint (box.getWidth(), box.getHeight(), [&] (juce::Graphics& g) { look.drawCallOutBoxBackground (box, g, outline, unused); });
    EXPECT_TRUE (pixelIs (image, 0, box.getHeight() / 2, 0xFF3A3A48, 1));
    EXPECT_TRUE (rgbNear (image.getPixelAt (box.getWidth() / 2, 2), 0xFF0F0F14, 1));
    EXPECT_TRUE (rgbNear (image.getPixelAt (box.getWidth() / 2, box.getHeight() - 3), 0xFF0A0A10, 1));
}

//==================================================================================================
TEST (TipLnF, linesAreStyledByTheirKind)
{
    ScopedUiScale scale (100);
    struct Run
    {
        const char* text;
        std::uint32_t colour;
    };
    struct Case
    {
        const char* line;
        std::vector<Run> runs;
    };
    // "TIP: " is cut off and the rest turns yellow, while a label before a colon stays in the text
    // as a grey run of its own. The odd rows mark the limits: "TIPS:" is no tip and is not split
    // either, "Tip:" in mixed case is an ordinary label, and a colon at index 19 comes too late to
    // end a label, whereas the one at index 10 in "Shift+Drag" does.
    const Case cases[] {
        { "Shift+Drag: Set length", { { "Shift+Drag: ", 0xFF7C8AA0 }, { "Set length", 0xFFCBD5E1 } } },
        { "TIP: Hold Alt", { { "Hold Alt", 0xFFEAB308 } } },
        { "TIPS: more", { { "TIPS: more", 0xFFFFFFFF } } },
        { "A fairly long title: colon late", { { "A fairly long title: colon late", 0xFFFFFFFF } } },
        { "Pencil", { { "Pencil", 0xFFFFFFFF } } },
        { "Tip: lower case", { { "Tip: ", 0xFF7C8AA0 }, { "lower case", 0xFFCBD5E1 } } },
    };
    for (const auto& c : cases)
    {
        const auto styled = VoiceStyle::styleTooltipLine (c.line);
        EXPECT_EQ (styled.getText(), [&] { juce::String all; for (auto& r : c.runs) all += r.text; return all; }()) << c.line;
        // Has to be an ASSERT: with more attributes than runs, the loop below would index past the
        // end of c.runs.
        ASSERT_EQ (styled.getNumAttributes(), (int) c.runs.size()) << c.line;
        for (int i = 0; i < styled.getNumAttributes(); ++i)
            EXPECT_EQ (styled.getAttribute (i).colour.getARGB(), c.runs[(size_t) i].colour) << c.line << " run " << i;
    }

    EXPECT_FLOAT_EQ (VoiceStyle::styleTooltipLine ("Pencil").getAttribute (0).font.getHeight(), 12.0f);
    EXPECT_EQ (VoiceStyle::styleTooltipLine ("Pencil").getAttribute (0).font.getTypefaceStyle(), "SemiBold");
    EXPECT_FLOAT_EQ (VoiceStyle::styleTooltipLine ("TIP: x").getAttribute (0).font.getHeight(), 11.0f);
}

TEST (TipLnF, widthFollowsTheLongestLineBetweenItsLimits)
{
    ScopedUiScale scale (100);
    VoiceStyle::TipLnF look;
    const juce::String longLine = juce::String::repeatedString ("Wide words ", 8);   // far beyond 340 pixels

    struct Case
    {
        juce::String text;
        int parentWidth;
        int width;
    };
    // The width stays between 170 and 340. A parent 200 wide lowers the upper limit to 180; one
    // 150 wide is narrower than the minimum, so the tip takes the parent's whole width.
    const Case cases[] {
        { "Pencil", 1000, 170 },
        { longLine, 1000, 340 },
        { longLine, 200, 180 },
        { longLine, 150, 150 },
    };
    for (const auto& c : cases)
    {
        const auto bounds = look.getTooltipBounds (c.text, { 10, 10 }, { 0, 0, c.parentWidth, 800 });
        EXPECT_EQ (bounds.getWidth(), c.width) << c.text << " in " << c.parentWidth;
    }

    // The limits grow with the scale: 170 * 1.5 = 255.
    ScopedUiScale larger (150);
    EXPECT_EQ (look.getTooltipBounds ("Pencil", { 10, 10 }, { 0, 0, 1000, 800 }).getWidth(), 255);
}

TEST (TipLnF, heightAddsTheTipSeparatorAndSkipsBlankLines)
{
    ScopedUiScale scale (100);
    VoiceStyle::TipLnF look;
    const juce::Rectangle<int> parent (0, 0, 1000, 800);

    const auto one = look.getTooltipBounds ("Pencil", { 10, 10 }, parent).getHeight();
    // A line of nothing but spaces counts as blank, just as the empty piece after the last line
    // break does.
    const auto withBlank = look.getTooltipBounds ("Pencil\n   \n", { 10, 10 }, parent).getHeight();
    EXPECT_EQ (withBlank, one);

    const auto labelled = look.getTooltipBounds ("Pencil\nLClick: Draw", { 10, 10 }, parent).getHeight();
    // Both texts have a title and one further line, so subtracting the heights leaves only what
    // the tip's separator and its larger bottom gap add, independent of the font's metrics.
    const auto tip = look.getTooltipBounds ("Pencil\nTIP: Draw", { 10, 10 }, parent).getHeight();
    // A tip line costs 3 + 3 pixels around its separator and 8 below instead of 3.
    EXPECT_EQ (tip - labelled, 6 + 8 - 3);
    EXPECT_GT (one, 16);
}

TEST (TipLnF, staysBesideTheMouseAndInsideTheParent)
{
    ScopedUiScale scale (100);
    VoiceStyle::TipLnF look;
    const juce::Rectangle<int> parent (100, 50, 800, 600);
    const auto size = look.getTooltipBounds ("Pencil", { 200, 100 }, parent);

    struct Case
    {
        juce::Point<int> mouse;
        juce::Point<int> topLeft;
    };
    // The parent spans x 100 to 900 and y 50 to 650, with its centre at (500, 350). By default the
    // tip sits 14 right of and 18 below the mouse. Farther right it changes sides: at 700 it goes
    // to 700 - 170 - 10 = 520, although 714 + 170 = 884 would still fit. Farther down it moves
    // above the mouse with a gap of 6. The rows at 500 and 340 still use the default side.
    const Case cases[] {
        { { 200, 100 }, { 214, 118 } },
        { { 700, 100 }, { 700 - 170 - 10, 118 } },
        { { 200, 600 }, { 214, 600 - size.getHeight() - 6 } },
        { { 850, 100 }, { 850 - 170 - 10, 118 } },
        { { 500, 645 }, { 514, 645 - size.getHeight() - 6 } },
        { { 880, 340 }, { 880 - 180, 358 } },
        { { 120, 60 }, { 134, 78 } },
    };
    for (const auto& c : cases)
    {
        const auto bounds = look.getTooltipBounds ("Pencil", c.mouse, parent);
        // The expected corner is held inside the parent too, x at no more than 900 - 170 = 730,
        // because the tip's height depends on the font and is only known at run time.
        const auto expected = juce::Point<int> (juce::jmin (c.topLeft.x, parent.getRight() - 170),
                                                juce::jmin (c.topLeft.y, parent.getBottom() - size.getHeight()));
        EXPECT_EQ (bounds.getPosition(), expected) << c.mouse.toString();
        EXPECT_TRUE (parent.contains (bounds)) << c.mouse.toString();
    }

    // The mouse is outside the parent here, but the usual offset alone brings the tip inside: 90 +
    // 14 = 104 and 40 + 18 = 58.
    const auto pushed = look.getTooltipBounds ("Pencil", { 90, 40 }, parent);
    EXPECT_EQ (pushed.getPosition(), juce::Point<int> (104, 58));
}

TEST (TipLnF, drawsAFramedFaceWithTheTipUnderASeparator)
{
    ScopedUiScale scale (100);
    VoiceStyle::TipLnF look;
    const juce::String text ("Pencil\nTIP: Hold Alt");
    const auto bounds = look.getTooltipBounds (text, { 10, 10 }, { 0, 0, 1000, 800 });
    const auto image = paint (bounds.getWidth(), bounds.getHeight(), [&] (juce::Graphics& g)
                              { look.drawTooltip (g, text, bounds.getWidth(), bounds.getHeight()); });

    EXPECT_TRUE (pixelIs (image, 0, bounds.getHeight() / 2, 0xFF3A3A48, 1));

    // The separator is found by its exact colour in a column near the right edge. The -1 stays if
    // no row matches, and the ASSERT then stops the test before the row is used.
    int separatorRow = -1;
    for (int y = 0; y < image.getHeight(); ++y)
        if (image.getPixelAt (bounds.getWidth() - 11, y).getARGB() == 0xFF262630)
            separatorRow = y;
    ASSERT_GT (separatorRow, 8);
    // Column 9 must be free of the separator's colour, so the line does not run into the frame on
    // the left.
    EXPECT_EQ (image.getPixelAt (9, separatorRow).getARGB() == 0xFF262630, false);

    // Glyph pixels are blended with the face, so a tolerance of 12 decides what counts as yellow.
    // A hit on the separator's own row would count as above it.
    bool yellowBelow = false, yellowAbove = false;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (rgbNear (image.getPixelAt (x, y), 0xFFEAB308, 12))
                (y > separatorRow ? yellowBelow : yellowAbove) = true;
    EXPECT_TRUE (yellowBelow);
    EXPECT_FALSE (yellowAbove);

    // The counter-check: without a tip line no row of the same column may have the separator's
    // colour.
    const auto plain = paint (bounds.getWidth(), bounds.getHeight(), [&] (juce::Graphics& g)
                              { look.drawTooltip (g, "Pencil", bounds.getWidth(), bounds.getHeight()); });
    for (int y = 0; y < plain.getHeight(); ++y)
        EXPECT_NE (plain.getPixelAt (bounds.getWidth() - 11, y).getARGB(), 0xFF262630u) << y;
}
