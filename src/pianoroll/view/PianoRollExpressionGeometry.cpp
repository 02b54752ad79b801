// Menus, overlays and expression editor: the editor's geometry under the grid (bar, header strip,
// body), its value mapping and the layout of the bar's controls that the painter and the press share.
#include "pianoroll/core/PianoRollEditor.h"

#include "pianoroll/view/RollViewSteps.h"
#include "settings/UserSettings.h"
#include "theme/UiFonts.h"
#include "pianoroll/view/RollExpressionEditor.h"
#include "pianoroll/paint/RollToolbarState.h"
#include "pianoroll/paint/RollNavigationView.h"
#include "pianoroll/mouse/RollGesture.h"

#include <algorithm>
#include <cmath>
#include "pianoroll/view/RollExpressionGeometry.h"
#include "pianoroll/core/RollCoordinateSteps.h"

namespace
{
// Turns the expression editor's state into pixel rectangles and back. Strip, header and body stack
// downward from the bottom of the grid area, and the value and velocity mappings work inside
// whichever body rectangle the caller passes in. The bar layout is computed afresh on each call,
// and storeExpressionBarBounds copies the parts that are kept into the editor, the toolbar state
// and the panel state. Opening and closing only flips a flag; the slide then follows it tick by
// tick, and the visible height is read from that slide.
constexpr float kHeaderHeight = 18.0f;
// The body shows values from -0.1 to 1.0, a span of 1.1, so a point at value 0 sits a little above
// the bottom edge. The range must stay equal to 1 plus the floor, or value 1 no longer lands on
// the top edge.
constexpr float kShownRange = 1.1f, kShownFloor = 0.1f;

constexpr float kTitleGap = 4.0f, kHandleTail = 43.0f, kFreeLead = 55.0f;
constexpr float kTabsLead = 51.0f, kTabWidth = 86.0f, kTabPitch = 90.0f;
constexpr float kTabHeight = 26.0f, kTabMargin = 6.0f;
constexpr float kChipsLead = 360.0f, kChipMinWidth = 76.0f, kChipTextPad = 12.0f, kChipGap = 4.0f, kAddChipWidth = 28.0f;
constexpr float kButtonHeight = 20.0f, kButtonMargin = 10.0f;
constexpr float kStrikeGap = 12.0f, kStrikeWidth = 52.0f, kReleaseWidth = 66.0f, kPairGap = 4.0f;
constexpr float kRightButtonWidth = 44.0f, kRightInset = 8.0f, kRightGap = 6.0f;
constexpr float kSimplifyWidth = 40.0f, kSimplifyGap = 4.0f;
constexpr float kFreeGap = 10.0f, kFreeMinWidth = 60.0f;
// Lanes past the eighth get no chip in the bar, though they stay in localLanes.
constexpr size_t kMaxChips = 8;

constexpr float kNoteStartReach = 10.0f;
constexpr float kSelectedKnobReachX = 12.0f, kSelectedKnobReachY = 16.0f;

// A full slide takes 0.17 s. One tick may count for at most 0.1 s, so a stalled timer moves the
// slide by about 0.59 at most and cannot finish it in one jump.
constexpr double kSlideSeconds = 0.17, kMaxSlideStep = 0.1;

float uiScale() { return UserSettings::getUiScaleFactor (UserSettings::instance()); }

float easeSlide (float t) noexcept { return (3.0f - 2.0f * t) * t * t; }
} // namespace

// Measured from the drawn text, so a change of font or wording here moves the handle's right edge,
// the tabs and the start of the free area with it.
float RollViewSteps::expressionTitleWidth()
{
    return makeDisplayFontSemiBold (12.5f).getStringWidthFloat ("EXPRESSION") + kTitleGap;
}

juce::String RollExpressionGeometry::expressionChipText (const CCLane& lane)
{
    return lane.label.isNotEmpty() ? lane.label : laneControllerName (lane.cc);
}

// The strip counts in full even when the panel is closed; only header and body grow with the eased
// slide. With a 200 px body and a slide of 0.25, the added part is 218 * 0.156, rounded to 34 px.
int RollViewSteps::getExpressionVisibleHeight() const noexcept
{
    return (int) roll.expressionPanel.expressionStripHeight + (int) std::lround (easeSlide (roll.expressionPanel.expressionPanelSlide) * (float) (RollCoordinateSteps { roll }.getShownExpressionBodyHeight() + (int) kHeaderHeight));
}

