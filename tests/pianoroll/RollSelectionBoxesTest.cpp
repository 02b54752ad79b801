// The transform boxes and the rubber band: the point box's size and handle reach, and which edge
// of a flat note a marquee must cross to select it.
#include "RollGestureSupport.h"

#include <gtest/gtest.h>
#include "pianoroll/core/RollCoordinateSteps.h"
#include "pianoroll/core/RollNoteEditSteps.h"
#include "pianoroll/mouse/RollHitTestSteps.h"

namespace
{
using Fixture = RollTestSupport::RollFixture<>;
using RollTestSupport::makeNote;
} // namespace

TEST (RollSelectionBoxes, ThreePointsAtOneSpotMakeAnEighteenPixelBoxWhoseHandlesReachSixPixels)
{
    Fixture f;
    auto& roll = *f.roll;
    ASSERT_FLOAT_EQ (roll.getLookSettings().pitchPointSize, 10.0f);
    for (int i = 0; i < 3; ++i)
        f.sequence.addNote (makeNote (60, 0.0, 8.0, { PitchPoint (0.0, 0.0), PitchPoint (0.5, 0.0) }));
    roll.syncNotesFromModel();
    roll.tool = PianoRollTool::pencil;
    for (const auto& note : roll.localNotes)
        roll.noteSelection.selectedPoints.insert ({ note.id, 1 });

    // Beat 4 lies on a whole pixel; the box reaches 9 px (half a marker plus 4) each way.
    const float x = roll.beatToX (4.0), mid = RollCoordinateSteps { roll }.fractionalPitchToY (60.0) + RollCoordinateSteps { roll }.getKeyHeight() / 2.0f;
    ASSERT_EQ (x, std::round (x));
    const float left = x - 9.0f, top = mid - 9.0f;

    struct Case { float dx, dy; int handle; };
    for (const auto& c : { Case { 0.0f, 0.0f, 0 }, Case { -6.0f, 0.0f, 0 }, Case { -6.1f, 0.0f, -1 }, Case { 0.0f, -6.0f, 0 },
                           Case { 18.0f, 0.0f, 2 }, Case { 24.0f, 0.0f, 2 }, Case { 24.1f, 0.0f, -1 }, Case { 18.0f, 18.0f, 4 },
                           Case { 0.0f, 18.0f, 6 }, Case { 9.0f, 9.0f, 8 } })
        EXPECT_EQ (RollHitTestSteps { roll }.hitTestPointBoxHandle (left + c.dx, top + c.dy), c.handle) << c.dx << ", " << c.dy;

    // Two points make no box, and neither does a tool other than Pencil or Point.
    roll.tool = PianoRollTool::select;
    EXPECT_EQ (RollHitTestSteps { roll }.hitTestPointBoxHandle (left, top), -1);
    roll.tool = PianoRollTool::pencil;
    roll.noteSelection.selectedPoints.erase (roll.noteSelection.selectedPoints.begin());
    EXPECT_EQ (RollHitTestSteps { roll }.hitTestPointBoxHandle (left, top), -1);
}

TEST (RollSelectionBoxes, AMarqueeMustReachMoreThanTwoPixelsIntoAFlatNote)
{
    Fixture f;
    auto& roll = *f.roll;
    const int id = f.sequence.addNote (makeNote (60, 2.0, 4.0));
    roll.syncNotesFromModel();

    const float start = roll.beatToX (2.0), end = roll.beatToX (6.0);
    const float top = RollCoordinateSteps { roll }.fractionalPitchToY (60.0), bottom = top + RollCoordinateSteps { roll }.getKeyHeight();
    const float midY = (top + bottom) / 2.0f, midX = (start + end) / 2.0f;

    struct Case { const char* name; float x0, y0, x1, y1; bool selects; };
    for (const auto& c : { Case { "over its right 2 px", end - 2.0f, midY, end + 30.0f, midY + 1.0f, false },
                           Case { "3 px into its right end", end - 3.0f, midY, end + 30.0f, midY + 1.0f, true },
                           Case { "over its left 2 px", start - 30.0f, midY, start + 2.0f, midY + 1.0f, false },
                           Case { "3 px into its left end", start - 30.0f, midY, start + 3.0f, midY + 1.0f, true },
                           Case { "over its lowest 2 px", midX, bottom - 2.0f, midX + 1.0f, bottom + 30.0f, false },
                           Case { "over its top 2 px", midX, top - 30.0f, midX + 1.0f, top + 2.0f, false },
                           Case { "3 px into its top", midX, top - 30.0f, midX + 1.0f, top + 3.0f, true } })
    {
        roll.noteSelection.selectedNoteIds = { 999 };
        RollNoteEditSteps { roll }.selectInRect (c.x0, c.y0, c.x1, c.y1, false);
        EXPECT_EQ (roll.noteSelection.selectedNoteIds.count (id) == 1, c.selects) << c.name;
        EXPECT_EQ (roll.noteSelection.selectedNoteIds.count (999), 0u) << c.name << ": a fresh marquee replaces the selection";
        EXPECT_EQ (roll.noteSelection.primaryNoteId, c.selects ? id : -1) << c.name;
    }
}
