// The press dispatch of the roll: synthesised presses on a roll of the default size, and which
// target took each one (a tool button, the toolbar strip, an overlay, the note grid).
#include "RollGestureSupport.h"
#include "pianoroll/core/RollCoreSteps.h"
#include "pianoroll/view/RollExportPanel.h"
#include "pianoroll/paint/RollToolbarState.h"
#include "pianoroll/mouse/RollGesture.h"
#include "pianoroll/panels/RollRecordingPanels.h"
#include "pianoroll/view/RollExpressionEditor.h"
#include "pianoroll/view/RollViewSteps.h"
#include "pianoroll/stamps/RollStampTool.h"
#include "pianoroll/stamps/StampPanelLayout.h"
#include "pianoroll/core/RollCoordinateSteps.h"

using namespace RollTestSupport;

namespace
{
// The tool buttons at 100 % UI scale: 36 x 24 px, 5 px apart, the last ending 6 px from the right.
constexpr float kToolRowLeft = kDefaultRollWidth - 6.0f - 7.0f * 36.0f - 30.0f;
// A height inside the 24 px buttons, shared by the presses on the tool row.
constexpr float kToolRowY = 26.0f;

// Buttons repeat every 41 px, 36 of width plus the gap of 5. `along` counts from the button's left
// edge: 18 is its middle, 36 its right edge, and 38 already lies in the gap.
float toolButtonX (int index, float along = 18.0f) { return kToolRowLeft + static_cast<float> (index) * 41.0f + along; }

const juce::ModifierKeys left (juce::ModifierKeys::leftButtonModifier);
const juce::ModifierKeys right (juce::ModifierKeys::rightButtonModifier);
} // namespace

// Sends presses without releases, so whatever a press starts is still active when the test looks
// at it.
class RollPressDispatch : public Gestures
{
protected:
    // The position also serves as the mouse-down position and the event isn't marked as dragged,
    // so it reads as a fresh press. `clicks` is the click count, 2 for a double press.
    void press (juce::Point<float> at, juce::ModifierKeys mods = left, int clicks = 1)
    {
        const auto now = juce::Time::getCurrentTime();
        roll->mouseDown ({ juce::Desktop::getInstance().getMainMouseSource(), at, mods, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                           roll.get(), roll.get(), now, at, now, clicks, false });
    }

    /** What a press can change that these cases look at, in one line. */
    std::string summary()
    {
        // Tool number and note count are always written, the other parts just when they are on. A
        // plain "tool 0, 0 notes" therefore also says that the Export panel, the bottom switch and
        // the shortcut overlay are closed. The order of the parts is fixed, as the cases compare
        // whole strings.
        std::string s = "tool " + std::to_string (static_cast<int> (roll->tool)) + ", "
                        + std::to_string (store().getNotes().size()) + " notes";
        if (roll->panelFlags.exportPanelOpen)
            s += ", export tab " + std::to_string (roll->exportPanelState->exportTab);
        if (roll->toolbarState->bottomSwitchExpanded)
            s += ", switch open";
        if (roll->panelFlags.shortcutOverlayOpen)
            s += ", shortcuts";
        return s;
    }
};

