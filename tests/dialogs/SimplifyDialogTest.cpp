// The simplify dialog: its Points slider, options, buttons and keys call back exactly as often as
// the opener needs to preview, keep or cancel.
#include "dialogs/SimplifyDialog.h"
#include "settings/UserSettings.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// Checks the simplify dialog by feeding mouse and key events straight to its handlers and counting
// what its three callbacks report. The fixture fixes the UI scale at 100 percent, starts with a
// budget of 8 out of at most 12, and paints the dialog once before the first event. Each reported
// budget is appended to a list, so tests can compare both the values and how often they came. The
// scale settings are global, so the fixture saves them and puts them back afterwards.
struct SimplifyDialogTest : ::testing::Test
{
    // The initialisers save both settings before the body overwrites them; that order is what lets
    // the destructor restore them.
    SimplifyDialogTest()
        : scale (UserSettings::instance().uiScale), scalePlugin (UserSettings::instance().uiScalePlugin)
    {
        UserSettings::instance().uiScale = 100;
        UserSettings::instance().uiScalePlugin = -1;
        dialog.setBounds (0, 0, SimplifyDialog::kNominalWidth, SimplifyDialog::kNominalHeight);
        dialog.maxPoints = 12;
        dialog.targetPoints = 8;
        dialog.onPointsChanged = [this] (int b) { budgets.push_back (b); };
        dialog.onApply = [this] { ++applies; };
        dialog.onCancel = [this] { ++cancels; };

        juce::Image image (juce::Image::ARGB, dialog.getWidth(), dialog.getHeight(), true);
        juce::Graphics g (image);
        dialog.paint (g);
    }

    // Runs even after a failed assertion, so a failing test does not leak its scale into the next
    // one.
    ~SimplifyDialogTest() override
    {
        UserSettings::instance().uiScale = scale;
        UserSettings::instance().uiScalePlugin = scalePlugin;
    }

    void press (juce::Point<float> p)
    {
        dialog.mouseDown (event (p, juce::ModifierKeys::leftButtonModifier));
    }

    void drag (juce::Point<float> p)
    {
        dialog.mouseDrag (event (p, juce::ModifierKeys::leftButtonModifier));
    }

    // The same point is given as the current and as the mouse-down position, so the event's own
    // drag distance is always zero. A drag therefore has to be worked out from what the dialog
    // remembered at the press.
    juce::MouseEvent event (juce::Point<float> p, juce::ModifierKeys mods)
    {
        auto& source = *juce::Desktop::getInstance().getMouseSource (0);
        return { source, p, mods, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &dialog, &dialog, juce::Time::getCurrentTime(),
                 p, juce::Time::getCurrentTime(), 1, false };
    }

    int scale, scalePlugin;
    SimplifyDialog dialog;
    std::vector<int> budgets;
    int applies = 0, cancels = 0;
};
} // namespace

TEST_F (SimplifyDialogTest, DraggingTheSliderReportsEachNewBudgetOnce)
{
    const auto slider = dialog.getSliderBounds();
    const float y = slider.getCentreY();

    // The press alone takes the budget from 8 to 2 and is the first report. The drags then advance
    // 3 pixels at a time over 300 pixels for ten further values, about ten events for each value,
    // so a report on every event would fill the list with repeats.
    press ({ 20.0f, y });                         // the track's left end: 2
    for (float x = 20.0f; x <= 320.0f; x += 3.0f)  // across to the right end: 12
        drag ({ x, y });

    std::vector<int> expected;
    for (int b = 2; b <= 12; ++b)
        expected.push_back (b);

    EXPECT_EQ (budgets, expected);
    EXPECT_EQ (dialog.targetPoints, 12);
}

TEST_F (SimplifyDialogTest, WithTwoPointsAtMostTheSliderCannotMove)
{
    dialog.maxPoints = 2;
    dialog.targetPoints = 2;

    // With 2 as both the lowest and the highest budget the range has no width. The outer two
    // positions lie beyond the track's ends at 20 and 320.
    for (const float x : { 0.0f, 100.0f, 340.0f })
        EXPECT_EQ (dialog.budgetForX (x), 2);

    // The press maps to the budget already set, so nothing is reported.
    press ({ 200.0f, dialog.getSliderBounds().getCentreY() });
    EXPECT_TRUE (budgets.empty());
}

TEST_F (SimplifyDialogTest, FlippingAnOptionPreviewsTheUnchangedBudget)
{
    // An option changes the result but not the budget, so the current 8 is sent again to make the
    // opener compute a new preview.
    press (dialog.getRemoveBeziersBounds().getCentre());
    press (dialog.getRoundBounds().getCentre());

    EXPECT_EQ (budgets, (std::vector<int> { 8, 8 }));
    EXPECT_TRUE (dialog.removeBeziers);
    EXPECT_TRUE (dialog.roundToSemitone);
}

TEST_F (SimplifyDialogTest, ButtonsCloseBoxAndKeysApplyOrCancel)
{
    press (dialog.getApplyBounds().getCentre());
    press (dialog.getCancelBounds().getCentre());
    press (dialog.getCloseBounds().getCentre());   // inside the title bar, yet a cancel
    EXPECT_EQ (applies, 1);
    EXPECT_EQ (cancels, 2);

    EXPECT_TRUE (dialog.keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    EXPECT_TRUE (dialog.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    // With a modifier held the key is refused, not swallowed, so it remains free for other
    // handlers and both counters stay as they were.
    EXPECT_FALSE (dialog.keyPressed (juce::KeyPress (juce::KeyPress::returnKey, juce::ModifierKeys::shiftModifier, 0)));
    EXPECT_FALSE (dialog.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey, juce::ModifierKeys::ctrlModifier, 0)));
    EXPECT_EQ (applies, 2);
    EXPECT_EQ (cancels, 3);
}

TEST_F (SimplifyDialogTest, TheTitleBarDragsTheWindowButNeverOutOfItsParent)
{
    juce::Component parent;
    // A room of 160 x 204 in a 500 x 400 parent means the dialog takes up 340 x 196.
    parent.setSize (500, 400);
    parent.addAndMakeVisible (dialog);
    const juce::Point<int> start (80, 100);
    dialog.setTopLeftPosition (start);
    const juce::Point<float> grab (60.0f, 20.0f);
    press (grab);

    // Each step puts the mouse at the grab point moved by the offset, seen from where the dialog
    // stands by then; the parent leaves 160 x 204 of room.
    struct Case { float dx, dy; juce::Point<int> at; };
    // The offsets count from the original grab and not from the previous step. The last case shows
    // it: after being held at x 160, the dialog returns to x 80 because the mouse is back in its
    // starting column.
    for (const auto& c : { Case { 30.0f, -20.0f, { 110, 80 } }, Case { -1000.0f, 0.0f, { 0, 100 } },
                           Case { 1000.0f, 1000.0f, { 160, 204 } }, Case { 0.0f, -1000.0f, { 80, 0 } } })
    {
        const auto mouse = parent.localPointToGlobal (start.toFloat() + grab + juce::Point<float> (c.dx, c.dy));
        drag (dialog.getLocalPoint (nullptr, mouse));
        EXPECT_EQ (dialog.getPosition(), c.at) << c.dx << ", " << c.dy;
    }
    EXPECT_TRUE (budgets.empty()) << "a window drag changes no budget";
    // The parent is destroyed at the end of this test, before the fixture's dialog, so the dialog
    // is detached first.
    parent.removeChildComponent (&dialog);
}
