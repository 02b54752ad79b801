// The curve dialogs' shared widgets: the curve canvas and the glow and preset buttons, painted into
// an image and driven by synthesised presses.
#include "EditorTestSupport.h"

#include "editor/GlowButton.h"
#include "editor/PitchPointSliderLookAndFeel.h"
#include "editor/WaveformCanvas.h"
#include "editor/WaveformIconButton.h"

#include <cmath>

using namespace editortest;

namespace
{
const juce::ModifierKeys middleButton { juce::ModifierKeys::middleButtonModifier };
const juce::ModifierKeys altLeft { juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::altModifier };

/** A drag event: the press was at `from`, the mouse is now at `to`. */
juce::MouseEvent dragEvent (juce::Component& c, juce::Point<float> from, juce::Point<float> to, juce::ModifierKeys mods)
{
    // Press and event share one timestamp, and the drag flag comes from comparing the two
    // positions: a release at the press position is reported as a plain click, one elsewhere as
    // the end of a drag.
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), to, mods, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c,
                             now, from, now, 1, to != from);
}

juce::Image painted (juce::Component& c)
{
    // A component may be zero pixels wide, as one thin canvas below is, so each side is raised to
    // at least 1 for a valid image. It starts transparent, so a pixel's alpha tells how much was
    // painted there.
    juce::Image image (juce::Image::ARGB, juce::jmax (1, c.getWidth()), juce::jmax (1, c.getHeight()), true);
    juce::Graphics g (image);
    c.paintEntireComponent (g, false);
    return image;
}

PitchPoint pt (double t, double v) { return PitchPoint (t, v); }

// Gives each test a 400 x 200 canvas at 100 percent scale, a count of its change callbacks and
// helpers that call its mouse handlers directly. The helpers share pressedAt, so dragTo and
// release must follow the press they belong to.
class CanvasFixture : public RedirectedFolders
{
protected:
    void SetUp() override
    {
        RedirectedFolders::SetUp();
        UserSettings::instance().uiScale = 100;
        UserSettings::instance().uiScalePlugin = -1;
        canvas.setBounds (0, 0, 400, 200);
        canvas.onChange = [this] { ++changes; };
        painted (canvas);
    }

    // Reads the point as it is now, so a call after a drag gives the new spot. The index must be
    // below the point count; nothing checks it here.
    juce::Point<float> at (int index) const
    {
        const auto& p = canvas.getPoints()[(size_t) index];
        return { canvas.xForTime (p.time), canvas.yForValue (p.value) };
    }

    void press (juce::Point<float> where, juce::ModifierKeys mods = leftButton)
    {
        canvas.mouseDown (mouseAt (canvas, where, mods));
        pressedAt = where;
    }
    void dragTo (juce::Point<float> where, juce::ModifierKeys mods = leftButton)
    {
        canvas.mouseDrag (dragEvent (canvas, pressedAt, where, mods));
    }
    void release (juce::Point<float> where, juce::ModifierKeys mods = leftButton)
    {
        canvas.mouseUp (dragEvent (canvas, pressedAt, where, mods));
    }

    WaveformCanvas canvas;
    int changes = 0;
    juce::Point<float> pressedAt;
};
} // namespace

// Handles are offsets from their point, so an in-handle has a negative x. The first out-handle and
// the last in-handle both have the slope 0.524 / 0.091, which lets the cycle repeat without a
// corner.
TEST_F (CanvasFixture, aFreshCanvasHoldsOneSineCycleThatJoinsWithoutAStep)
{
    // time, value, in-handle x/y, out-handle x/y
    const double expected[5][6] = { { 0.0, 0.0, 0.0, 0.0, 0.091, 0.524 },
                                    { 0.25, 1.0, -0.091, 0.0, 0.091, 0.0 },
                                    { 0.5, 0.0, -0.091, 0.524, 0.091, -0.524 },
                                    { 0.75, -1.0, -0.091, 0.0, 0.091, 0.0 },
                                    { 1.0, 0.0, -0.091, -0.524, 0.0, 0.0 } };
    const auto& points = canvas.getPoints();
    ASSERT_EQ (points.size(), 5u);
    for (size_t i = 0; i < 5; ++i)
    {
        const auto& p = points[i];
        const double got[6] = { p.time, p.value, p.handleInX, p.handleInY, p.handleOutX, p.handleOutY };
        for (size_t k = 0; k < 6; ++k)
            EXPECT_DOUBLE_EQ (got[k], expected[i][k]) << "point " << i + 1 << ", field " << k;
        EXPECT_FALSE (p.handlesBroken);
        EXPECT_FALSE (p.origin);
    }
}

