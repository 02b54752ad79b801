// The background's rows and lines as a musician reads them (subdivision lines fading in with the
// zoom, equal-division rows and their labels, scale highlight and predictor, groove lines, the
// shading beyond the playable range) and the ruler's numbers, painted through a recorder.
#include "RollTestSupport.h"

#include "PaintRecorder.h"
#include "theme/ThemeManager.h"

#include <gtest/gtest.h>
#include "pianoroll/core/RollCoordinateSteps.h"
#include "pianoroll/paint/RollPaintCommands.h"

using namespace RollTestSupport;

namespace
{
struct RollGrid : ::testing::Test, RollFixture<>
{
    RollGrid()
    {
        pinned.settings.useSoftwareRenderer = true;   // the background is drawn straight into the recorder
        paintFrame();
    }

    /** Zooms so that one beat is `ppb` px wide. */
    void setPixelsPerBeat (float ppb)
    {
        roll->viewModel.horizontalZoom = ppb * static_cast<float> (roll->viewModel.timelineBeats)
                               / static_cast<float> (roll->getWidth() - roll->viewModel.keyColumnWidth);
        paintFrame();
        ASSERT_NEAR (RollCoordinateSteps { *roll }.getPixelsPerBeat(), ppb, 0.01f);
    }

    /** The alpha of the 1 px line drawn at a beat across the grid, -1 when there is none. */
    static float lineAlphaAt (const PaintRecorder& rec, float x)
    {
        for (const auto& f : rec.fills)
            if (! f.path && f.area.getWidth() == 1.0f && f.area.getX() == static_cast<float> (static_cast<int> (x))
                && f.area.getHeight() > 100.0f)
                return f.colour.getFloatAlpha();
        return -1.0f;
    }

    juce::Rectangle<float> rulerBoxAt (double beat) const
    {
        const float x = roll->beatToX (beat);
        return { x - 20.0f, static_cast<float> (roll->viewModel.headerHeight - roll->viewModel.rulerHeight), 40.0f,
                 static_cast<float> (roll->viewModel.rulerHeight) };
    }
};
} // namespace

TEST_F (RollGrid, SubdivisionLinesFadeInWithTheZoomAndHoldTheirLevelOnAFixedGrid)
{
    roll->gridState.gridOpacity = 1.0f;
    setPixelsPerBeat (300.0f);

    const RecordedPaint adaptive (*roll);
    struct Case { double beat; float alpha; };
    for (const auto& c : { Case { 0.5, 0.2f }, Case { 0.25, 0.1f }, Case { 0.75, 0.1f }, Case { 0.125, 0.0251f }, Case { 0.375, 0.0251f } })
        EXPECT_NEAR (lineAlphaAt (*adaptive.recorder, roll->beatToX (c.beat)), c.alpha, 1.0f / 255.0f) << c.beat;
    EXPECT_EQ (lineAlphaAt (*adaptive.recorder, roll->beatToX (1.0 / 16.0)), -1.0f) << "no 1/16 lines below 500 px per beat";

    // A fixed 1/4 grid at 100 px per beat: its own level at full strength, the half beat on its ramp.
    roll->gridState.gridDivision = 3;
    setPixelsPerBeat (100.0f);
    const RecordedPaint fixed (*roll);
    EXPECT_NEAR (lineAlphaAt (*fixed.recorder, roll->beatToX (0.25)), 0.1f, 1.0f / 255.0f);
    EXPECT_NEAR (lineAlphaAt (*fixed.recorder, roll->beatToX (0.5)), 0.05f + 0.15f * 60.0f / 70.0f, 1.0f / 255.0f);
    EXPECT_EQ (lineAlphaAt (*fixed.recorder, roll->beatToX (0.125)), -1.0f);
}

