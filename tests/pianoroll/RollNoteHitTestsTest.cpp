// What lies under the mouse among notes and pitch curves, at crafted positions of the default view
// (31.25 px per beat from x 46, rows 20 px high, note 60's row from y 340 to 360).
#include "RollTestSupport.h"
#include "pianoroll/mouse/FullScreenWindow.h"
#include "pianoroll/mouse/LfoDepthSnap.h"
#include "pianoroll/mouse/RollMouseHandlers.h"

#include <gtest/gtest.h>
#include "pianoroll/core/RollNoteQueries.h"
#include "pianoroll/mouse/RollHitTestSteps.h"

using namespace RollTestSupport;

namespace
{
// Checks which note, pitch point, handle, segment, rail or badge the roll reports for a mouse
// position. Tests build a note with note(), put it into the sequence through add(), then set zoom,
// selection or settings directly on the fixture and probe points just inside and just outside an
// expected border. A miss comes back as -1, or as a pair of -1s where note and point or segment
// index are returned together. Edits made to the sequence after add() need another sync before the
// roll is probed. The last two tests use no roll: they check a snapping function and a full-screen
// query.
struct RollHitTests : ::testing::Test, RollFixture<>
{
    // Returns the id the sequence assigned, which is how the tests name the note from then on. The
    // sync belongs here because local() searches the roll's own list, not the sequence.
    int add (NoteData note)
    {
        const int id = sequence.addNote (note);
        roll->syncNotesFromModel();
        return id;
    }

    // A point's first value is a fraction of the note's length and its second is semitones above
    // the note's number. For a note of number 60 from beat 2 with 2 beats, (0.5, 1.0) lies at x
    // 108.5 + 31.25 = 139.75 and y 350 - 20 = 330.
    static NoteData note (int number, double start, double length, std::vector<PitchPoint> points = {})
    {
        NoteData n;
        n.noteNumber = number;
        n.startBeat = start;
        n.lengthBeats = length;
        n.pitchPoints = std::move (points);
        return n;
    }

    // Looks a note up in the roll's list as of the last sync. An unknown id throws, so a broken
    // setup ends the test instead of passing a made-up note on. Callers hand the result straight
    // to a query and don't keep it across a later sync.
    const NoteData& local (int id) const
    {
        for (const auto& n : roll->getLocalNotes())
            if (n.id == id)
                return n;
        throw std::runtime_error ("no such note");
    }
};
} // namespace

TEST_F (RollHitTests, AStraightNoteIsHitOnItsWholeRowIncludingAllFourEdges)
{
    const int id = add (note (60, 2.0, 2.0));   // x 108.5 to 171

    struct Case { float x, y; int expected; };
    // Each edge is probed exactly on its line, where it still counts, and a tenth of a pixel
    // beyond, where it no longer does.
    for (const auto& c : { Case { 108.5f, 350.0f, id }, Case { 171.0f, 350.0f, id }, Case { 120.0f, 340.0f, id },
                           Case { 120.0f, 360.0f, id }, Case { 108.4f, 350.0f, -1 }, Case { 171.1f, 350.0f, -1 },
                           Case { 120.0f, 339.9f, -1 }, Case { 120.0f, 360.1f, -1 } })
        EXPECT_EQ (RollHitTestSteps { *roll }.hitTestNote (c.x, c.y, false, false), c.expected) << c.x << ", " << c.y;

    // A ghosted note is skipped unless the last argument asks for ghosts too; the position is the
    // same in both probes.
    sequence.setNoteGhosted (id, true);
    roll->syncNotesFromModel();
    EXPECT_EQ (RollHitTestSteps { *roll }.hitTestNote (120.0f, 350.0f, false, false), -1);
    EXPECT_EQ (RollHitTestSteps { *roll }.hitTestNote (120.0f, 350.0f, false, true), id);
}

