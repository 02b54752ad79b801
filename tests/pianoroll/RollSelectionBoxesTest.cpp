// The transform boxes and the rubber band: the point box's size and handle reach, and which edge
// of a flat note a marquee must cross to select it.
#include "RollGestureSupport.h"

#include <gtest/gtest.h>
#include <set>
#include "pianoroll/core/RollCoordinateSteps.h"
#include "pianoroll/core/RollNoteEditSteps.h"
#include "pianoroll/mouse/RollHitTestSteps.h"

namespace
{
using Fixture = RollTestSupport::RollFixture<>;
using RollTestSupport::makeNote;
} // namespace

// Three identical notes of 8 beats each carry a pitch point at half their length, so the three
// selected points coincide on beat 4. The box is expected to reach 10 / 2 + 4 = 9 px each way from
// that spot, which makes it 18 px wide and high. The cases then walk around its corners to find
// where a handle stops answering.
TEST (RollSelectionBoxes, ThreePointsAtOneSpotMakeAnEighteenPixelBoxWhoseHandlesReachSixPixels)
{
    // The marker size feeds the 9 px reach used below. Should the default change, this stops the
    // test here instead of letting the handle cases fail with puzzling offsets.
    Fixture f;
    auto& roll = *f.roll;
    ASSERT_FLOAT_EQ (roll.getLookSettings().pitchPointSize, 10.0f);
    for (int i = 0; i < 3; ++i)
        f.sequence.addNote (makeNote (60, 0.0, 8.0, { PitchPoint (0.0, 0.0), PitchPoint (0.5, 0.0) }));
    // The selection loop below takes its ids from roll.localNotes, so the notes added to the
    // sequence have to reach the roll first.
    roll.syncNotesFromModel();
    roll.tool = PianoRollTool::pencil;
    for (const auto& note : roll.localNotes)
        roll.noteSelection.selectedPoints.insert ({ note.id, 1 });

    // Beat 4 lies on a whole pixel; the box reaches 9 px (half a marker plus 4) each way.
    const float x = roll.beatToX (4.0), mid = RollCoordinateSteps { roll }.fractionalPitchToY (60.0) + RollCoordinateSteps { roll }.getKeyHeight() / 2.0f;
    // Some cases sit exactly on a limit and others 0.1 px past it. A whole pixel for the centre
    // keeps left + 24.0 and left + 24.1 clearly on either side.
    ASSERT_EQ (x, std::round (x));
    const float left = x - 9.0f, top = mid - 9.0f;

    // The offsets are measured from the box's top left corner. Handle 0 is that corner, 2 the top
    // right, 4 the bottom right, 6 the bottom left, 8 the middle, and -1 means no handle. The
    // reach of 6 px includes its limit: 18 + 6 = 24.0 still gives 2, while 24.1 gives -1.
    struct Case { float dx, dy; int handle; };
    for (const auto& c : { Case { 0.0f, 0.0f, 0 }, Case { -6.0f, 0.0f, 0 }, Case { -6.1f, 0.0f, -1 }, Case { 0.0f, -6.0f, 0 },
                           Case { 18.0f, 0.0f, 2 }, Case { 24.0f, 0.0f, 2 }, Case { 24.1f, 0.0f, -1 }, Case { 18.0f, 18.0f, 4 },
                           Case { 0.0f, 18.0f, 6 }, Case { 9.0f, 9.0f, 8 } })
        EXPECT_EQ (RollHitTestSteps { roll }.hitTestPointBoxHandle (left + c.dx, top + c.dy), c.handle) << c.dx << ", " << c.dy;

    // Two points make no box, and neither does a tool other than Pencil or Point.
    roll.tool = PianoRollTool::select;
    // Three points are still selected here, so the tool alone accounts for the -1.
    EXPECT_EQ (RollHitTestSteps { roll }.hitTestPointBoxHandle (left, top), -1);
    roll.tool = PianoRollTool::pencil;
    // With Pencil back, dropping one of the three entries leaves two. The same position that gave
    // handle 0 above now gives none, because of the count.
    roll.noteSelection.selectedPoints.erase (roll.noteSelection.selectedPoints.begin());
    EXPECT_EQ (RollHitTestSteps { roll }.hitTestPointBoxHandle (left, top), -1);
}

