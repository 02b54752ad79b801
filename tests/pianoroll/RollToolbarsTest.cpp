// The toolbars: the tool buttons' row at every UI scale, the snap and scale words with their click
// rectangles, the action column with its fly-outs on a clock the test moves, and the join-length
// ladder.
#include "PaintRecorder.h"
#include "RollTestSupport.h"
#include "pianoroll/mouse/RollHoverHints.h"
#include "pianoroll/paint/RollPaintSteps.h"
#include "pianoroll/paint/RollToolbarState.h"
#include "pianoroll/view/RollExpressionEditor.h"

#include <gtest/gtest.h>
#include "theme/UiFonts.h"
#include "pianoroll/core/RollLayoutUpdates.h"
#include "pianoroll/paint/RollPaintCommands.h"

using namespace RollTestSupport;

namespace
{
struct TestClock
{
    inline static double nowMs = 1000.0;
    static double now() { return nowMs; }
};

struct RollToolbars : ::testing::Test, RollFixture<>
{
    RollToolbars()
    {
        TestClock::nowMs = 1000.0;
        roll->rollClockMs = &TestClock::now;
        paintFrame();
    }

    ~RollToolbars() override { juce::ModifierKeys::currentModifiers = juce::ModifierKeys(); }

    void paintAt (double ms)
    {
        TestClock::nowMs = ms;
        paintFrame();
    }
};
} // namespace

TEST_F (RollToolbars, ToolButtonsScaleWithTheUiButKeepTheirGapAndRightEdge)
{
    for (const int percent : { 100, 200 })
    {
        pinned.settings.uiScale = percent;
        RollLayoutUpdates { *roll }.updateHeaderLayout();
        const float s = static_cast<float> (percent) / 100.0f;
        const auto image = paintFrame();

        const auto last = RollPaintSteps { *roll }.getToolButtonBounds (6);
        EXPECT_FLOAT_EQ (last.getWidth(), 36.0f * s);
        EXPECT_FLOAT_EQ (last.getHeight(), 24.0f * s);
        EXPECT_FLOAT_EQ (last.getRight(), static_cast<float> (roll->getWidth()) - 6.0f);
        EXPECT_FLOAT_EQ (RollPaintSteps { *roll }.getToolButtonBounds (1).getX() - RollPaintSteps { *roll }.getToolButtonBounds (0).getRight(), 5.0f);
        EXPECT_FLOAT_EQ (last.getCentreY(), static_cast<float> (roll->viewModel.toolbarHeight) / 2.0f);

        // The active Pencil's body is lit in the accent, an idle button is dark.
        const auto body = [&] (int i)
        {
            const auto r = RollPaintSteps { *roll }.getToolButtonBounds (i);
            return image.getPixelAt (juce::roundToInt (r.getX() + 3.0f * s), juce::roundToInt (r.getCentreY()));
        };
        EXPECT_GT (body (0).getBrightness(), body (3).getBrightness() + 0.1f) << percent;
        EXPECT_LT (body (3).getBrightness(), 0.15f) << percent;
    }
}

TEST_F (RollToolbars, HoldingAltOrCtrlShowsItsSnapAsOffWhileItStaysEnabled)
{
    struct Case { juce::ModifierKeys modifiers; const char* time; const char* pitch; };
    for (const auto& c : { Case { {}, "Time Snap", "Pitch Snap" },
                           Case { juce::ModifierKeys::altModifier, "Time Snap OFF", "Pitch Snap" },
                           Case { juce::ModifierKeys::ctrlModifier, "Time Snap", "Pitch Snap OFF" } })
    {
        juce::ModifierKeys::currentModifiers = c.modifiers;
        const RecordedPaint painted (*roll);
        EXPECT_TRUE (painted.recorder->wrote (c.time, roll->toolbarState->timeSnapButtonBounds)) << c.time;
        EXPECT_TRUE (painted.recorder->wrote (c.pitch, roll->toolbarState->pitchSnapButtonBounds)) << c.pitch;
        EXPECT_TRUE (roll->gridState.timeSnap);
    }

    // The Scale Lock word is a target only while the scale shows and locks.
    EXPECT_TRUE (roll->toolbarState->scaleLockButtonBounds.isEmpty());
    roll->setScaleHighlight (true, 0, 0);
    roll->gridState.scaleLock = true;
    const RecordedPaint locked (*roll);
    EXPECT_TRUE (locked.recorder->wrote ("Scale Lock", roll->toolbarState->scaleLockButtonBounds));
}