TEST_F (CanvasFixture, aLeftPressInEmptySpaceInsertsAPointInsideTheEdgeMargin)
{
    const int before = (int) canvas.getPoints().size();
    // Farther than 10 px from the first point (0, 0) at the left edge, at the top of the range.
    press ({ 2.0f, canvas.yForValue (1.0) });
    ASSERT_EQ ((int) canvas.getPoints().size(), before + 1);
    // The point is sorted between those at 0 and 0.25, hence index 1. A press 2 px from the edge
    // of 400 would be a time of about 0.005, so the margin of 0.01 takes over.
    EXPECT_DOUBLE_EQ (canvas.getPoints()[1].time, 0.01);
    EXPECT_NEAR (canvas.getPoints()[1].value, 1.0, 1e-6);
    EXPECT_EQ (canvas.getSelectedIndex(), 1);
    EXPECT_EQ (changes, 1);

    press ({ 399.0f, canvas.yForValue (-1.0) });
    EXPECT_DOUBLE_EQ (canvas.getPoints()[(size_t) canvas.getSelectedIndex()].time, 0.99);
}

TEST_F (CanvasFixture, handleDragsStopAtAQuarterAndMirrorUntilBroken)
{
    canvas.setPoints ({ pt (0.0, 0.0), pt (0.5, 0.0), pt (1.0, 0.0) });
    press (at (1));
    release (at (1));
    ASSERT_EQ (canvas.getSelectedIndex(), 1);

    {
        SCOPED_TRACE ("middle press pulls the out handle from tiny handles; the in handle mirrors it");
        press (at (1), middleButton);
        // 390 px lies about 0.47 to the right of the point, so the x offset stops at 0.25, while
        // the value offset of 0.5 is taken whole. The in-handle gets both with the signs turned.
        dragTo ({ 390.0f, canvas.yForValue (0.5) }, middleButton);
        const auto& p = canvas.getPoints()[1];
        EXPECT_DOUBLE_EQ (p.handleOutX, 0.25);
        EXPECT_NEAR (p.handleOutY, 0.5, 1e-6);
        EXPECT_DOUBLE_EQ (p.handleInX, -0.25);
        EXPECT_NEAR (p.handleInY, -0.5, 1e-6);
        release ({ 390.0f, canvas.yForValue (0.5) }, middleButton);
        EXPECT_FALSE (p.handlesBroken);
    }
    {
        SCOPED_TRACE ("an in-handle drag with Alt breaks the pair; the out handle stays");
        const auto& p = canvas.getPoints()[1];
        const juce::Point<float> inEnd (canvas.xForTime (p.time + p.handleInX), canvas.yForValue (p.value + p.handleInY));
        press (inEnd);
        // Time 0.4 minus the point's 0.5 gives the in-handle offset of -0.1. Alt is held in the
        // drag and not in the press, so the drag is what breaks the pair.
        dragTo ({ canvas.xForTime (0.4), canvas.yForValue (0.0) }, altLeft);
        EXPECT_TRUE (p.handlesBroken);
        EXPECT_NEAR (p.handleInX, -0.1, 1e-6);
        EXPECT_DOUBLE_EQ (p.handleOutX, 0.25);
        release (inEnd);
    }
    {
        SCOPED_TRACE ("a middle press that does not move clears the handles");
        press (at (1), middleButton);
        release (at (1), middleButton);
        EXPECT_FALSE (canvas.getPoints()[1].hasHandles());
    }
}

