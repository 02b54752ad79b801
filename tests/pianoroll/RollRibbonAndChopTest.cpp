// Curved notes drawn as ribbons (sample counts, envelope or smooth shape, tapered ends, LFO badge
// tops, a first point at the note's end) and chopped notes drawn as their cached pieces.
#include "RollTestSupport.h"

#include "modulation/LfoRendering.h"
#include "modulation/LfoShapes.h"
#include "pianoroll/paint/PitchRibbon.h"
#include "pianoroll/paint/RollChopCache.h"

#include <gtest/gtest.h>
#include "pianoroll/core/RollCoordinateSteps.h"

using namespace RollTestSupport;

namespace
{
NoteData curvedNote (std::initializer_list<PitchPoint> points)
{
    NoteData note;
    note.startBeat = 2.0;
    note.lengthBeats = 2.0;
    note.pitchPoints = points;
    return note;
}

LfoSpan vibrato (double cycles, double depth)
{
    LfoSpan span;
    span.t0 = 0.0;
    span.t1 = 1.0;
    span.cycles = cycles;
    span.depth = depth;
    span.shape = makeSineShapePoints();
    span.renderedPoints = renderLfoToPoints (span, {});
    return span;
}

PitchRibbon::Placement placement (float widthPx)
{
    PitchRibbon::Placement p;
    p.noteX = 100.0f;
    p.noteWidth = widthPx;
    p.rowCentre = 300.0f;
    p.keyHeight = 20.0f;
    p.rowHeight = 20.0f;
    p.lineWidth = 0.35f;
    p.gridLeft = 46.0f;
    p.gridRight = 1046.0f;
    return p;
}

NoteData chopped (std::vector<double> sliceTimes, double gap)
{
    NoteData note;
    note.startBeat = 4.0;
    note.lengthBeats = 2.0;
    note.hasChop = true;
    note.chop.sliceTimes = std::move (sliceTimes);
    note.chop.gap = gap;
    return note;
}

struct RollChop : ::testing::Test, RollFixture<>
{
    const std::vector<NoteData>& piecesOf (int noteIndex)
    {
        paintFrame();
        const auto it = roll->chopCache->chopSliceCache.find (roll->localNotes[(size_t) noteIndex].id);
        static const std::vector<NoteData> none;
        return it == roll->chopCache->chopSliceCache.end() ? none : it->second.pieces;
    }
};
} // namespace

TEST (PitchRibbonShape, SampleCountsStepAtTwentyAndAHundredPixels)
{
    struct Case { float width; int samples; };
    for (const auto& c : { Case { 19.0f, 6 }, Case { 20.0f, 3 }, Case { 12.0f, 4 }, Case { 100.0f, 25 }, Case { 3.0f, 4 } })
        EXPECT_EQ (pitchRibbonSampleCount (c.width), c.samples) << c.width;
}

TEST (PitchRibbonShape, FastVibratoKeepsTheEnvelopeEvenWhenAnExpressionCurveSetsTheThickness)
{
    // 100 px wide: 20 cycles are 5 px each (envelope), 10 cycles 10 px each (smooth).
    struct Case { double cycles; bool widthSource; bool envelope; };
    for (const auto& c : { Case { 20.0, true, true }, Case { 10.0, true, false }, Case { 10.0, false, true } })
    {
        auto note = curvedNote ({ { 0.0, 0.0 }, { 1.0, 0.0 } });
        note.lfoSpans.push_back (vibrato (c.cycles, 0.5));
        auto p = placement (100.0f);
        p.widthSourceActive = c.widthSource;
        p.widthSource = 1;

        PitchRibbon ribbon;
        ribbon.build (note, p);
        EXPECT_EQ (ribbon.isEnvelope(), c.envelope) << c.cycles << " cycles";
    }
}

TEST (PitchRibbonShape, TheEnvelopeTapersToFortyFivePercentAtBothEnds)
{
    const auto note = curvedNote ({ { 0.0, 0.0 }, { 1.0, 0.0 } });
    PitchRibbon ribbon;
    ribbon.build (note, placement (200.0f));
    ASSERT_TRUE (ribbon.isEnvelope());

    const float base = ribbon.getBaseThickness();
    EXPECT_FLOAT_EQ (base, 7.0f);
    const int last = ribbon.getEdgePointCount() - 1;
    EXPECT_NEAR (ribbon.getEdgeBottom (0) - ribbon.getEdgeTop (0), 0.45f * base, 0.01f);
    EXPECT_NEAR (ribbon.getEdgeBottom (last) - ribbon.getEdgeTop (last), 0.45f * base, 0.01f);
    EXPECT_NEAR (ribbon.getEdgeBottom (last / 2) - ribbon.getEdgeTop (last / 2), base, 0.01f);

    // A line width of 0 still leaves a ribbon 1.5 px thick.
    auto thin = placement (200.0f);
    thin.lineWidth = 0.0f;
    ribbon.build (note, thin);
    EXPECT_FLOAT_EQ (ribbon.getBaseThickness(), 1.5f);
}