// A band that overlaps a flat note by 2 px leaves it alone, and one that overlaps by 3 px takes
// it. Each case pushes the band over one edge and keeps it well within the note along the other
// axis, so a single edge decides the result.
TEST (RollSelectionBoxes, AMarqueeMustReachMoreThanTwoPixelsIntoAFlatNote)
{
    Fixture f;
    auto& roll = *f.roll;
    const int id = f.sequence.addNote (makeNote (60, 2.0, 4.0));
    roll.syncNotesFromModel();

    const float start = roll.beatToX (2.0), end = roll.beatToX (6.0);
    const float top = RollCoordinateSteps { roll }.fractionalPitchToY (60.0), bottom = top + RollCoordinateSteps { roll }.getKeyHeight();
    const float midY = (top + bottom) / 2.0f, midX = (start + end) / 2.0f;

    // The corners run from x0, y0 to x1, y1 in roll pixels. For example, end - 2 to end + 30
    // overlaps the note by 2 px at its right end and is refused, while end - 3 overlaps by 3 px
    // and selects.
    struct Case { const char* name; float x0, y0, x1, y1; bool selects; };
    for (const auto& c : { Case { "over its right 2 px", end - 2.0f, midY, end + 30.0f, midY + 1.0f, false },
                           Case { "3 px into its right end", end - 3.0f, midY, end + 30.0f, midY + 1.0f, true },
                           Case { "over its left 2 px", start - 30.0f, midY, start + 2.0f, midY + 1.0f, false },
                           Case { "3 px into its left end", start - 30.0f, midY, start + 3.0f, midY + 1.0f, true },
                           Case { "over its lowest 2 px", midX, bottom - 2.0f, midX + 1.0f, bottom + 30.0f, false },
                           Case { "over its top 2 px", midX, top - 30.0f, midX + 1.0f, top + 2.0f, false },
                           Case { "3 px into its top", midX, top - 30.0f, midX + 1.0f, top + 3.0f, true } })
    {
        // No note has id 999. It stands for an earlier selection that must be gone after each
        // band, also when the band catches nothing.
        roll.noteSelection.selectedNoteIds = { 999 };
        RollNoteEditSteps { roll }.selectInRect (c.x0, c.y0, c.x1, c.y1, false);
        EXPECT_EQ (roll.noteSelection.selectedNoteIds.count (id) == 1, c.selects) << c.name;
        EXPECT_EQ (roll.noteSelection.selectedNoteIds.count (999), 0u) << c.name << ": a fresh marquee replaces the selection";
        EXPECT_EQ (roll.noteSelection.primaryNoteId, c.selects ? id : -1) << c.name;
    }
}

// Three bands run on one roll, and the order matters: the second leaves the curved note selected,
// and the third adds to exactly that selection.
TEST (RollSelectionBoxes, AnAdditiveMarqueeKeepsTheSelectionSkipsGhostsAndCatchesACurveNearTheBand)
{
    Fixture f;
    auto& roll = *f.roll;
    const int first = f.sequence.addNote (makeNote (60, 0.0, 2.0));
    const int ghost = f.sequence.addNote (makeNote (64, 4.0, 2.0));
    f.sequence.setNoteGhosted (ghost, true);
    // A note on row 50 whose curve climbs to +12: at its end it is drawn on row 62.
    const int curved = f.sequence.addNote (makeNote (50, 8.0, 2.0, { PitchPoint (0.0, 0.0), PitchPoint (1.0, 12.0) }));
    roll.syncNotesFromModel();

    const float kh = RollCoordinateSteps { roll }.getKeyHeight();
    // Gives the upper edge of a pitch's row. Adding the key height gives the lower edge, and half
    // of it the middle.
    const auto rowTop = [&] (double pitch) { return RollCoordinateSteps { roll }.fractionalPitchToY (pitch); };

    // The band lies inside the ghost's own row and between its ends at beats 4 and 6, and it
    // overlaps far more than the 2 px margin asks for. Being ghosted is what keeps the note out.
    RollNoteEditSteps { roll }.selectInRect (roll.beatToX (4.5), rowTop (64) + 4.0f, roll.beatToX (5.5), rowTop (64) + kh - 4.0f, false);
    EXPECT_TRUE (roll.noteSelection.selectedNoteIds.empty()) << "a ghosted note is never caught";
    EXPECT_EQ (roll.noteSelection.primaryNoteId, -1);

    // Around the curve's end, two rows above the note's own row band: only the curve passes there.
    const float curveEndY = rowTop (62) + kh / 2.0f;
    // The band is 4 px high around the drawn end of the curve at beat 10, far from row 50. It can
    // catch the note only if the test follows the curve and not just the note's row.
    RollNoteEditSteps { roll }.selectInRect (roll.beatToX (9.5), curveEndY - 2.0f, roll.beatToX (10.5), curveEndY + 2.0f, false);
    EXPECT_EQ (roll.noteSelection.selectedNoteIds, (std::set<int> { curved }));

    // The last argument makes the band additive. It reaches the first note alone, so finding the
    // curved note in the result as well shows that the earlier selection was kept.
    RollNoteEditSteps { roll }.selectInRect (roll.beatToX (0.5), rowTop (60) + 4.0f, roll.beatToX (1.5), rowTop (60) + kh - 4.0f, true);
    EXPECT_EQ (roll.noteSelection.selectedNoteIds, (std::set<int> { first, curved })) << "additive: the earlier selection stays";
    EXPECT_EQ (roll.noteSelection.primaryNoteId, first) << "the lowest id of the whole set";
}