TEST_F (CanvasFixture, pointDragsKeepEndTimesNeighbourGapsAndTheLinkedEnds)
{
    canvas.setPoints ({ pt (0.0, 0.0), pt (0.3, 0.5), pt (0.6, 0.0), pt (1.0, -0.5) });
    {
        SCOPED_TRACE ("linking the ends copies the first value to the last");
        const auto toggle = canvas.getLinkToggleBounds();
        ASSERT_FALSE (toggle.isEmpty());
        // The last value goes from -0.5 to the first point's 0.0. The link stays on, and the end
        // drag below relies on it.
        press (toggle.getCentre());
        EXPECT_TRUE (canvas.areEndsLinked());
        EXPECT_DOUBLE_EQ (canvas.getPoints().back().value, 0.0);
    }
    {
        SCOPED_TRACE ("an end point keeps its time; the other end follows its value");
        press (at (0));
        dragTo ({ 100.0f, canvas.yForValue (0.8) });
        EXPECT_DOUBLE_EQ (canvas.getPoints().front().time, 0.0);
        EXPECT_NEAR (canvas.getPoints().back().value, 0.8, 1e-6);
        release ({ 100.0f, canvas.yForValue (0.8) });
    }
    {
        SCOPED_TRACE ("an interior point stays 0.005 inside its neighbours; Shift snaps to the grid");
        press (at (1));
        dragTo ({ 399.0f, canvas.yForValue (0.3) });
        // The right neighbour sits at 0.6, so a mouse far to the right leaves the point at 0.6 -
        // 0.005 = 0.595.
        EXPECT_DOUBLE_EQ (canvas.getPoints()[1].time, 0.595);
        dragTo ({ canvas.xForTime (0.26), canvas.yForValue (0.3) }, shiftLeft);
        EXPECT_DOUBLE_EQ (canvas.getPoints()[1].time, 0.25);
        EXPECT_DOUBLE_EQ (canvas.getPoints()[1].value, 0.25);
        release ({ 0.0f, 0.0f });
    }
    {
        SCOPED_TRACE ("neighbours closer than two gaps put the point in their middle");
        // The gaps give a lower limit of 0.505 and an upper one of 0.499; no time satisfies both,
        // so the result is their middle, 0.502. The value 0.9 lifts the point clear of neighbours
        // less than 1 px to either side, so the press picks it.
        canvas.setPoints ({ pt (0.0, 0.0), pt (0.5, 0.0), pt (0.502, 0.9), pt (0.504, 0.0), pt (1.0, 0.0) });
        press (at (2));
        ASSERT_EQ (canvas.getSelectedIndex(), 2);
        dragTo ({ 0.0f, canvas.yForValue (0.0) });
        const double t = canvas.getPoints()[2].time;
        EXPECT_TRUE (std::isfinite (t));
        EXPECT_NEAR (t, 0.5 * ((0.5 + 0.005) + (0.504 - 0.005)), 1e-9);
    }
}

TEST_F (CanvasFixture, rightPressesDeleteOnlyInteriorPoints)
{
    canvas.setPoints ({ pt (0.0, 0.0), pt (0.5, 0.5), pt (1.0, 0.0) });
    changes = 0;
    press (at (0), rightButton);
    press (at (2), rightButton);
    EXPECT_EQ (canvas.getPoints().size(), 3u);
    press (at (1) + juce::Point<float> (11.0f, 0.0f), rightButton);
    ASSERT_EQ (canvas.getPoints().size(), 2u);
    // The refused presses on the two end points report no change.
    EXPECT_EQ (changes, 1);
    press ({ 200.0f, 100.0f }, rightButton);
    EXPECT_EQ (canvas.getPoints().size(), 2u) << "two points are the least";
}

TEST_F (CanvasFixture, doubleClickTogglesTheSelectedPointsHandles)
{
    canvas.setPoints ({ pt (0.0, 0.0), pt (0.5, 0.5), pt (1.0, 0.0) });
    press (at (1));
    release (at (1));
    // The press and release above make the point the selected one. The first double click gives it
    // a pair reaching 0.08 to either side, the second takes the pair away.
    canvas.mouseDoubleClick (mouseAt (canvas, at (1), leftButton, 2));
    EXPECT_DOUBLE_EQ (canvas.getPoints()[1].handleOutX, 0.08);
    EXPECT_DOUBLE_EQ (canvas.getPoints()[1].handleInX, -0.08);
    canvas.mouseDoubleClick (mouseAt (canvas, at (1), leftButton, 2));
    EXPECT_FALSE (canvas.getPoints()[1].hasHandles());
}

TEST_F (CanvasFixture, aOnePixelCanvasOrAnEmptyRangePaintsAndEditsWithoutDividingByZero)
{
    canvas.setCurveColour (juce::Colour (0xFFFF0000));
    // Both limits at 0.5 make the span zero, so a plain (value - low) / (high - low) would yield
    // NaN or infinity. Values share one y instead, as 0.5 and -3.0 show below.
    canvas.setRange (0.5, 0.5);
    const auto image = painted (canvas);
    EXPECT_EQ (canvas.yForValue (0.5), canvas.yForValue (-3.0));
    const int middle = juce::roundToInt (canvas.yForValue (0.0));
    EXPECT_GT (image.getPixelAt (200, middle).getRed(), 200) << "the curve lies on the middle line";
    press ({ 200.0f, 30.0f });
    for (const auto& p : canvas.getPoints())
        EXPECT_TRUE (std::isfinite (p.value));

    // At these widths turning an x into a time risks a division by zero, so the press must leave
    // finite times and values behind.
    for (const int width : { 0, 1 })
    {
        WaveformCanvas thin;
        thin.setBounds (0, 0, width, 40);
        const auto strip = painted (thin);
        thin.mouseDown (mouseAt (thin, { 0.0f, 10.0f }));
        for (const auto& p : thin.getPoints())
            EXPECT_TRUE (std::isfinite (p.time) && std::isfinite (p.value)) << width;
        EXPECT_NE (strip.getPixelAt (0, 20), juce::Colour (0xFFFF0000));
    }
}

