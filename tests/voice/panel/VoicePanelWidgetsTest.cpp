// The voice settings panel's widgets on their own: the knob's drag range and its disabled look,
// the curve pad's report, gestures and insertion, and the tooltip's line kinds and width.
#include "PanelTestSupport.h"

#include "theme/ThemeManager.h"

using namespace paneltest;

namespace
{
// Collects the curves a pad reports. The hook captures this, so the object must stay in place and
// alive for as long as the pad may call it.
struct Reports
{
    std::vector<std::vector<float>> curves;
    std::function<void (const float*, int)> hook()
    {
        // Copies the samples out of the pointer, so each report can be examined after the callback
        // has returned.
        return [this] (const float* samples, int count) { curves.emplace_back (samples, samples + count); };
    }
};

/** A pad of 212 x 150 pixels: the plot maps x across 200 pixels from 6 and y over 129 pixels. */
std::unique_ptr<VoiceCurvePad> makePad()
{
    auto pad = std::make_unique<VoiceCurvePad>();
    pad->setSize (212, 150);
    return pad;
}

// Maps curve coordinates to pad pixels, with y turned over because pixels count downwards. On the
// 212 x 150 pad, (0.5, 0.5) becomes x = 6 + 200 * 0.5 = 106 and y = 141 - 6 - 129 * 0.5 = 70.5.
// Nothing is clamped, so a negative x gives a point left of the plot.
juce::Point<float> screenOf (const VoiceCurvePad& pad, float x, float y)
{
    const float plotHeight = (float) pad.getHeight() - 9.0f;
    return { 6.0f + ((float) pad.getWidth() - 12.0f) * x, plotHeight - 6.0f - (plotHeight - 12.0f) * y };
}

} // namespace

class PanelWidgets : public RedirectedFolders {};

TEST_F (PanelWidgets, aKnobDragged180PixelsUpSpansItsRangeAndADoubleClickKeepsItsValue)
{
    struct Range
    {
        double min, max, step;
    };
    // Three quite different spans and steps, to show that the drag distance does not depend on the
    // range. The half-way values are 18, 200 and 7, each allowed one step of rounding.
    for (const auto& range : { Range { -12.0, 48.0, 0.1 }, Range { 0.0, 400.0, 5.0 }, Range { 1.0, 13.0, 2.0 } })
    {
        VoiceKnob knob ("GAIN");
        knob.setBounds (0, 0, 52, 50);
        knob.setRange (range.min, range.max, range.step);
        knob.setValue (range.min, juce::dontSendNotification);

        const juce::Point<float> start { 26.0f, 25.0f };
        knob.mouseDown (mouseAt (knob, start, leftButton));
        knob.mouseDrag (mouseAt (knob, start.translated (0.0f, -90.0f), leftButton));
        EXPECT_NEAR (knob.getValue(), (range.min + range.max) / 2.0, range.step) << "half way after 90 pixels";
        // Measured from the press point like the first drag, so this is 180 pixels in total and
        // not 90 more than 180.
        knob.mouseDrag (mouseAt (knob, start.translated (0.0f, -180.0f), leftButton));
        knob.mouseUp (mouseAt (knob, start.translated (0.0f, -180.0f), leftButton));
        EXPECT_DOUBLE_EQ (knob.getValue(), range.max) << range.min << ".." << range.max;

        // Done with the knob at its maximum, so that a double click resetting it to some other
        // value would be noticed.
        knob.mouseDoubleClick (mouseAt (knob, start, leftButton, 2));
        EXPECT_DOUBLE_EQ (knob.getValue(), range.max);
    }
}

TEST_F (PanelWidgets, aDisabledKnobDimsItsNeedleButNotItsTrack)
{
    // Paints a half-way knob into a transparent image of its own, so the two pictures differ only
    // in the enabled state.
    const auto paintKnob = [] (bool enabled)
    {
        VoiceKnob knob ("LOW");
        knob.setBounds (0, 0, 50, 50);
        knob.setRange (0.0, 1.0, 0.01);
        knob.setValue (0.5, juce::dontSendNotification);
        knob.setEnabled (enabled);
        juce::Image image (juce::Image::ARGB, 50, 50, true);
        juce::Graphics g (image);
        knob.paint (g);
        return image;
    };
    const auto on = paintKnob (true), off = paintKnob (false);
    // The needle of a half-way value points straight up from the centre (25, 18).
    EXPECT_GT (on.getPixelAt (25, 6).getBrightness(), off.getPixelAt (25, 6).getBrightness() + 0.2f);
    // The track at three o'clock, beyond the value arc: the same in both.
    EXPECT_EQ (on.getPixelAt (40, 18), off.getPixelAt (40, 18));
}