TEST_F (RollGrid, NineteenToneRowsAreLabelledByDegreeWithTheOctaveAtEachC)
{
    roll->gridState.edoDivision = 19;
    roll->viewModel.verticalZoom = 8.0f;   // rows 12/19 x 31.25 = 19.7 px high
    roll->viewModel.scrollKey = 55.0f;
    const RecordedPaint painted (*roll);
    const float kh = RollCoordinateSteps { *roll }.getKeyHeight();

    const auto rowAt = [&] (double pitch)
    {
        const float centre = RollCoordinateSteps { *roll }.fractionalPitchToY (pitch) + kh / 2.0f;
        const float h = kh * 12.0f / 19.0f;
        return juce::Rectangle<float> (static_cast<float> (roll->viewModel.keyColumnWidth), centre - h / 2.0f, 120.0f, h);
    };

    EXPECT_TRUE (painted.recorder->wrote ("0\\19  C5", rowAt (60.0)));
    for (int i = 1; i <= 5; ++i)
        EXPECT_TRUE (painted.recorder->wrote (juce::String (i) + "\\19", rowAt (60.0 + i * 12.0 / 19.0))) << i;
    EXPECT_TRUE (painted.recorder->wrote ("18\\19", rowAt (60.0 - 12.0 / 19.0)));
    EXPECT_TRUE (painted.recorder->wrote ("0\\19  C6", rowAt (72.0)));

    // Rows under 9 px carry no label.
    roll->viewModel.verticalZoom = 3.0f;
    const RecordedPaint small (*roll);
    EXPECT_FALSE (small.recorder->wrote ("\\19"));
}

TEST_F (RollGrid, TheScalePredictorWeighsEachRowByItsConsonanceWithTheSelectedNote)
{
    NoteData e;
    e.noteNumber = 64;
    sequence.addNote (e);
    roll->syncNotesFromModel();
    roll->noteSelection.primaryNoteId = roll->localNotes.front().id;
    roll->gridState.scalePredictor = true;
    roll->viewModel.scrollKey = 55.0f;
    const RecordedPaint painted (*roll);

    const auto rowTintAlpha = [&] (int pitch)
    {
        const float y = RollCoordinateSteps { *roll }.pitchToY (pitch);
        for (const auto& f : painted.recorder->fills)
            if (! f.path && std::abs (f.area.getY() - y) < 0.01f && f.area.getX() == (float) roll->viewModel.keyColumnWidth
                && f.area.getWidth() == 3.0f)
                return f.colour.getFloatAlpha();
        return -1.0f;
    };
    // The bar at the row's left edge carries weight x 0.5.
    EXPECT_NEAR (rowTintAlpha (71), 0.9f * 0.5f, 1.0f / 255.0f) << "B, a fifth above E";
    EXPECT_NEAR (rowTintAlpha (65), 0.1f * 0.5f, 1.0f / 255.0f) << "F, a semitone above E";
    EXPECT_NEAR (rowTintAlpha (64), 1.0f * 0.5f, 1.0f / 255.0f) << "E itself";

    // The row itself carries the tint over its key shade.
    const auto& theme = ThemeManager::instance();
    const auto expected = theme.keyShadeA().overlaidWith (theme.getAccentColour().withAlpha (0.9f * 0.15f));
    const auto pixel = painted.image.getPixelAt (juce::roundToInt (roll->beatToX (2.3)),
                                                 juce::roundToInt (RollCoordinateSteps { *roll }.pitchToY (71) + RollCoordinateSteps { *roll }.getKeyHeight() / 2.0f));
    for (const auto& [a, b] : { std::pair { pixel.getRed(), expected.getRed() }, { pixel.getGreen(), expected.getGreen() },
                                { pixel.getBlue(), expected.getBlue() } })
        EXPECT_NEAR (a, b, 2);
}

