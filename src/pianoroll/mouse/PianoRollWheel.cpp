// Mouse handling: the wheel and the trackpad pinch over the roll. The wheel scrolls an open panel
// under the mouse, steps the Stamp tool's chord, rides the Perform tool's expression while a take
// records, or navigates: Ctrl zooms time and Alt pitch around the mouse, Shift scrolls time, and a
// plain wheel or trackpad pans both ways. A pinch zooms time and pitch together around the mouse.
#include "pianoroll/panels/SidePanelLayouts.h"
#include "pianoroll/tools/NoteToolState.h"

#include "settings/UserSettings.h"
#include "theme/UiFonts.h"
#include "pianoroll/stamps/RollStampTool.h"
#include "pianoroll/panels/RollSettingsPanels.h"
#include "pianoroll/panels/RollDesignPanel.h"
#include "pianoroll/panels/RollNoteDesignPanel.h"
#include "pianoroll/panels/RollHelpOverlay.h"
#include "pianoroll/mouse/RollPerformTake.h"
#include "pianoroll/mouse/RollMouseHandlers.h"

#include <algorithm>
#include <cmath>
#include "pianoroll/core/RollCoordinateSteps.h"
#include "pianoroll/core/RollLayoutUpdates.h"
#include "pianoroll/panels/RollPanelCommands.h"

namespace
{
constexpr float kNoDelta = 0.001f;
constexpr float kPanelScrollStep = 60.0f;        // px per wheel unit in the scrolled panels
constexpr float kShortcutListStep = 80.0f;       // px per wheel unit in the shortcut overlay's list
constexpr double kExpressionPerUnit = 0.15;      // Perform expression value per wheel unit
constexpr float kZoomPerUnit = 0.3f;
constexpr float kMinHorizontalZoom = 1.0f, kMinTimelineZoomCeiling = 128.0f;
constexpr float kMinVerticalZoom = 0.5f, kMaxVerticalZoom = 8.0f;
constexpr float kShiftScrollFraction = 0.08f, kPanScrollFraction = 0.06f;
constexpr float kOverscrollSpeed = 0.25f;        // past the timeline's end the view follows at a quarter
constexpr float kRowScrollFraction = 0.1f, kDiagonalRowScrollFraction = 0.12f;
constexpr float kTrackpadGain = 15.0f;

/** A trackpad's small deltas stay fine, its large ones accelerate; s is the user's speed 1..5. */
float trackpadDelta (float d, float speed) noexcept
{
    const float magnitude = std::abs (d);
    return speed * (d < 0.0f ? -1.0f : 1.0f) * (kTrackpadGain * magnitude + 1.0f) * magnitude;
}
} // namespace