TEST_F (PanelWidgets, aDefaultCurveReportsTheIdentityAndKeepsItsEndsInPlace)
{
    auto pad = makePad();
    Reports reports;
    pad->onCurveChanged = reports.hook();

    // Double-clicking the end point produces one report but adds no point: the count is still five
    // further down. The report has 33 samples because 32 steps include both ends.
    pad->mouseDoubleClick (mouseAt (*pad, screenOf (*pad, 1.0f, 1.0f), leftButton, 2));
    ASSERT_EQ (reports.curves.size(), 1u);
    ASSERT_EQ (reports.curves[0].size(), 33u);
    for (int i = 0; i <= 32; ++i)
        EXPECT_FLOAT_EQ (reports.curves[0][(size_t) i], (float) i / 32.0f);

    // Dragging the first point sideways moves only its value.
    pad->mouseDown (mouseAt (*pad, screenOf (*pad, 0.0f, 0.0f), leftButton));
    // The drag asks for x = 0.4 and y = 0.3, but an end point takes only the y. The tolerance of
    // 0.01 is a little more than one pixel of height, 1 / 129.
    pad->mouseDrag (mouseAt (*pad, screenOf (*pad, 0.4f, 0.3f), leftButton));
    pad->mouseUp (mouseAt (*pad, screenOf (*pad, 0.4f, 0.3f), leftButton));
    EXPECT_FLOAT_EQ (pad->getPoints().front().x, 0.0f);
    EXPECT_NEAR (pad->getPoints().front().y, 0.3f, 0.01f);

    // A right click never removes an end; it removes an interior point.
    pad->mouseDown (mouseAt (*pad, screenOf (*pad, 1.0f, 1.0f), rightButton));
    EXPECT_EQ (pad->getPoints().size(), 5u);
    // The middle point is still on the diagonal, since only the first one was dragged, so the
    // click hits it exactly. The press alone removes it; no release is needed.
    pad->mouseDown (mouseAt (*pad, screenOf (*pad, 0.5f, 0.5f), rightButton));
    EXPECT_EQ (pad->getPoints().size(), 4u);
}

TEST_F (PanelWidgets, aSnappedPointLandsOnTheGridUnlessItsNeighboursHoldIt)
{
    struct Case
    {
        std::array<float, 5> xs;
        float dragTo, expected;
    };
    // The target is rounded to an eighth and then kept 0.02 from each neighbour. 0.30 * 8 = 2.4
    // rounds to 2, giving 0.25. In the second row the neighbours are 0.03 apart, which leaves no
    // room for both margins. In the third, 0.20 also rounds to 0.25, but the left neighbour at
    // 0.24 pushes it to 0.26.
    const Case cases[] = {
        { { 0.0f, 0.1f, 0.5f, 0.75f, 1.0f }, 0.30f, 0.25f },     // snaps to the nearest eighth
        { { 0.0f, 0.23f, 0.245f, 0.26f, 1.0f }, 0.30f, 0.245f }, // neighbours under 0.04 apart: x stays
        { { 0.0f, 0.24f, 0.3f, 0.5f, 1.0f }, 0.20f, 0.26f },     // kept 0.02 from its left neighbour
    };
    for (const auto& c : cases)
    {
        auto pad = makePad();
        pad->setPoints (c.xs, { 0.0f, 0.2f, 0.5f, 0.8f, 1.0f });
        const auto from = screenOf (*pad, c.xs[2], 0.5f);
        pad->mouseDown (mouseAt (*pad, from, leftButton));
        // The position is read without a mouse release, so snapping has to act during the drag
        // itself.
        pad->mouseDrag (mouseAt (*pad, screenOf (*pad, c.dragTo, 0.5f), leftButton));
        EXPECT_NEAR (pad->getPoints()[2].x, c.expected, 0.0001f) << c.dragTo;
    }
}

