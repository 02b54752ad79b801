// The pointer goes on to a second and a third place, and the roll shown as a window shows it (redrawn
// only where a repaint was asked for) must equal a fresh paint after every move, with the cursor and
// the hint of what is under the pointer. Where two panels lie over each other, what is drawn on top
// takes the hover and the press, also for a second press and for a press after the lit target moved.
#include "RollGestureSupport.h"

#include "pianoroll/core/RollCoordinateSteps.h"
#include "pianoroll/core/RollLayoutUpdates.h"
#include "pianoroll/mouse/RollHoverHints.h"
#include "pianoroll/mouse/RollMouseHandlers.h"
#include "pianoroll/mouse/RollPanelStack.h"
#include "pianoroll/mouse/RollPerformTake.h"
#include "pianoroll/paint/RollNavigationView.h"
#include "pianoroll/paint/RollToolbarState.h"
#include "pianoroll/panels/RollCardBounds.h"
#include "pianoroll/panels/RollCursors.h"
#include "pianoroll/panels/RollPanelCommands.h"
#include "pianoroll/panels/RollRecordingPanels.h"
#include "pianoroll/panels/RollSettingsPanels.h"
#include "pianoroll/panels/SidePanelLayouts.h"
#include "support/BufferedScreen.h"

#include <functional>
#include <string>
#include <thread>

using namespace RollTestSupport;
using glimmerode::testing::BufferedScreen;

namespace
{
// Makes two inherited members public so that the tests can read panel layouts and compare cursors.
// The constructors are inherited unchanged.
class AuditedRoll : public ProbeRoll
{
public:
    using ProbeRoll::ProbeRoll;
    using PianoRollEditor::settingsPanels;
    using PianoRollEditor::cursors;
};

bool cursorIs (PianoRollEditor& roll, const juce::MouseCursor& expected) { return roll.getMouseCursor() == expected; }

// A test calls show() first, which builds the roll and its screen, then moves the pointer and
// compares the two pictures through stale(). The other helpers use the roll or the screen without
// checking that they exist.
class HoverPressAudit : public ProcessorRollTest<AuditedRoll>
{
protected:
    void TearDown() override
    {
        // The screen was built on the roll, so it goes before the base fixture tears down.
        screen.reset();
        ProcessorRollTest<AuditedRoll>::TearDown();
    }

    // Builds a new roll and lets `open` set its tool or panels. Tests that loop over cases call it
    // again for each one, so no hover or open panel carries over. Rectangles taken from an earlier
    // roll should be read again afterwards.
    void show (const std::function<void (AuditedRoll&)>& open)
    {
        // The old screen still refers to the roll that the next line destroys.
        screen.reset();
        roll = std::make_unique<AuditedRoll> (processor->getNoteSequence());
        // A clock that stands still gives the same time to the screen's paint and to the fresh
        // paint it is compared with, so time read from it cannot make them differ.
        roll->rollClockMs = [] { return 1000.0; };
        roll->setSize (kDefaultRollWidth, kDefaultRollHeight);
        roll->setProcessor (processor.get());
        // Runs once the roll has its size and processor, and before the first paint, so that paint
        // already shows the opened state.
        open (*roll);
        // Two paints with a pause between them come before the screen exists, so what they change
        // in the roll is not counted later as a missed repaint.
        freshRollPaint (*roll);
        std::this_thread::sleep_for (std::chrono::milliseconds (200));
        freshRollPaint (*roll);
        roll->repaint();
        // Made last, so its picture starts from the opened and settled roll. Later changes reach
        // it only through repaints.
        screen = std::make_unique<BufferedScreen> (*roll, roll->getWidth(), roll->getHeight());
    }

    void moveTo (juce::Point<float> at) { BufferedScreen::movePointer (*roll, at); }
    void leave() { BufferedScreen::pointerLeaves (*roll); }
    // Counts the differing pixels. Zero shows only that the screen agrees with a fresh paint, not
    // that the paint is right, so the tests also check bands, brightness or cursors.
    int stale() { return pixelsThatDiffer (screen->image(), freshRollPaint (*roll)); }