TEST_F (RollHitTests, ACurvedNotesToleranceIsHalfARowButAtLeastEightPixels)
{
    // The stored points lie on the row's centre; the LFO's rendered points draw the curve two rows up,
    // so a mouse 9 px above the drawn curve is far from the point-to-point segments.
    auto curved = note (60, 2.0, 2.0, { PitchPoint (0.0, 0.0), PitchPoint (1.0, 0.0) });
    LfoSpan span;
    span.renderedPoints = { PitchPoint (0.0, 2.0), PitchPoint (1.0, 2.0) };
    curved.lfoSpans = { span };
    const int id = add (curved);

    struct Case { float verticalZoom; int expected; };
    // At 20 px rows the tolerance is 10 px, so 9 px off the curve is a hit; at 16 px it is 8 px,
    // so the same 9 px is a miss.
    for (const auto& c : { Case { 5.12f, id }, Case { 4.096f, -1 } })   // rows of 20 px, then of 16 px
    {
        roll->viewModel.verticalZoom = c.verticalZoom;
        // Read again for each zoom, since the row's centre and height both change with it.
        const auto geo = RollNoteQueries { *roll }.getNoteGeometry (local (id));
        const float curveY = geo.rowCentre - 2.0f * geo.keyHeight;
        EXPECT_EQ (RollHitTestSteps { *roll }.hitTestNote (140.0f, curveY - 9.0f, false, false), c.expected) << c.verticalZoom;
        EXPECT_EQ (RollHitTestSteps { *roll }.hitTestNote (140.0f, curveY + 9.0f, true, false), c.expected) << c.verticalZoom;
    }

    // On the segments but away from the drawn curve: a hit unless only the curve counts.
    roll->viewModel.verticalZoom = 5.12f;
    // The stored segments run at y 350, 5 px away, while the drawn curve runs at 310, 35 px away.
    // The third argument makes the drawn curve alone count.
    EXPECT_EQ (RollHitTestSteps { *roll }.hitTestNote (140.0f, 345.0f, false, false), id);
    EXPECT_EQ (RollHitTestSteps { *roll }.hitTestNote (140.0f, 345.0f, true, false), -1);
}

TEST_F (RollHitTests, ThePrimaryNoteWinsAnOverlapElseTheEarlierNoteInTheList)
{
    const int first = add (note (60, 2.0, 2.0));
    const int second = add (note (60, 3.0, 2.0));

    // The notes span x 108.5 to 171 and 139.75 to 202.25, so x 150 lies on both.
    EXPECT_EQ (RollHitTestSteps { *roll }.hitTestNote (150.0f, 350.0f, false, false), first);
    roll->noteSelection.primaryNoteId = second;
    EXPECT_EQ (RollHitTestSteps { *roll }.hitTestNote (150.0f, 350.0f, false, false), second);
    roll->noteSelection.primaryNoteId = -1;
    roll->noteSelection.selectedNoteIds = { second };   // only the primary note takes precedence
    EXPECT_EQ (RollHitTestSteps { *roll }.hitTestNote (150.0f, 350.0f, false, false), first);
}

TEST_F (RollHitTests, TheStartHandleIsFifteenPercentOfTheNoteBetweenThreeAndSixPixels)
{
    const int id = add (note (60, 2.0, 1.0));

    struct Case { float zoom; float halfWidth; };
    // Fifteen percent of the one-beat note is 1.5 px at the first zoom, raised to 3, and 15 px at
    // the second, cut to 6. The zone reaches that far to both sides of the note's start.
    for (const auto& c : { Case { 0.64f, 3.0f }, Case { 6.4f, 6.0f } })   // 10 and 100 px per beat
    {
        roll->viewModel.horizontalZoom = c.zoom;
        // The zoom moves the note's start, so x must be read after setting it.
        const float x = RollNoteQueries { *roll }.getNoteGeometry (local (id)).x;
        EXPECT_EQ (RollMouseHandlers { *roll }.hitTestNoteStartHandle (x - c.halfWidth + 0.01f, 350.0f), id) << c.zoom;
        EXPECT_EQ (RollMouseHandlers { *roll }.hitTestNoteStartHandle (x + c.halfWidth - 0.01f, 350.0f), id) << c.zoom;
        EXPECT_EQ (RollMouseHandlers { *roll }.hitTestNoteStartHandle (x - c.halfWidth - 0.1f, 350.0f), -1) << c.zoom;
        EXPECT_EQ (RollMouseHandlers { *roll }.hitTestNoteStartHandle (x + c.halfWidth + 0.1f, 350.0f), -1) << c.zoom;
    }
}

