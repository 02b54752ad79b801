// Beats and pitches to pixels, timeline growth, scroll clamps, header and key column layout,
// note names and the equal-division pitch grid.
#include "RollTestSupport.h"
#include "RollWithProcessor.h"
#include "pianoroll/core/NoteNames.h"

#include <gtest/gtest.h>
#include "pianoroll/core/RollCoordinateSteps.h"
#include "pianoroll/core/RollLayoutUpdates.h"

using namespace RollTestSupport;

namespace
{
// Checks the piano roll's mapping between beats, pitches and pixels, and the sizes and limits
// derived from it. The shared fixture supplies a roll, a note sequence and pinned settings. Tests
// change one of these, then ask RollCoordinateSteps for a conversion or a clamp, or
// RollLayoutUpdates for a length or header heights. Notes added to the sequence reach the roll
// only through syncNotesFromModel, so that call must come before the timeline is measured. The
// parameterised suites build their own RollFixture, because their base class carries the case
// instead.
struct RollCoordinates : ::testing::Test, RollFixture<>
{
    // Places a one-beat note that ends exactly at endBeat and syncs the roll, so a caller can go
    // straight to updateTimelineLength. Pass at least 1, or the note would start before beat 0.
    void addNoteEndingAt (double endBeat)
    {
        sequence.addNoteAt (60, endBeat - 1.0, 1.0);
        roll->syncNotesFromModel();
    }
};
} // namespace

TEST_F (RollCoordinates, TheDefaultViewShowsThirtyTwoBeatsAndTwentyFiveRowsFromNote72)
{
    // The key column takes the first 46 pixels and 32 beats share the next 1000, so a beat is 1000
    // / 32 = 31.25 pixels and beat 32 lands at 46 + 1000 = 1046.
    EXPECT_FLOAT_EQ (RollCoordinateSteps { *roll }.getPixelsPerBeat(), 31.25f);
    EXPECT_FLOAT_EQ (RollCoordinateSteps { *roll }.getVisibleBeats(), 32.0f);
    EXPECT_FLOAT_EQ (RollCoordinateSteps { *roll }.getVisibleKeyCount(), 25.0f);
    EXPECT_FLOAT_EQ (roll->beatToX (0.0), 46.0f);
    EXPECT_DOUBLE_EQ (RollCoordinateSteps { *roll }.xToBeat (46.0f), 0.0);
    EXPECT_FLOAT_EQ (roll->beatToX (32.0), 1046.0f);
    EXPECT_FLOAT_EQ (RollCoordinateSteps { *roll }.pitchToY (72), static_cast<float> (roll->viewModel.headerHeight));
    // One pixel below the header is inside the top row, which keeps the check away from the row's
    // edge.
    EXPECT_EQ (RollCoordinateSteps { *roll }.yToPitch (static_cast<float> (roll->viewModel.headerHeight) + 1.0f), 72);
}

TEST_F (RollCoordinates, PitchAndPixelsMapBothWays)
{
    const float keyHeight = RollCoordinateSteps { *roll }.getKeyHeight();
    // The 25 rows divide the whole height below the 100-pixel header. The grid area is 40 pixels
    // shorter than that, so its height cannot be used to derive the row height.
    EXPECT_FLOAT_EQ (keyHeight, (kDefaultRollHeight - 100) / 25.0f);
    EXPECT_FLOAT_EQ (RollCoordinateSteps { *roll }.pitchToY (71), RollCoordinateSteps { *roll }.pitchToY (72) + keyHeight);
    EXPECT_FLOAT_EQ (RollCoordinateSteps { *roll }.fractionalPitchToY (71.5), RollCoordinateSteps { *roll }.pitchToY (72) + 0.5f * keyHeight);
    // Pixels grow downwards while pitch grows upwards, so a rise of two semitones is a negative
    // distance of two rows.
    EXPECT_FLOAT_EQ (RollCoordinateSteps { *roll }.semitonesToPixels (2.0), -2.0f * keyHeight);
    // Half a row is added because pitchToY gives the top of the row; the middle reads back as 65
    // without depending on how an edge rounds.
    EXPECT_EQ (RollCoordinateSteps { *roll }.yToPitch (RollCoordinateSteps { *roll }.pitchToY (65) + keyHeight * 0.5f), 65);
}

TEST_F (RollCoordinates, YToPitchClampsAboveAndBelowTheGrid)
{
    // Sets a fixed scroll position, then asks for points far outside the 128 rows: both must come
    // back as valid note numbers, 127 above and 0 below.
    roll->viewModel.scrollKey = 0.0f;
    EXPECT_EQ (RollCoordinateSteps { *roll }.yToPitch (-500.0f), 127);
    EXPECT_EQ (RollCoordinateSteps { *roll }.yToPitch (1.0e6f), 0);
}