    // Builds a left-button event by hand, with one click and marked as moved since the press. The
    // tests pass it to mouseDrag(), and to mouseUp() with both points the same for a release in
    // place.
    juce::MouseEvent dragEvent (juce::Point<float> at, juce::Point<float> pressedAt)
    {
        const auto now = juce::Time::getCurrentTime();
        return { juce::Desktop::getInstance().getMainMouseSource(), at, juce::ModifierKeys::leftButtonModifier, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                 roll.get(), roll.get(), now, pressedAt, now, 1, true };
    }

    // Empty until show() has run, and replaced by each further call.
    std::unique_ptr<BufferedScreen> screen;
};

// A column of the grid away from the pointer, the pill and the label.
constexpr float kProbeColumn = 760.0f;

/** Whether the row band of `pitch` is drawn: its centre in the probe column differs from a paint with no row lit. */
bool bandDrawnAt (const juce::Image& painted, const juce::Image& noRow, double pitch)
{
    // One pixel decides, so `noRow` has to be painted from the same roll in the same state. Any
    // other change at that place would pass for a band.
    const int x = static_cast<int> (kProbeColumn), y = static_cast<int> (yOfPitch (pitch));
    return painted.getPixelAt (x, y) != noRow.getPixelAt (x, y);
}
} // namespace

//==================================================================================================
// The Perform tool's row: onto a row, the toolbar, another row, then out of the roll.

TEST_F (HoverPressAudit, thePerformRowFollowsTheMoveToTheToolbarAnotherRowAndOutWithItsCursorAndHint)
{
    show ([] (AuditedRoll& r) { r.tool = PianoRollTool::perform; });
    // The reference picture must have no row lit, so the pointer leaves before it is painted.
    leave();
    const auto noRow = freshRollPaint (*roll);

    // The pointer stays at x = 400 while bandDrawnAt() reads x = 760, so what is drawn beside the
    // pointer does not touch the probed pixel.
    moveTo ({ 400.0f, yOfPitch (72.0) });
    EXPECT_EQ (stale(), 0);
    EXPECT_TRUE (bandDrawnAt (freshRollPaint (*roll), noRow, 72.0)) << "the row under the pointer is banded";
    EXPECT_TRUE (cursorIs (*roll, roll->cursors->performCursor));
    EXPECT_TRUE (roll->hoverHints->hoverHint.isEmpty());

    moveTo ({ 200.0f, static_cast<float> (roll->viewModel.toolbarHeight) / 2.0f });
    EXPECT_EQ (stale(), 0) << "the band and the pill go with the move onto the toolbar";
    EXPECT_FALSE (bandDrawnAt (freshRollPaint (*roll), noRow, 72.0)) << "above the grid top no row is banded";
    EXPECT_FALSE (cursorIs (*roll, roll->cursors->performCursor)) << "the toolbar sets its own cursor";

    moveTo ({ 400.0f, yOfPitch (60.0) });
    EXPECT_EQ (stale(), 0);
    // Painted once and used for both rows, so the two checks speak of the same picture.
    const auto onSecondRow = freshRollPaint (*roll);
    EXPECT_TRUE (bandDrawnAt (onSecondRow, noRow, 60.0)) << "the second row is banded";
    EXPECT_FALSE (bandDrawnAt (onSecondRow, noRow, 72.0)) << "and the first no more";
    EXPECT_TRUE (cursorIs (*roll, roll->cursors->performCursor)) << "the cursor comes back with the tool";
    EXPECT_TRUE (roll->hoverHints->hoverHint.isEmpty()) << "the toolbar's hint does not stay over the grid";

    leave();
    EXPECT_EQ (stale(), 0);
    // Stronger than stale(): a band left in both the screen and the fresh paint would give zero
    // there, but it differs from the picture taken before the first move.
    EXPECT_EQ (pixelsThatDiffer (screen->image(), noRow), 0) << "nothing of the row stays once the pointer left";
}