TEST_F (RollHitTests, ASelectedNotesPointWinsOverAnUnselectedPointAtTheSamePlace)
{
    const std::vector<PitchPoint> points { PitchPoint (0.0, 0.0), PitchPoint (0.5, 1.0) };
    const int unselected = add (note (60, 2.0, 2.0, points));
    const int selected = add (note (60, 2.0, 2.0, points));

    // Both notes have their second point at exactly this place; with nothing selected the note
    // added first answers.
    EXPECT_EQ (RollMouseHandlers { *roll }.hitTestPitchPoint (140.0f, 330.0f), std::make_pair (unselected, 1));
    roll->noteSelection.selectedNoteIds = { selected };
    EXPECT_EQ (RollMouseHandlers { *roll }.hitTestPitchPoint (140.0f, 330.0f), std::make_pair (selected, 1));
    EXPECT_EQ (RollMouseHandlers { *roll }.hitTestPitchPoint (139.75f + 11.9f, 330.0f), std::make_pair (selected, 1));
    // 139.75 and 151.75 are exact as floats, so this probes a distance of exactly 12 px without
    // rounding.
    EXPECT_EQ (RollMouseHandlers { *roll }.hitTestPitchPoint (139.75f + 12.0f, 330.0f), std::make_pair (-1, -1));   // strictly closer
}

TEST_F (RollHitTests, OnlyTheHandlesAPointHasAreTested)
{
    auto curved = note (60, 2.0, 2.0, { PitchPoint (0.0, 0.0), PitchPoint (0.5, 1.0), PitchPoint (1.0, 0.0) });
    curved.pitchPoints[1].handleOutY = 1.0;   // the outgoing handle ends one row above the point
    const int id = add (curved);
    // Starts as true so that the check after the first hit proves the call wrote false for an
    // outgoing handle.
    bool incoming = true;

    // The point sits at y 330, so its handle ends at 310; a mirrored incoming one would end at
    // 350, which is probed next.
    EXPECT_EQ (RollMouseHandlers { *roll }.hitTestPitchPointHandle (id, 139.75f, 310.0f, incoming), 1);
    EXPECT_FALSE (incoming);
    EXPECT_EQ (RollMouseHandlers { *roll }.hitTestPitchPointHandle (id, 139.75f, 350.0f, incoming), -1);   // no incoming handle mirrored
    EXPECT_EQ (RollMouseHandlers { *roll }.hitTestPitchPointHandle (id, 108.5f, 350.0f, incoming), -1);    // a point without handles
    EXPECT_EQ (RollMouseHandlers { *roll }.hitTestPitchPointHandle (id + 1, 139.75f, 310.0f, incoming), -1);
}

TEST_F (RollHitTests, TheNearestSegmentWinsAndASelectedNotesEndBadgeShieldsItsCurve)
{
    const int id = add (note (60, 2.0, 2.0, { PitchPoint (0.0, 0.0), PitchPoint (0.5, 0.0), PitchPoint (1.0, 0.0) }));
    const int lower = add (note (59, 2.0, 2.0, { PitchPoint (0.0, 0.0), PitchPoint (1.0, 0.0) }));

    // 2 px from the upper curve and 18 px from the lower one, on the part before the upper note's
    // middle point at x 139.75.
    EXPECT_EQ (RollMouseHandlers { *roll }.hitTestPitchSegment (120.0f, 352.0f), std::make_pair (id, 0));
    EXPECT_EQ (RollMouseHandlers { *roll }.hitTestPitchSegment (160.0f, 362.0f), std::make_pair (lower, 0));   // 12 below one, 8 above the other
    // 20 px above the nearest curve, too far for any segment.
    EXPECT_EQ (RollMouseHandlers { *roll }.hitTestPitchSegment (160.0f, 330.0f), std::make_pair (-1, -1));
    // Within the 12 px reach of the note's last point, as long as no badge covers the spot.
    EXPECT_EQ (RollMouseHandlers { *roll }.hitTestPitchPoint (171.0f + 11.5f, 350.0f), std::make_pair (id, 2));

    roll->noteSelection.selectedNoteIds = { id };   // its badge's box now starts 11 px right of the note's end
    EXPECT_EQ (RollMouseHandlers { *roll }.hitTestPitchPoint (171.0f + 11.5f, 350.0f), std::make_pair (-1, -1));
    EXPECT_EQ (RollMouseHandlers { *roll }.hitTestNoteEndBadge (171.0f + 11.5f, 350.0f), id);
    // Half a pixel left of the box, which starts at x 182.
    EXPECT_EQ (RollMouseHandlers { *roll }.hitTestNoteEndBadge (171.0f + 10.5f, 350.0f), -1);

    // The badge goes with the selection, so the position that just hit it now misses.
    roll->noteSelection.selectedNoteIds.clear();
    EXPECT_EQ (RollMouseHandlers { *roll }.hitTestNoteEndBadge (171.0f + 11.5f, 350.0f), -1);
}

