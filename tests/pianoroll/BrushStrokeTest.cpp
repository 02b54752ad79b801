// The Brush: a stroke becomes one note with a fitted pitch curve, and the settings panel sits
// where its rectangles say.
#include "RollTestSupport.h"

#include "model/CurveEvaluation.h"
#include "model/NoteSequence.h"
#include "pianoroll/curves/BrushStrokeFit.h"
#include "pianoroll/curves/RollCurveTools.h"
#include "pianoroll/mouse/RollGesture.h"

#include <gtest/gtest.h>

#include <cmath>
#include "pianoroll/core/RollCoordinateSteps.h"
#include "pianoroll/curves/RollCurveCommands.h"

using namespace RollTestSupport;

namespace
{
struct BrushStroke : ::testing::Test, RollFixture<>
{
    BrushStroke()
        : simplify (pinned.settings.brushSimplify), snapStart (pinned.settings.brushSnapStart)
    {
        pinned.settings.brushSimplify = 0.3f;
        pinned.settings.brushSnapStart = true;
        roll->gridState.gridDivision = 3;   // four steps per beat
        roll->gridState.timeSnap = true;
    }

    ~BrushStroke() override
    {
        pinned.settings.brushSimplify = simplify;
        pinned.settings.brushSnapStart = snapStart;
    }

    /** A wavering stroke from `fromBeat` over `beats`, around `pitch`. */
    void paintStroke (double fromBeat, double beats, double pitch, double waver = 0.05)
    {
        roll->curveTools->brushStroke.clear();

        for (int i = 0; i <= 60; ++i)
            roll->curveTools->brushStroke.push_back ({ fromBeat + beats * i / 60.0, pitch + waver * std::sin (i * 0.8) });
    }

    const NoteData& onlyNote()
    {
        const auto notes = sequence.getNotes();
        EXPECT_EQ (notes.size(), 1u);
        return *sequence.findNote (notes.front().id);
    }

    float simplify;
    bool snapStart;
};
} // namespace

TEST_F (BrushStroke, AStrokeAroundSixtyPointFourMakesNoteSixtyWithItsCurveNearPlusPointFour)
{
    paintStroke (2.0, 2.0, 60.4);
    RollCurveCommands { *roll }.commitBrushStroke();

    const auto& note = onlyNote();
    EXPECT_EQ (note.noteNumber, 60);
    EXPECT_DOUBLE_EQ (note.startBeat, 2.0);
    EXPECT_DOUBLE_EQ (note.lengthBeats, 2.0);
    ASSERT_GE (note.pitchPoints.size(), 2u);
    EXPECT_EQ (note.pitchPoints.front().time, 0.0);
    EXPECT_EQ (note.pitchPoints.back().time, 1.0);

    for (double t = 0.0; t <= 1.0; t += 0.05)
        EXPECT_NEAR (pitchCurveValueAt (note.pitchPoints, t), 0.4, 0.15) << t;

    EXPECT_TRUE (roll->curveTools->brushStroke.empty());
    EXPECT_EQ (roll->noteSelection.primaryNoteId, note.id);
    EXPECT_EQ (roll->noteSelection.selectedNoteIds, std::set<int> { note.id });
}

TEST_F (BrushStroke, TheStartSnapsToTheGridAndNeverBeforeBeatZero)
{
    struct Case { double from; bool snap; double expectedStart; };
    const Case cases[] = { { 3.1, true, 3.0 }, { 3.1, false, 3.1 }, { -0.3, true, 0.0 } };

    for (const auto& c : cases)
    {
        sequence.clearNotes();
        pinned.settings.brushSnapStart = c.snap;
        paintStroke (c.from, 1.0, 64.0, 0.0);
        RollCurveCommands { *roll }.commitBrushStroke();

        const auto& note = onlyNote();
        EXPECT_NEAR (note.startBeat, c.expectedStart, 1.0e-12) << c.from << " " << c.snap;
        EXPECT_DOUBLE_EQ (note.lengthBeats, 1.0);
    }

    // A straight stroke keeps two points, from note time 0 to 1.
    sequence.clearNotes();
    pinned.settings.brushSnapStart = true;
    paintStroke (3.1, 1.0, 64.0, 0.0);
    RollCurveCommands { *roll }.commitBrushStroke();
    EXPECT_EQ (onlyNote().pitchPoints.size(), 2u);
}

TEST_F (BrushStroke, OneSampleMakesNothingAndAShortStrokeAQuarterBeatNote)
{
    roll->curveTools->brushStroke = { { 1.0, 60.0 } };
    RollCurveCommands { *roll }.commitBrushStroke();
    EXPECT_EQ (sequence.getNoteCount(), 0);
    EXPECT_TRUE (roll->curveTools->brushStroke.empty());

    pinned.settings.brushSnapStart = false;
    roll->curveTools->brushStroke = { { 1.0, 127.8 }, { 1.05, 127.8 }, { 1.1, 127.8 } };
    RollCurveCommands { *roll }.commitBrushStroke();
    const auto& note = onlyNote();
    EXPECT_EQ (note.noteNumber, 127);
    EXPECT_DOUBLE_EQ (note.lengthBeats, 0.25);
    EXPECT_NEAR (note.pitchPoints.front().value, 0.8, 1.0e-9);
}