TEST_F (HoverPressAudit, thePerformRowUnderACornerButtonIsBandedAsAnyRowOfTheGrid)
{
    // The band is drawn for the row under the pointer whenever the pointer is on the grid, right of
    // the keys; the corner buttons lie inside the grid.
    show ([] (AuditedRoll& r) { r.tool = PianoRollTool::perform; });
    leave();
    const auto noRow = freshRollPaint (*roll);

    const auto help = roll->cardBounds->helpButtonBounds.getCentre();
    // The test means something only if the button really lies within the grid, so it stops here
    // otherwise.
    ASSERT_TRUE (RollCoordinateSteps { *roll }.getGridArea().toFloat().contains (help));
    // Turns the button's y into a whole pitch. From y = 100 down to one row height further the
    // floor is 0 and the result is 127 - 55 = 72. The next row gives 71, and so on downwards.
    const double row = 127.0 - 55.0 - std::floor ((help.y - 100.0f) / kRowHeight);

    // Lights another row first, so the last check can show that its band went out when the pointer
    // reached the button.
    moveTo ({ 400.0f, yOfPitch (60.0) });
    moveTo (help);
    EXPECT_EQ (stale(), 0);
    EXPECT_TRUE (bandDrawnAt (freshRollPaint (*roll), noRow, row)) << "the row under the Help button is banded";
    EXPECT_FALSE (bandDrawnAt (freshRollPaint (*roll), noRow, 60.0));
}

TEST_F (HoverPressAudit, whilePaintingPitchTheBandFollowsThePointerOfTheDrag)
{
    show ([] (AuditedRoll& r) { r.tool = PianoRollTool::perform; });
    leave();
    // Playback is set by hand before the reference is painted, so whatever the playhead draws is
    // in both pictures and is not taken for a band.
    roll->isPlaying.store (true);
    roll->playheadBeat.store (4.0);
    const auto noRow = freshRollPaint (*roll);

    // Both points share one x, so the drag changes only the pitch.
    const juce::Point<float> pressed (400.0f, yOfPitch (72.0)), dragged (400.0f, yOfPitch (60.0));
    moveTo (pressed);
    pressRollAt (*roll, pressed);
    // The rest relies on a drag that paints pitch. Without it the band would merely follow an
    // ordinary hover.
    ASSERT_TRUE (roll->performTake->pitchPainting) << "a press while playing paints pitch";
    // Reports the same place as the drag event below, in place of the real mouse. The point is
    // captured by value, so the function does not depend on this scope.
    roll->performMouseSource = [dragged] { return dragged; };
    roll->mouseDrag (dragEvent (dragged, pressed));

    const auto painted = freshRollPaint (*roll);
    EXPECT_TRUE (bandDrawnAt (painted, noRow, 60.0)) << "the row under the pointer is banded while painting";
    EXPECT_FALSE (bandDrawnAt (painted, noRow, 72.0)) << "the row of the press is not";
    // The drag itself must ask for the repaint: no plain move comes between it and this
    // comparison.
    EXPECT_EQ (stale(), 0);

    // Puts back what was set by hand or started by the press, as no release is sent, so the
    // fixture does not tear down a roll that is still playing and painting.
    roll->performMouseSource = nullptr;
    roll->isPlaying.store (false);
    roll->performTake->pitchPainting = false;
}

//==================================================================================================
// The MPE Expression Defaults panel's Close: onto Close, the panel body, Close again, out of the roll.