TEST_F (RollCoordinates, TheGridAreaStartsRightOfTheKeysAndBelowTheHeader)
{
    const auto grid = RollCoordinateSteps { *roll }.getGridArea();
    EXPECT_EQ (grid.getX(), 46);
    EXPECT_EQ (grid.getY(), 100);
    EXPECT_EQ (grid.getWidth(), 1000);
    // The bottom 40 pixels of the roll are not part of the grid area.
    EXPECT_EQ (grid.getHeight(), kDefaultRollHeight - 100 - 40);
}

// One time signature and content end with the timeline length they should give. The length is in
// whole beats, even where a bar is not.
struct TimelineCase
{
    int numerator, denominator;
    double noteEnd;     // 0 = no note
    int expected;
};

class TimelineLength : public ::testing::TestWithParam<TimelineCase>
{
};

// The length is the content's end plus eight bars, rounded up to a full bar, with a floor of 64.
// In 4/4 a note ending at 100 gives 100 + 32 = 132, already 33 bars; an empty roll gives only 32
// and is raised to 64.
TEST_P (TimelineLength, IsTheContentPlusEightBarsRoundedUpToBarsAndAtLeast64Beats)
{
    const auto c = GetParam();
    RollFixture<> f;
    // The signature has to be in place before the update, since it sets both the eight-bar margin
    // and the bar to round to: a 7/8 bar is 7 x 4 / 8 = 3.5 beats.
    f.roll->gridState.timeSigNumerator = c.numerator;
    f.roll->gridState.timeSigDenominator = c.denominator;

    if (c.noteEnd > 0.0)
        f.sequence.addNoteAt (60, c.noteEnd - 1.0, 1.0);

    f.roll->syncNotesFromModel();
    EXPECT_EQ (RollLayoutUpdates { *f.roll }.updateTimelineLength(), c.expected);
}

INSTANTIATE_TEST_SUITE_P (Examples, TimelineLength, ::testing::Values (
    TimelineCase { 4, 4, 0.0, 64 },
    TimelineCase { 4, 4, 100.0, 132 },
    TimelineCase { 4, 4, 40.0, 72 },
    TimelineCase { 3, 4, 100.0, 126 },      // 24 + 100 = 124 -> 42 bars of 3
    TimelineCase { 7, 8, 63.0, 91 },        // 28 + 63 = 91 = 26 bars of 3.5
    TimelineCase { 7, 8, 64.0, 95 }));      // 92 -> 27 bars = 94.5 -> whole beats: 95

// The fixture's pinned settings leave auto expansion off here. The first update raises the length
// to 132, and clearing the notes must not bring it back to 64.
TEST_F (RollCoordinates, WithoutAutoExpansionTheTimelineNeverShrinks)
{
    const int id = sequence.addNoteAt (60, 99.0, 1.0);
    roll->syncNotesFromModel();
    ASSERT_EQ (RollLayoutUpdates { *roll }.updateTimelineLength(), 132);

    sequence.clearNotes();
    roll->syncNotesFromModel();
    EXPECT_EQ (RollLayoutUpdates { *roll }.updateTimelineLength(), 132);
    (void) id;
}

TEST_F (RollCoordinates, WithAutoExpansionTheTimelineFollowsTheContentBothWays)
{
    pinned.settings.autoExpandTimeline = true;
    addNoteEndingAt (100.0);
    ASSERT_EQ (RollLayoutUpdates { *roll }.updateTimelineLength(), 132);

    sequence.clearNotes();
    roll->syncNotesFromModel();
    EXPECT_EQ (RollLayoutUpdates { *roll }.updateTimelineLength(), 64);
    // The update stores its result as well as returning it, so the view model must agree with the
    // returned length.
    EXPECT_EQ (roll->viewModel.storedTimelineBeats, 64);
}

class TimelineWithScan : public RollWithProcessor {};

