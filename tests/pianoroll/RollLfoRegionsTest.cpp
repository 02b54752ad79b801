// Where an LFO region's badge and depth curve lie and what the mouse hits there. The note sits at
// beat 2 for 4 beats (x 108.5 to 233.5) on note 60's row (centre y 350, rows 20 px high).
#include "RollTestSupport.h"
#include "pianoroll/mouse/RollGesture.h"
#include "pianoroll/mouse/RollMouseHandlers.h"
#include "pianoroll/mouse/RollLfoOverlay.h"

#include <gtest/gtest.h>
#include "pianoroll/mouse/RollLfoGeometry.h"

using namespace RollTestSupport;

namespace
{
// Checks the pixel geometry of LFO regions together with the mouse tests that rely on it. Each
// test builds spans with hand-made curves, puts them on one note through addNote, which also
// refreshes the roll's own copy, and then queries a temporary RollLfoGeometry or RollMouseHandlers
// over the same roll. View state such as zoom, scroll, the active span and recorded badge heights
// is set directly on the roll, so it must be in place before the query. Hit tests answer with a
// pair of note id and index, or (-1, -1) for a miss.
struct RollLfoRegions : ::testing::Test, RollFixture<>
{
    // The depth of 2.0 deliberately differs from the peak of 1.0 that wave gives. A result
    // therefore tells which of the two it follows: a peak of 1.0 lies at y 330, a depth of 2.0 at
    // y 310.
    static LfoSpan span (double t0, double t1, std::vector<PitchPoint> rendered)
    {
        LfoSpan s;
        s.t0 = t0;
        s.t1 = t1;
        s.depth = 2.0;
        s.renderedPoints = std::move (rendered);
        return s;
    }

    // The sync after adding matters because the geometry is asked about the roll's local notes,
    // not the sequence. The returned id is what hit tests report and what the active span is keyed
    // by.
    int addNote (std::vector<LfoSpan> spans, std::vector<PitchPoint> points = { PitchPoint (0.0, 0.0), PitchPoint (1.0, 0.0) })
    {
        NoteData note;
        note.noteNumber = 60;
        note.startBeat = 2.0;
        note.lengthBeats = 4.0;
        note.pitchPoints = std::move (points);
        note.lfoSpans = std::move (spans);
        const int id = sequence.addNote (note);
        roll->syncNotesFromModel();
        return id;
    }

    // Needs an earlier addNote, since front() on an empty container is undefined. Fetch it again
    // after a sync instead of keeping the reference.
    const NoteData& note() const { return roll->getLocalNotes().front(); }

    // A triangle with its peak in the middle: wave (0.2, 0.6) gives (0.2, 0), (0.4, 1) and (0.6,
    // 0). Times are fractions of the note's length.
    static std::vector<PitchPoint> wave (double t0, double t1)
    {
        return { PitchPoint (t0, 0.0), PitchPoint ((t0 + t1) / 2.0, 1.0), PitchPoint (t1, 0.0) };
    }
};
} // namespace

TEST_F (RollLfoRegions, TheLabelSitsAboveTheHighestRenderedPointAndTheBadgeAboveTheLine)
{
    addNote ({ span (0.2, 0.6, wave (0.2, 0.6)) });
    float x, y, x0, x1, badgeY;
    double time;

    ASSERT_TRUE (RollLfoGeometry { *roll }.getLfoRegionLabelAnchor (note(), 0, x, y, time));
    EXPECT_FLOAT_EQ (x, 108.5f + 0.4f * 125.0f);
    // The peak of 1.0 lies one 20 px row above 350, at 330, and the label another 18 px higher, at
    // 312.
    EXPECT_FLOAT_EQ (y, 330.0f - 18.0f);
    EXPECT_DOUBLE_EQ (time, 0.4);

    ASSERT_TRUE (RollLfoGeometry { *roll }.getLfoRegionExtent (note(), 0, x0, x1, badgeY));
    // The span's fractions scale the note's 125 px: 108.5 + 0.2 x 125 = 133.5, and 108.5 + 0.6 x
    // 125 = 183.5.
    EXPECT_FLOAT_EQ (x0, 133.5f);
    EXPECT_FLOAT_EQ (x1, 183.5f);
    EXPECT_FLOAT_EQ (badgeY, 312.0f - 20.0f * 0.35f / 2.0f);   // half the default line width above
    EXPECT_FLOAT_EQ (RollLfoGeometry { *roll }.getLfoDepthCurveY (note(), 0, 150.0f), badgeY);   // no depth envelope

    // The note has one span, so both the index just past the end and a negative one must be
    // refused.
    EXPECT_FALSE (RollLfoGeometry { *roll }.getLfoRegionExtent (note(), 1, x0, x1, badgeY));
    EXPECT_FALSE (RollLfoGeometry { *roll }.getLfoRegionExtent (note(), -1, x0, x1, badgeY));
}