TEST_F (RollPressDispatch, EachPressReachesTheFirstTargetThatTakesIt)
{
    // These positions are worked out once, on the fixture's roll, and reused on the roll made for
    // each case, so both must have the same size.
    const auto grid = juce::Point<float> (xOfBeat (2.0), yOfPitch (60));
    const auto gridArea = RollCoordinateSteps { *roll }.getGridArea().toFloat();
    const auto exportPanel = RollViewSteps { *roll }.getExportPanelBounds().toFloat();

    struct Case
    {
        const char* what;
        // Runs on the case's new roll once it has its size and the store is empty, just before the
        // press.
        std::function<void (ProbeRoll&)> before;
        juce::Point<float> at;
        juce::ModifierKeys mods;
        int clicks;
        std::string expected;
    };

    const auto nothing = [] (ProbeRoll&) {};
    // The cases come in contrasting pairs. On button 6 an offset of 36 px still hits and 38
    // misses. A single press in the grid adds a note, a double press leaves none. With Scan Audio
    // or Set Pitch open a press elsewhere changes nothing, while the shortcut overlay and the
    // Export panel close on a press outside them. That closing press is used up: the tool button
    // under it isn't chosen, so the tool stays 0.
    const Case cases[] = {
        { "tool button 1", nothing, { toolButtonX (1), kToolRowY }, left, 1, "tool 1, 0 notes" },
        { "the right edge of tool button 6", nothing, { toolButtonX (6, 36.0f), kToolRowY }, left, 1, "tool 6, 0 notes" },
        { "2 px right of the last button", nothing, { toolButtonX (6, 38.0f), kToolRowY }, left, 1, "tool 0, 0 notes" },
        { "the gap after button 0", nothing, { toolButtonX (0, 38.0f), kToolRowY }, left, 1, "tool 0, 0 notes" },
        { "a right press on a tool button", nothing, { toolButtonX (2), kToolRowY }, right, 1, "tool 2, 0 notes" },
        { "the toolbar row outside every control", nothing, { 300.0f, 20.0f }, left, 1, "tool 0, 0 notes" },
        { "the empty grid", nothing, grid, left, 1, "tool 0, 1 notes" },
        { "a double press in the grid", nothing, grid, left, 2, "tool 0, 0 notes" },
        { "a right press in the grid", nothing, grid, right, 1, "tool 0, 0 notes" },
        { "the key column", nothing, { 20.0f, yOfPitch (60) }, left, 1, "tool 0, 0 notes" },
        { "the collapsed bottom switch", nothing, { kDefaultRollWidth / 2.0f, kDefaultRollHeight - 20.0f }, left, 1,
          "tool 0, 0 notes, switch open" },
        { "the expanded switch outside its buttons", [] (ProbeRoll& r) { r.toolbarState->bottomSwitchExpanded = true; },
          { kDefaultRollWidth / 2.0f - 130.0f, kDefaultRollHeight - 20.0f }, left, 1, "tool 0, 0 notes, switch open" },
        { "the help-overlay button", nothing, { gridArea.getX() + 10.0f, gridArea.getBottom() - 15.0f }, left, 1,
          "tool 0, 0 notes, shortcuts" },
        { "the computer-keyboard banner over the grid",
          [] (ProbeRoll& r) { RollCoreSteps { r }.setComputerKeyboardEnabled (true); paintRollOnce (r); },
          { gridArea.getCentreX(), gridArea.getBottom() - 45.0f }, left, 1, "tool 0, 0 notes" },
        { "Scan Audio open: a tool button", [] (ProbeRoll& r) { r.panelFlags.scanAudioPanelOpen = true; },
          { toolButtonX (3), kToolRowY }, left, 1, "tool 0, 0 notes" },
        { "Scan Audio open: the grid", [] (ProbeRoll& r) { r.panelFlags.scanAudioPanelOpen = true; }, grid, left, 1, "tool 0, 0 notes" },
        { "Set Pitch open: a tool button", [] (ProbeRoll& r) { r.panelFlags.setPitchPanelOpen = true; },
          { toolButtonX (3), kToolRowY }, left, 1, "tool 0, 0 notes" },
        { "shortcut overlay open: the grid under it", [] (ProbeRoll& r) { r.panelFlags.shortcutOverlayOpen = true; },
          { kDefaultRollWidth / 2.0f, yOfPitch (60) }, left, 1, "tool 0, 0 notes, shortcuts" },
        { "shortcut overlay open: a tool button beside it closes it", [] (ProbeRoll& r) { r.panelFlags.shortcutOverlayOpen = true; },
          { toolButtonX (6), kToolRowY }, left, 1, "tool 0, 0 notes" },
        { "Export open: its Audio tab", [] (ProbeRoll& r) { r.panelFlags.exportPanelOpen = true; },
          { exportPanel.getX() + 172.0f, exportPanel.getY() + 58.0f }, left, 1, "tool 0, 0 notes, export tab 1" },
        { "Export open: a tool button outside it closes it", [] (ProbeRoll& r) { r.panelFlags.exportPanelOpen = true; },
          { toolButtonX (3), kToolRowY }, left, 1, "tool 0, 0 notes" },
    };

    for (const auto& c : cases)
    {
        // A new roll per case keeps the tool, open panels and gestures of one case out of the
        // next. The sequence is shared by all of them, so its notes are cleared separately.
        roll = std::make_unique<ProbeRoll> (ownSequence);
        roll->setSize (kDefaultRollWidth, kDefaultRollHeight);
        ownSequence.clearNotes();
        c.before (*roll);
        press (c.at, c.mods, c.clicks);
        EXPECT_EQ (summary(), c.expected) << c.what;
    }
}