TEST_F (RollGrid, TheRulerThinsBarNumbersAsBarsNarrow)
{
    NoteData far;   // a long sketch, so that the view can zoom out to 2 px per beat
    far.startBeat = 600.0;
    sequence.addNote (far);
    paintFrame();

    struct Case { float ppb; int every; };
    for (const auto& c : { Case { 10.0f, 1 }, Case { 5.0f, 2 }, Case { 2.0f, 4 } })
    {
        setPixelsPerBeat (c.ppb);
        const RecordedPaint painted (*roll);
        for (int bar = 1; bar <= 12; ++bar)
            EXPECT_EQ (painted.recorder->wrote (juce::String (bar), rulerBoxAt ((bar - 1) * 4.0)), (bar - 1) % c.every == 0)
                << c.ppb << " px per beat, bar " << bar;
    }
}

TEST_F (RollGrid, BarsAndBeatsAreCountedFromTheStartBar)
{
    struct Case { double startBar; double beat; const char* text; };
    for (const auto& c : { Case { 3.0, 0.0, "3" }, Case { 3.0, 1.0, "3.2" }, Case { 3.0, 4.0, "4" }, Case { 2.5, 0.0, "2.3" } })
    {
        roll->playbackState.loopStartBar = c.startBar;
        const RecordedPaint painted (*roll);
        EXPECT_TRUE (painted.recorder->wrote (c.text, rulerBoxAt (c.beat))) << c.startBar << " at beat " << c.beat;
    }

    // With the bar grid no beat numbers show, at any zoom.
    roll->playbackState.loopStartBar = 1.0;
    roll->gridState.gridDivision = 0;
    const RecordedPaint bars (*roll);
    EXPECT_FALSE (bars.recorder->wrote ("1.2", rulerBoxAt (1.0)));
}

TEST_F (RollGrid, BeyondThePlayableRangeTheViewIsShadedWithAShadowAtTheEdge)
{
    roll->viewModel.scrollKey = -10.0f;   // ten rows above note 127
    const RecordedPaint painted (*roll);
    const float header = static_cast<float> (roll->viewModel.headerHeight);
    const float kh = RollCoordinateSteps { *roll }.getKeyHeight();
    const auto band = painted.recorder->fillsWithin ({ 0.0f, header - 0.5f, (float) roll->getWidth() + 1.0f, 10.0f * kh + 1.0f });

    const auto shade = ThemeManager::instance().getBackgroundColour().darker (0.35f);
    const bool shaded = std::any_of (band.begin(), band.end(), [&] (const PaintRecorder::Fill& f)
                                     { return f.colour == shade && std::abs (f.area.getHeight() - 10.0f * kh) < 0.01f; });
    EXPECT_TRUE (shaded);
    const bool shadow = std::any_of (band.begin(), band.end(), [&] (const PaintRecorder::Fill& f)
                                     { return f.colour == juce::Colour (0x46000000) && f.area.getHeight() == std::min (2.0f * kh, 28.0f); });
    EXPECT_TRUE (shadow) << "the shadow is min(2 rows, 28 px) deep";
}

TEST_F (RollGrid, ArrowKeysScrollATenthOfTheRowsWithinAQuarterOverTheEdges)
{
    roll->viewModel.verticalZoom = 1.0f;
    roll->viewModel.scrollKey = 0.0f;
    RollPaintCommands { *roll }.scrollByRows (1.0f);
    EXPECT_FLOAT_EQ (roll->viewModel.scrollKey, 12.8f);

    for (int i = 0; i < 10; ++i)
        RollPaintCommands { *roll }.scrollByRows (1.0f);
    EXPECT_FLOAT_EQ (roll->viewModel.scrollKey, 32.0f);
    for (int i = 0; i < 20; ++i)
        RollPaintCommands { *roll }.scrollByRows (-1.0f);
    EXPECT_FLOAT_EQ (roll->viewModel.scrollKey, -32.0f);

    // While the view follows a playing playhead the arrows leave it alone.
    roll->playbackState.followMode = followPlayhead;
    roll->isPlaying = true;
    RollPaintCommands { *roll }.scrollByRows (1.0f);
    EXPECT_FLOAT_EQ (roll->viewModel.scrollKey, -32.0f);
}