void PianoRollEditor::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    const float dx = wheel.deltaX, dy = wheel.deltaY;
    if (std::abs (dx) < kNoDelta && std::abs (dy) < kNoDelta)
        return;

    const bool vertical = std::abs (dy) > kNoDelta;
    const float scale = currentUiScaleFactor();

    if (vertical && panelFlags.shortcutOverlayOpen)
    {
        helpOverlay->panelScrollOffset = std::clamp (helpOverlay->panelScrollOffset - kShortcutListStep * dy, 0.0f, settingsPanels->layoutShortcutOverlay().hidden);
        repaint();
        return;
    }

    // The Note Design card scrolls only under the mouse; the Design panel wherever the mouse is.
    if (vertical && panelFlags.noteDesignOpen && RollPanelCommands { *this }.getCentredPanelBounds().toFloat().contains (e.position) && noteDesignPanel->noteDesignWheel (dy))
        return;
    if (vertical && designPanel->designPanelWheel (e.position, dy))
        return;

    if (vertical && panelFlags.preferencesOpen)
    {
        settingsPanels->prefsScroll = std::clamp (settingsPanels->prefsScroll - kPanelScrollStep * scale * dy, 0.0f, std::max (0.0f, settingsPanels->prefsContentHeight));
        repaint();
        return;
    }

    // The pattern browser scrolls over its whole list, also the part no card covers.
    if (vertical && tool == PianoRollTool::stamp && stamp->stampPanelTab == 1 && stamp->patternBrowserListBounds.contains (stamp->toStampPanel (e.position)))
    {
        stamp->patternBrowserScroll = std::max (0.0f, stamp->patternBrowserScroll - kPanelScrollStep * scale * dy);
        repaint();
        return;
    }

    // The Tuning Snap list scrolls under the wheel, only over the list; its painter keeps the scroll
    // above the end.
    if (vertical && panelFlags.tuningSnapPanelOpen && settingsPanels->layoutTuningSnapPanel().tuningSnapListBounds.contains (e.position))
    {
        auto& scroll = getNoteToolState().tuningSnapScroll;
        scroll = std::max (0.0f, scroll - kPanelScrollStep * dy);
        repaint();
        return;
    }

    // While a take records, the wheel rides the expression sent with the live pitch.
    if (tool == PianoRollTool::perform && performTake->pitchPainting && performTake->performExpressionTarget != 0 && vertical)
    {
        performTake->performExpressionValue = std::clamp (performTake->performExpressionValue + kExpressionPerUnit * static_cast<double> (dy), 0.0, 1.0);
        repaint();
        return;
    }

    if (tool == PianoRollTool::stamp && vertical && ! e.mods.isAltDown())
    {
        // Only a whole step re-voices the held chord: smaller wheel events would retrigger it unchanged.
        // It sounds at the row now under the place the preview was last shown, which a scroll since
        // the last move may have changed.
        if (stamp->stampWheelMove (wheel, e.mods))
            stamp->revoiceChordPreview (RollCoordinateSteps { *this }.yToPitch (stamp->stampHoverPosition.y), true);
        repaint();
        return;
    }

    RollMouseHandlers { *this }.wheelNavigate (e, dx, dy, wheel.isSmooth);
}

void RollMouseHandlers::wheelNavigate (const juce::MouseEvent& e, float dx, float dy, bool trackpad)
{
    const float zoomDelta = std::abs (dx) < std::abs (dy) ? dy : -dx;
    const float keyColumn = static_cast<float> (roll.viewModel.keyColumnWidth);
    const float gridWidth = static_cast<float> (roll.getWidth()) - keyColumn;
    const float header = static_cast<float> (roll.viewModel.headerHeight);
    const float gridHeight = static_cast<float> (roll.getHeight()) - header;

    if (e.mods.isCtrlDown())
    {
        if (std::abs (zoomDelta) < kNoDelta)
            return;

        const float beats = static_cast<float> (roll.viewModel.timelineBeats);
        const float beatAtMouse = (e.position.x - keyColumn) / (gridWidth / (beats / roll.viewModel.horizontalZoom)) + roll.viewModel.scrollBeat;
        roll.viewModel.horizontalZoom = std::clamp (roll.viewModel.horizontalZoom * (1.0f + kZoomPerUnit * zoomDelta), kMinHorizontalZoom,
                                     std::max (beats, kMinTimelineZoomCeiling));
        roll.viewModel.timelineBeats = RollLayoutUpdates { roll }.updateTimelineLength();
        const float after = static_cast<float> (roll.viewModel.timelineBeats);
        const float f = std::clamp ((e.position.x - keyColumn) / gridWidth, 0.0f, 1.0f);
        roll.viewModel.scrollBeat = RollCoordinateSteps { roll }.clampScrollBeat (beatAtMouse - f * after / roll.viewModel.horizontalZoom, std::max (0.0f, after - after / roll.viewModel.horizontalZoom));
    }
    else if (e.mods.isAltDown())
    {
        if (std::abs (zoomDelta) < kNoDelta)
            return;

        const int key = RollCoordinateSteps { roll }.yToPitch (e.position.y);
        roll.viewModel.verticalZoom = std::clamp (roll.viewModel.verticalZoom * (1.0f + kZoomPerUnit * zoomDelta), kMinVerticalZoom, kMaxVerticalZoom);
        roll.viewModel.scrollKey = RollCoordinateSteps { roll }.clampScrollKey (127.0f - static_cast<float> (key)
                                    - (e.position.y - header) / gridHeight * static_cast<float> (PianoRollEditor::kNumKeys) / roll.viewModel.verticalZoom);
    }
    else if (e.mods.isShiftDown())
    {
        scrollBeatWithOverscroll (roll.viewModel.scrollBeat - RollCoordinateSteps { roll }.getVisibleBeats() * kShiftScrollFraction * dy);
    }
    else
    {
        const float speed = UserSettings::instance().trackpadScrollSpeed;
        const float px = trackpad ? trackpadDelta (dx, speed) : dx;
        const float py = trackpad ? trackpadDelta (dy, speed) : dy;
        const bool horizontal = std::abs (dx) > kNoDelta;

        if (horizontal)
            scrollBeatWithOverscroll (roll.viewModel.scrollBeat - RollCoordinateSteps { roll }.getVisibleBeats() * kPanScrollFraction * px);

        if (std::abs (dy) > kNoDelta)
        {
            const float rows = static_cast<float> (PianoRollEditor::kNumKeys) / roll.viewModel.verticalZoom;
            roll.viewModel.scrollKey = RollCoordinateSteps { roll }.clampScrollKey (roll.viewModel.scrollKey - rows * (horizontal ? kDiagonalRowScrollFraction : kRowScrollFraction) * py);
        }
    }

    roll.repaint();
}