TEST_F (BrushStroke, SmoothKeepsFewerPointsThanDetail)
{
    std::size_t counts[2] {};
    const float settings[2] { 0.05f, 1.0f };

    for (int i = 0; i < 2; ++i)
    {
        sequence.clearNotes();
        pinned.settings.brushSimplify = settings[i];
        paintStroke (0.0, 4.0, 62.0, 1.5);
        RollCurveCommands { *roll }.commitBrushStroke();
        counts[i] = onlyNote().pitchPoints.size();
    }

    EXPECT_GT (counts[0], counts[1]);
}

TEST_F (BrushStroke, TheDeviationMeasureIsVerticalDistanceToTheSegment)
{
    // A straight segment from (0, 0) to (1, 1): the samples' vertical distances, to within the
    // curve-time search's tolerance of 1e-4.
    const std::vector<CurveSample> samples { { 0.25, 0.25 }, { 0.5, 0.9 }, { 0.75, 0.7 } };
    EXPECT_NEAR (maxBezierDeviation (samples, 0, 2, 0.0, 0.0, 0.0, 0.0, 1.0, 1.0, 0.0, 0.0), 0.4, 1.0e-4);
    EXPECT_NEAR (maxBezierDeviation (samples, 2, 2, 0.0, 0.0, 0.0, 0.0, 1.0, 1.0, 0.0, 0.0), 0.05, 1.0e-4);
    EXPECT_EQ (maxBezierDeviation (samples, 2, 1, 0.0, 0.0, 0.0, 0.0, 1.0, 1.0, 0.0, 0.0), 0.0);
    EXPECT_EQ (maxBezierDeviation (samples, 0, 2, 0.5, 0.0, 0.0, 0.0, 0.5, 1.0, 0.0, 0.0), 0.0);
}

TEST_F (BrushStroke, TheDeviationMeasureFindsEachSamplesCurveTimeWithAtMostSixNewtonSteps)
{
    // Handles at (w, 0) and (-w, 1) give control times a = 1 and b = 0: X(t) = 0.5 + 4 (t - 0.5)^3,
    // whose slope vanishes at the middle, and control values 0, 0, 1, 0: Y(t) = 3 (1 - t) t^2.
    // At u = 0.5001 the start t = u already meets X(t) within 1e-4, so the search stops there:
    // Y(0.5001) = 0.375075 (the exact inverse, t = 0.52924, would give 0.395573).
    // At u = 0.51 six clamped Newton steps end at t = 0.636010: Y = 0.441711 (exact 0.441660).
    // At u = 0.45 they end at t = 0.267837: Y = 0.157569 (exact 0.157649).
    struct Case { double u, deviation; };
    const Case cases[] { { 0.5001, 0.375074985 }, { 0.51, 0.441711391 }, { 0.45, 0.157569208 } };

    for (const auto& c : cases)
    {
        const std::vector<CurveSample> samples { { c.u, 0.0 } };
        EXPECT_NEAR (maxBezierDeviation (samples, 0, 0, 0.0, 0.0, 1.0, 0.0, 1.0, 0.0, -1.0, 1.0), c.deviation, 1.0e-6)
            << "sample at " << c.u;
    }
}

TEST_F (BrushStroke, TheReleaseCommitsTheStroke)
{
    roll->tool = PianoRollTool::brush;
    roll->gesture->brushStrokeActive = true;
    paintStroke (1.0, 1.0, 67.0);

    auto& source = *juce::Desktop::getInstance().getMouseSource (0);
    const juce::MouseEvent up { source, { 100.0f, 100.0f }, {}, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, roll.get(), roll.get(),
                                juce::Time::getCurrentTime(), { 100.0f, 100.0f }, juce::Time::getCurrentTime(), 1, false };
    roll->mouseUp (up);

    EXPECT_FALSE (roll->gesture->brushStrokeActive);
    EXPECT_EQ (onlyNote().noteNumber, 67);
}

TEST_F (BrushStroke, ThePanelSitsFiftyTwoPixelsFromTheRightAndSixBelowTheGridTop)
{
    roll->tool = PianoRollTool::brush;
    paintFrame();

    const auto panel = roll->curveTools->brushPanelBounds;
    const auto gridTop = (float) RollCoordinateSteps { *roll }.getGridArea().getY();
    EXPECT_FLOAT_EQ (panel.getWidth(), 236.0f);
    EXPECT_FLOAT_EQ (panel.getHeight(), 164.0f);
    EXPECT_FLOAT_EQ ((float) roll->getWidth() - panel.getRight(), 52.0f);
    EXPECT_FLOAT_EQ (panel.getY(), gridTop + 6.0f);
    EXPECT_EQ (roll->curveTools->brushPanelDragBounds, panel.withHeight (18.0f));
    EXPECT_TRUE (panel.contains (roll->curveTools->brushSliderBounds));
    EXPECT_TRUE (panel.contains (roll->curveTools->brushSnapRowBounds));

    // Dragged far right and up it stops at the roll's edge and the grid's top.
    roll->curveTools->brushPanelOffset = { 1000.0f, -500.0f };
    paintFrame();
    EXPECT_FLOAT_EQ (roll->curveTools->brushPanelBounds.getRight(), (float) roll->getWidth());
    EXPECT_FLOAT_EQ (roll->curveTools->brushPanelBounds.getY(), gridTop);

    // Another tool empties the rectangles.
    roll->tool = PianoRollTool::pencil;
    paintFrame();
    EXPECT_TRUE (roll->curveTools->brushPanelBounds.isEmpty());
    EXPECT_TRUE (roll->curveTools->brushSliderBounds.isEmpty());
}