TEST_F (RollLfoRegions, ASpanWithoutRenderedPointsHasNoExtentBadgeOrDepthCurve)
{
    const int id = addNote ({ span (0.2, 0.6, {}) });
    // Makes the span active, so that the misses below come from its empty curve and not from a
    // region that isn't shown.
    roll->gesture->activeLfoSpan = { id, 0 };
    float x, top, bottom;

    EXPECT_FALSE (RollLfoGeometry { *roll }.getLfoBadgePosition (note(), 0, x, top, bottom));
    // Both points are where a span with a wave would answer: its middle at x 158.5 and its badge
    // line at y 308.5.
    EXPECT_EQ (RollMouseHandlers { *roll }.hitTestLfoBadge (158.5f, 300.0f), std::make_pair (-1, -1));
    EXPECT_EQ (RollMouseHandlers { *roll }.hitTestLfoDepthCurve (158.5f, 308.5f), std::make_pair (-1, -1));
}

TEST_F (RollLfoRegions, BadgesAndDepthCurvesAnswerOnlyFromEightPixelsPerBeat)
{
    roll->viewModel.horizontalZoom = 1.0f;   // the 64 beats fill the grid: 8 px per beat in 512 px, 7.98 in 511
    const int id = addNote ({ span (0.2, 0.6, wave (0.2, 0.6)) });
    roll->gesture->activeLfoSpan = { id, 0 };

    // The first element names std::pair and so fixes the list's type; the bare braces after it
    // can't be deduced by themselves.
    for (const auto& [gridWidth, expected] : { std::pair { 512, std::make_pair (id, 0) }, { 511, std::make_pair (-1, -1) } })
    {
        roll->setSize (46 + gridWidth, kDefaultRollHeight);
        float x, top, bottom;
        // The position is still given at 511 px. The zoom limit belongs to the hit tests, not to
        // the geometry.
        ASSERT_TRUE (RollLfoGeometry { *roll }.getLfoBadgePosition (note(), 0, x, top, bottom));
        // Both probes lie a few pixels off their target, so the wide case also checks the
        // tolerance around badge and curve.
        EXPECT_EQ (RollMouseHandlers { *roll }.hitTestLfoBadge (x + 7.0f, bottom + 5.0f), expected) << gridWidth;
        EXPECT_EQ (RollMouseHandlers { *roll }.hitTestLfoDepthCurve (x, RollLfoGeometry { *roll }.getLfoDepthCurveY (note(), 0, x) + 7.0f), expected) << gridWidth;
    }
}

TEST_F (RollLfoRegions, TheBadgeStaysRightOfTheKeyColumnWhileItsSpanReachesIn)
{
    roll->viewModel.scrollBeat = 3.0f;   // the note starts at x 14.75
    addNote ({ span (0.0, 0.4, wave (0.0, 0.4)), span (0.0, 0.3, wave (0.0, 0.3)) });
    float x, top, bottom;

    ASSERT_TRUE (RollLfoGeometry { *roll }.getLfoBadgePosition (note(), 0, x, top, bottom));   // ends at 64.75, its middle at 39.75
    // The middle at 39.75 would lie under the 46 px key column, so the badge is held 16 px to the
    // right of it, at 62.
    EXPECT_FLOAT_EQ (x, 46.0f + 16.0f);
    EXPECT_FALSE (RollLfoGeometry { *roll }.getLfoBadgePosition (note(), 1, x, top, bottom));  // ends at 52.25
}