TEST_F (HoverPressAudit, theMpeDefaultsCloseLightsOnlyWhileThePointerIsOnItThroughBodyAndBack)
{
    show ([] (AuditedRoll& r) { r.panelFlags.mpeDefaultsOpen = true; });
    // Read after show(), since the layout belongs to the roll made there.
    const auto l = roll->recordingPanels->layoutMpeDefaultsPanel();
    // Ten units in from the panel's lower left corner. The next check makes sure that this is not
    // on Close.
    const juce::Point<float> body (l.panel.getX() + 10.0f, l.panel.getBottom() - 10.0f);
    ASSERT_FALSE (l.close.contains (body));
    // The unlit brightness, taken before any move. Hovering must raise it by more than 0.01, and
    // moving off must bring it back to within 0.001.
    const float idle = screen->brightnessIn (l.close);

    moveTo (l.close.getCentre());
    EXPECT_EQ (stale(), 0);
    EXPECT_GT (screen->brightnessIn (l.close), idle + 0.01f) << "Close is brighter while hovered";
    EXPECT_TRUE (cursorIs (*roll, juce::MouseCursor::PointingHandCursor));

    moveTo (body);
    EXPECT_EQ (stale(), 0);
    EXPECT_NEAR (screen->brightnessIn (l.close), idle, 0.001f);
    EXPECT_TRUE (cursorIs (*roll, juce::MouseCursor::NormalCursor)) << "the body is no control";
    // Both hint texts are checked, because either could keep the words of the control just left.
    EXPECT_TRUE (roll->hoverHints->itemHint.isEmpty());
    EXPECT_TRUE (roll->hoverHints->hoverHint.isEmpty());

    moveTo (l.close.getCentre());
    EXPECT_EQ (stale(), 0);
    EXPECT_GT (screen->brightnessIn (l.close), idle + 0.01f);

    // Leaves straight from Close, with no move over the body in between, so the exit alone has to
    // put the light out.
    leave();
    EXPECT_EQ (stale(), 0);
    EXPECT_NEAR (screen->brightnessIn (l.close), idle, 0.001f) << "not bright once the pointer left the roll from it";
}

TEST_F (HoverPressAudit, overTheToolbarUnderTheMpeDefaultsVeilNoToolbarHintOrHandShows)
{
    // The modal panel's veil covers the whole roll: nothing behind it gets hover.
    show ([] (AuditedRoll& r) { r.panelFlags.mpeDefaultsOpen = true; });
    const auto l = roll->recordingPanels->layoutMpeDefaultsPanel();
    // Lights Close first, so the move to the toolbar has a hand cursor and a highlight to clear.
    moveTo (l.close.getCentre());
    // This button would normally take the hover. The plain cursor and the empty hint show that the
    // open panel keeps it from doing so.
    moveTo (roll->toolbarState->actionButtonBounds[0].getCentre());
    EXPECT_TRUE (cursorIs (*roll, juce::MouseCursor::NormalCursor));
    EXPECT_TRUE (roll->hoverHints->hoverHint.isEmpty());
    EXPECT_EQ (stale(), 0);
}

//==================================================================================================
// A lit element, then a neighbour that an earlier stage of the hover takes (the key column's resize
// edge, the action toolbar), then back.