TEST_F (RollPressDispatch, TheStampPanelTakesItsPressesOnlyAfterTheOpenPanels)
{
    // Painting brings the stamp panel's bounds up to date with its offset, so the test paints
    // after each change of the offset and before it relies on the bounds.
    const auto paint = [this]
    {
        juce::Image image (juce::Image::ARGB, roll->getWidth(), roll->getHeight(), true);
        juce::Graphics g (image);
        roll->paint (g);
    };
    // With the stamp tool chosen, the first paint gives the panel the bounds that the move below
    // starts from.
    roll->tool = PianoRollTool::stamp;
    paint();

    // The Export panel open, and the stamp panel moved over its close box.
    roll->panelFlags.exportPanelOpen = true;
    roll->exportPanelState->exportTab = PianoRollEditor::kExportTabMidi;
    const auto exportPanel = RollViewSteps { *roll }.getExportPanelBounds().toFloat();
    const juce::Point<float> close (exportPanel.getX() + 440.0f, exportPanel.getY() + 18.0f);
    // Shifts the panel so that its top left corner lies 100 px left of the close box and 60 px
    // above it. With the panel at (200, 300) and the box at (700, 150), the corner has to reach
    // (600, 90), so the offset grows by (400, -210).
    roll->stamp->stampPanelOffset += close - juce::Point<float> (100.0f, 60.0f) - roll->stamp->stampPanelBounds.getPosition();
    paint();
    // Without this overlap the press below would say nothing about which panel is asked first.
    ASSERT_TRUE (roll->stamp->stampPanelBounds.contains (close));

    press (close);
    EXPECT_FALSE (roll->panelFlags.exportPanelOpen) << "the Export panel's close box is its own";

    // In its own place, with no panel over it, the stamp panel's tabs take their presses.
    roll->stamp->stampPanelOffset = {};
    // Puts the bounds back in the panel's own place before the position of the tab is read.
    paint();
    const auto patterns = roll->stamp->layoutStampPanel().patternsTab.getCentre();
    // Makes sure the 1 expected below comes from the press and wasn't there before.
    ASSERT_EQ (roll->stamp->stampPanelTab, 0);
    press (patterns);
    EXPECT_EQ (roll->stamp->stampPanelTab, 1);
}

TEST_F (RollPressDispatch, APressStartsTheTimerAndClearsAGestureALostReleaseLeftBehind)
{
    // The state of a move, a resize and an end-badge press whose release never arrived, all set at
    // once so that one press has to clear them.
    roll->gesture->noteMoveActive = true;
    roll->gesture->noteMovePrimary = 7;
    roll->gesture->resizeActive = true;
    roll->gesture->resizeNoteId = 7;
    roll->gesture->endBadgePressNoteId = 7;
    // Stopped so that a timer found running afterwards was started by the press.
    roll->stopTimer();

    roll->expressionEditor->exprPointDrag.active = true;
    roll->expressionEditor->lanePointDrag.active = true;
    roll->panelFlags.noteDesignOpen = true;        // a press outside its card still passes the safety net first

    press ({ 300.0f, 20.0f });   // the toolbar row: nothing takes it, but the safety net has run

    EXPECT_TRUE (roll->isTimerRunning());
    EXPECT_FALSE (roll->expressionEditor->exprPointDrag.active);
    EXPECT_FALSE (roll->expressionEditor->lanePointDrag.active);
    EXPECT_FALSE (roll->gesture->noteMoveActive);
    EXPECT_FALSE (roll->gesture->resizeActive);
    // -1 is the value for no note. The ids have to go back to it along with the active flags.
    EXPECT_EQ (roll->gesture->noteMovePrimary, -1);
    EXPECT_EQ (roll->gesture->resizeNoteId, -1);
    EXPECT_EQ (roll->gesture->endBadgePressNoteId, -1);
}