// Near the ruler's lower edge the handle is 7 px wide to each side, from 10 px above that edge to
// 4 px below it. Further down, over the grid, 3 px to each side remain. The limits themselves hit,
// and half a pixel more misses.
TEST (RollSelectionBoxes, TheCursorHandleIsCaughtOnTheRulersEdgeAndNarrowlyOverTheGrid)
{
    Fixture f;
    auto& roll = *f.roll;
    roll.playbackState.playheadMarkerBeat = 4.0;
    const float cx = roll.beatToX (4.0), header = (float) roll.viewModel.headerHeight;

    struct Case { float dx, y; bool hit; };
    for (const auto& c : { Case { 0.0f, header - 10.0f, true }, Case { 7.0f, header - 10.0f, true }, Case { 7.5f, header, false },
                           Case { 0.0f, header - 10.5f, false }, Case { 7.0f, header + 4.0f, true }, Case { 7.0f, header + 4.5f, false },
                           Case { 3.0f, header + 50.0f, true }, Case { 3.5f, header + 50.0f, false }, Case { -3.0f, header + 200.0f, true } })
        EXPECT_EQ (RollHitTestSteps { roll }.hitTestPlayheadHandle (cx + c.dx, c.y), c.hit) << c.dx << ", " << c.y - header;

    roll.playbackState.playheadMarkerBeat = 400.0;   // right of the roll: no handle
    // The press is aimed at the marker's own x, so the miss comes from the marker lying outside
    // the roll and not from a distance to it.
    const float off = roll.beatToX (400.0);
    EXPECT_FALSE (RollHitTestSteps { roll }.hitTestPlayheadHandle (off, header));
}

// A selection drag scrolls the roll while the button is down. The band's start must stay on the
// row of 61 where it was pressed, although that row is by then drawn at another height.
TEST (RollSelectionBoxes, ARubberBandKeepsItsStartOnTheContentWhileTheRollScrollsUnderIt)
{
    Fixture f;
    auto& roll = *f.roll;
    roll.tool = PianoRollTool::select;
    const int inside = f.sequence.addNote (makeNote (60, 2.0, 1.0));
    const int below = f.sequence.addNote (makeNote (57, 2.0, 1.0));
    roll.syncNotesFromModel();
    f.paintFrame();

    // Coordinates are worked out on each call, so midOf gives a row's place at that moment. The
    // same pitch yields another y once the roll has scrolled.
    const auto coords = [&roll] { return RollCoordinateSteps { roll }; };
    const auto midOf = [&] (double pitch) { return coords().fractionalPitchToY (pitch) + coords().getKeyHeight() / 2.0f; };
    // Each event reports its own position as the mouse-down position too. The roll therefore has
    // to remember the band's start from mouseDown and cannot read it from a later drag event.
    const auto event = [&roll] (juce::Point<float> at, juce::ModifierKeys mods)
    {
        const auto now = juce::Time::getCurrentTime();
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at, mods, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                 &roll, &roll, now, at, now, 1, false);
    };
    const auto left = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);

    // The band starts on the row of 61 at beat 1.5 and is dragged to the bottom edge, which scrolls.
    const juce::Point<float> start (roll.beatToX (1.5), midOf (61.0));
    roll.mouseDown (event (start, left));
    const float keyBefore = roll.viewModel.scrollKey;
    const auto grid = coords().getGridArea().toFloat();
    // Repeated drags at one spot, 1 px above the grid's bottom, stand for holding the mouse at the
    // edge. The scrolling adds up over them.
    for (int i = 0; i < 6; ++i)
        roll.mouseDrag (event ({ roll.beatToX (3.5), grid.getBottom() - 1.0f }, left));
    ASSERT_GT (roll.viewModel.scrollKey, keyBefore + 1.0f) << "the drag at the edge scrolled more than a row";

    // Ended on the row of 59 where it is drawn now, the band spans rows 61 to 59.
    const juce::Point<float> end (roll.beatToX (3.5), midOf (59.0));
    // Keeps the end point 30 px clear of the grid's top and bottom, away from the edge where the
    // drags above scrolled.
    ASSERT_TRUE (grid.reduced (0.0f, 30.0f).contains (end));
    roll.mouseDrag (event (end, left));
    roll.mouseUp (event (end, juce::ModifierKeys()));
    // The note on 60 lies between rows 61 and 59, and the one on 57 lies below both. A start kept
    // at its old pixel would now be over a row more than one lower, so the band would begin
    // beneath 61 and could miss the note on 60.
    EXPECT_EQ (roll.noteSelection.selectedNoteIds.count (inside), 1u);
    EXPECT_EQ (roll.noteSelection.selectedNoteIds.count (below), 0u);
}