TEST_F (RollHitTests, AnEndBadgeNeedsASelectedCurveOrARenderedLfo)
{
    const int straight = add (note (60, 2.0, 2.0));
    auto withLfo = note (64, 2.0, 2.0);
    LfoSpan span;
    span.renderedPoints = { PitchPoint (0.0, 0.0), PitchPoint (1.0, 0.5) };
    withLfo.lfoSpans = { span };
    const int lfo = add (withLfo);
    roll->noteSelection.selectedNoteIds = { straight, lfo };

    juce::Rectangle<float> badge, hitBox;
    // Selected like the other note, but without a curve or an LFO it gets no badge.
    EXPECT_FALSE (RollHitTestSteps { *roll }.getNoteEndBadgeBounds (local (straight), badge, hitBox));
    // Asserted rather than expected, because the rectangles compared below are filled by this
    // call.
    ASSERT_TRUE (RollHitTestSteps { *roll }.getNoteEndBadgeBounds (local (lfo), badge, hitBox));

    // A badge of min(20 + 2, 24) = 22 px at 12 px past the end, centred on the drawn pitch there: the
    // LFO ends half a semitone up, so its centre is 10 px above the row's (270). Its box is grown by
    // max(3, 4) = 4 px but never reaches back over the note.
    EXPECT_EQ (badge, juce::Rectangle<float> (183.0f, 260.0f - 11.0f, 22.0f, 22.0f));
    EXPECT_EQ (hitBox, juce::Rectangle<float> (182.0f, 245.0f, 27.0f, 30.0f));
}

TEST_F (RollHitTests, TheTimeRailLiesBesideAPointsGrabZoneAndNotBeyondTheCurvesEnds)
{
    pinned.settings.pointTimeRail = true;
    const int id = add (note (60, 2.0, 4.0, { PitchPoint (0.0, 0.0), PitchPoint (0.5, 0.0) }));   // points at x 108.5, 171

    struct Case { float x; std::pair<int, int> expected; };
    // The rail answers 20 px from a point, but not at 14 px, which is still the point's own zone,
    // nor at 28 px. It also lies only on the side where the curve continues: right of the first
    // point, left of the last.
    for (const auto& c : { Case { 108.5f + 20.0f, { id, 0 } }, Case { 171.0f + 20.0f, { -1, -1 } },
                           Case { 171.0f - 20.0f, { id, 1 } }, Case { 108.5f - 20.0f, { -1, -1 } },
                           Case { 108.5f + 28.0f, { -1, -1 } }, Case { 108.5f + 14.0f, { -1, -1 } } })
        EXPECT_EQ (RollMouseHandlers { *roll }.hitTestPointTimeRail (c.x, 352.0f), c.expected) << c.x;

    pinned.settings.pointTimeRail = false;
    // The first case's x, a hit while the setting was on.
    EXPECT_EQ (RollMouseHandlers { *roll }.hitTestPointTimeRail (128.5f, 350.0f), std::make_pair (-1, -1));
}