TEST (GlowButtons, clickOnlyOnAReleaseInsideWhileEnabled)
{
    juce::Component parent;
    parent.setBounds (0, 0, 200, 100);
    GlowButton button;
    parent.addAndMakeVisible (button);
    button.setBounds (10, 10, 80, 24);
    button.setText ("Apply");
    int clicks = 0;
    button.onClick = [&] { ++clicks; };

    button.mouseDown (mouseAt (button, { 5.0f, 5.0f }, leftButton));
    // Positions are in the button's own pixels: 120 lies beyond its width of 80.
    button.mouseUp (mouseAt (button, { 120.0f, 5.0f }, leftButton));
    EXPECT_EQ (clicks, 0) << "released outside";
    click (button, { 5.0f, 5.0f });
    EXPECT_EQ (clicks, 1);
    // JUCE counts a component as disabled when its parent is. The parent is enabled again before
    // the second half, so that only the button's own flag blocks that click.
    parent.setEnabled (false);
    click (button, { 5.0f, 5.0f });
    parent.setEnabled (true);
    button.setEnabled (false);
    click (button, { 5.0f, 5.0f });
    EXPECT_EQ (clicks, 1) << "a disabled button or parent never clicks";

    // Lit, the face takes the glow colour (darkened); dim, it stays near black.
    button.setEnabled (true);
    button.setGlowColour (juce::Colour (0xFF2060FF));
    // Blue is at full strength in the glow colour, which makes it the channel that separates the
    // two states: under 40 when dim, over 150 when lit.
    const auto dim = painted (button).getPixelAt (40, 18);
    button.setLit (true);
    const auto lit = painted (button).getPixelAt (40, 18);
    EXPECT_LT (dim.getBlue(), 40);
    EXPECT_GT (lit.getBlue(), 150);
}

TEST (PresetButtons, glyphsHideTheShapeAndShapesAreClamped)
{
    WaveformIconButton button;
    button.setBounds (0, 0, 40, 40);
    // The sine peaks at 3, so wherever it passes 1 or -1 the stored value is held at that limit;
    // sample 10 lies on such a stretch.
    button.setShapeFromFunction ([] (float t) { return 3.0f * std::sin (t * juce::MathConstants<float>::twoPi); });
    ASSERT_EQ ((int) button.getShape().size(), WaveformIconButton::kShapeSamples);
    for (const auto& [t, v] : button.getShape())
        EXPECT_TRUE (v >= -1.0f && v <= 1.0f) << t;
    EXPECT_FLOAT_EQ (button.getShape()[10].second, 1.0f);

    // A shape undefined at a point (0 / 0 there) is stored as silence, never as NaN.
    button.setShapeFromFunction ([] (float t) { return t < 0.5f ? std::nanf ("") : -2.0f; });
    for (const auto& [t, v] : button.getShape())
        EXPECT_FLOAT_EQ (v, t < 0.5f ? 0.0f : -1.0f) << t;

    button.setGlyph ('U');
    // This button still holds the step shape set above while the plain one was given none, so
    // equal pixels show that the glyph replaces the shape.
    const auto withShape = painted (button);
    WaveformIconButton plain;
    plain.setBounds (0, 0, 40, 40);
    plain.setGlyph ('U');
    const auto withoutShape = painted (plain);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
            ASSERT_EQ (withShape.getPixelAt (x, y), withoutShape.getPixelAt (x, y)) << x << "," << y;
}

TEST (SliderLook, fillsTheTrackUpToTheThumbInTheAccent)
{
    PitchPointSliderLookAndFeel look;
    juce::Slider slider (juce::Slider::LinearHorizontal, juce::Slider::NoTextBox);
    slider.setLookAndFeel (&look);
    slider.setBounds (0, 0, 200, 24);
    slider.setRange (0.0, 1.0);
    // At 0.75 of about 200 px the thumb stands near x = 150, which puts the pixel at 40 in the
    // filled part and the one at 185 past the thumb.
    slider.setValue (0.75);
    const auto image = painted (slider);
    // The pixels are already in the image, so the look can go; JUCE requires that no component
    // still uses a LookAndFeel when it is destroyed.
    slider.setLookAndFeel (nullptr);
    const auto filled = image.getPixelAt (40, 12), empty = image.getPixelAt (185, 12);
    EXPECT_GT (filled.getAlpha(), empty.getAlpha());
}