TEST_F (TimelineWithScan, AScannedAudioFilePastTheNotesLengthensTheTimelineLikeANote)
{
    // An empty roll in 4/4 at the default view; the scan's end counts as the content's end.
    struct Case { bool autoExpand; double scanEnd; int expected; };
    // The order of the cases matters because they share one roll. The second must shrink the 232
    // left by the first, and the third must then grow from 64 with auto expansion off.
    for (const auto c : { Case { true, 200.0, 232 },     // ceil((32 + 200) / 4) x 4
                          Case { true, 10.0, 64 },       // 32 + 10 -> 44, below the minimum
                          Case { false, 200.0, 232 } })
    {
        SCOPED_TRACE (c.scanEnd);
        fixture->pinned.settings.autoExpandTimeline = c.autoExpand;
        roll().viewModel.navigationShown = false;
        processor->getSpectrogramScanner().setImageExtent (0.0, c.scanEnd, 64);
        EXPECT_EQ (RollLayoutUpdates { roll() }.updateTimelineLength(), c.expected);
    }
}

// With no notes the content asks for 64 at most, so the view decides: 60 + 32 visible beats + 4 =
// 96, which is exactly 24 bars of 4/4.
TEST_F (RollCoordinates, TheVisibleEndPlusFourBeatsKeepsTheTimelineAheadOfTheView)
{
    roll->viewModel.scrollBeat = 60.0f;   // right edge at beat 92
    EXPECT_EQ (RollLayoutUpdates { *roll }.updateTimelineLength(), 96);
}

// The second argument is the furthest scroll position allowed. With viewBeforeBarOne on, the lower
// limit moves from 0 to minus a quarter of the visible beats, 32 / 4 = 8, so -5 passes and -10
// stops at -8.
TEST_F (RollCoordinates, ScrollBeatStopsAtZeroUnlessTheViewMayStartBeforeBarOne)
{
    EXPECT_FLOAT_EQ (RollCoordinateSteps { *roll }.clampScrollBeat (-5.0f, 32.0f), 0.0f);
    EXPECT_FLOAT_EQ (RollCoordinateSteps { *roll }.clampScrollBeat (40.0f, 32.0f), 32.0f);
    EXPECT_FLOAT_EQ (RollCoordinateSteps { *roll }.clampScrollBeat (-5.0f, 0.0f), 0.0f);

    pinned.settings.viewBeforeBarOne = true;   // a quarter of 32 visible beats
    EXPECT_FLOAT_EQ (RollCoordinateSteps { *roll }.clampScrollBeat (-5.0f, 32.0f), -5.0f);
    EXPECT_FLOAT_EQ (RollCoordinateSteps { *roll }.clampScrollBeat (-10.0f, 32.0f), -8.0f);
}

// A quarter of 25 rows is 6.25, so the range runs from -6.25 to 128 - 25 + 6.25 = 109.25, and 40
// passes unchanged.
TEST_F (RollCoordinates, ScrollKeyMayPassEitherEndByAQuarterOfTheVisibleRows)
{
    EXPECT_FLOAT_EQ (RollCoordinateSteps { *roll }.clampScrollKey (-100.0f), -6.25f);
    EXPECT_FLOAT_EQ (RollCoordinateSteps { *roll }.clampScrollKey (500.0f), 128.0f - 25.0f + 6.25f);
    EXPECT_FLOAT_EQ (RollCoordinateSteps { *roll }.clampScrollKey (40.0f), 40.0f);
}

// With 512 rows visible the quarter margin is 128, which would put the lower limit at -128 and the
// upper at 128 - 512 + 128 = -256. That range is inverted, so every input must give the centred
// position, (128 - 512) / 2 = -192.
TEST_F (RollCoordinates, ScrollKeyRestsAtTheCentreWhenTheRowsCannotScroll)
{
    roll->viewModel.verticalZoom = 0.25f;   // 512 visible rows
    for (const float input : { -1000.0f, -192.0f, 0.0f, 55.0f, 1000.0f })
        EXPECT_FLOAT_EQ (RollCoordinateSteps { *roll }.clampScrollKey (input), -192.0f) << input;
}

struct HeaderCase
{
    int scalePercent;
    bool navigationShown;
    int ruler, toolbar, header;
};

class HeaderLayout : public ::testing::TestWithParam<HeaderCase>
{
};

// The header is ruler plus toolbar plus a 22-pixel navigation strip when shown: at 150 % that is
// 39 + 78 + 22 = 139. The 300 % case expects the 200 % sizes, so the scale is capped there.
TEST_P (HeaderLayout, ScalesRulerAndToolbarButNotTheNavigationStrip)
{
    const auto c = GetParam();
    RollFixture<> f;
    f.pinned.settings.uiScale = c.scalePercent;
    f.roll->viewModel.navigationShown = c.navigationShown;

    RollLayoutUpdates { *f.roll }.updateHeaderLayout();

    EXPECT_EQ (f.roll->viewModel.rulerHeight, c.ruler);
    EXPECT_EQ (f.roll->viewModel.toolbarHeight, c.toolbar);
    EXPECT_EQ (f.roll->viewModel.headerHeight, c.header);
}