TEST (PitchRibbonShape, ARibbonStartsAtItsFirstPointAndOneMostlyOffScreenIsCutToWhatShows)
{
    PitchRibbon ribbon;
    ribbon.build (curvedNote ({ { 0.5, 1.0 } }), placement (200.0f));
    EXPECT_FLOAT_EQ (ribbon.getStartX(), 200.0f);
    EXPECT_FLOAT_EQ (ribbon.getLength(), 100.0f);

    // 10,000 px wide from x 100: sampled from the grid's left - 32 to its right + 32 only.
    ribbon.build (curvedNote ({ { 0.0, 0.0 }, { 1.0, 3.0 } }), placement (10000.0f));
    EXPECT_FLOAT_EQ (ribbon.getStartX(), 100.0f);
    EXPECT_FLOAT_EQ (ribbon.getLength(), 1046.0f + 32.0f - 100.0f);
}

TEST (PitchRibbonShape, ARibbonMostlyOffScreenTakesTheWholeRibbonsSamplesWhereItShows)
{
    // A wavy note 3,000 px long that both grid ends cut, then the same note 37 px further right (the
    // view scrolled by whole pixels): where it shows, each edge point of the moved ribbon lies 37 px
    // right of one of the first, at the same height, so a picture moved with the scroll is the
    // ribbon drawn afresh.
    auto note = curvedNote ({});
    for (int i = 0; i <= 40; ++i)
        note.pitchPoints.emplace_back (i / 40.0, 0.8 * std::sin (i * 0.9));

    for (const float start : { -500.0f, -1210.0f })
    {
        auto first = placement (3000.0f);
        first.noteX = start;
        auto moved = first;
        moved.noteX += 37.0f;

        PitchRibbon a, b;
        a.build (note, first);
        b.build (note, moved);

        int matched = 0;
        for (int j = 1; j + 1 < b.getEdgePointCount(); ++j)
        {
            // The 37 px the move uncovers at the grid's left end are drawn afresh anyway.
            const float x = b.getEdgeX (j);
            if (x < first.gridLeft + 37.0f || x > first.gridRight)
                continue;

            bool found = false;
            for (int k = 1; k + 1 < a.getEdgePointCount() && ! found; ++k)
                if (std::abs (a.getEdgeX (k) + 37.0f - x) < 1.0e-2f)
                {
                    found = true;
                    EXPECT_NEAR (a.getEdgeTop (k), b.getEdgeTop (j), 1.0e-3f) << "at x " << x << ", note from " << start;
                    EXPECT_NEAR (a.getEdgeBottom (k), b.getEdgeBottom (j), 1.0e-3f) << "at x " << x << ", note from " << start;
                }
            EXPECT_TRUE (found) << "no edge point of the first ribbon lies 37 px left of x " << x << ", note from " << start;
            matched += found ? 1 : 0;
        }
        EXPECT_GT (matched, 100) << "note from " << start;
    }
}

TEST (PitchRibbonShape, AFirstPointAtTheNotesEndGivesAFiniteRibbonOfNoLength)
{
    // Many points fold into the ribbon's columns, which divides by its length in note time.
    auto note = curvedNote ({});
    for (int i = 0; i <= 400; ++i)
        note.pitchPoints.emplace_back (1.0, 0.5);

    PitchRibbon ribbon;
    ribbon.build (note, placement (200.0f));
    EXPECT_FLOAT_EQ (ribbon.getLength(), 0.0f);
    for (int j = 0; j < ribbon.getEdgePointCount(); ++j)
    {
        EXPECT_TRUE (std::isfinite (ribbon.getEdgeTop (j))) << j;
        EXPECT_TRUE (std::isfinite (ribbon.getEdgeBottom (j))) << j;
    }
    EXPECT_TRUE (ribbon.getOutline().getBounds().isFinite());
}

TEST (PitchRibbonShape, EachLfoSpanRecordsTheTopOfTheRibbonOverIt)
{
    auto note = curvedNote ({ { 0.0, 0.0 }, { 1.0, 0.0 } });
    note.lfoSpans.push_back (vibrato (4.0, 1.0));   // swings one semitone up: 20 px above the centre
    PitchRibbon ribbon;
    ribbon.build (note, placement (200.0f));

    ASSERT_EQ (ribbon.getBadgeTops().size(), 1u);
    EXPECT_EQ (ribbon.getBadgeTops()[0].first, 0);
    EXPECT_NEAR (ribbon.getBadgeTops()[0].second, 300.0f - 20.0f - 3.5f, 0.5f);
}