juce::Rectangle<float> RollExpressionGeometry::getExpressionPanelHeaderBounds() const noexcept
{
    const float top = (float) RollCoordinateSteps { roll }.getGridArea().getBottom() + roll.expressionPanel.expressionStripHeight;
    return { (float) roll.viewModel.keyColumnWidth, top, (float) (roll.getWidth() - roll.viewModel.keyColumnWidth), kHeaderHeight };
}

// Uses the full body height whatever the slide is, so values keep their scale while the panel
// opens or closes.
juce::Rectangle<float> RollExpressionGeometry::getExpressionPanelBounds() const noexcept
{
    const auto header = getExpressionPanelHeaderBounds();
    return { header.getX(), header.getBottom(), header.getWidth(), (float) RollCoordinateSteps { roll }.getShownExpressionBodyHeight() };
}

// Values outside -0.1 to 1.0 are pinned to the body's edges. In a body 110 px high, value 0 lies
// 10 px above the bottom and value 1 on the top edge.
float RollExpressionGeometry::expressionValueToY (double value, juce::Rectangle<float> body) const noexcept
{
    const float shown = std::clamp ((float) (value + kShownFloor) / kShownRange, 0.0f, 1.0f);
    return body.getBottom() - shown * body.getHeight();
}

// Inverse of expressionValueToY, but clamped to 0 to 1: the strip shown below zero also reads as
// 0. In a 110 px body, 65 px above the bottom gives 0.65 - 0.1 = 0.55.
double RollExpressionGeometry::yToExpressionValue (float y, juce::Rectangle<float> body) const noexcept
{
    // A body without height would divide by zero.
    if (body.getHeight() <= 0.0f)
        return 0.0;
    return std::clamp ((double) ((body.getBottom() - y) / body.getHeight() * kShownRange - kShownFloor), 0.0, 1.0);
}

// Converts a difference between values, not a position, so the floor is left out and nothing is
// clamped: a negative offset gives a negative height. An offset of 0.5 in a 110 px body is 50 px.
float RollExpressionGeometry::expressionValueToHeight (double offset, juce::Rectangle<float> body) const noexcept
{
    return body.getHeight() * (float) offset / kShownRange;
}

// Inverse of expressionValueToHeight, for distances. Screen y grows downward, so dy must be
// positive for upward movement if the value is to rise.
double RollExpressionGeometry::expressionPixelsToValue (float dy, juce::Rectangle<float> body) noexcept
{
    return body.getHeight() <= 0.0f ? 0.0 : (double) dy * kShownRange / body.getHeight();
}

// Velocity 1 lies on the bottom edge and 127 on the top, 126 steps apart; 64 falls exactly
// halfway. It does not clamp its input.
float RollViewSteps::velocityToY (int velocity, juce::Rectangle<float> body) noexcept
{
    return body.getBottom() - body.getHeight() * (float) (velocity - 1) / 126.0f;
}

// Inverse of velocityToY, rounded to the nearest step and held to 1 to 127, so a y outside the
// body still gives a usable velocity. Half the height gives 63 + 1 = 64.
int RollExpressionGeometry::yToVelocity (float y, juce::Rectangle<float> body) noexcept
{
    if (body.getHeight() <= 0.0f)
        return 1;
    return std::clamp ((int) std::lround ((body.getBottom() - y) / body.getHeight() * 126.0f + 1.0f), 1, 127);
}

double RollExpressionGeometry::expressionValueSnapStep (float bodyHeight) noexcept
{
    return bodyHeight >= 300.0f ? 0.05 : bodyHeight >= 180.0f ? 0.1 : 0.25;
}

// The primary note counts even when it is missing from the selected set, so both have to be
// checked.
bool RollViewSteps::isPrimaryOrSelected (int noteId) const
{
    return noteId == roll.noteSelection.primaryNoteId || roll.noteSelection.selectedNoteIds.count (noteId) != 0;
}