TEST_F (RollHitTests, StackBadgesAnswerOnlyFromEightPixelsPerBeat)
{
    auto stacked = note (60, 2.0, 2.0);
    stacked.stackGroup = 3;
    const int id = add (stacked);

    // At zoom 1 the 64 beats of the timeline fill the grid: 8 px per beat in 512 px, 7.9 in 506.
    roll->viewModel.horizontalZoom = 1.0f;
    for (const auto& [gridWidth, expected] : { std::pair { 512, id }, { 506, -1 } })
    {
        // 46 px lie left of the grid, so the grid gets exactly the wanted width.
        roll->setSize (46 + gridWidth, kDefaultRollHeight);
        // The pixels per beat follow the width here, so the note's start differs between the two
        // cases.
        const float x = RollNoteQueries { *roll }.getNoteGeometry (local (id)).x;
        EXPECT_EQ (RollMouseHandlers { *roll }.hitTestStackGroupBadge (x - 14.0f, 350.0f), expected) << gridWidth;
        // The badge's left edge and the row's top edge both still count, unlike the right edge
        // probed next.
        EXPECT_EQ (RollMouseHandlers { *roll }.hitTestStackGroupBadge (x - 24.0f, 340.0f), expected) << gridWidth;
        EXPECT_EQ (RollMouseHandlers { *roll }.hitTestStackGroupBadge (x - 4.0f, 350.0f), -1) << gridWidth;   // the right edge is open
    }
}

TEST_F (RollHitTests, APitchIsOccupiedWithinHalfAGridStepUnlessTheNoteBendsAway)
{
    add (note (60, 2.0, 2.0));
    add (note (64, 2.0, 2.0, { PitchPoint (0.0, 0.0), PitchPoint (0.5, 3.0), PitchPoint (1.0, 3.0) }));

    struct Case { int edo; double pitch, beat; bool occupied; };
    // Half a step is 0.5 semitones at 12 divisions and 0.25 at 24, so 60.4 and 60.2 are occupied
    // while 60.5 and 60.3 are free. A note covers its start beat but not its end beat. The bent
    // note starts at 64, but at beat 3.5, three quarters through, it sounds at 67 and leaves 64
    // free.
    for (const auto& c : { Case { 12, 60.4, 3.0, true }, Case { 12, 60.5, 3.0, false }, Case { 24, 60.2, 3.0, true },
                           Case { 24, 60.3, 3.0, false }, Case { 12, 60.0, 4.0, false }, Case { 12, 60.0, 2.0, true },
                           Case { 12, 64.0, 2.0, true }, Case { 12, 64.0, 3.5, false } })
    {
        roll->gridState.edoDivision = c.edo;
        EXPECT_EQ (RollMouseHandlers { *roll }.isPitchOccupiedAt (c.pitch, c.beat), c.occupied) << c.edo << " " << c.pitch << " @ " << c.beat;
    }
}

TEST (SnapToWholeIfClose, snapsOnlyValuesOfOneOrMoreWithinATolerance)
{
    // 0.95 stays although it is close to 1, being below one. As doubles, 2.9 and 3.1 lie a hair
    // more than 0.1 from 3, so the tolerance must be slightly wider than 0.1; 2.85 is outside it.
    for (const auto& [in, out] : { std::pair { 2.9, 3.0 }, { 0.95, 0.95 }, { 2.85, 2.85 }, { 3.1, 3.0 }, { 5.0, 5.0 }, { 1.05, 1.0 } })
        EXPECT_DOUBLE_EQ (snapToWholeIfClose (in), out) << in;
}

TEST (TopLevelWindowFullScreen, isFalseWithoutAWindowAndForAWindowThatIsNotFullScreen)
{
    EXPECT_FALSE (isTopLevelWindowFullScreen (nullptr));

    juce::Component loose;
    EXPECT_FALSE (isTopLevelWindowFullScreen (&loose));

    // A window off the desktop answers with its own flag (turning it on needs a display).
    juce::ResizableWindow window ("w", false);
    juce::Component child;
    // The window doesn't own the child, and the query is asked through the child, so it has to
    // find the window above it.
    window.setContentNonOwned (&child, false);
    EXPECT_FALSE (isTopLevelWindowFullScreen (&child));
    // The child is declared after the window and so destroyed first; it is detached before that
    // happens.
    window.clearContentComponent();
}