TEST_F (PanelWidgets, aDoubleClickInsertsBetweenItsNeighboursElseJustBeforeTheLastPoint)
{
    struct Case
    {
        const char* what;
        std::array<float, 5> xs;
        float clickX;
        int insertedAt;   // -1: nothing inserted
        float insertedX;
    };
    // A click goes between two points only if its x is strictly inside their interval. The 0.02
    // drag margin does not apply: 0.255 fits between 0.25 and 0.26. An x equal to a point's, or
    // left of them all, falls in no interval and goes to index 4, just before the last point;
    // -0.02 is also brought up to 0.
    const Case cases[] = {
        { "between two points", { 0.0f, 0.25f, 0.5f, 0.75f, 1.0f }, 0.40f, 2, 0.40f },
        { "closer to a neighbour than its gap", { 0.0f, 0.25f, 0.26f, 0.27f, 1.0f }, 0.255f, 2, 0.255f },
        { "on a point's x", { 0.0f, 0.25f, 0.5f, 0.75f, 1.0f }, 0.50f, 4, 0.50f },
        { "left of the first point", { 0.0f, 0.25f, 0.5f, 0.75f, 1.0f }, -0.02f, 4, 0.0f },
    };
    for (const auto& c : cases)
    {
        auto pad = makePad();
        pad->setPoints (c.xs, { 0.0f, 0.25f, 0.5f, 0.75f, 1.0f });
        Reports reports;
        pad->onCurveChanged = reports.hook();

        // Clicked at height 0.95, well away from the existing points, so that the double click
        // lands on empty space even when its x equals a point's.
        pad->mouseDoubleClick (mouseAt (*pad, screenOf (*pad, c.clickX, 0.95f), leftButton, 2));
        const auto& points = pad->getPoints();
        ASSERT_EQ (points.size(), 6u) << c.what;
        EXPECT_NEAR (points[(size_t) c.insertedAt].x, c.insertedX, 0.003f) << c.what;
        EXPECT_NEAR (points[(size_t) c.insertedAt].y, 0.95f, 0.005f) << c.what;
        EXPECT_FLOAT_EQ (points.back().x, 1.0f) << c.what;
        EXPECT_EQ (reports.curves.size(), 1u) << c.what;
    }

    auto full = makePad();
    // Five default points and seven insertions make twelve. The next click, at height 0.05, is far
    // from the row at 0.95, so it is refused for the limit and not for hitting a point.
    for (const float x : { 0.1f, 0.2f, 0.3f, 0.4f, 0.6f, 0.7f, 0.8f })
        full->mouseDoubleClick (mouseAt (*full, screenOf (*full, x, 0.95f), leftButton, 2));
    ASSERT_EQ (full->getPoints().size(), 12u);
    full->mouseDoubleClick (mouseAt (*full, screenOf (*full, 0.9f, 0.05f), leftButton, 2));
    EXPECT_EQ (full->getPoints().size(), 12u) << "twelve points take no more";
}

TEST_F (PanelWidgets, tooltipLinesAreStyledByWhatTheyStartWith)
{
    struct Case
    {
        const char* line;
        TooltipLineKind kind;
    };
    // The first two rows differ only in capitals: a word counts as a key before the dash only when
    // it is all upper case. A colon after ordinary words makes a label, while "TIP:" has a kind of
    // its own.
    const Case cases[] = {
        { "LOUD - how loud you are, after the Input curve. The workhorse: volume, filter cutoff, pressure.", TooltipLineKind::keyed },
        { "Loud - how loud you are, after the Input curve. The workhorse: volume, filter cutoff, pressure.", TooltipLineKind::body },
        { "Lowest: no boost, the raw input", TooltipLineKind::labelled },
        { "TIP: Aim for the green band on the meter while singing your loudest.", TooltipLineKind::tip },
        { "CC2 - breath", TooltipLineKind::body },        // a digit is not part of a key
        { "Boosts the incoming mic signal.", TooltipLineKind::body },
    };
    for (const auto& c : cases)
        EXPECT_EQ (classifyTooltipLine (c.line), c.kind) << c.line;

    VoiceLnF look;
    const juce::Rectangle<int> screen (0, 0, 1920, 1080);
    // A short text still gets the minimum width of 170, and the long one below stops at 340 and
    // grows in height instead.
    EXPECT_EQ (look.getTooltipBounds ("Short", { 100, 100 }, screen).getWidth(), 170);
    const auto longTip = look.getTooltipBounds (juce::String::repeatedString ("word ", 80), { 100, 100 }, screen);
    EXPECT_EQ (longTip.getWidth(), 340);
    EXPECT_GT (longTip.getHeight(), 60) << "it wraps";
    EXPECT_EQ (look.getTooltipBounds ("Short\n\n\n", { 100, 100 }, screen).getHeight(),
               look.getTooltipBounds ("Short", { 100, 100 }, screen).getHeight()) << "blank lines add nothing";

    // Compared with the mouse position and not with the screen edge: near the corner the tip must
    // move to the left of and above the pointer, not merely fit on the screen.
    const auto nearCorner = look.getTooltipBounds ("Short", { 1900, 1070 }, screen);
    EXPECT_LT (nearCorner.getRight(), 1900);
    EXPECT_LT (nearCorner.getBottom(), 1070);

    look.tooltipScale = 2.0f;
    EXPECT_EQ (look.getTooltipBounds ("Short", { 100, 100 }, screen).getWidth(), 340);
}