void RollMouseHandlers::scrollBeatWithOverscroll (float newStart)
{
    const float visible = RollCoordinateSteps { roll }.getVisibleBeats();
    const float maxStart = std::max (static_cast<float> (roll.viewModel.timelineBeats) - visible, 0.0f);

    if (newStart > maxStart && newStart > roll.viewModel.scrollBeat)
    {
        const float base = std::max (maxStart, roll.viewModel.scrollBeat);
        roll.viewModel.scrollBeat = base + (newStart - base) * kOverscrollSpeed;
    }
    else
    {
        roll.viewModel.scrollBeat = std::max (newStart, 0.0f);
    }
}

void PianoRollEditor::mouseMagnify (const juce::MouseEvent& e, float scaleFactor)
{
    const float keyColumn = static_cast<float> (viewModel.keyColumnWidth);
    const float gridWidth = static_cast<float> (getWidth()) - keyColumn;
    const float header = static_cast<float> (viewModel.headerHeight);
    const float beats = static_cast<float> (viewModel.timelineBeats);

    const float beatAtMouse = (e.position.x - keyColumn) / (gridWidth / (beats / viewModel.horizontalZoom)) + viewModel.scrollBeat;
    viewModel.horizontalZoom = std::clamp (viewModel.horizontalZoom * scaleFactor, kMinHorizontalZoom, std::max (beats, kMinTimelineZoomCeiling));
    const float f = std::clamp ((e.position.x - keyColumn) / gridWidth, 0.0f, 1.0f);
    viewModel.scrollBeat = RollCoordinateSteps { *this }.clampScrollBeat (beatAtMouse - beats / viewModel.horizontalZoom * f, std::max (beats - beats / viewModel.horizontalZoom, 0.0f));

    const int key = std::clamp (RollCoordinateSteps { *this }.yToPitch (e.position.y), 0, kNumKeys - 1);
    viewModel.verticalZoom = std::clamp (viewModel.verticalZoom * scaleFactor, kMinVerticalZoom, kMaxVerticalZoom);
    const float rows = static_cast<float> (kNumKeys) / viewModel.verticalZoom;
    viewModel.scrollKey = RollCoordinateSteps { *this }.clampScrollKey (127.0f - static_cast<float> (key) - (e.position.y - header) / (static_cast<float> (getHeight()) - header) * rows);

    repaint();
}