TEST_F (RollPressDispatch, CtrlRightInTheGridStartsAPointMarqueeWithThePencil)
{
    // An existing point selection, there so that its clearing can be seen.
    roll->noteSelection.selectedPoints = { { 3, 0 } };
    // Ctrl is what makes the box select points. No release follows, so the box is still active in
    // the checks below.
    press ({ xOfBeat (2.0), yOfPitch (60) }, right.withFlags (juce::ModifierKeys::ctrlModifier));

    EXPECT_TRUE (roll->gesture->boxSelectActive);
    EXPECT_TRUE (roll->gesture->boxSelectPoints);
    EXPECT_TRUE (roll->noteSelection.selectedPoints.empty());
    EXPECT_EQ (roll->gesture->dragMode, kDragBoxSelect);
    // Starting the box must not place a note under the press.
    EXPECT_TRUE (store().getNotes().empty());
}

TEST_F (RollPressDispatch, ThePlaybackStripControlsSetTheModeAndTheOutput)
{
    attachProcessor();
    auto& strip = roll->toolbarState->playbackStripBounds;   // where the strip's painter puts its controls
    // Laid out by hand, so the test needs no painting and must not paint later, which could move
    // the controls. The rectangles don't overlap, so each centre belongs to one control.
    strip.spacePill = { 100.0f, 14.0f, 60.0f, 24.0f };
    strip.autoButton = { 170.0f, 14.0f, 40.0f, 24.0f };
    strip.triggerButton = { 212.0f, 14.0f, 50.0f, 24.0f };
    strip.offButton = { 264.0f, 14.0f, 30.0f, 24.0f };
    strip.gearButton = { 296.0f, 14.0f, 24.0f, 24.0f };
    strip.scaleButton = { 330.0f, 14.0f, 24.0f, 24.0f };
    strip.helpButton = { 360.0f, 14.0f, 24.0f, 24.0f };
    const auto centre = [] (juce::Rectangle<float> r) { return r.getCentre(); };

    // OFF comes first so that the next press, on a mode button, can be seen to turn the output on
    // again.
    press (centre (strip.offButton));
    EXPECT_FALSE (processor->outputEnabled.load());

    // The mode lives in three places that have to agree: the roll's own state, the processor's
    // mode and its trigger flag.
    press (centre (strip.triggerButton));
    EXPECT_EQ (roll->playbackState.playbackMode, 1);
    EXPECT_TRUE (processor->triggerEnabled.load());
    EXPECT_EQ (processor->playbackMode.load(), 1);
    EXPECT_TRUE (processor->outputEnabled.load()) << "a mode button enables the output again";

    press (centre (strip.autoButton));
    EXPECT_EQ (roll->playbackState.playbackMode, 0);
    EXPECT_FALSE (processor->triggerEnabled.load());
    EXPECT_EQ (processor->playbackMode.load(), 0);

    // Depends on the press before it, which left the mode at 0, AUTO.
    press (centre (strip.gearButton));
    EXPECT_TRUE (roll->panelFlags.playbackSettingsPanelOpen) << "the gear in AUTO opens the Playback Settings panel";

    // Closed by hand, so that the presses below are made without this panel open.
    roll->panelFlags.playbackSettingsPanelOpen = false;
    press (strip.spacePill.getTopLeft());   // the edge belongs to the control
    EXPECT_TRUE (roll->playbackState.spaceBarToDaw);

    // Forced off first, so the check doesn't depend on the default.
    roll->gridState.scaleHighlight = false;
    press (centre (strip.scaleButton));
    EXPECT_TRUE (roll->gridState.scaleHighlight) << "stays on whatever the dialog then does";

    press (centre (strip.helpButton));
    EXPECT_TRUE (roll->panelFlags.helpPanelOpen);
    EXPECT_TRUE (store().getNotes().empty());
    EXPECT_FALSE (store().canUndo()) << "no toolbar press is an edit";

    // Without a processor the mode still switches, and OFF has nothing to turn off.
    roll->setProcessor (nullptr);
    // The mode was still 0 from the AUTO press, so the 1 comes from this press. The OFF press
    // after it must leave that 1 alone.
    press (centre (strip.triggerButton));
    EXPECT_EQ (roll->playbackState.playbackMode, 1);
    press (centre (strip.offButton));
    EXPECT_EQ (roll->playbackState.playbackMode, 1);
}

