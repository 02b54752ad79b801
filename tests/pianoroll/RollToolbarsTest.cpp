// The toolbars: the tool buttons' row at every UI scale, the snap and scale words with their click
// rectangles, the action column with its fly-outs on a clock the test moves, and the join-length
// ladder.
#include "PaintRecorder.h"
#include "RollTestSupport.h"
#include "pianoroll/mouse/RollHoverHints.h"
#include "pianoroll/mouse/RollMouseHandlers.h"
#include "pianoroll/paint/RollPaintSteps.h"
#include "pianoroll/paint/RollToolbarState.h"
#include "pianoroll/view/RollExpressionEditor.h"

#include <gtest/gtest.h>
#include "settings/UserSettings.h"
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
        // A roll with room for the whole row at that scale (the editor is at least 600 x s wide);
        // on a narrower one the buttons narrow (tested below).
        roll->setSize (std::max (roll->getWidth(), juce::roundToInt (700.0f * s)), roll->getHeight());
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

TEST_F (RollToolbars, AShortGridShrinksTheActionColumnToNoLessThan55PercentAndFoldsTheRowsThatStillDoNotFitIntoItsChevron)
{
    // Grid 100 .. 560 px: the column fits at full size.
    paintFrame();
    EXPECT_FLOAT_EQ (roll->toolbarState->actionButtonBounds[0].getHeight(), 33.0f);
    EXPECT_EQ (roll->toolbarState->actionToolbarFoldedFrom, -1);

    // The column's room runs from the grid's top (100) to 4 px above the 60 px the corner buttons
    // keep over the 40 px strip. At 440 px that leaves 440 - 40 - 60 - 4 - 108 - 6 = 222 px below
    // its first button, room for the column at 222 / 359. From 197 px (55 % of 359) down the
    // column keeps 55 % and shows the rows that fit with the chevron under them: at 370 px the
    // room is 166 px, (166 - 26 x 0.55) / (38 x 0.55) = 7.3 rows; at 330 px 126 px, 5.3 rows; at
    // 250 px 46 px, 1.5 rows. The rest are the chevron's (a full-size column there, or none at
    // all, was what a short grid had before: either covered the corner buttons or hid every action).
    struct Case { int rollHeight; float scale; int rowsShown; };
    for (const auto& c : { Case { 440, 222.0f / 359.0f, 9 }, Case { 370, 0.55f, 7 }, Case { 330, 0.55f, 5 }, Case { 250, 0.55f, 1 } })
    {
        SCOPED_TRACE (c.rollHeight);
        roll->setSize (roll->getWidth(), c.rollHeight);
        paintFrame();
        const auto& toolbar = *roll->toolbarState;
        const float bottom = static_cast<float> (c.rollHeight - 40 - 60 - 4);

        EXPECT_EQ (toolbar.actionToolbarFoldedFrom, c.rowsShown < 9 ? c.rowsShown : -1);
        for (int i = 0; i < kNumActionButtons; ++i)
        {
            const auto& r = toolbar.actionButtonBounds[(size_t) i];
            EXPECT_EQ (! r.isEmpty(), i < c.rowsShown) << "action " << i;
            if (r.isEmpty())
                continue;
            EXPECT_NEAR (r.getHeight(), 33.0f * c.scale, 0.01f) << "action " << i;
            EXPECT_LE (r.getBottom(), bottom) << "action " << i;
        }
        EXPECT_EQ (! toolbar.flipButtonBounds.isEmpty(), c.rowsShown == 9);

        const auto chevron = toolbar.actionToolbarToggleBounds;
        ASSERT_FALSE (chevron.isEmpty());
        EXPECT_LE (chevron.getBottom(), bottom);
        if (c.rowsShown < 9)
        {
            EXPECT_NEAR (chevron.getY(), 100.0f + 8.0f * 0.55f + static_cast<float> (c.rowsShown) * 38.0f * 0.55f, 0.01f)
                << "the chevron takes the first folded row's place";
        }
    }
}