TEST_F (RollLfoRegions, ARollNarrowerThanTheBadgeInsetsPutsTheBadgeBetweenThem)
{
    roll->setSize (60, kDefaultRollHeight);   // the badge range 62 .. 44 has crossed
    roll->viewModel.horizontalZoom = 64.0f;             // 14 px per beat: the note spans x 39 to 95
    roll->viewModel.scrollBeat = 2.5f;
    addNote ({ span (0.0, 1.0, wave (0.0, 1.0)) });
    float x, top, bottom;

    ASSERT_TRUE (RollLfoGeometry { *roll }.getLfoBadgePosition (note(), 0, x, top, bottom));
    // With the left limit at 46 + 16 = 62 and the right one at 60 - 16 = 44, a plain clamp has no
    // valid range. The midpoint, (62 + 44) / 2 = 53, is expected instead.
    EXPECT_FLOAT_EQ (x, 53.0f);
}

TEST_F (RollLfoRegions, TheSpeedBarPushesTheBadgeDownBelowIt)
{
    const int id = addNote ({ span (0.2, 0.6, wave (0.2, 0.6)) });
    roll->lfoOverlay->recordBadgeY ({ id, 0 }, 210.0f);   // the depth curve then lies at y 210
    // The bar covers y 150 to 200 and ends at x 100, left of the span's start at 133.5, so the
    // push does not depend on the two overlapping sideways.
    roll->lfoOverlay->lfoSpeedBarBounds = { 0.0f, 150.0f, 100.0f, 50.0f };
    float x, top, bottom;

    ASSERT_TRUE (RollLfoGeometry { *roll }.getLfoBadgePosition (note(), 0, x, top, bottom));
    // The badge starts 2 px under the bar's lower edge at 200. It is 26 px high here, against 30
    // px without the bar.
    EXPECT_FLOAT_EQ (top, 202.0f);
    EXPECT_FLOAT_EQ (bottom, 228.0f);

    roll->lfoOverlay->lfoSpeedBarBounds = {};
    ASSERT_TRUE (RollLfoGeometry { *roll }.getLfoBadgePosition (note(), 0, x, top, bottom));
    EXPECT_FLOAT_EQ (top, 180.0f);
    EXPECT_FLOAT_EQ (bottom, 210.0f);
}

TEST_F (RollLfoRegions, ARecordedBadgeAboveTheDepthCurveLiftsItWholeAndOneBelowChangesNothing)
{
    auto lfo = span (0.2, 0.6, wave (0.2, 0.6));
    lfo.depthEnv = { PitchPoint (0.0, 1.0), PitchPoint (1.0, 1.0) };   // full depth: the curve at 350 - 2 x 20
    const int id = addNote ({ lfo });

    struct Case { float badgeY, expected; };
    // Smaller y is higher. A badge recorded at 270 is above the curve's 310 and pulls it up; one
    // at 330 is below, so 310 stays.
    for (const auto& c : { Case { 270.0f, 270.0f }, Case { 330.0f, 310.0f } })
    {
        roll->lfoOverlay->recordBadgeY ({ id, 0 }, c.badgeY);
        EXPECT_FLOAT_EQ (RollLfoGeometry { *roll }.getLfoDepthCurveY (note(), 0, 150.0f), c.expected) << c.badgeY;

        float x, y;
        // Envelope point 1 sits at time 1.0 of the span, which is the region's right end at 183.5.
        // Checking it beside x 150 shows that the curve moves as a whole.
        ASSERT_TRUE (RollLfoGeometry { *roll }.getSegmentPointScreenPos (note(), 0, 1, x, y));
        EXPECT_FLOAT_EQ (x, 183.5f);
        EXPECT_FLOAT_EQ (y, c.expected) << c.badgeY;
    }

    float x, y;
    // The envelope has two points, so index 2 is the first one past the end.
    EXPECT_FALSE (RollLfoGeometry { *roll }.getSegmentPointScreenPos (note(), 0, 2, x, y));
}

TEST_F (RollLfoRegions, WhileOneSpanIsActiveTheOtherSpansOfItsNoteGiveNoBadge)
{
    const int id = addNote ({ span (0.0, 0.4, wave (0.0, 0.4)), span (0.6, 1.0, wave (0.6, 1.0)) });
    roll->noteSelection.selectedNoteIds = { id };

    float x0, top0, bottom0, x1, top1, bottom1;
    // Both positions are taken while no span is active, so the later misses are tested at spots
    // that did answer before.
    ASSERT_TRUE (RollLfoGeometry { *roll }.getLfoBadgePosition (note(), 0, x0, top0, bottom0));
    ASSERT_TRUE (RollLfoGeometry { *roll }.getLfoBadgePosition (note(), 1, x1, top1, bottom1));

    EXPECT_EQ (RollMouseHandlers { *roll }.hitTestLfoBadge (x1, bottom1), std::make_pair (id, 1));
    roll->gesture->activeLfoSpan = { id, 0 };
    EXPECT_EQ (RollMouseHandlers { *roll }.hitTestLfoBadge (x1, bottom1), std::make_pair (-1, -1));
    EXPECT_EQ (RollMouseHandlers { *roll }.hitTestLfoBadge (x0, top0 - 5.0f), std::make_pair (id, 0));
}