TEST_F (RollToolbars, TheSnapWordsNeverReachUnderTheExpressionTabsAndHideForPerforming)
{
    roll->tool = PianoRollTool::perform;
    paintFrame();
    EXPECT_TRUE (roll->toolbarState->timeSnapButtonBounds.isEmpty());
    EXPECT_TRUE (roll->toolbarState->pitchSnapButtonBounds.isEmpty());

    roll->tool = PianoRollTool::pencil;
    roll->panelFlags.exportPanelOpen = true;
    paintFrame();
    EXPECT_TRUE (roll->toolbarState->timeSnapButtonBounds.isEmpty());
}

TEST_F (RollToolbars, OnANarrowRollTheSnapWordsStartEightPixelsRightOfTheExpressionTitle)
{
    roll->setSize (200, roll->getHeight());
    paintFrame();
    const auto handle = roll->expressionEditor->expressionHandleBounds;
    ASSERT_FALSE (handle.isEmpty());
    EXPECT_EQ (roll->toolbarState->expressionHandleRight, handle.getRight()) << "left by the expression painter";
    const float first = handle.getRight() + 8.0f;
    const float word = makeUiFontSemiBold (11.0f).getStringWidthFloat ("12-TET");
    // "12-TET", gap, dot, gap, then "Time Snap", whose box starts 4 px before its text.
    EXPECT_NEAR (roll->toolbarState->timeSnapButtonBounds.getX(), first + word + 6.0f + 4.0f + 6.0f - 4.0f, 0.01f);
}

TEST_F (RollToolbars, TheJoinLengthStepsAlongItsLadderAndIsNamedForTheBar)
{
    struct Case { double from; int step; double to; int numerator; const char* name; };
    for (const auto& c : { Case { 3.0, 1, 4.0, 4, "1 bar" }, Case { 3.0, 1, 4.0, 3, "4.00b" }, Case { 3.0, -1, 1.0, 4, "1 beat" },
                           Case { 0.01, -1, 0.01, 4, "Instant" }, Case { 4.0, 1, 4.0, 4, "1 bar" },
                           Case { 0.09, 1, 0.125, 4, "1/8th" } })
    {
        roll->quickSettings.joinLength = c.from;
        roll->setTimeSignature (c.numerator, 4);
        RollPaintCommands { *roll }.stepJoinLength (c.step);
        EXPECT_DOUBLE_EQ (roll->quickSettings.joinLength, c.to) << c.from << " by " << c.step;
        EXPECT_EQ (joinLengthName (*roll), c.name);
        EXPECT_EQ (roll->hoverHints->statusText, juce::String ("Join length: ") + c.name);
    }
    EXPECT_EQ (joinLengthName (3.0, 3.0), "1 bar");
}