// Returns the first match in localNotes order, not the nearest one, or -1 when none is in reach.
// With a selection, only the primary and selected notes can match; without one, any note that
// isn't ghosted can.
int RollExpressionGeometry::findNoteStartNearX (float x) const
{
    if (! roll.expressionPanel.expressionPanelOpen)
        return -1;
    const bool onlySelected = ! roll.noteSelection.selectedNoteIds.empty();
    for (const auto& note : roll.localNotes)
    {
        if (note.ghosted || (onlySelected && ! RollViewSteps { roll }.isPrimaryOrSelected (note.id)))
            continue;
        if (std::abs (x - roll.beatToX (note.startBeat)) < kNoteStartReach)
            return note.id;
    }
    return -1;
}

// Hits only the knob at the top of a bar, and only for primary or selected notes. Where knobs
// overlap, the first in localNotes wins.
int RollExpressionGeometry::findVelocityBarAt (float x, float y) const
{
    const auto body = getExpressionPanelBounds();
    const float right = (float) roll.getWidth(), left = (float) roll.viewModel.keyColumnWidth;
    if (! roll.expressionPanel.expressionPanelOpen || x < left || y < body.getY() || x >= right || y >= body.getBottom())
        return -1;

    // The knob's height follows the velocity being edited: release velocity in mode 1, otherwise
    // the note's own velocity.
    const auto knobOf = [&roll = roll, body] (const NoteData& note)
    {
        const int v = roll.expressionEditor->velocityEditMode == 1 ? note.releaseVelocity : note.velocity;
        return juce::Point<float> (roll.beatToX (note.startBeat), RollViewSteps::velocityToY (v, body));
    };
    // A knob scrolled out of view can't be grabbed from inside it: one 5 px left of the key
    // column's edge is refused for a press 3 px right of that edge, though they are only 8 px
    // apart.
    const auto shown = [left, right] (float knobX) { return knobX >= left && knobX <= right; };

    for (const auto& note : roll.localNotes)
    {
        if (note.ghosted || ! RollViewSteps { roll }.isPrimaryOrSelected (note.id))
            continue;
        const auto knob = knobOf (note);
        if (shown (knob.x) && std::abs (x - knob.x) < kSelectedKnobReachX && std::abs (y - knob.y) < kSelectedKnobReachY)
            return note.id;
    }
    return -1;
}