TEST_F (RollChop, SlicesWithAGapBecomeSeparatePiecesOfTheirSoundingLength)
{
    sequence.addNote (chopped ({ 0.0, 0.5, 1.0 }, 0.1));
    const auto& pieces = piecesOf (0);

    ASSERT_EQ (pieces.size(), 2u);
    for (const auto& [piece, start] : { std::pair { &pieces[0], 4.0 }, { &pieces[1], 5.0 } })
    {
        EXPECT_DOUBLE_EQ (piece->startBeat, start);
        EXPECT_DOUBLE_EQ (piece->lengthBeats, 0.45 * 2.0);
        EXPECT_FALSE (piece->hasChop);
    }
}

TEST_F (RollChop, ARangeAddsTheUntouchedHeadAndTailAndCurvesFollowTheNote)
{
    struct Case { bool curve; size_t slicePoints; };
    for (const auto& c : { Case { true, 33 }, Case { false, 2 } })
    {
        sequence.clearNotes();
        auto note = chopped ({ 0.0, 0.5, 1.0 }, 0.0);
        note.chop.rangeStart = 0.25;
        note.chop.rangeEnd = 0.75;
        note.chop.curve = c.curve;
        note.pitchPoints = { { 0.0, 0.0 }, { 1.0, 4.0 } };
        sequence.addNote (note);
        const auto& pieces = piecesOf (0);

        ASSERT_EQ (pieces.size(), 4u);
        EXPECT_DOUBLE_EQ (pieces.front().lengthBeats, 0.5);
        EXPECT_DOUBLE_EQ (pieces.back().startBeat, 5.5);
        EXPECT_DOUBLE_EQ (pieces.back().lengthBeats, 0.5);

        // The slice from 0.25 to 0.5 glides from 1 to 2 semitones, sampled or straight.
        const auto& slice = pieces[1].pitchPoints;
        EXPECT_EQ (slice.size(), c.slicePoints);
        EXPECT_NEAR (slice.front().value, 1.0, 1e-9);
        EXPECT_NEAR (slice.back().value, 2.0, 1e-9);
    }
}

TEST_F (RollChop, GapAndVelocityCurvesShapeThePiecesWithinTheirLimits)
{
    auto note = chopped ({ 0.0, 0.25, 0.5, 0.75, 1.0 }, 1.0);
    note.chop.gapPoints = { { 0.0, 0.2 }, { 0.5, 0.2 }, { 0.5001, 1.0 }, { 1.0, 1.0 } };   // the last two slices vanish
    note.chop.velocityPoints = { { 0.0, 0.0 }, { 1.0, 0.0 } };
    sequence.addNote (note);
    const auto& pieces = piecesOf (0);

    ASSERT_EQ (pieces.size(), 2u);
    for (const auto& piece : pieces)
    {
        EXPECT_DOUBLE_EQ (piece.lengthBeats, 0.8 * 0.5);
        EXPECT_EQ (piece.velocity, 1) << "a velocity curve at 0 leaves 1, never 0";
    }

    // A gap curve of one point is ignored.
    ChopSettings single;
    single.gap = 0.3;
    single.gapPoints = { { 0.5, 0.0 } };
    EXPECT_DOUBLE_EQ (single.gapAt (0.5), 0.3);
}

TEST_F (RollChop, PiecesAreRebuiltWhenTheZoomChangesButNotWhenTheViewScrolls)
{
    sequence.addNote (chopped ({ 0.0, 0.5, 1.0 }, 0.1));
    piecesOf (0);
    const int id = roll->localNotes.front().id;
    roll->chopCache->chopSliceCache[id].pieces.front().velocity = 7;   // marks the cached pieces

    roll->viewModel.scrollBeat = 1.0f;
    EXPECT_EQ (piecesOf (0).front().velocity, 7) << "scrolling keeps the pieces";

    roll->viewModel.horizontalZoom *= 2.0f;
    EXPECT_EQ (piecesOf (0).front().velocity, 100) << "zooming builds them again";

    roll->chopCache->chopSliceCache[id].pieces.front().velocity = 7;
    sequence.setNoteVelocity (id, 90);
    EXPECT_EQ (piecesOf (0).front().velocity, 90) << "an edit builds them again";
}

TEST_F (RollChop, AChopWithoutSlicesDrawsTheNoteWhole)
{
    const auto empty = paintFrame();
    auto note = chopped ({}, 0.1);
    note.noteNumber = 70;
    note.startBeat = 2.0;
    sequence.addNote (note);
    const auto image = paintFrame();

    EXPECT_TRUE (roll->chopCache->chopSliceCache.begin()->second.pieces.empty());
    // The whole body is there, also where the gap of a slice would be.
    const int y = juce::roundToInt (RollCoordinateSteps { *roll }.pitchToY (70) + RollCoordinateSteps { *roll }.getKeyHeight() / 2.0f);
    EXPECT_NE (image.getPixelAt (juce::roundToInt (roll->beatToX (3.0)), y), empty.getPixelAt (juce::roundToInt (roll->beatToX (3.0)), y));
}
