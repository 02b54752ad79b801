// The start of the hover chain: the zoom cursor's grace, the panels that float over the roll and
// the key column's grip, each with its cursor and status-bar hint.
#include "RollGestureSupport.h"
#include "pianoroll/mouse/RollHoverHints.h"
#include "pianoroll/panels/RollCardBounds.h"
#include "pianoroll/mouse/RollPerformTake.h"
#include "pianoroll/stamps/RollStampTool.h"

#include <climits>

using namespace RollTestSupport;

namespace
{
using Hover = Gestures;
} // namespace

// Runs one mouse move per table row and compares the cursor and both hints with the row. The rows
// share one roll, so the loop puts back what an earlier row changed before it builds the next
// zone.
TEST_F (Hover, eachZoneSetsItsCursorAndHint)
{
    struct Case
    {
        const char* zone;
        // Runs after the loop's resets, so a row states just what differs from a roll with no
        // badge and no open panel.
        std::function<void()> setUp;
        juce::Point<float> at;
        juce::MouseCursor::StandardCursorType cursor;
        juce::String hoverHint, itemHint;
    };

    const juce::String keyColumnHint = "Drag: resize key column  |  Double-click: auto-fit";
    // The points are chosen against the bounds in the rows: (510, 125) lies in the badge's 500 to
    // 580 by 120 to 140. The grip's point (42, 300) comes back in the first Scan Audio row, where
    // the open panel must keep the resize cursor from showing.
    const Case cases[] = {
        { "key column grip", [] {}, { 42.0f, 300.0f }, juce::MouseCursor::LeftRightResizeCursor, keyColumnHint, {} },
        { "key column above the grid", [] {}, { 42.0f, 90.0f }, juce::MouseCursor::NormalCursor, {}, {} },
        { "record badge", [&] { roll->cardBounds->recArmedBounds = { 500.0f, 120.0f, 80.0f, 20.0f }; }, { 510.0f, 125.0f },
          juce::MouseCursor::PointingHandCursor, {}, "Click: what gets recorded  |  Right-click: capture + reduction settings" },
        { "Scan Audio panel over a note, off its buttons", [&] {
              roll->panelFlags.scanAudioPanelOpen = true;
              roll->cardBounds->scanAudioButtonBounds[0] = { 400.0f, 200.0f, 60.0f, 20.0f }; },
          { 42.0f, 300.0f }, juce::MouseCursor::NormalCursor, {}, {} },   // the grip behind it gets nothing
        { "Scan Audio panel button", [&] {
              roll->panelFlags.scanAudioPanelOpen = true;
              roll->cardBounds->scanAudioButtonBounds[0] = { 400.0f, 200.0f, 60.0f, 20.0f }; },
          { 410.0f, 205.0f }, juce::MouseCursor::PointingHandCursor, {}, {} },
    };

    for (const auto& c : cases)
    {
        // Without this the cursor of the row before could satisfy the check, for example the
        // pointing hand left by the record badge.
        roll->setMouseCursor (juce::MouseCursor::NormalCursor);
        roll->hoverHints->hoverHint.clear();
        // A text no zone sets, which tells a hint that was cleared from one that was not touched.
        roll->hoverHints->itemHint = "stale";
        roll->panelFlags.scanAudioPanelOpen = false;
        roll->cardBounds->recArmedBounds = {};
        // Has to come after the resets, which would otherwise close the panel or empty the badge
        // again.
        c.setUp();

        roll->mouseMove (event (c.at, c.at, {}));

        EXPECT_TRUE (roll->getMouseCursor() == juce::MouseCursor (c.cursor)) << c.zone;
        EXPECT_EQ (roll->hoverHints->hoverHint, c.hoverHint) << c.zone;

        // The Scan Audio panel ends the chain before the grid item's hint is cleared.
        EXPECT_EQ (roll->hoverHints->itemHint, roll->panelFlags.scanAudioPanelOpen ? juce::String ("stale") : c.itemHint) << c.zone;
    }
}

TEST_F (Hover, theZoomCursorStaysUntilTheMouseMovesFourPixels)
{
    // Any value but 0 means the grace is running; ending it puts the field back to 0.
    roll->hoverHints->hoverSuppressUntilMs = 1;
    roll->hoverHints->hoverSuppressPoint = { 42, 300 };
    roll->setMouseCursor (juce::MouseCursor::UpDownResizeCursor);

    roll->mouseMove (event ({ 44.0f, 302.0f }, { 44.0f, 302.0f }, {}));   // 2.8 px away
    EXPECT_TRUE (roll->getMouseCursor() == juce::MouseCursor (juce::MouseCursor::UpDownResizeCursor));
    EXPECT_EQ (roll->hoverHints->hoverSuppressUntilMs, 1u);

    // Exactly 4 px from the stored point (0 across, 4 down), so the limit itself already ends the
    // grace. The same move then runs the rest of the chain and gets the grip's cursor, with no
    // second move needed.
    roll->mouseMove (event ({ 42.0f, 304.0f }, { 42.0f, 304.0f }, {}));
    EXPECT_EQ (roll->hoverHints->hoverSuppressUntilMs, 0u);
    EXPECT_TRUE (roll->getMouseCursor() == juce::MouseCursor (juce::MouseCursor::LeftRightResizeCursor));
}

TEST_F (Hover, whileTheZoomCursorShowsOrAnOverlayIsOpenTheToolsOverTheGridFollowNothing)
{
    // A Perform row band and a Stamp ghost follow the mouse only when the move reaches the grid.
    struct Case
    {
        const char* state;
        PianoRollTool tool;
        std::function<void()> setUp;
        juce::Point<float> at;
    };
    // Both tools go through both blocking states. The zoom rows move from (300, 300) to (302,
    // 301), about 2.2 px and so inside the grace.
    const Case cases[] = {
        { "zoom cursor, 2 px away", PianoRollTool::perform, [&] {
              roll->hoverHints->hoverSuppressUntilMs = 1;
              roll->hoverHints->hoverSuppressPoint = { 300, 300 }; },
          { 302.0f, 301.0f } },
        { "Scan Audio panel open", PianoRollTool::perform, [&] { roll->panelFlags.scanAudioPanelOpen = true; }, { 300.0f, 300.0f } },
        { "zoom cursor, 2 px away", PianoRollTool::stamp, [&] {
              roll->hoverHints->hoverSuppressUntilMs = 1;
              roll->hoverHints->hoverSuppressPoint = { 300, 300 }; },
          { 302.0f, 301.0f } },
        { "Scan Audio panel open", PianoRollTool::stamp, [&] { roll->panelFlags.scanAudioPanelOpen = true; }, { 300.0f, 300.0f } },
    };

    for (const auto& c : cases)
    {
        roll->tool = c.tool;
        roll->panelFlags.scanAudioPanelOpen = false;
        roll->hoverHints->hoverSuppressUntilMs = 0;
        // Start values that stand for no row and no position, so a write by either tool shows up
        // as a change.
        roll->performTake->performHoverRow = INT_MIN;
        roll->stamp->stampHoverPosition = { -1.0f, -1.0f };
        c.setUp();

        roll->mouseMove (event (c.at, c.at, {}));

        // Both fields are checked whichever tool is active, so a move that wakes the other tool
        // fails too.
        EXPECT_EQ (roll->performTake->performHoverRow, INT_MIN) << c.state;
        EXPECT_EQ (roll->stamp->stampHoverPosition, juce::Point<float> (-1.0f, -1.0f)) << c.state;
    }
}