TEST_F (RollToolbars, AFlyoutStaysOpenFor150MsAfterTheMouseLeavesThenSlidesShut)
{
    roll->toolbarState->joinFlyout.setHovered (true, 1000.0);
    paintAt (1000.0);
    paintAt (1180.0);
    ASSERT_FLOAT_EQ (roll->toolbarState->joinFlyout.progress, 1.0f);
    const auto open = roll->toolbarState->joinFlyoutBounds;
    EXPECT_FALSE (open.isEmpty());
    EXPECT_FLOAT_EQ (open.getRight(), roll->toolbarState->actionButtonBounds[actionJoin].getX() - 5.0f);
    EXPECT_EQ (roll->toolbarState->joinStepDownBounds.getX(), open.getX());
    EXPECT_EQ (roll->toolbarState->joinStepUpBounds.getRight(), open.getRight());

    roll->toolbarState->joinFlyout.setHovered (false, 2000.0);
    paintAt (2150.0);
    EXPECT_TRUE (roll->toolbarState->joinFlyout.hovered) << "still within the grace";
    EXPECT_EQ (roll->toolbarState->joinFlyoutBounds, open);

    paintAt (2151.0);
    EXPECT_FALSE (roll->toolbarState->joinFlyout.hovered);
    paintAt (2151.0 + 90.0);
    EXPECT_GT (roll->toolbarState->joinFlyout.progress, 0.01f);
    EXPECT_LT (roll->toolbarState->joinFlyout.progress, 1.0f);
    paintAt (2151.0 + 180.0);
    EXPECT_FLOAT_EQ (roll->toolbarState->joinFlyout.progress, 0.0f);
    EXPECT_TRUE (roll->toolbarState->joinFlyoutBounds.isEmpty());
    EXPECT_TRUE (roll->toolbarState->joinStepDownBounds.isEmpty());
    EXPECT_TRUE (roll->toolbarState->joinStepUpBounds.isEmpty());
}

TEST_F (RollToolbars, HiddenControlsStoreEmptyRectangles)
{
    roll->toolbarState->selectionLfoButtonBounds = { 10.0f, 10.0f, 20.0f, 20.0f };
    roll->toolbarState->selectionChopButtonBounds = { 40.0f, 10.0f, 20.0f, 20.0f };
    roll->toolbarState->flipFlyout.setHovered (true, 1000.0);
    paintAt (1000.0);
    paintAt (1200.0);
    EXPECT_TRUE (roll->toolbarState->selectionLfoButtonBounds.isEmpty()) << "emptied before the toolbar paints";
    EXPECT_TRUE (roll->toolbarState->selectionChopButtonBounds.isEmpty());
    EXPECT_FALSE (roll->toolbarState->flipFlyoutBounds.isEmpty());
    const auto firstButton = roll->toolbarState->actionButtonBounds[0];

    roll->toolbarState->actionToolbarCollapsed = true;
    paintAt (1300.0);
    for (const auto& r : roll->toolbarState->actionButtonBounds)
        EXPECT_TRUE (r.isEmpty());
    EXPECT_TRUE (roll->toolbarState->flipButtonBounds.isEmpty());
    EXPECT_TRUE (roll->toolbarState->flipFlyoutBounds.isEmpty());
    EXPECT_FALSE (roll->toolbarState->actionToolbarToggleBounds.isEmpty());
    EXPECT_FLOAT_EQ (roll->toolbarState->actionToolbarToggleBounds.getY(), firstButton.getY());
}

TEST_F (RollToolbars, AShortGridShrinksTheActionColumnButNeverBelow55PercentAndOneTooShortToShrinkIntoShowsNone)
{
    // Grid 100 .. 560 px: the column fits at full size.
    paintFrame();
    EXPECT_FLOAT_EQ (roll->toolbarState->actionButtonBounds[0].getHeight(), 33.0f);

    // At 330 px 120 px or less are left for the column (330 - 40 - 60 - 4 - 108 - 6 = 112): a
    // full-size column there would cover the corner buttons and run past the roll, so none shows.
    struct Case { int rollHeight; float scale; };
    for (const auto& c : { Case { 440, (440.0f - 40.0f - 60.0f - 4.0f - 108.0f - 6.0f) / 359.0f }, Case { 370, 0.55f },
                           Case { 330, 0.0f } })
    {
        roll->setSize (roll->getWidth(), c.rollHeight);
        paintFrame();
        EXPECT_NEAR (roll->toolbarState->actionButtonBounds[0].getHeight(), 33.0f * c.scale, 0.01f) << c.rollHeight;
        EXPECT_EQ (roll->toolbarState->actionToolbarToggleBounds.isEmpty(), c.scale == 0.0f) << c.rollHeight;
    }
}