TEST (PanelReadouts, minutesAndSecondsRoundToTenthsBeforeTheMinuteIsSplitOff)
{
    struct Case
    {
        double seconds;
        const char* text;
    };
    // 59.96 rounds to 60.0 and then splits into 1:00.0; splitting first would print 0:60.0. In the
    // same way 600.04 becomes 600.0 and reads 10:00.0.
    for (const auto c : { Case { 5.0, "0:05.0" }, Case { 59.96, "1:00.0" }, Case { 65.3, "1:05.3" }, Case { 600.04, "10:00.0" }, Case { 0.0, "0:00.0" } })
        EXPECT_EQ (VoiceSettingsComponent::formatMinutesSeconds (c.seconds), c.text) << c.seconds;
    EXPECT_EQ (VoiceSettingsComponent::formatMilliseconds (21.33), "21.3 ms");
}

TEST (PanelReadouts, theTuneRollZoomReadsWithAtMostSixSignificantDigits)
{
    struct Case
    {
        float semitones;
        const char* text;
    };
    // Wheel steps multiply by 0.8 or 1.25, so a few steps from 24 leave long fractions.
    for (const auto c : { Case { 12.0f, "12" }, Case { 19.2f, "19.2" }, Case { 6.291456f, "6.29146" }, Case { 3.0f, "3" } })
        EXPECT_EQ (VoiceSettingsComponent::formatRollZoom (c.semitones), c.text) << c.semitones;
}

TEST_F (PanelWidgets, aToggledOnButtonIsTintedByTheFrameworksOnColour)
{
    // The panel's look sets only its own table of colours; a button that is on gets the
    // framework's on-colour, which tints its face and draws its outline.
    VoiceLnF look;
    // The expected colour is asked of a plain JUCE look rather than written out as a number, so
    // the test compares the panel's look with the framework itself.
    const auto onColour = juce::LookAndFeel_V4().findColour (juce::TextButton::buttonOnColourId);
    EXPECT_EQ (look.findColour (juce::TextButton::buttonOnColourId), onColour);

    juce::TextButton button;
    button.setLookAndFeel (&look);
    button.setClickingTogglesState (true);
    button.setBounds (0, 0, 60, 20);
    button.setToggleState (true, juce::dontSendNotification);   // as a selected WAVE or ROLL is
    juce::Image image (juce::Image::ARGB, 60, 20, true);
    {
        // The inner scope ends the Graphics object before the image's pixels are read.
        juce::Graphics g (image);
        button.paintEntireComponent (g, true);
    }
    // A tinted button that is on is outlined in its on-colour; only an untinted one takes the accent.
    const auto accent = ThemeManager::instance().getAccentColour();
    // Guards the check below: with a dark accent, a dark edge would not tell the two outline
    // colours apart.
    ASSERT_GT (accent.getBrightness(), 0.5f);
    // The middle of the top row, where the outline runs, away from the rounded corners.
    const auto edge = image.getPixelAt (30, 0);
    EXPECT_LT (edge.getBrightness(), 0.3f) << "outlined in the on-colour, not the accent";
    // A component only refers to its look and does not own it, so the button is detached before
    // either is destroyed.
    button.setLookAndFeel (nullptr);
}