TEST_F (HoverPressAudit, aLitPanelCloseGoesOutWhenTheKeyColumnEdgeOrTheActionToolbarTakesTheMove)
{
    // `open` and `close` take the roll as an argument because show() makes a new one for each
    // case. `close` can be asked only after `open` has run.
    struct Case
    {
        const char* name;
        std::function<void (AuditedRoll&)> open;
        std::function<juce::Rectangle<float> (AuditedRoll&)> close;
    };
    const Case cases[] = {
        { "Playback Settings", [] (AuditedRoll& r) { r.panelFlags.playbackSettingsPanelOpen = true; },
          [] (AuditedRoll& r) { return r.settingsPanels->layoutPlaybackSettingsPanel().close; } },
        { "Stretch", [] (AuditedRoll& r) { r.openStretchPanel(); }, [] (AuditedRoll& r) { return r.settingsPanels->layoutStretchPanel().close; } },
        { "Preferences", [] (AuditedRoll& r) { r.panelFlags.preferencesOpen = true; },
          [] (AuditedRoll& r) { return r.settingsPanels->layoutPreferencesPanel().closeBox; } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        show (c.open);
        const auto close = c.close (*roll);
        const float idle = screen->brightnessIn (close);
        // Exactly on the right edge of the key column, at the height of pitch 64.
        const juce::Point<float> keyEdge (static_cast<float> (roll->viewModel.keyColumnWidth), yOfPitch (64.0));
        const auto actionButton = roll->toolbarState->actionButtonBounds[0].getCentre();

        // Both places are tried on the same roll. The close box is lit again before each, so
        // neither pass depends on the one before.
        for (const auto& [what, at] : { std::pair<const char*, juce::Point<float>> { "the key column's edge", keyEdge },
                                        std::pair<const char*, juce::Point<float>> { "the action toolbar", actionButton } })
        {
            SCOPED_TRACE (what);
            // Where the close box itself covers the place, it would rightly stay lit, so there is
            // nothing to check.
            if (close.contains (at))
                continue;
            moveTo (close.getCentre());
            EXPECT_GT (screen->brightnessIn (close), idle + 0.005f) << "the close box lights under the pointer (close at "
                                                                    << close.toString() << ", toolbar " << roll->viewModel.toolbarHeight
                                                                    << ", hint \"" << roll->hoverHints->hoverHint << "\")";
            moveTo (at);
            EXPECT_EQ (stale(), 0);
            EXPECT_NEAR (screen->brightnessIn (close), idle, 0.001f) << "the close box is not lit with the pointer on " << what;
            moveTo (close.getCentre());
            EXPECT_EQ (stale(), 0);
        }
        // The loop ends with the pointer back on the close box, unless both places were skipped,
        // so this also checks leaving from the lit box.
        leave();
        EXPECT_NEAR (screen->brightnessIn (close), idle, 0.001f);
    }
}

//==================================================================================================
// Two panels open over each other: the one drawn on top takes hover and presses.

namespace
{
// One pair of overlapping panels. The members are functions of the roll, not stored rectangles, as
// the layouts exist only once show() has built a roll and opened both panels.
struct Stacked
{
    const char* name;
    std::function<void (AuditedRoll&)> open;                         // opens both
    std::function<juce::Rectangle<float> (AuditedRoll&)> lowerBody;  // drawn first
    std::function<juce::Rectangle<float> (AuditedRoll&)> topClose;   // the close of the one drawn over it
    std::function<bool (AuditedRoll&)> lowerOpen, topOpen;
    std::function<juce::Rectangle<float> (AuditedRoll&)> lowerClose;
};

// The functions capture nothing, so the table can be built before any roll exists and used by both
// tests below.
std::vector<Stacked> stackedPanels()
{
    return {
        { "Recording over MPE Expression Defaults",
          [] (AuditedRoll& r)
          {
              // Here both panels are opened by their flags alone. The Set Pitch and Stretch pairs
              // open the lower panel through a call and only the upper one by its flag.
              r.panelFlags.mpeDefaultsOpen = true;
              r.panelFlags.recordingPanelOpen = true;
          },
          [] (AuditedRoll& r) { return r.recordingPanels->layoutMpeDefaultsPanel().panel; },
          // The recording panel is taller than the roll: it shows shrunk, its close where it is drawn.
          [] (AuditedRoll& r) { return RollMouseHandlers { r }.panelFit (RollPanel::recording).shown (r.recordingPanels->layoutRecordingPanel().close); },
          [] (AuditedRoll& r) { return r.panelFlags.mpeDefaultsOpen; }, [] (AuditedRoll& r) { return r.panelFlags.recordingPanelOpen; },
          [] (AuditedRoll& r) { return r.recordingPanels->layoutMpeDefaultsPanel().close; } },
        { "Playback Settings over Set Pitch",
          [] (AuditedRoll& r)
          {
              RollPanelCommands { r }.openSetPitchPanel ({}, {});
              r.panelFlags.playbackSettingsPanelOpen = true;
          },
          [] (AuditedRoll& r) { return r.settingsPanels->layoutSetPitchPanel().panel; },
          [] (AuditedRoll& r) { return r.settingsPanels->layoutPlaybackSettingsPanel().close; },
          [] (AuditedRoll& r) { return r.panelFlags.setPitchPanelOpen; }, [] (AuditedRoll& r) { return r.panelFlags.playbackSettingsPanelOpen; },
          [] (AuditedRoll& r) { return r.settingsPanels->layoutSetPitchPanel().close; } },
        { "Playback Settings over Stretch",
          [] (AuditedRoll& r)
          {
              r.openStretchPanel();
              r.panelFlags.playbackSettingsPanelOpen = true;
          },
          [] (AuditedRoll& r) { return r.settingsPanels->layoutStretchPanel().panel; },
          [] (AuditedRoll& r) { return r.settingsPanels->layoutPlaybackSettingsPanel().close; },
          [] (AuditedRoll& r) { return r.panelFlags.stretchPanelOpen; }, [] (AuditedRoll& r) { return r.panelFlags.playbackSettingsPanelOpen; },
          [] (AuditedRoll& r) { return r.settingsPanels->layoutStretchPanel().close; } },
        { "Tuning Snap over MPE Expression Defaults",
          [] (AuditedRoll& r)
          {
              r.panelFlags.mpeDefaultsOpen = true;
              r.panelFlags.tuningSnapPanelOpen = true;
          },
          [] (AuditedRoll& r) { return r.recordingPanels->layoutMpeDefaultsPanel().panel; },
          [] (AuditedRoll& r) { return r.settingsPanels->layoutTuningSnapPanel().tuningSnapCloseBounds; },
          [] (AuditedRoll& r) { return r.panelFlags.mpeDefaultsOpen; }, [] (AuditedRoll& r) { return r.panelFlags.tuningSnapPanelOpen; },
          [] (AuditedRoll& r) { return r.recordingPanels->layoutMpeDefaultsPanel().close; } },
    };
}
} // namespace

TEST_F (HoverPressAudit, theCloseOfThePanelDrawnOnTopLightsWithAHandWhereAnotherPanelLiesUnderIt)
{
    for (const auto& c : stackedPanels())
    {
        SCOPED_TRACE (c.name);
        show (c.open);
        const auto close = c.topClose (*roll);
        // Measured with both panels open, so the brightness of whatever lies around or under the
        // close is already in the baseline.
        const float idle = screen->brightnessIn (close);

        // Starts from the lower left corner of the roll, so the close is reached by a move from
        // elsewhere.
        moveTo ({ 5.0f, static_cast<float> (roll->getHeight()) - 5.0f });
        moveTo (close.getCentre());
        EXPECT_TRUE (cursorIs (*roll, juce::MouseCursor::PointingHandCursor)) << "a hand over the close of the panel on top";
        EXPECT_EQ (stale(), 0);
        // The margin is half the one used for the MPE defaults' Close, so a fainter highlight
        // passes here too.
        EXPECT_GT (screen->brightnessIn (close), idle + 0.005f) << "the close on top lights under the pointer";
        leave();
        EXPECT_EQ (stale(), 0);
    }
}

TEST_F (HoverPressAudit, aPressOnTheCloseOfThePanelDrawnOnTopClosesItThenASecondPressClosesTheOneUnder)
{
    for (const auto& c : stackedPanels())
    {
        SCOPED_TRACE (c.name);
        show (c.open);
        const auto close = c.topClose (*roll);
        // Used only in the trace text, to tell in a failure report whether the press fell on both
        // panels or on the top one alone. The expectations are the same either way.
        const bool overLower = c.lowerBody (*roll).contains (close.getCentre());
        SCOPED_TRACE (overLower ? "the close lies over the other panel's body" : "the close lies beside the other panel's body");

        // The pointer was lit elsewhere just before: on the close of the panel under it.
        moveTo (c.lowerClose (*roll).getCentre());
        moveTo (close.getCentre());
        // The panel state is read only after press and release, so it does not matter here which
        // of the two closes it.
        pressRollAt (*roll, close.getCentre());
        roll->mouseUp (dragEvent (close.getCentre(), close.getCentre()));
        EXPECT_FALSE (c.topOpen (*roll)) << "the press closes the panel drawn on top";
        EXPECT_TRUE (c.lowerOpen (*roll)) << "and leaves the one under it open";

        // The image is dropped. The call is there for the paint itself, which now happens without
        // the top panel, before the second press.
        freshRollPaint (*roll);
        // Asked again after the first close, so the press goes where the remaining panel has its
        // close now.
        const auto lowerClose = c.lowerClose (*roll).getCentre();
        moveTo (lowerClose);
        pressRollAt (*roll, lowerClose);
        roll->mouseUp (dragEvent (lowerClose, lowerClose));
        EXPECT_FALSE (c.lowerOpen (*roll)) << "a second press closes the other one";
        // The second press must not bring the first panel back.
        EXPECT_FALSE (c.topOpen (*roll));
    }
}

//==================================================================================================
// The docked navigation strip's scroll buttons: the one under the pointer is highlighted, and the
// highlight goes when the pointer moves to the other one, onto the overview, or out of the roll.

TEST_F (HoverPressAudit, theDockedStripsScrollButtonUnderThePointerIsHighlightedUntilThePointerMovesOff)
{
    // The flags are written straight into the view model, so the header layout is updated by hand
    // before show() paints. The strip is shown docked, not floating.
    show ([] (AuditedRoll& r)
          {
              r.viewModel.navigationShown = true;
              r.viewModel.navigationFloating = false;
              RollLayoutUpdates { r }.updateHeaderLayout();
          });
    leave();
    // The whole roll with neither button lit. The later comparisons with it would also catch a
    // highlight left outside the two button rectangles.
    const auto unlit = freshRollPaint (*roll);
    const auto left = roll->navigation->navigationScrollLeftBounds, right = roll->navigation->navigationScrollRightBounds;
    // Without this, a strip that was never laid out would leave an empty rectangle, and the moves
    // and brightness checks would say nothing about a button.
    ASSERT_FALSE (right.isEmpty());
    const float idleRight = screen->brightnessIn (right), idleLeft = screen->brightnessIn (left);

    moveTo (right.getCentre());
    // The value is 1 on the right button, -1 on the left one and 0 on neither.
    EXPECT_EQ (roll->navigation->navHoverButton, 1);
    EXPECT_EQ (stale(), 0);
    EXPECT_GT (screen->brightnessIn (right), idleRight + 0.01f) << "the right button is highlighted under the pointer";
    EXPECT_NEAR (screen->brightnessIn (left), idleLeft, 0.001f);

    // Goes from one button straight to the other, so a single move has to repaint both: the one
    // that lights and the one that goes out.
    moveTo (left.getCentre());
    EXPECT_EQ (roll->navigation->navHoverButton, -1);
    EXPECT_EQ (stale(), 0);
    EXPECT_GT (screen->brightnessIn (left), idleLeft + 0.01f) << "the left button is highlighted under the pointer";
    EXPECT_NEAR (screen->brightnessIn (right), idleRight, 0.001f) << "and the right one no more";

    // Halfway between the buttons: if the left one ended at 100 and the right one began at 700, x
    // would be 400.
    moveTo ({ (left.getRight() + right.getX()) / 2.0f, left.getCentreY() });
    EXPECT_EQ (roll->navigation->navHoverButton, 0);
    EXPECT_EQ (stale(), 0);
    EXPECT_EQ (pixelsThatDiffer (screen->image(), unlit), 0) << "over the overview neither button is highlighted";

    // Lights the right button again, so leaving the roll has a highlight to remove. From the
    // overview there would be none.
    moveTo (right.getCentre());
    leave();
    EXPECT_EQ (roll->navigation->navHoverButton, 0) << "leaving the roll from the right button moves off it";
    EXPECT_EQ (stale(), 0);
    EXPECT_EQ (pixelsThatDiffer (screen->image(), unlit), 0);
}