// Places the left group from the title rightward and the right group from the window edge
// leftward, squeezes the left group if they meet, then gives what remains between them to the free
// area. Controls that don't belong to the current tab keep their default empty rectangles.
ExpressionBarLayout RollExpressionGeometry::layoutExpressionBar() const
{
    const float s = uiScale();
    const float barTop = (float) RollCoordinateSteps { roll }.getGridArea().getBottom();
    const float h = roll.expressionPanel.expressionStripHeight;
    const float tw = RollViewSteps::expressionTitleWidth();

    ExpressionBarLayout layout;
    layout.handle = { 0.0f, barTop, tw + kHandleTail * s, h };
    // A low strip shrinks the controls instead of letting them spill out: at scale 1, a 28 px
    // strip gives tabs 22 px high with 3 px above and below.
    const float th = std::min (kTabHeight * s, h - kTabMargin * s);
    const float ty = barTop + (h - th) / 2.0f;
    for (int i = 0; i < ExpressionBarLayout::numTabs; ++i)
        layout.tabs[(size_t) i] = { tw + kTabsLead * s + (float) i * kTabPitch * s, ty, kTabWidth * s, th };

    const auto chipFont = makeDisplayFontSemiBold (9.5f);
    const size_t chips = std::min (roll.localLanes.size(), kMaxChips);
    float chipWidth = kChipMinWidth * s;
    // All chips share the width of the widest one. At scale 1, a 70 px text needs 82 px, so every
    // chip becomes 82 px wide and they repeat every 86 px.
    for (size_t i = 0; i < chips; ++i)
        chipWidth = std::max (chipWidth, chipFont.getStringWidthFloat (expressionChipText (roll.localLanes[i])) + kChipTextPad * s);
    const float chipsX = layout.tabs[0].getX() + kChipsLead * s;
    for (size_t i = 0; i < chips; ++i)
        layout.chips.push_back ({ chipsX + (float) i * (chipWidth + kChipGap * s), ty, chipWidth, th });
    // Takes the slot after the last chip, or the first slot when there are no lanes.
    layout.addChip = { chipsX + (float) chips * (chipWidth + kChipGap * s), ty, kAddChipWidth * s, th };

    const float bh = std::min (kButtonHeight * s, h - kButtonMargin * s);
    const float by = barTop + (h - bh) / 2.0f;
    // leftEnd includes one trailing gap after the last control; the fitting step below subtracts
    // it again, so both places must use kChipGap.
    float leftEnd = layout.addChip.getRight() + kChipGap * s;
    if (roll.expressionPanel.expressionTab == 0)
    {
        layout.strike = { layout.addChip.getRight() + kStrikeGap * s, by, kStrikeWidth * s, bh };
        layout.release = { layout.strike.getRight() + kPairGap * s, by, kReleaseWidth * s, bh };
        leftEnd = layout.release.getRight() + kChipGap * s;
    }

    const float w = kRightButtonWidth * s;
    const juce::Rectangle<float> rightmost ((float) roll.getWidth() - kRightInset * s - w, by, w, bh);
    float rightEnd = rightmost.getX();
    if (roll.expressionPanel.expressionTab == 0)
    {
        layout.record = rightmost;
    }
    else
    {
        layout.snap = rightmost;
        // Each control is placed from the left edge of the one before it, so on tab 4 the lock
        // pushes record and simplify further left. At scale 1, record starts 102 px from the
        // window's right edge without the lock and 152 px with it.
        float left = rightmost.getX();
        if (roll.expressionPanel.expressionTab == 4)
        {
            layout.lock = rightmost.withX (left - kRightGap * s - w);
            left = layout.lock.getX();
        }
        layout.record = rightmost.withX (left - kRightGap * s - w);
        layout.simplify = { layout.record.getX() - kSimplifyGap * s - kSimplifyWidth * s, by, kSimplifyWidth * s, bh };
        rightEnd = layout.simplify.getX();
    }

    // A strip too narrow for both groups (the smallest window sizes) narrows the tabs, chips and
    // the Strike and Release pair together, so no control covers another; their labels shorten.
    const float leftStart = layout.tabs[0].getX();
    const float leftLimit = rightEnd - kFreeGap * s;
    const float leftWidth = leftEnd - kChipGap * s - leftStart;
    if (leftStart + leftWidth > leftLimit && leftWidth > 0.0f)
    {
        // Positions and widths shrink by one factor around the first tab's left edge, which keeps
        // order and proportions. With 400 px for a group 500 px wide, f is 0.8: a control 100 px
        // in moves to 80. With no room at all f is 0, never negative.
        const float f = std::max (0.0f, leftLimit - leftStart) / leftWidth;
        const auto narrow = [&] (juce::Rectangle<float>& r)
        {
            // Strike and Release are empty outside tab 0 and must stay so rather than be given a
            // position.
            if (! r.isEmpty())
                r = r.withX (leftStart + (r.getX() - leftStart) * f).withWidth (r.getWidth() * f);
        };
        for (auto& tab : layout.tabs)
            narrow (tab);
        for (auto& chip : layout.chips)
            narrow (chip);
        narrow (layout.addChip);
        narrow (layout.strike);
        narrow (layout.release);
        leftEnd = leftStart + (leftEnd - leftStart) * f;
    }

    // Closed and settled, nothing but the title lies in the strip: the rest is free.
    const bool settledClosed = ! roll.expressionPanel.expressionPanelOpen && roll.expressionPanel.expressionPanelSlide <= 0.0f;
    const float freeLeft = settledClosed ? tw + kFreeLead * s : std::max (tw + kFreeLead * s, leftEnd + kFreeGap * s);
    const float freeRight = settledClosed ? (float) roll.getWidth() - kRightInset * s : rightEnd - kFreeGap * s;
    layout.freeStart = freeLeft;
    // A gap narrower than the minimum leaves the free area empty, while freeStart is still set.
    if (freeRight - freeLeft >= kFreeMinWidth * s)
        layout.free = juce::Rectangle<float> (freeLeft, barTop, freeRight - freeLeft, h).toNearestInt();
    return layout;
}