TEST_F (RollToolbars, AFoldedColumnsChevronOffersTheRowsThatDoNotFitGreyedWithoutASelectionAndCollapsing)
{
    const auto itemsOf = [] (const juce::PopupMenu& menu)
    {
        std::vector<std::tuple<int, std::string, bool>> items;
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            if (! it.getItem().isSeparator)
                items.emplace_back (it.getItem().itemID, it.getItem().text.toStdString(), it.getItem().isEnabled);
        return items;
    };
    using Items = std::vector<std::tuple<int, std::string, bool>>;

    EXPECT_EQ (itemsOf (foldedActionMenu (5, false)), (Items { { 6, "Detuned Unison", false }, { 7, "Arpeggiate", false }, { 8, "Quantize", false },
                                                               { kFoldedFlipVerticalItem, "Flip Vertical", false },
                                                               { kFoldedFlipHorizontalItem, "Flip Horizontal", false },
                                                               { kFoldedCollapseItem, "Collapse toolbar", true } }));
    EXPECT_EQ (itemsOf (foldedActionMenu (8, true)), (Items { { kFoldedFlipVerticalItem, "Flip Vertical", true },
                                                              { kFoldedFlipHorizontalItem, "Flip Horizontal", true },
                                                              { kFoldedCollapseItem, "Collapse toolbar", true } }));
    EXPECT_EQ (std::get<1> (itemsOf (foldedActionMenu (0, true)).front()), "Ramp");
    EXPECT_EQ (foldedActionNames (6), "Arpeggiate, Quantize, Flip");

    // The chevron's hint names them; its collapse item collapses the column as the chevron does.
    roll->setSize (roll->getWidth(), 330);
    paintFrame();
    ASSERT_EQ (roll->toolbarState->actionToolbarFoldedFrom, 5);
    const auto chevron = roll->toolbarState->actionToolbarToggleBounds.getCentre();
    const auto now = juce::Time::getCurrentTime();
    roll->mouseMove ({ juce::Desktop::getInstance().getMainMouseSource(), chevron, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, roll.get(), roll.get(), now,
                       chevron, now, 0, false });
    EXPECT_EQ (roll->hoverHints->hoverHint, "More actions  |  Detuned Unison, Arpeggiate, Quantize, Flip  |  Collapse toolbar");
    RollMouseHandlers { *roll }.runFoldedAction (kFoldedCollapseItem);
    EXPECT_TRUE (roll->toolbarState->actionToolbarCollapsed);
    EXPECT_TRUE (UserSettings::instance().quickBarCollapsed) << "remembered, as the chevron's own collapse is";

    // The next roll of this process starts expanded again.
    UserSettings::instance().setQuickBarCollapsed (false);
}

TEST_F (RollToolbars, OnANarrowRollTheToolButtonsNarrowAndThePlaybackGroupMovesSoThatNoControlOfTheRowCoversAnother)
{
    // 588 px is the roll of the editor's smallest window (600 px less its two 6 px insets). The
    // glyphs on the left end at 16 + 102 = 118 px; the group's controls are 186 px wide with 8 px
    // on each side, so the tool buttons keep 36 px while they start at 320 px or later (a roll of
    // 320 + 7 x 36 + 36 = 608 px) and narrow below that: (588 - 36 - 320) / 7 = 33.1 px at 588.
    struct Case { int width; bool keyLabel; float toolWidth; };
    for (const auto& c : { Case { 588, false, (588.0f - 36.0f - 320.0f) / 7.0f }, Case { 588, true, (588.0f - 36.0f - 320.0f) / 7.0f },
                           Case { 608, false, 36.0f }, Case { 700, true, 36.0f }, Case { 1388, true, 36.0f } })
    {
        SCOPED_TRACE (juce::String (c.width) + (c.keyLabel ? " with the key label" : ""));
        roll->gridState.scaleHighlight = c.keyLabel;
        roll->setSize (c.width, roll->getHeight());
        paintFrame();

        const auto& strip = roll->toolbarState->playbackStripBounds;
        std::vector<std::pair<std::string, juce::Rectangle<float>>> controls { { "snapping", strip.snappingButtonBounds }, { "scale", strip.scaleButton },
                                                                              { "groove", strip.grooveButton }, { "AUTO", strip.autoButton },
                                                                              { "TRIGGER", strip.triggerButton }, { "OFF", strip.offButton },
                                                                              { "gear", strip.gearButton } };
        for (int i = 0; i < 7; ++i)
        {
            const auto r = RollPaintSteps { *roll }.getToolButtonBounds (i);
            EXPECT_NEAR (r.getWidth(), c.toolWidth, 0.01f);
            controls.emplace_back ("tool " + std::to_string (i + 1), r);
        }
        EXPECT_FLOAT_EQ (RollPaintSteps { *roll }.getToolButtonBounds (6).getRight(), static_cast<float> (c.width) - 6.0f);

        for (size_t i = 0; i < controls.size(); ++i)
        {
            EXPECT_FALSE (controls[i].second.isEmpty()) << controls[i].first;
            EXPECT_GE (controls[i].second.getX(), 0.0f) << controls[i].first;
            for (size_t j = i + 1; j < controls.size(); ++j)
                EXPECT_FALSE (controls[i].second.intersects (controls[j].second))
                    << controls[i].first << " " << controls[i].second.toString() << " covers " << controls[j].first << " "
                    << controls[j].second.toString();
        }
    }
}
