// Ratio names, selected points and segment runs, the content end, percent texts, groove-aware grid
// lines and the paint-section timer.
#include "RollTestSupport.h"

#include "pianoroll/core/NoteNames.h"
#include "pianoroll/core/PercentText.h"
#include "pianoroll/core/ScopedPaintTimer.h"
#include "pianoroll/tools/RollNoteToolPreviews.h"
#include "pianoroll/mouse/RollGesture.h"

#include <gtest/gtest.h>

#include <cmath>
#include "pianoroll/core/RollNoteQueries.h"

using namespace RollTestSupport;

namespace
{
struct RollHelpers : ::testing::Test, RollFixture<>
{
};
} // namespace

TEST (JustIntonationRatioName, NamesTheNearestRatioWithinFifteenCents)
{
    // Cents are folded into one octave first: -498.045 + 1200 = 701.955 lands on 3/2, and 2400 +
    // 968.826 on 7/4. The limit of 15 cents is inclusive, so 15.0 is still 1/1. The distance does
    // not wrap at the octave: -15 and 1195 fold to 1185 and 1195, close under 1200, and get no
    // name.
    const std::pair<double, const char*> cases[] = {
        { 0.0, "1/1" }, { 702.0, "3/2" }, { -498.045, "3/2" }, { 60.0, "25/24" }, { 15.0, "1/1" },
        { 40.0, "" }, { 600.0, "" }, { -15.0, "" }, { 1205.0, "1/1" }, { 1195.0, "" }, { 386.0, "5/4" },
        { 2400.0 + 968.826, "7/4" }, { 1088.269 + 15.0, "15/8" },
    };

    for (const auto& [cents, name] : cases)
        EXPECT_EQ (justIntonationRatioName (cents), juce::String (name)) << cents;
}

TEST (FormatPercent, ShowsOneDecimalBelowTenPercentAndTruncatesAbove)
{
    // From 0.1 upward the text has no decimal and is cut, not rounded: 0.999 gives 99% and 0.456
    // gives 45%.
    const std::pair<float, const char*> cases[] = { { 0.0f, "0.0%" }, { 0.05f, "5.0%" }, { 0.1f, "10%" },
                                                    { 0.999f, "99%" }, { 1.0f, "100%" }, { 0.456f, "45%" } };
    for (const auto& [x, text] : cases)
        EXPECT_EQ (formatPercent (x), juce::String (text)) << x;
}

TEST_F (RollHelpers, SelectedSegmentsOfANoteMergeIntoHalfOpenRuns)
{
    // Each pair is a note id and a segment index, given here out of order and with a segment of
    // note 9 in between. For note 5, segments 2, 3 and 4 join into { 2, 5 }, the end being one
    // past the last segment, and the lone 7 becomes { 7, 8 }.
    roll->noteSelection.selectedSegments = { { 5, 7 }, { 5, 2 }, { 5, 4 }, { 9, 3 }, { 5, 3 } };

    const auto runs = RollNoteQueries { *roll }.getSelectedSegmentRuns (5);
    const std::vector<std::pair<int, int>> expected { { 2, 5 }, { 7, 8 } };
    EXPECT_EQ (runs, expected);
    EXPECT_TRUE (RollNoteQueries { *roll }.getSelectedSegmentRuns (1).empty());
}

TEST_F (RollHelpers, APressedSegmentShowsBothItsEndPointsAsSelected)
{
    roll->noteSelection.selectedPoints = { { 3, 0 } };
    EXPECT_TRUE (RollNoteQueries { *roll }.isCurvePointSelected (3, 0));
    EXPECT_FALSE (RollNoteQueries { *roll }.isCurvePointSelected (3, 1));

    // Segment 1 joins points 1 and 2, so pressing it makes both count as selected although
    // selectedPoints holds only point 0. Point 3 and the same index on note 4 stay unselected.
    roll->gesture->pressedSegment = { 3, 1 };
    EXPECT_TRUE (RollNoteQueries { *roll }.isCurvePointSelected (3, 1));
    EXPECT_TRUE (RollNoteQueries { *roll }.isCurvePointSelected (3, 2));
    EXPECT_FALSE (RollNoteQueries { *roll }.isCurvePointSelected (3, 3));
    EXPECT_FALSE (RollNoteQueries { *roll }.isCurvePointSelected (4, 1));
}

TEST_F (RollHelpers, TheContentEndIsTheLastNoteEndRoundedUpToABar)
{
    roll->gridState.timeSigNumerator = 3;
    roll->gridState.timeSigDenominator = 4;
    roll->syncNotesFromModel();
    // A 3/4 bar is 3 beats long. With no notes the end is 12 beats, which is four such bars.
    EXPECT_DOUBLE_EQ (RollNoteQueries { *roll }.getContentEndBeat(), 12.0);

    // The note ends at 4.5, inside the second bar, so the end goes up to 6.
    sequence.addNoteAt (60, 3.5, 1.0);
    roll->syncNotesFromModel();
    EXPECT_DOUBLE_EQ (RollNoteQueries { *roll }.getContentEndBeat(), 6.0);

    sequence.addNoteAt (60, 5.0, 1.0);   // ends exactly on a bar line
    roll->syncNotesFromModel();
    EXPECT_DOUBLE_EQ (RollNoteQueries { *roll }.getContentEndBeat(), 6.0);

    // A loop end set by hand is returned as it is: 10 is neither a bar line in 3/4 nor the end of
    // the notes.
    roll->playbackState.loopEndManual = true;
    roll->playbackState.loopEndBeat = 10.0;
    EXPECT_DOUBLE_EQ (RollNoteQueries { *roll }.getContentEndBeat(), 10.0);
}