TEST_F (RollPressDispatch, TheBottomSwitchButtonsSetOnlyTheShownModeAndTheTriggerFlag)
{
    attachProcessor();
    // Starts off and must stay off: unlike the mode buttons of the strip, these don't touch the
    // output.
    processor->outputEnabled.store (false);
    const float top = kDefaultRollHeight - 108.0f;
    // The panel is 280 px wide and centred. The first button starts 10 + 41 + 44 = 95 px from its
    // left edge, where 41 is half of the 82 px left over from 280 - 20 - 178.
    const float firstButtonX = (kDefaultRollWidth - 280) / 2 + 10 + (280 - 20 - 178) / 2 + 44;
    roll->toolbarState->bottomSwitchExpanded = true;

    // The second button starts 69 px after the first, and 30 px more lands inside it. The press
    // sits 50 px below the top of the open panel, clear of the strip that folds it.
    press ({ firstButtonX + 69.0f + 30.0f, top + 50.0f });
    EXPECT_EQ (roll->playbackState.playbackMode, 1);
    EXPECT_TRUE (processor->triggerEnabled.load());
    // The processor keeps mode 0 although the roll shows 1. The strip's trigger button sets both.
    EXPECT_EQ (processor->playbackMode.load(), 0);
    EXPECT_FALSE (processor->outputEnabled.load());

    press ({ firstButtonX + 30.0f, top + 50.0f });
    EXPECT_EQ (roll->playbackState.playbackMode, 0);
    EXPECT_FALSE (processor->triggerEnabled.load());

    // Just 10 px below the top, so above the two buttons.
    press ({ firstButtonX, top + 10.0f });
    EXPECT_FALSE (roll->toolbarState->bottomSwitchExpanded) << "its top strip folds it";
}

namespace
{
// Adds nothing but access to the gesture state, for a test that sets up a pending click by hand.
class ClickRoll : public ProbeRoll
{
public:
    using ProbeRoll::ProbeRoll;
    using PianoRollEditor::gesture;
};

using DragEntry = ProcessorRollTest<ClickRoll>;
} // namespace

TEST_F (DragEntry, aPressThatWandersIntoAPanelDragIsNoLongerAClick)
{
    // Target and position as a press would leave them while it may still turn out to be a click.
    roll->gesture->pendingClickTarget = 3;
    roll->gesture->pendingClickPos = { 300.0f, 300.0f };
    // Panel open and already dragging, so the drag event goes to the panel and not to a note
    // gesture.
    roll->panelFlags.recordingPanelOpen = true;
    roll->recordingPanels->recordingPanelDragging = true;

    const auto now = juce::Time::getCurrentTime();
    // A move of 20 px to the right, sent as a drag with the button still held.
    const juce::Point<float> from { 300.0f, 300.0f }, to { 320.0f, 300.0f };
    roll->mouseDrag ({ juce::Desktop::getInstance().getMainMouseSource(), to, juce::ModifierKeys::leftButtonModifier, 0.0f, 0.0f,
                       0.0f, 0.0f, 0.0f, roll.get(), roll.get(), now, from, now, 1, true });

    // -1 means no click is pending. It must be reset even though the panel takes the drag.
    EXPECT_EQ (roll->gesture->pendingClickTarget, -1);
}