// Copies a fresh layout into the stored bounds. The handle and free area are kept up to date even
// when the panel is closed; the chips are not.
void RollExpressionEditor::storeExpressionBarBounds()
{
    const auto layout = RollExpressionGeometry { roll }.layoutExpressionBar();
    expressionHandleBounds = layout.handle;
    roll.toolbarState->expressionHandleRight = layout.handle.getRight();
    // Cleared first, so a closed panel leaves no old chip bounds behind.
    laneChipBounds.clear();
    addLaneChipBounds = {};
    const bool visible = roll.expressionPanel.expressionPanelOpen || roll.expressionPanel.expressionPanelSlide > 0.001f;
    if (visible)
    {
        laneChipBounds.assign (layout.chips.begin(), layout.chips.end());
        addLaneChipBounds = layout.addChip;
    }
    roll.expressionPanel.stripFreeAreaStart = layout.freeStart;
    // The area is in whole pixels, so the callback runs only when the rounded rectangle changes.
    // The new area is stored before the call, so a listener that reads the panel state sees the
    // same value it is passed.
    if (layout.free != roll.expressionPanel.stripFreeArea)
    {
        roll.expressionPanel.stripFreeArea = layout.free;
        if (roll.onStripFreeAreaChanged)
            roll.onStripFreeAreaChanged (roll.expressionPanel.stripFreeArea);
    }
}

// The slide itself isn't touched, so toggling halfway through reverses from the current position.
void RollExpressionGeometry::toggleExpressionPanel()
{
    roll.expressionPanel.expressionPanelOpen = ! roll.expressionPanel.expressionPanelOpen;
    roll.expressionPanel.expressionPanelLastTick = roll.tickClocks.counterMs ? roll.tickClocks.counterMs() : juce::Time::getMillisecondCounter();
    RollViewSteps { roll }.wakeAnimationTimer();
    roll.repaint();
}

// Moves the slide one step toward the open or closed end and returns whether it moved. A 17 ms
// tick advances it by 0.1.
bool RollExpressionGeometry::animateExpressionPanel (std::uint32_t nowMs)
{
    const float target = roll.expressionPanel.expressionPanelOpen ? 1.0f : 0.0f;
    // Exact comparison works here because the min and max below land on the target itself rather
    // than near it.
    if (roll.expressionPanel.expressionPanelSlide == target)
        return false;
    const double elapsed = std::clamp ((double) (nowMs - roll.expressionPanel.expressionPanelLastTick) * 0.001, 0.0, kMaxSlideStep);
    const float step = (float) (elapsed / kSlideSeconds);
    roll.expressionPanel.expressionPanelSlide = target > roll.expressionPanel.expressionPanelSlide ? std::min (target, roll.expressionPanel.expressionPanelSlide + step) : std::max (target, roll.expressionPanel.expressionPanelSlide - step);
    roll.expressionPanel.expressionPanelLastTick = nowMs;
    roll.repaint();
    return true;
}

void RollViewSteps::wakeAnimationTimer()
{
    // A slide measures its first step from the wake-up, not from a tick long past.
    roll.expressionPanel.expressionPanelLastTick = roll.tickClocks.counterMs ? roll.tickClocks.counterMs() : juce::Time::getMillisecondCounter();
    if (! roll.isTimerRunning())
        roll.startTimer (PianoRollEditor::kTimerPeriodMs);
}

// True while any drag is running. The expression editor and the gesture object must exist before
// this is called; only the navigation view may be null.
bool PianoRollEditor::isGestureActive() const noexcept
{
    // The ruler's range and paste marks and the navigation view's drags run without a drag mode.
    const auto& editor = *expressionEditor;
    const bool expressionDrag = editor.expressionPanelResizing || editor.velocityDragActive || editor.laneDragActive()
                             || editor.exprDragActive() || editor.laneBoxSelecting || editor.expressionBoxSelecting || editor.laneRangeDragging
                             || editor.laneMarkerDragging || editor.noteRangeDragging || editor.noteMarkerDragging;
    const bool navigationDrag = navigation != nullptr
                             && (navigation->navMovingPanel || navigation->navResizingPanel || navigation->navDraggingViewport
                                 || navigation->navDraggingEdge);
    return gesture->dragMode != kDragIdle || expressionDrag || navigationDrag;
}