TEST_F (RollHelpers, AGridLineOnTheKeyColumnEdgeIsDrawnAndOneAPixelLeftIsNot)
{
    // The image starts out transparent, so an alpha of 0 below means that nothing was drawn there.
    juce::Image image (juce::Image::ARGB, roll->getWidth(), 10, true);
    juce::Graphics g (image);
    const juce::Rectangle<float> area (0.0f, 0.0f, (float) roll->getWidth(), 10.0f);

    RollNoteQueries { *roll }.drawGrooveAwareGridLine (g, 0.0, juce::Colours::white, area);
    // The test counts on 31.25 pixels to a beat, which puts this line one pixel left of beat 0:
    // column 45 instead of 46.
    RollNoteQueries { *roll }.drawGrooveAwareGridLine (g, -1.0 / 31.25, juce::Colours::white, area);

    EXPECT_EQ (image.getPixelAt (46, 5).getAlpha(), 255);
    EXPECT_EQ (image.getPixelAt (45, 5).getAlpha(), 0);
}

TEST_F (RollHelpers, WithAnActiveGrooveLinesBetweenStepsFadeAndMovedLinesTakeTheAccent)
{
    auto& groove = roll->toolPreviews->liveGrooveSettings;
    groove.enabled = true;
    // Steps are half a beat long: beat 1.0 is step 2, beat 1.5 is the odd step 3, which the swing
    // moves, and beat 1.25 lies between two steps.
    groove.stepsPerBeat = 2;
    groove.swing = 1.0f;
    const auto colour = juce::Colour (0xC8336699);
    const juce::Rectangle<float> area (0.0f, 0.0f, 1.0f, 4.0f);

    // Each line gets its own clear image and is sampled at its groove-aware x, so a line moved by
    // the swing is still found.
    const auto alphaOfLineAt = [&] (double beat)
    {
        juce::Image image (juce::Image::ARGB, roll->getWidth(), 4, true);
        juce::Graphics g (image);
        RollNoteQueries { *roll }.drawGrooveAwareGridLine (g, beat, colour, area);
        return image.getPixelAt ((int) RollNoteQueries { *roll }.grooveAwareBeatToX (beat), 2);
    };

    EXPECT_EQ (alphaOfLineAt (1.0).getAlpha(), 0xC8);            // on an even step: unchanged
    EXPECT_EQ (alphaOfLineAt (1.25).getAlpha(), 90);             // between steps: 0.45 x 200
    EXPECT_EQ (alphaOfLineAt (1.5).getAlpha(), 0xC8);            // moved, but the dialog is closed

    // The same moved line now takes the accent. 200/255 x 3 + 0.25 is about 2.6, which the clamp
    // brings down to 0.9.
    roll->toolPreviews->grooveDialogOpen = true;
    const auto moved = alphaOfLineAt (1.5);
    EXPECT_EQ (moved.getAlpha(), (juce::uint8) std::lround (255.0 * 0.9));   // clamp (200/255 x 3 + 0.25)
}

TEST (ScopedPaintTimer, AnExplicitStopAndTheDestructorUpdateTheTargetOnce)
{
    float target = 100.0f;
    {
        ScopedPaintTimer timer (&target, true);
        timer.stop();
        // The timed span is far shorter than the old peak, so the target only decays: 100 x 0.995
        // = 99.5. A second update by the destructor would give about 99.0, which the check after
        // the scope would catch.
        EXPECT_FLOAT_EQ (target, 99.5f);
    }
    EXPECT_FLOAT_EQ (target, 99.5f);

    {
        ScopedPaintTimer inactive (&target, false);
    }
    EXPECT_FLOAT_EQ (target, 99.5f);
}

TEST (ScopedPaintTimer, ASlowFrameDecaysUntilTheCurrentFrameTimeTakesOver)
{
    // A frame time above the old peak replaces it at once; only the way down is gradual.
    float peak = ScopedPaintTimer::decayedPeak (0.0f, 10.0f);
    EXPECT_FLOAT_EQ (peak, 10.0f);

    int frames = 0;
    // The bound of 1000 frames ends the loop even if the peak never comes down to 1.
    while (peak > 1.0f && frames < 1000)
    {
        const float expected = peak * 0.995f;
        peak = ScopedPaintTimer::decayedPeak (peak, 1.0f);
        EXPECT_FLOAT_EQ (peak, std::max (expected, 1.0f));
        ++frames;
    }

    EXPECT_NEAR (frames, 460, 1);   // 10 x 0.995^n falls below 1 after about 460 frames
    EXPECT_FLOAT_EQ (ScopedPaintTimer::decayedPeak (peak, 1.0f), 1.0f);
}