TEST_F (RollLfoRegions, ARegionShowsWhileAPitchSegmentItCoversIsSelected)
{
    std::vector<PitchPoint> points;
    for (int i = 0; i <= 6; ++i)
        points.emplace_back (i / 6.0, 0.0);

    auto anchored = span (2.0 / 6.0, 5.0 / 6.0, wave (2.0 / 6.0, 5.0 / 6.0));
    // The span is tied to pitch points 2 and 5, so it covers segments 2, 3 and 4. Segment 5 starts
    // at its end point and must not show it.
    anchored.ai0 = 2;
    anchored.ai1 = 5;
    // Without anchors set, the times decide: 0.05 to 0.2 crosses the point at 1/6, so it touches
    // segments 0 and 1.
    auto loose = span (0.05, 0.2, wave (0.05, 0.2));   // inside segments 0 and 1
    const int id = addNote ({ anchored, loose }, points);

    struct Case { int segment; bool anchoredShown, looseShown; };
    for (const auto& c : { Case { 3, true, false }, Case { 5, false, false }, Case { 2, true, false },
                           Case { 1, false, true }, Case { 0, false, true } })
    {
        roll->noteSelection.selectedSegments = { { id, c.segment } };
        EXPECT_EQ (RollLfoGeometry { *roll }.isLfoRegionShown (note(), 0), c.anchoredShown) << c.segment;
        EXPECT_EQ (RollLfoGeometry { *roll }.isLfoRegionShown (note(), 1), c.looseShown) << c.segment;
    }

    roll->noteSelection.selectedSegments.clear();
    EXPECT_FALSE (RollLfoGeometry { *roll }.isLfoRegionShown (note(), 0));
    // A dragged span stays shown even with no segment selected.
    roll->gesture->draggedLfoSpan = { id, 0 };
    EXPECT_TRUE (RollLfoGeometry { *roll }.isLfoRegionShown (note(), 0));
}

TEST_F (RollLfoRegions, TheBandAndTheBaseCurveUnderARegionAreHit)
{
    auto lfo = span (0.2, 0.6, wave (0.2, 0.6));
    lfo.startValue = 1.0;
    // The value of 1.0 shifts the middle to 330 and the depth of 2.0 reaches 40 px either way,
    // giving 290 to 370 and, widened, 286 to 374.
    lfo.endValue = 1.0;   // the band runs from 350 - 3 x 20 to 350 + 1 x 20, widened by 4
    const int id = addNote ({ lfo }, { PitchPoint (0.0, 0.0), PitchPoint (0.5, 0.0), PitchPoint (1.0, 0.0) });

    for (const auto& [y, expected] : { std::pair { 286.0f, std::make_pair (id, 0) }, { 374.0f, std::make_pair (id, 0) },
                                       { 285.0f, std::make_pair (-1, -1) }, { 375.0f, std::make_pair (-1, -1) } })
        EXPECT_EQ (RollMouseHandlers { *roll }.hitTestLfoRegionBand (150.0f, y), expected) << y;
    EXPECT_EQ (RollMouseHandlers { *roll }.hitTestLfoRegionBand (130.0f, 350.0f), std::make_pair (-1, -1));   // left of the span

    // The index here is the pitch segment, not the span. The point at 0.5 lies at x 171, so x 150
    // falls in segment 0 and x 180 in segment 1. A distance of 5 px from the line at 350 hits, 12
    // px misses.
    EXPECT_EQ (RollMouseHandlers { *roll }.hitTestLfoBaseSegment (150.0f, 355.0f), std::make_pair (id, 0));
    EXPECT_EQ (RollMouseHandlers { *roll }.hitTestLfoBaseSegment (180.0f, 345.0f), std::make_pair (id, 1));
    EXPECT_EQ (RollMouseHandlers { *roll }.hitTestLfoBaseSegment (150.0f, 362.0f), std::make_pair (-1, -1));
}