INSTANTIATE_TEST_SUITE_P (Scales, HeaderLayout, ::testing::Values (
    HeaderCase { 100, true, 26, 52, 100 },
    HeaderCase { 150, true, 39, 78, 139 },
    HeaderCase { 200, true, 52, 104, 178 },
    HeaderCase { 100, false, 26, 52, 78 },
    HeaderCase { 300, true, 52, 104, 178 }));

// A long custom name first widens the column beyond its 46-pixel minimum, which proves that
// measuring works. The user width of 80 then replaces the measured value outright.
TEST_F (RollCoordinates, AFixedKeyWidthWinsOverTheMeasuredOne)
{
    roll->noteLook.keyNoteSettings[60].customName = "A rather long custom key name";
    roll->updateKeyColumnWidth();
    EXPECT_GT (roll->viewModel.keyColumnWidth, 46);

    pinned.settings.pianoKeyUserWidth = 80;
    roll->updateKeyColumnWidth();
    EXPECT_EQ (roll->viewModel.keyColumnWidth, 80);
}

// An empty custom name counts as no name, so it must not widen the column.
TEST_F (RollCoordinates, WithoutCustomNamesTheKeyColumnKeepsItsMinimumWidth)
{
    roll->noteLook.keyNoteSettings[60].customName = "";
    roll->updateKeyColumnWidth();
    EXPECT_EQ (roll->viewModel.keyColumnWidth, 46);
}

// The octave is the note number divided by 12 with no offset, so 60 is C5 and not C4. Note 127 is
// 10 x 12 + 7, hence G10.
TEST (NoteNames, AreSharpNamesWithTheOctaveAsNoteDividedBy12)
{
    const std::pair<int, const char*> cases[] = { { 60, "C5" }, { 0, "C0" }, { 127, "G10" }, { 61, "C#5" }, { 69, "A5" }, { 11, "B0" } };
    for (const auto& [note, name] : cases)
        EXPECT_EQ (noteNameForPitch (note), juce::String (name)) << note;
}

struct DivisionCase
{
    int edo;
    double pitch;
    double expected;
};

class PitchDivision : public ::testing::TestWithParam<DivisionCase>
{
};

TEST_P (PitchDivision, SnapsToTheNearestStepAnchoredOnNote60)
{
    const auto c = GetParam();
    RollFixture<> f;
    f.roll->gridState.edoDivision = c.edo;
    EXPECT_NEAR (RollCoordinateSteps { *f.roll }.snapPitchToDivision (c.pitch), c.expected, 1e-12);
}

// Divisions 0, 1 and 12 round to whole semitones. With 19 divisions a pitch of 130 is held at 127,
// while the plain semitone case rounds 130.4 to 130.
INSTANTIATE_TEST_SUITE_P (Examples, PitchDivision, ::testing::Values (
    DivisionCase { 19, 61.4, 60.0 + 12.0 / 19.0 * 2.0 },
    DivisionCase { 12, 61.4, 61.0 },
    DivisionCase { 0, 61.4, 61.0 },
    DivisionCase { 1, 61.6, 62.0 },
    DivisionCase { 24, 60.3, 60.5 },
    DivisionCase { 19, 130.0, 127.0 },
    DivisionCase { 12, 130.4, 130.0 }));

// Divisions 0 and 1 count as plain semitones, just like 12, so usesPitchDivision is false for them
// and the step is 1. This keeps the step from becoming a division by zero.
TEST_F (RollCoordinates, ThePitchDivisionStepIsASemitoneIn12ToneEqualTemperament)
{
    const std::tuple<int, bool, double> cases[] = { { 12, false, 1.0 }, { 0, false, 1.0 }, { 1, false, 1.0 },
                                                    { 19, true, 12.0 / 19.0 }, { 24, true, 0.5 } };
    for (const auto& [edo, uses, step] : cases)
    {
        roll->gridState.edoDivision = edo;
        EXPECT_EQ (RollCoordinateSteps { *roll }.usesPitchDivision(), uses) << edo;
        EXPECT_DOUBLE_EQ (roll->getPitchDivisionStep(), step) << edo;
    }

    roll->gridState.edoDivision = 24;
    // The offset is snapped through the resulting pitch: 60 + 0.3 goes to 60.5 on the quarter-tone
    // grid, which leaves an offset of 0.5.
    EXPECT_DOUBLE_EQ (RollCoordinateSteps { *roll }.snapPitchOffsetToDivision (60.0, 0.3), 0.5);
}
