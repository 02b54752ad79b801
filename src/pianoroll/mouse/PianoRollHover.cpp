// Mouse handling: hover. Every move without a pressed button walks one chain of zones, first match
// wins: a zone sets the cursor and the status-bar hints (hoverHint for widgets, itemHint for grid
// items) and ends the move. The chain, in order: the zoom cursor's grace, the overlays that take the
// mouse first (the shortcut overlay's scroll bar, Scan Audio, Recording, the record badge, Set Pitch,
// the spectrogram's Scan panel), the navigation overview, the key column's resize grip, the LFO
// furniture (its own file); then the Design panels, the action toolbar with its flip and join
// fly-outs (which stay open a moment after the mouse leaves), the Export and Playback Settings
// panels and the synth-swap card, the tool buttons, the legend, the toolbar row, the cue markers,
// the corner buttons and the side panels (Help, Preferences, Camera, Link); then the grid with the
// current tool (loop marker, transform boxes, snap guides, each tool's cursor), and last the
// expression editor and what a Pencil press would grab. Also the roll's mouseExit.
#include "pianoroll/core/PianoRollEditor.h"
#include "pianoroll/mouse/RollMouseHandlers.h"

#include "model/CurveEvaluation.h"
#include "pianoroll/core/PianoRollToolHints.h"
#include "pianoroll/panels/PanelLayout.h"
#include "pianoroll/panels/SidePanelLayouts.h"
#include "pianoroll/stamps/StampPanelLayout.h"
#include "processor/GlimmerodeAudioProcessor.h"
#include "processor/InstanceLinkRegistry.h"
#include "settings/ShortcutRegistry.h"
#include "settings/UserSettings.h"
#include "pianoroll/paint/RollNavigationView.h"
#include "pianoroll/view/RollExpressionEditor.h"
#include "pianoroll/panels/RollSettingsPanels.h"
#include "pianoroll/mouse/RollLfoOverlay.h"
#include "pianoroll/panels/RollLinkPanel.h"
#include "pianoroll/panels/RollRecordingPanels.h"
#include "pianoroll/panels/RollNoteDesignPanel.h"
#include "pianoroll/panels/RollHelpOverlay.h"
#include "pianoroll/paint/RollToolbarState.h"
#include "pianoroll/mouse/RollPerformTake.h"
#include "pianoroll/mouse/RollHoverHints.h"
#include "pianoroll/core/RollTickState.h"
#include "pianoroll/panels/RollCursors.h"
#include "pianoroll/panels/RollCardBounds.h"
#include "pianoroll/paint/RollPaintOverlays.h"
#include "pianoroll/mouse/RollGesture.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include "pianoroll/core/RollCoordinateSteps.h"
#include "pianoroll/core/RollNoteQueries.h"
#include "pianoroll/mouse/RollHitTestSteps.h"
#include "pianoroll/paint/RollPaintCommands.h"
#include "pianoroll/view/RollExportSteps.h"
#include "pianoroll/core/RollSnapSteps.h"
#include "pianoroll/view/RollExpressionGeometry.h"

namespace
{
constexpr int kZoomCursorStillDistance = 3;   // px the mouse may move while the zoom cursor stays
constexpr float kScrollThumbReach = 4.0f;

template <typename Rectangles>
bool anyContains (const Rectangles& rectangles, juce::Point<float> point)
{
    return std::any_of (std::begin (rectangles), std::end (rectangles),
                        [point] (const juce::Rectangle<float>& r) { return r.contains (point); });
}

juce::MouseCursor handOrArrow (bool overControl)
{
    return overControl ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor;
}

constexpr float kOpenEnough = 0.99f, kClosedEnough = 0.01f;
const char* const kNothingSelected = "  |  (Select notes first)";
const char* const kFlipHorizontalHint = "Flip Horizontal  |  Reverse note order";
const char* const kFlipVerticalHint = "Flip Vertical  |  Mirror pitch (up/down)";

// The panels, the toolbar row and the legend.
constexpr float kCueReach = 10.0f;            // px either side of a cue's start
constexpr float kLegendWidth = 50.0f, kLegendRowHeight = 20.0f, kLegendRowGap = 2.0f, kLegendTop = 4.0f;

const char* const kLegendHints[] = { "Pitch - note pitch bend curve (semitones)", "MPE (X) - Pan / stereo position",
                                     "MPE (Y) - Slide / Timbre (CC74)", "MPE (Z) - Pressure / Aftertouch" };

// The tools over the grid.
constexpr float kLoopMarkerReach = 12.0f;
constexpr float kCurveEndNear = 8.0f, kCurveEndFar = 28.0f, kCurveEndRows = 0.7f;
const char* const kBezierHandleHint = "Drag to adjust bezier handle  |  Alt+Click point: reset handles";

juce::MouseCursor boxHandleCursor (int handle)
{
    if (handle == 8)
        return juce::MouseCursor::DraggingHandCursor;
    switch (handle % 4)
    {
        case 0:  return juce::MouseCursor::TopLeftCornerResizeCursor;
        case 2:  return juce::MouseCursor::TopRightCornerResizeCursor;
        case 1:  return juce::MouseCursor::UpDownResizeCursor;
        default: return juce::MouseCursor::LeftRightResizeCursor;
    }
}

// The expression editor and the Pencil.
constexpr float kResizeEdge = 5.0f;
constexpr float kHandleReach = 10.0f, kPointReach = 10.0f, kLanePointReach = 12.0f;
constexpr float kCurveReach = 12.0f, kLaneSegmentReach = 6.0f, kTouchingEnds = 3.0f;
const char* const kMirroredHandleHint = "Drag: mirrored handle  |  Alt+Drag: independent handle";
const char* const kMovePointHint = "Drag to move  |  Alt+Click: bezier handles  |  RClick: menu";

const std::vector<PitchPoint>& curveOfTab (const NoteData& note, int tab)
{
    return tab == 1 ? note.pressurePoints : tab == 2 ? note.slidePoints : note.panPoints;
}

float distanceToSegment (juce::Point<float> p, juce::Point<float> a, juce::Point<float> b)
{
    juce::Point<float> nearest;
    return juce::Line<float> (a, b).getDistanceFromPoint (p, nearest);
}

/** The Perform tool's band across the grid for `row`, with the antialiased edges around it. */
juce::Rectangle<int> performRowBand (PianoRollEditor& roll, int keyColumn, int row)
{
    return { keyColumn, static_cast<int> (RollCoordinateSteps { roll }.pitchToY (row) - 2.0f), roll.getWidth() - keyColumn,
             static_cast<int> (RollCoordinateSteps { roll }.getKeyHeight()) + 5 };
}

/** Room for the note-name pill drawn beside the pointer at `p`. */
juce::Rectangle<int> performRowLabel (juce::Point<int> p) { return { p.x + 8, p.y - 20, 220, 42 }; }

/** The Perform tool's row band and label follow the pointer over `row` at `at` (INT_MIN: none). The
    lit target repaints them where they were and where they go. */
void followPerformRow (PianoRollEditor& roll, RollHoverHints& hints, int keyColumn, int& storedRow, juce::Point<int>& storedPos, int row, juce::Point<int> at)
{
    storedRow = row;
    storedPos = at;
    if (row != INT_MIN)
        hints.light (RollHoverHints::Lit::performRow, at.toFloat(), performRowBand (roll, keyColumn, row), performRowLabel (at));
}
} // namespace

void RollMouseHandlers::followPerformRowAt (juce::Point<int> at)
{
    // The band marks the row under the pointer wherever it is on the grid, right of the keys, over
    // the buttons that lie in the grid's corner as much as over the rows themselves.
    if (roll.tool != PianoRollTool::perform || at.x < roll.viewModel.keyColumnWidth
        || at.y < RollCoordinateSteps { roll }.getGridArea().getY())
        return;
    followPerformRow (roll, *roll.hoverHints, roll.viewModel.keyColumnWidth, roll.performTake->performHoverRow, roll.performTake->performHoverPos,
                      RollCoordinateSteps { roll }.yToPitch (static_cast<float> (at.y)), at);
}

void RollHoverHints::light (Lit what, juce::Point<float> at, juce::Rectangle<float> area, int control)
{
    // Two pixels more for the antialiased edges of what is drawn there.
    nextLit = { what, control, { area.getSmallestIntegerContainer().expanded (2), {} }, at };
}

void RollHoverHints::light (Lit what, juce::Point<float> at, juce::Rectangle<int> first, juce::Rectangle<int> second)
{
    nextLit = { what, -1, { first, second }, at };
}

void RollHoverHints::commitLit()
{
    const auto before = std::exchange (lit, std::exchange (nextLit, {}));
    if (before.looksLike (lit))
        return;

    for (size_t i = 0; i < lit.areas.size(); ++i)
        for (const auto& area : { before.areas[i], lit.areas[i] })
            if (! area.isEmpty())
                roll.repaint (area);
}

void PianoRollEditor::mouseMove (const juce::MouseEvent& e)
{
    const juce::Point<float> mouse (static_cast<float> (e.x), static_cast<float> (e.y));
    hoverHints->lastMousePosition = e.position;

    // While the zoom cursor shows, a small move changes nothing at all.
    if (hoverHints->hoverSuppressUntilMs != 0)
    {
        if (e.getPosition().getDistanceFrom (hoverHints->hoverSuppressPoint) <= kZoomCursorStillDistance)
            return;

        hoverHints->hoverSuppressUntilMs = 0;
    }

    // Whichever stage below takes the move names what it lit; what was lit before and is not lit
    // again goes out when the move is done.
    struct CommitLitWhenDone
    {
        RollHoverHints& hints;
        ~CommitLitWhenDone() { hints.commitLit(); }
    } const commitLitWhenDone { *hoverHints };

    // The loop end marker and the trigger cues' markers stand in the header; their zones come later in
    // the chain, so the navigation's hand over the ruler row leaves them alone.
    const auto inHeaderBand = [this] (juce::Point<float> at)
    { return at.y >= static_cast<float> (viewModel.toolbarHeight) && at.y < static_cast<float> (viewModel.headerHeight); };
    // The loop end's flag stands in the ruler row; the docked overview strip above it keeps its own
    // hover (its scroll buttons and view box) where the loop end lies under it.
    const auto inRulerRow = [this] (juce::Point<float> at)
    { return at.y >= static_cast<float> (viewModel.headerHeight - viewModel.rulerHeight) && at.y < static_cast<float> (viewModel.headerHeight); };
    const auto overLoopMarkerAt = [this, &inRulerRow] (juce::Point<float> at)
    { return inRulerRow (at) && std::abs (at.x - beatToX (playbackState.loopMarkerGhosted ? RollNoteQueries { *this }.getContentEndBeat() : getLoopEndBeat())) < kLoopMarkerReach; };
    const auto cueMarkerAt = [this, &inHeaderBand] (juce::Point<float> at)
    {
        if (playbackState.playbackMode != 1 || processor == nullptr || ! inHeaderBand (at) || at.x < static_cast<float> (viewModel.keyColumnWidth))
            return -1;
        const auto& cues = processor->getTriggerCues();
        for (size_t i = 0; i < cues.size(); ++i)
            if (std::abs (beatToX (cues[i].startBeat) - at.x) <= kCueReach)
                return static_cast<int> (i);
        return -1;
    };

    // The tools show their cursors and guides over the note grid, the key column beside it and the
    // ruler above it; the corner above the keys and the strips below the grid keep the arrow.
    const auto overToolArea = [this, &inHeaderBand] (juce::Point<float> at)
    {
        const auto grid = RollCoordinateSteps { *this }.getGridArea().toFloat();
        const bool besideGrid = at.x < grid.getX() ? at.x >= 0.0f && at.y >= grid.getY() && at.y < grid.getBottom()
                                                   : inHeaderBand (at) && at.x < grid.getRight();
        return grid.contains (at) || besideGrid;
    };

    // The marker's highlight goes as soon as the mouse leaves it, whichever zone takes the move.
    const bool overLoopMarker = overLoopMarkerAt (e.position);
    if (! overLoopMarker && playbackState.loopMarkerHovered)
    {
        playbackState.loopMarkerHovered = false;
        repaint();
    }

    if (panelFlags.shortcutOverlayOpen && ! cardBounds->panelScrollThumb.isEmpty())
    {
        const bool hovered = cardBounds->panelScrollThumb.expanded (kScrollThumbReach).contains (mouse);

        if (hovered != hoverHints->panelScrollHovered)
        {
            hoverHints->panelScrollHovered = hovered;
            repaint();
        }

        if (hovered)
        {
            setMouseCursor (juce::MouseCursor::PointingHandCursor);
            return;
        }
    }

    // An open Scan Audio panel takes every move: nothing behind it gets hover.
    if (panelFlags.scanAudioPanelOpen)
    {
        setMouseCursor (handOrArrow (anyContains (cardBounds->scanAudioButtonBounds, RollMouseHandlers { *this }.panelFit (RollPanel::scanAudio).toPanel (mouse))));
        return;
    }

    // A zone of a panel answers only where no panel painted after it lies over the pointer.
    const RollMouseHandlers panels { *this };

    // While the mouse stays over the Recording panel only the panel's hover changes, and repainting
    // the whole roll under it costs a frame with a big sketch. The move that enters the panel may end
    // a hover elsewhere on the roll, and the one that leaves it un-hovers the panel's controls.
    const auto recordingPanelArea = panels.panelFit (RollPanel::recording).shown (recordingPanels->recordingPanelBounds).getSmallestIntegerContainer().expanded (2);

    // A panel shrunk into a small roll is lit where the pointer lies on the panel as laid out.
    if (const auto inRecording = panels.panelFit (RollPanel::recording).toPanel (mouse);
        panelFlags.recordingPanelOpen && recordingPanels->recordingPanelBounds.contains (inRecording) && ! panels.panelCoveredAt (RollPanel::recording, mouse))
    {
        hoverHints->light (RollHoverHints::Lit::recordingPanel, inRecording, recordingPanels->recordingPanelBounds);
        setMouseCursor (handOrArrow (anyContains (recordingPanels->recordingPanelControlBounds, inRecording)));

        if (recordingPanels->mouseInsideRecordingPanel)
            repaint (recordingPanelArea);
        else
            repaint();

        recordingPanels->mouseInsideRecordingPanel = true;
        return;
    }

    if (std::exchange (recordingPanels->mouseInsideRecordingPanel, false) && panelFlags.recordingPanelOpen)
        repaint (recordingPanelArea);

    const bool overRecordBadge = cardBounds->recArmedBounds.contains (mouse);

    if ((overRecordBadge || (panelFlags.ccRecordPanelOpen && recordingPanels->ccRecordPanelBounds.contains (mouse)))
        && ! panels.panelCoveredAt (RollPanel::controllerRecord, mouse))
    {
        if (! overRecordBadge)
            hoverHints->light (RollHoverHints::Lit::ccRecordPanel, mouse, recordingPanels->ccRecordPanelBounds);
        setMouseCursor (juce::MouseCursor::PointingHandCursor);
        hoverHints->itemHint = overRecordBadge ? "Click: what gets recorded  |  Right-click: capture + reduction settings"
                                   : "Click a row to arm or disarm it";
        repaint();
        return;
    }

    hoverHints->itemHint.clear();

    // The panels below stand in the chain in a fixed order, but where two lie over each other the
    // one drawn on top takes the move, as it takes the press.
    const auto hoverButtonPanelOnTop = [this, &e] (RollPanel panel)
    {
        if (panel == RollPanel::playbackSettings)
            settingsPanels->hoverButtonPanel (settingsPanels->layoutPlaybackSettingsPanel(), RollHoverHints::Lit::playbackSettingsPanel, e.position);
        else
            settingsPanels->hoverButtonPanel (settingsPanels->layoutStretchPanel(), RollHoverHints::Lit::stretchPanel, e.position);
    };
    if (const auto top = panels.topPanelAt (mouse); top == RollPanel::playbackSettings || top == RollPanel::stretch)
    {
        hoverButtonPanelOnTop (top);
        return;
    }
    if (panels.topPanelAt (mouse) == RollPanel::preferences && settingsPanels->hoverSettingsPanel (e))
        return;

    if (panelFlags.setPitchPanelOpen)
    {
        const auto inPanel = panels.panelFit (RollPanel::setPitch).toPanel (mouse);
        hoverHints->light (RollHoverHints::Lit::setPitchPanel, inPanel, settingsPanels->layoutSetPitchPanel().panel);
        setMouseCursor (handOrArrow (anyContains (cardBounds->setPitchControlBounds, inPanel)));
        repaint();
        return;
    }

    // The modal MPE Expression Defaults and Tuning Snap panels cover the whole roll: nothing behind
    // them gets hover. Their painters light the control under the pointer.
    if (panelFlags.mpeDefaultsOpen && ! panels.panelCoveredAt (RollPanel::mpeDefaults, mouse))
    {
        const auto l = recordingPanels->layoutMpeDefaultsPanel();
        const auto inPanel = panels.panelFit (RollPanel::mpeDefaults).toPanel (mouse);
        const bool overClose = l.close.contains (inPanel);
        const bool overControl = overClose || anyContains (l.modeChoices, inPanel) || (noteLook.mpeDefaultsMode == 1 && anyContains (l.sliders, inPanel));
        if (overClose)
            hoverHints->light (RollHoverHints::Lit::mpeDefaultsPanel, inPanel, l.close, 0);
        setMouseCursor (handOrArrow (overControl));
        return;
    }

    if (panelFlags.tuningSnapPanelOpen)
    {
        const auto l = settingsPanels->layoutTuningSnapPanel();
        const std::initializer_list<juce::Rectangle<float>> buttons { l.tuningSnapCloseBounds, l.tuningSnapEnableBounds, l.tuningSnapBassBounds, l.tuningSnapScaleKeyBounds };
        int control = PanelLayout::indexContaining (l.tuningSnapRowBounds, mouse);
        if (control < 0)
            if (const auto b = std::find_if (buttons.begin(), buttons.end(), [mouse] (const auto& r) { return r.contains (mouse); }); b != buttons.end())
                control = 1000 + static_cast<int> (b - buttons.begin());
        hoverHints->light (RollHoverHints::Lit::tuningSnapPanel, mouse, l.tuningSnapPanelBounds, control);
        setMouseCursor (handOrArrow (control >= 0));
        return;
    }

    // A locked spectrogram panel lets the mouse through to what lies below it.
    if (! cardBounds->scanPanelBounds.isEmpty() && ! panelFlags.spectrogramPanelLocked && cardBounds->scanPanelBounds.contains (mouse)
        && ! panels.panelCoveredAt (RollPanel::spectrogram, mouse))
    {
        hoverHints->light (RollHoverHints::Lit::spectrogramPanel, mouse, cardBounds->scanPanelBounds);
        setMouseCursor (handOrArrow (anyContains (cardBounds->scanPanelControlBounds, mouse)));

        if (anyContains (cardBounds->scanPanelOctaveBounds, mouse))
            hoverHints->hoverHint = "Octave  |  Shifts the display only - playback and your notes are untouched";
        else if (cardBounds->scanPanelOverlayToggleBounds.contains (mouse))
            hoverHints->hoverHint = "Overlay notes  |  Draw the heatmap over your notes instead of under them";
        else
            hoverHints->hoverHint = "Scan  |  Right-click: hide settings or lock the panel";

        repaint();
        return;
    }

    // The overview's frame comes after the panels that float over it.
    if (! panelFlags.designPanelOpen && ! overLoopMarker && cueMarkerAt (e.position) < 0 && navigation->navigationMouseMove (e))
        return;

    if (RollCoordinateSteps { *this }.isOnKeyColumnEdge (mouse.x, mouse.y) || gesture->keyColumnResizing)
    {
        setMouseCursor (juce::MouseCursor::LeftRightResizeCursor);
        hoverHints->hoverHint = "Drag: resize key column  |  Double-click: auto-fit";
        return;
    }

    if (RollMouseHandlers { *this }.hoverLfoFurniture (e))
        return;

    // The cards between the action toolbar and the tool buttons take the move while they are shown.
    const auto hoverCardsBeforeTools = [&]
    {
        // The Export panel takes every move while it is open.
        if (RollExportSteps { *this }.exportPanelMouseMove (e))
            return true;

        if (panelFlags.playbackSettingsPanelOpen || panelFlags.stretchPanelOpen)
        {
            hoverButtonPanelOnTop (panelFlags.playbackSettingsPanelOpen ? RollPanel::playbackSettings : RollPanel::stretch);
            return true;
        }

        if (panelFlags.synthSwapDialogOpen)
        {
            setMouseCursor (handOrArrow (cardBounds->swapConfirmBounds.contains (mouse) || cardBounds->swapCancelBounds.contains (mouse)));
            return true;
        }

        return false;
    };

    // The Design panels, the action toolbar with its flip and join fly-outs, then the tool buttons.
    const auto hoverToolbars = [&]
    {
        if (panelFlags.designPanelOpen)
        {
            designPanel->designPanelMouseMove (e.position);
            return true;
        }
        if (panelFlags.noteDesignOpen)
        {
            noteDesignPanel->noteDesignHover = e.position;
            repaint();
            return true;
        }

        const double now = rollClockMs();
        const bool nothingSelected = noteSelection.primaryNoteId < 0 && noteSelection.selectedNoteIds.empty();
        const auto withSelectionNote = [nothingSelected] (juce::String hint) { return nothingSelected ? hint + kNothingSelected : hint; };

        int button = -1;
        for (int i = 0; i < kNumActionButtons && button < 0; ++i)
            if (! toolbarState->actionButtonBounds[(size_t) i].isEmpty() && toolbarState->actionButtonBounds[(size_t) i].contains (mouse))
                button = i;

        if (button != toolbarState->hoveredActionButton)
        {
            toolbarState->hoveredActionButton = button;
            toolbarState->actionToolbarHoverLevel = button >= 0 ? 1.0f : 0.5f;
            repaint();
        }

        if (button >= 0)
        {
            toolbarState->joinFlyout.setHovered (button == 3, now);
            hoverHints->hoverHint = withSelectionNote (actionButtonHints[(size_t) button]);
            setMouseCursor (juce::MouseCursor::PointingHandCursor);
            return true;
        }

        const bool overFlipButton = toolbarState->flipButtonBounds.contains (mouse), overFlipFlyout = toolbarState->flipFlyoutBounds.contains (mouse);
        toolbarState->flipFlyout.setHovered (overFlipButton || overFlipFlyout, now);
        if (toolbarState->flipFlyout.leavePending)
        {
            if (now - toolbarState->flipFlyout.leaveTimeMs > FlyoutAnimation::kStayOpenMs)
                toolbarState->flipFlyout.hovered = toolbarState->flipFlyout.leavePending = false;
            else
                repaint();
        }

        if (toolbarState->flipFlyout.hovered)
        {
            // Over the fly-out the other flip is offered; during the grace the button's own text stays.
            const bool vertical = toolbarState->flipVerticalMode != overFlipFlyout;
            hoverHints->hoverHint = withSelectionNote (vertical ? kFlipVerticalHint : kFlipHorizontalHint);
            setMouseCursor (juce::MouseCursor::PointingHandCursor);
            if (toolbarState->flipFlyout.progress < kOpenEnough)
                repaint();
            return true;
        }

        if (toolbarState->flipFlyout.progress > kClosedEnough)
            repaint();

        if (toolbarState->joinFlyoutBounds.contains (mouse))
        {
            toolbarState->joinFlyout.setHovered (true, now);
            hoverHints->hoverHint = "Join length: " + joinLengthName (*this) + "  |  Arrows step it; the Join panel has the full ladder";
            setMouseCursor (juce::MouseCursor::PointingHandCursor);
            if (toolbarState->joinFlyout.progress < kOpenEnough)
                repaint();
            return true;
        }

        toolbarState->joinFlyout.setHovered (false, now);
        if (toolbarState->joinFlyout.leavePending)
        {
            if (now - toolbarState->joinFlyout.leaveTimeMs > FlyoutAnimation::kStayOpenMs)
                toolbarState->joinFlyout.hovered = toolbarState->joinFlyout.leavePending = false;
            repaint();
        }

        const bool overToggle = ! toolbarState->actionToolbarToggleBounds.isEmpty() && toolbarState->actionToolbarToggleBounds.contains (mouse);
        if (overToggle != toolbarState->actionToolbarToggleHovered)
        {
            toolbarState->actionToolbarToggleHovered = overToggle;
            repaint();
        }
        if (overToggle)
        {
            if (toolbarState->actionToolbarCollapsed)
                hoverHints->hoverHint = "Expand toolbar  |  Show RAMP / LFO / STRUM / JOIN / CHOP / UNISON";
            else if (toolbarState->actionToolbarFoldedFrom >= 0)
                hoverHints->hoverHint = "More actions  |  " + foldedActionNames (toolbarState->actionToolbarFoldedFrom) + "  |  Collapse toolbar";
            else
                hoverHints->hoverHint = "Collapse toolbar  |  Hide action buttons";
            setMouseCursor (juce::MouseCursor::PointingHandCursor);
            return true;
        }

        if (hoverCardsBeforeTools())
            return true;

        hoverHints->hoverHint.clear();

        const auto row = RollPaintCommands { *this }.getToolButtonRow();
        for (int i = 0; i < ToolButtonRow::numButtons; ++i)
        {
            if (! row.button (i).contains (mouse))
                continue;

            hoverHints->hoverHint = toolHint (static_cast<PianoRollTool> (i), ToolHintPlace::toolButton, { stamp->stampChordFamily, stamp->getCurrentChord().name });
            setMouseCursor (juce::MouseCursor::PointingHandCursor);
            return true;
        }

        return false;
    };

    // The open Link panel answers over its controls only, and only once another instance is listed;
    // elsewhere on the card the roll behind it goes on.
    const auto hoverLinkPanel = [&]
    {
        if (processor == nullptr || ! panelFlags.linkPanelOpen || InstanceLinkRegistry::instance().countOtherInstances (processor) <= 0)
            return false;

        const auto l = linkPanelState->layoutLinkPanel();
        if (l.close.contains (mouse))
        {
            setMouseCursor (juce::MouseCursor::PointingHandCursor);
            return true;
        }
        for (const auto& row : l.linkRows)
        {
            if (row.eyeHand.contains (mouse))
            {
                setMouseCursor (juce::MouseCursor::PointingHandCursor);
                return true;
            }
            if (row.preview.withHeight (44.0f).contains (mouse))
            {
                setMouseCursor (juce::MouseCursor::DraggingHandCursor);
                return true;
            }
        }
        return false;
    };

    // The legend, the toolbar row, the cue markers, the corner buttons and the side panels.
    const auto hoverToolbarRowAndPanels = [&]
    {
        const float s = UserSettings::getUiScaleFactor (UserSettings::instance());
        const float x = mouse.x, y = mouse.y;
        const auto tools = RollPaintCommands { *this }.getToolButtonRow();
        const float toolsRight = tools.x0 + static_cast<float> (ToolButtonRow::numButtons) * (tools.buttonWidth + ToolButtonRow::gap);
        const bool onToolBand = y >= tools.y && y < tools.y + tools.height;

        // The legend only names what a colour stands for; the chain goes on.
        if (hoverHints->hoverHint.isEmpty())
        {
            const float legendRight = toolsRight, legendLeft = legendRight - kLegendWidth * s;
            for (int j = 0; j < 4; ++j)
            {
                const float top = static_cast<float> (viewModel.headerHeight) + kLegendTop + (kLegendRowHeight * s + kLegendRowGap) * static_cast<float> (j);
                if (x >= legendLeft && x < legendRight && y >= top && y < top + kLegendRowHeight * s)
                    hoverHints->hoverHint = kLegendHints[j];
            }
        }

        if (hoverHints->hoverHint.isEmpty() && y >= 0.0f && y < static_cast<float> (viewModel.toolbarHeight)
            && ! (x >= tools.x0 && x <= static_cast<float> (getWidth()) - 6.0f && onToolBand))
        {
            hoverHints->hoverHint = RollPaintCommands { *this }.toolbarHintAt (mouse);
            setMouseCursor (handOrArrow (hoverHints->hoverHint.isNotEmpty()));
            return true;
        }

        if (const int cue = cueMarkerAt (mouse); cue >= 0)
        {
            hoverHints->hoverHint = "Cue " + juce::String (cue + 1) + "  |  Click to select, drag to move start point";
            setMouseCursor (juce::MouseCursor::PointingHandCursor);
            return true;
        }

        const auto hand = [this, &e]
        {
            RollMouseHandlers { *this }.followPerformRowAt (e.getPosition());
            setMouseCursor (juce::MouseCursor::PointingHandCursor);
            return true;
        };

        if (x >= tools.x0 && x <= toolsRight && onToolBand)
            return hand();

        // The Link and Help buttons at the grid's corner, shown while the Help panel is closed.
        if (! panelFlags.helpPanelOpen && (cardBounds->helpButtonBounds.contains (mouse) || cardBounds->linkButtonBounds.contains (mouse)))
            return hand();

        if (panelFlags.shortcutOverlayOpen && ! helpOverlay->captureActive && settingsPanels->layoutShortcutOverlay().customize.contains (mouse))
            return hand();

        const auto grid = RollCoordinateSteps { *this }.getGridArea().toFloat();
        const juce::Rectangle<float> shortcutButton (grid.getX() + 6.0f * s, grid.getBottom() - 25.0f * s, 18.0f * s, 20.0f * s);
        if (shortcutButton.contains (mouse) || cardBounds->keyboardBannerBounds.contains (mouse))
            return hand();

        if (settingsPanels->hoverSettingsPanel (e))
            return true;

        return hoverLinkPanel();
    };

    // The open expression editor's tabs light under the pointer, whichever tool is current.
    const auto lightExpressionTab = [this] (juce::Point<float> at)
    {
        const float stripTop = static_cast<float> (RollCoordinateSteps { *this }.getGridArea().getBottom());
        if (! expressionPanel.expressionPanelOpen || at.y < stripTop || at.y >= stripTop + expressionPanel.expressionStripHeight)
            return;
        const auto bar = RollExpressionGeometry { *this }.layoutExpressionBar();
        if (const int tab = PanelLayout::indexContaining (bar.tabs, at); tab >= 0)
            hoverHints->light (RollHoverHints::Lit::expressionBar, at, bar.tabs[(size_t) tab], tab);
    };

    // Over the grid with the current tool; the Pencil and the Camera go on to the last stage.
    const auto hoverGridTools = [&]
    {
        const auto at = e.position;
        const float x = at.x, y = at.y;
        const bool inRuler = y >= static_cast<float> (viewModel.toolbarHeight) && y < static_cast<float> (viewModel.headerHeight);

        if (tool == PianoRollTool::stamp)
        {
            stamp->stampHoverPosition = at;
            stamp->revoiceChordPreview (RollCoordinateSteps { *this }.yToPitch (y), false);
            repaint();   // the chord or pattern ghost follows the mouse
        }

        if (overLoopMarkerAt (at))
        {
            if (! playbackState.loopMarkerHovered)
            {
                playbackState.loopMarkerHovered = true;
                repaint();
            }
            setMouseCursor (juce::MouseCursor::PointingHandCursor);
            const char* const hint = playbackState.loopMarkerGhosted ? "Loop Marker (Disabled)  |  Left-click or drag to enable  \xc2\xb7  Right-click to toggle"
                                     : (playbackState.loopEndManual && playbackState.loopEndBeat > 0.0) ? "Loop End (Manual)  |  Drag to move  \xc2\xb7  Right-click to disable"
                                                                            : "Loop End (Auto)  |  Drag to set manual position  \xc2\xb7  Right-click to disable";
            hoverHints->hoverHint = juce::String (juce::CharPointer_UTF8 (hint));
            return true;
        }

        if (inRuler && x >= static_cast<float> (viewModel.keyColumnWidth))
            setMouseCursor (juce::MouseCursor::PointingHandCursor);

        // The Pencil's note box answers after a box selection, exactly when a press would grab it.
        if (tool == PianoRollTool::select || (tool == PianoRollTool::pencil && gesture->transformBoxVisible))
        {
            if (RollHitTestSteps { *this }.hitTestNoteBoxHandle (x, y) >= 0)
            {
                setMouseCursor (juce::MouseCursor::PointingHandCursor);
                repaint();
                return true;
            }
        }

        if (const int handle = RollHitTestSteps { *this }.hitTestPointBoxHandle (x, y); handle >= 0)
        {
            setMouseCursor (boxHandleCursor (handle));
            hoverHints->itemHint = handle == 8 ? "Drag to move selected points" : "Drag to scale selected points";
            return true;
        }

        const float kh = RollCoordinateSteps { *this }.getKeyHeight();
        const auto rowCentreY = [this, kh, y] { return RollCoordinateSteps { *this }.pitchToY (RollCoordinateSteps { *this }.yToPitch (y)) + kh / 2.0f; };
        const bool inToolArea = overToolArea (at);

        if (tool == PianoRollTool::point && inToolArea)
        {
            setMouseCursor (cursors->pointCursor);

            // A press takes the end badge the mouse is over: keep it current here as the Pencil does,
            // or a badge left behind would be pressed wherever the next click lands.
            const int badge = RollMouseHandlers { *this }.hitTestNoteEndBadge (x, y);
            if ((badge >= 0) != hoverHints->noteEndBadgeHovered || (badge >= 0 && badge != hoverHints->hoveredEndBadgeNote))
            {
                hoverHints->noteEndBadgeHovered = badge >= 0;
                hoverHints->hoveredEndBadgeNote = badge;
                repaint();
            }

            int curveEnd = -1;
            for (const auto& note : localNotes)
            {
                if (note.pitchPoints.empty())
                    continue;
                const auto geo = RollNoteQueries { *this }.getNoteGeometry (note);
                const auto last = RollNoteQueries::pitchPointPosition (geo, note.pitchPoints.back().time, note.pitchPoints.back().value);
                if (last.x >= x - kCurveEndFar && last.x <= x - kCurveEndNear && std::abs (last.y - y) <= kCurveEndRows * kh)
                {
                    curveEnd = note.id;
                    break;
                }
            }

            if (curveEnd != hoverHints->hoveredCurveEndNote)
            {
                hoverHints->hoveredCurveEndNote = curveEnd;
                repaint();
            }

            if (curveEnd >= 0)
                setMouseCursor (cursors->grabCursor);
            else if (RollMouseHandlers { *this }.hitTestFirstPitchPointHandle (x, y).noteId >= 0)
            {
                setMouseCursor (juce::MouseCursor::PointingHandCursor);
                hoverHints->itemHint = kBezierHandleHint;
            }
            else if (RollHitTestSteps { *this }.hitTestNote (x, y, false, false) >= 0)
                setMouseCursor (cursors->grabCursor);

            const bool ctrl = e.mods.isCtrlDown(), alt = e.mods.isAltDown();
            const float guide = ctrl ? beatToX (RollSnapSteps { *this }.snapBeat (RollCoordinateSteps { *this }.xToBeat (x), false)) : x;
            paintOverlays->snapGuideVisible = alt || ctrl;
            if (paintOverlays->snapGuideVisible)
            {
                paintOverlays->snapGuideX = guide;
                paintOverlays->snapGuideY = alt ? rowCentreY() : y;
                repaint();
            }
            return true;
        }

        if (paintOverlays->snapGuideVisible)
        {
            paintOverlays->snapGuideVisible = false;
            repaint();
        }

        if (panelFlags.saveAsPatternOpen)
        {
            const auto card = stamp->saveAsPatternPanelArea();
            const auto nameField = stamp->saveAsPatternFit().shown ({ card.getX() + 20.0f, card.getY() + 128.0f, 280.0f, 24.0f });
            const bool overTag = std::any_of (stamp->saveAsPatternTagBounds.begin(), stamp->saveAsPatternTagBounds.end(),
                                              [at] (const auto& tag) { return tag.first.contains (at); });
            if (nameField.contains (at))
                setMouseCursor (juce::MouseCursor::IBeamCursor);
            else if (overTag || stamp->saveAsPatternAddTagBounds.contains (at) || stamp->saveAsPatternCancelBounds.contains (at)
                     || stamp->saveAsPatternSaveBounds.contains (at))
                setMouseCursor (juce::MouseCursor::PointingHandCursor);
            else
                setMouseCursor (juce::MouseCursor::NormalCursor);
            return true;
        }

        if (tool == PianoRollTool::pencil || tool == PianoRollTool::camera)
            return false;

        // The stamp panel may reach over the grid's edge; its zones count wherever it lies.
        if (! inToolArea && ! (tool == PianoRollTool::stamp && stamp->stampPanelBounds.contains (at)))
        {
            lightExpressionTab (at);
            setMouseCursor (juce::MouseCursor::NormalCursor);
            return true;
        }

        const auto overNote = [this, x, y] { return RollHitTestSteps { *this }.hitTestNote (x, y, false, false) >= 0; };

        switch (tool)
        {
            case PianoRollTool::select:
            {
                const int id = RollHitTestSteps { *this }.hitTestNote (x, y, false, false);
                setMouseCursor (id >= 0 && ! noteSelection.selectedNoteIds.empty() && RollNoteQueries { *this }.isNoteSelected (id) ? cursors->grabCursor : cursors->selectCursor);
                return true;
            }
            case PianoRollTool::cut:
            {
                setMouseCursor (cursors->cutCursor);
                const bool alt = e.mods.isAltDown(), shift = e.mods.isShiftDown();
                paintOverlays->snapGuideVisible = shift || ! alt;
                if (paintOverlays->snapGuideVisible)
                {
                    paintOverlays->snapGuideX = alt ? x : beatToX (RollSnapSteps { *this }.snapBeat (RollCoordinateSteps { *this }.xToBeat (x), false));
                    paintOverlays->snapGuideY = shift ? rowCentreY() : y;
                    repaint();
                }
                return true;
            }
            case PianoRollTool::brush:
                setMouseCursor (overNote() ? cursors->grabCursor : cursors->brushCursor);
                return true;
            case PianoRollTool::stamp:
            {
                const auto l = stamp->layoutStampPanel();
                // A panel shrunk into a short roll is lit where the pointer lies on it as laid out.
                if (const auto onPanel = stamp->stampPanelFit (l.panel).toPanel (at); stamp->stampPanelBounds.contains (at) && l.panel.contains (onPanel))
                {
                    if (stamp->stampPanelTab == 1)
                    {
                        const int button = stamp->patternOpenFolderBounds.contains (onPanel) ? 0 : stamp->patternRescanBounds.contains (onPanel) ? 1 : -1;
                        if (button >= 0)
                            hoverHints->light (RollHoverHints::Lit::stampPatternButtons, onPanel, button == 0 ? stamp->patternOpenFolderBounds : stamp->patternRescanBounds, button);
                    }
                    const bool overPattern = stamp->stampPanelTab == 1
                                          && (std::any_of (stamp->patternCardBounds.begin(), stamp->patternCardBounds.end(),
                                                           [onPanel] (const auto& card) { return card.first.contains (onPanel); })
                                              || std::any_of (stamp->patternTagChipBounds.begin(), stamp->patternTagChipBounds.end(),
                                                              [onPanel] (const auto& chip) { return chip.first.contains (onPanel); })
                                              || stamp->patternOpenFolderBounds.contains (onPanel) || stamp->patternRescanBounds.contains (onPanel));
                    const bool overControl = overPattern || l.chordsTab.contains (onPanel) || l.patternsTab.contains (onPanel)
                                          || anyContains (l.familyTabs, onPanel) || anyContains (l.chordChips, onPanel)
                                          || l.createButton.contains (onPanel) || anyContains (l.inversionChips, onPanel)
                                          || l.arpSwitch.contains (onPanel) || l.bassSwitch.contains (onPanel)
                                          || l.includeBassSwitch.contains (onPanel) || anyContains (l.rateChips, onPanel)
                                          || anyContains (l.feelChips, onPanel) || anyContains (l.directionChips, onPanel)
                                          || l.gateTrack.contains (onPanel);
                    setMouseCursor (l.grip.contains (onPanel) ? juce::MouseCursor::DraggingHandCursor
                                    : overControl               ? juce::MouseCursor::PointingHandCursor
                                                                : juce::MouseCursor::NormalCursor);
                    return true;
                }
                setMouseCursor (overNote() ? cursors->grabCursor : cursors->stampCursor);
                return true;
            }
            case PianoRollTool::perform:
            {
                const auto& b = performTake->performPanelBounds;
                const bool overButton = b.toggle.contains (at) || anyContains (b.modeButtons, at) || b.pitchSlider.contains (at)
                                     || b.expressionSlider.contains (at) || b.captureLfosToggle.contains (at);
                setMouseCursor (overButton ? juce::MouseCursor (juce::MouseCursor::PointingHandCursor) : cursors->performCursor);
                followPerformRow (*this, *hoverHints, viewModel.keyColumnWidth, performTake->performHoverRow, performTake->performHoverPos,
                                 RollCoordinateSteps { *this }.yToPitch (y), e.getPosition());
                return true;
            }
            case PianoRollTool::point:      // took the move above
            case PianoRollTool::pencil:
            case PianoRollTool::camera:
            default:
                return false;
        }
    };

    // The last stage: the expression editor, then what a Pencil press would grab.
    // Only the primary note's curve takes a new point or a bend, so only it promises them.
    const auto hoverExpressionCurveOf = [this] (const NoteData& note, juce::Point<float> at, bool offersSegment)
    {
        const float noteX = beatToX (note.startBeat);
        const float noteW = RollCoordinateSteps { *this }.getPixelsPerBeat() * static_cast<float> (note.lengthBeats);
        if (noteW < 1.0f)
            return false;

        const auto body = RollExpressionGeometry { *this }.getExpressionPanelBounds();
        const auto& points = curveOfTab (note, expressionPanel.expressionTab);
        const auto hit = [this] (const char* hint)
        {
            setMouseCursor (cursors->grabCursor);
            hoverHints->itemHint = hint;
            repaint();
            return true;
        };

        for (const auto& point : points)
            if (at.getDistanceFrom ({ noteX + static_cast<float> (point.time) * noteW, RollExpressionGeometry { *this }.expressionValueToY (point.value, body) }) <= kPointReach)
                return hit (kMovePointHint);

        if (offersSegment && points.size() >= 2 && at.x >= noteX && at.x <= noteX + noteW)
        {
            const double u = std::clamp (static_cast<double> ((at.x - noteX) / noteW), 0.0, 1.0);
            if (std::abs (RollExpressionGeometry { *this }.expressionValueToY (expressionCurveValueAt (points, u), body) - at.y) <= kCurveReach)
                return hit ("Segment  |  Alt+Drag: Bend curve  |  Click: Add point");
        }
        return false;
    };
    const auto hoverExpressionEditor = [&] (juce::Point<float> at)
    {
        const float stripTop = static_cast<float> (RollCoordinateSteps { *this }.getGridArea().getBottom());
        const float stripBottom = stripTop + expressionPanel.expressionStripHeight;
        const bool open = expressionPanel.expressionPanelOpen;
        const NoteData* primary = RollNoteQueries { *this }.findLocalNote (noteSelection.primaryNoteId);
        const auto hand = [this] (const juce::String& hint)
        {
            setMouseCursor (juce::MouseCursor::PointingHandCursor);
            hoverHints->itemHint = hint;
            repaint();
            return true;
        };

        if (open && std::abs (at.y - stripTop) <= kResizeEdge)
        {
            setMouseCursor (juce::MouseCursor::UpDownResizeCursor);
            return true;
        }

        if (open && expressionPanel.expressionTab != 0 && primary != nullptr && RollExpressionGeometry { *this }.getExpressionPanelHeaderBounds().contains (at))
            return hand ("Ruler  |  LClick: Set paste cursor  |  RDrag: Select range  |  Ctrl+C: Copy selection");

        const bool inStrip = at.y >= stripTop && at.y < stripBottom;
        const auto bar = RollExpressionGeometry { *this }.layoutExpressionBar();

        if (open && inStrip)
        {
            lightExpressionTab (at);
            static const char* const tabHints[] = {
                "Velocity  |  Note strike intensity (MIDI velocity 0-127)",
                "Pressure / MPE Z  |  Aftertouch per note (channel pressure or MPE Z-axis)",
                "Slide / MPE Y  |  Timbre control per note (CC74 or MPE Y-axis)",
                "Pan / MPE X  |  Left-right stereo position (CC10 or MPE X-axis)" };
            for (int i = 0; i < ExpressionBarLayout::numTabs; ++i)
                if (bar.tabs[(size_t) i].contains (at))
                    return hand (tabHints[i]);

            const bool armed = expressionEditor->isExpressionTabArmed();
            if (expressionPanel.expressionTab == 0)
            {
                if (bar.strike.contains (at))
                    return hand ("Strike  |  Edit note-on velocity (how hard the note is hit)");
                if (bar.release.contains (at))
                    return hand ("Release  |  Edit note-off velocity (how fast the key is released)");
                if (bar.record.contains (at))
                    return hand (armed ? "Recording armed  |  Press Record on transport + Play to capture  |  Click to disarm"
                                       : "Arm velocity recording  |  Also enable Record on transport bar to capture");
            }

            if (std::any_of (bar.chips.begin(), bar.chips.end(), [at] (const auto& r) { return r.contains (at); })
                || bar.addChip.contains (at))
            {
                setMouseCursor (juce::MouseCursor::PointingHandCursor);
                hoverHints->itemHint.clear();
                repaint();
                return true;
            }

            if (expressionPanel.expressionTab != 0)
            {
                if (bar.snap.contains (at))
                    return hand ("Snap expression points to beat grid");
                if (expressionPanel.expressionTab == 4 && bar.lock.contains (at))
                    return hand (gesture->laneLock ? "Locked: CC points move with notes  |  Click to unlock"
                                              : "Lock CC points to move with notes when dragged");
                if (bar.record.contains (at))
                    return hand (armed ? "Recording armed  |  Press Record on transport + Play to capture  |  Click to disarm"
                                       : "Arm recording for this lane  |  Also enable Record on transport bar to capture");
                if (bar.simplify.contains (at))
                    return hand ("Simplify  |  Reduce automation points while preserving shape  |  Ctrl+Q");
            }
        }

        if (inStrip)
        {
            // The snap chips sit in the collapsed row only; the open editor's tab row covers them.
            if (! open)
            {
                if (toolbarState->timeSnapButtonBounds.contains (at))
                    return hand ("Time Snap  |  Click to toggle snapping options");
                if (toolbarState->pitchSnapButtonBounds.contains (at))
                    return hand ("Pitch Snap  |  Click to toggle snapping options");
                if (toolbarState->scaleLockButtonBounds.contains (at))
                    return hand ("Scale Lock  |  Click: key & scale settings");
            }
            if (bar.handle.contains (at))
                return hand (open ? "Expression  |  Click to collapse the panel" : "Expression  |  Click to expand the panel");

            // The strip's bare background: the Camera and the Pencil answer as everywhere else.
            return false;
        }

        if (! open || at.y < stripBottom)
            return false;

        // The ruler and the body: first what the tab edits, then what lies under the mouse.
        const CCLane* lane = nullptr;
        for (const auto& l : localLanes)
            if (l.id == expressionPanel.expressionLaneId)
                lane = &l;

        if (expressionPanel.expressionTab == 0)
            hoverHints->itemHint = "Velocity  |  Click/Drag: Set velocity  |  Ctrl+A: Select all";
        else
        {
            // A controller lane's hint reads as the Pan tab's: its chip already names the lane.
            const juce::String name = expressionPanel.expressionTab == 1 ? "Pressure / Z (Aftertouch)"
                                    : expressionPanel.expressionTab == 2 ? "Slide / Y (CC74)"
                                                                         : "Pan / X (CC10)";
            const int selected = expressionPanel.expressionTab == 4 ? (expressionEditor->selectedLanePointsLaneId == expressionPanel.expressionLaneId ? (int) expressionEditor->selectedLanePoints.size() : 0)
                                                    : (expressionEditor->selectedExpressionPointsNoteId == noteSelection.primaryNoteId ? (int) expressionEditor->selectedExpressionPoints.size() : 0);
            if (primary == nullptr)
                hoverHints->itemHint = name + "  |  Select a note to edit expression";
            else if (selected < 2)
                hoverHints->itemHint = name + "  |  Click: Add point  |  Drag point: Move  |  Ctrl+Click: Select multi  |  RClick: Add LFO (2+ pts)  |  Ruler: Time select";
            else
                hoverHints->itemHint = name + "  |  " + juce::String (selected) + " pts selected  |  RClick: Add LFO  |  Del: Delete  |  Ctrl+C: Copy  |  Drag: Move";
        }

        const auto body = RollExpressionGeometry { *this }.getExpressionPanelBounds();
        const auto handleEnd = [this, &body] (juce::Point<float> from, double hx, double hy, float xScale)
        { return juce::Point<float> (from.x + static_cast<float> (hx) * xScale, from.y - RollExpressionGeometry { *this }.expressionValueToHeight (hy, body)); };
        const auto take = [this] (juce::MouseCursor shape, const char* hint)
        {
            setMouseCursor (shape);
            hoverHints->itemHint = hint;
            repaint();
            return true;
        };

        if (expressionPanel.expressionTab == 4 && lane != nullptr)
        {
            const float ppb = RollCoordinateSteps { *this }.getPixelsPerBeat();
            const auto laneAt = [this, &body] (const PitchPoint& p) { return juce::Point<float> (beatToX (p.time), RollExpressionGeometry { *this }.expressionValueToY (p.value, body)); };

            if (expressionEditor->selectedLanePointsLaneId == lane->id)
                for (const int index : expressionEditor->selectedLanePoints)
                {
                    if (index < 0 || index >= (int) lane->points.size())
                        continue;
                    const auto& p = lane->points[(size_t) index];
                    if (((p.handleInX != 0.0 || p.handleInY != 0.0) && at.getDistanceFrom (handleEnd (laneAt (p), p.handleInX, p.handleInY, ppb)) <= kHandleReach)
                        || ((p.handleOutX != 0.0 || p.handleOutY != 0.0) && at.getDistanceFrom (handleEnd (laneAt (p), p.handleOutX, p.handleOutY, ppb)) <= kHandleReach))
                        return take (juce::MouseCursor::PointingHandCursor, kMirroredHandleHint);
                }

            for (const auto& p : lane->points)
                if (at.getDistanceFrom (laneAt (p)) <= kLanePointReach)
                    return take (cursors->grabCursor, kMovePointHint);

            for (size_t i = 1; i < lane->points.size(); ++i)
            {
                const auto a = laneAt (lane->points[i - 1]), b = laneAt (lane->points[i]);
                if (a.getDistanceFrom (b) >= 1.0f && distanceToSegment (at, a, b) <= kLaneSegmentReach)
                    return take (cursors->grabCursor, "Alt+Drag: Bend segment  |  RClick: Add LFO  |  Click: Add point");
            }
        }
        else if (expressionPanel.expressionTab >= 1 && expressionPanel.expressionTab <= 3 && primary != nullptr)
        {
            const float noteX = beatToX (primary->startBeat), noteW = RollCoordinateSteps { *this }.getPixelsPerBeat() * static_cast<float> (primary->lengthBeats);
            const auto& points = curveOfTab (*primary, expressionPanel.expressionTab);
            if (noteW > 1.0f && expressionEditor->selectedExpressionPointsNoteId == primary->id)
                for (const int index : expressionEditor->selectedExpressionPoints)
                {
                    if (index < 0 || index >= (int) points.size())
                        continue;
                    const auto& p = points[(size_t) index];
                    const juce::Point<float> pointAt (noteX + static_cast<float> (p.time) * noteW, RollExpressionGeometry { *this }.expressionValueToY (p.value, body));
                    if (((p.handleInX != 0.0 || p.handleInY != 0.0) && at.getDistanceFrom (handleEnd (pointAt, p.handleInX, p.handleInY, noteW)) <= kHandleReach)
                        || ((p.handleOutX != 0.0 || p.handleOutY != 0.0) && at.getDistanceFrom (handleEnd (pointAt, p.handleOutX, p.handleOutY, noteW)) <= kHandleReach))
                        return take (juce::MouseCursor::PointingHandCursor, kMirroredHandleHint);
                }

            // A press grabs the points of the selected notes only, a ghosted one too.
            if (hoverExpressionCurveOf (*primary, at, true))
                return true;
            for (const auto& note : localNotes)
                if (note.id != primary->id && noteSelection.selectedNoteIds.count (note.id) != 0 && hoverExpressionCurveOf (note, at, false))
                    return true;
        }

        setMouseCursor (cursors->pencilCursor);
        repaint();
        return true;
    };
    const auto overExpressionStrip = [this] (juce::Point<float> at)
    {
        const float stripTop = static_cast<float> (RollCoordinateSteps { *this }.getGridArea().getBottom());
        return at.y >= stripTop && at.y < stripTop + expressionPanel.expressionStripHeight;
    };
    const auto hoverExpressionAndPencil = [&]
    {
        const auto at = e.position;
        const float x = at.x, y = at.y;

        if (hoverExpressionEditor (at))
            return;

        if (! overToolArea (at) && ! overExpressionStrip (at))
        {
            setMouseCursor (juce::MouseCursor::NormalCursor);
            return;
        }

        if (tool == PianoRollTool::camera)
        {
            setMouseCursor (juce::MouseCursor::CrosshairCursor);
            return;
        }

        const auto pencil = "(" + ShortcutRegistry::instance().getKeyLabel (ShortcutAction::toolPencil) + ") Pencil  |  ";
        const auto show = [this] (juce::MouseCursor shape, const juce::String& hint)
        {
            setMouseCursor (shape);
            hoverHints->itemHint = hint;
        };

        const auto point = RollMouseHandlers { *this }.hitTestPitchPoint (x, y);
        if (point != hoverHints->hoveredPoint)
        {
            hoverHints->hoveredPoint = point;
            repaint();
        }
        const bool overPoint = point.first >= 0;

        // The end badge of a curved note, else the end trim zone of a straight one.
        const int badge = overPoint ? -1 : RollMouseHandlers { *this }.hitTestNoteEndBadge (x, y);
        int trimNote = -1;
        float trimEndX = 0.0f;
        if (badge < 0)
            for (const auto& note : localNotes)
            {
                if (! note.pitchPoints.empty()
                    || std::any_of (note.lfoSpans.begin(), note.lfoSpans.end(), [] (const LfoSpan& s) { return ! s.renderedPoints.empty(); }))
                    continue;
                const auto geo = RollNoteQueries { *this }.getNoteGeometry (note);
                const float reach = std::clamp (0.15f * geo.width, 3.0f, 6.0f);
                if (std::abs (geo.right - x) <= reach && y >= geo.rowTop && y < geo.rowTop + geo.keyHeight)
                {
                    trimNote = note.id;
                    trimEndX = geo.right;
                    break;
                }
            }
        if ((badge >= 0) != hoverHints->noteEndBadgeHovered || (badge >= 0 && badge != hoverHints->hoveredEndBadgeNote))
        {
            hoverHints->noteEndBadgeHovered = badge >= 0;
            hoverHints->hoveredEndBadgeNote = badge;
            repaint();
        }
        if (badge >= 0)
        {
            setMouseCursor (cursors->grabCursor);
            return;
        }

        const int startHandle = RollMouseHandlers { *this }.hitTestNoteStartHandle (x, y);
        // Where a note's end touches the next note's start, the side of their middle decides; where
        // an end zone and a start handle overlap without touching, the last decision stands, so the
        // choice does not flicker as the mouse crosses the overlap.
        if (trimNote >= 0)
        {
            bool endWins = startHandle < 0;
            if (! endWins)
            {
                const NoteData* other = RollNoteQueries { *this }.findLocalNote (startHandle);
                const float startX = other != nullptr ? beatToX (other->startBeat) : trimEndX;
                if (std::abs (startX - trimEndX) <= kTouchingEnds)
                    hoverHints->trimEndPreferred = x < (startX + trimEndX) / 2.0f;
                endWins = hoverHints->trimEndPreferred;
            }
            if (endWins)
            {
                show (cursors->trimCursor, hoverHints->trimEndPreferred ? "Drag: Extend/shorten end  |  Alt+Drag: Unsnapped" : "Drag: Extend/shorten  |  Alt+Drag: Unsnapped");
                return;
            }
        }
        else if (startHandle >= 0)
        {
            hoverHints->trimEndPreferred = false;
        }

        if (! overPoint && noteSelection.primaryNoteId >= 0)
        {
            bool incoming = false;
            if (RollMouseHandlers { *this }.hitTestPitchPointHandle (noteSelection.primaryNoteId, x, y, incoming) >= 0)
            {
                show (juce::MouseCursor::PointingHandCursor, kBezierHandleHint);
                return;
            }
        }

        if (gesture->activeLfoSpan.first < 0 && RollMouseHandlers { *this }.hitTestPointTimeRail (x, y).first >= 0)
        {
            show (juce::MouseCursor::LeftRightResizeCursor, "Drag: move this point in TIME (pitch locked)");
            return;
        }

        if (overPoint)
            show (cursors->grabCursor, pencil + "Pitch Point: Drag to bend  |  Alt/MidBtn+Drag: Bezier  |  Alt/MidBtn Click: Remove bezier  |  Ctrl+Drag: Free (unsnapped)");
        else if (startHandle >= 0)
            show (cursors->trimCursor, "Drag: Trim start  |  Alt+Drag: Unsnapped");
        else if (RollHitTestSteps { *this }.hitTestPlayheadHandle (x, y))
            show (cursors->grabCursor, {});
        else if (RollMouseHandlers { *this }.hitTestPitchSegment (x, y).first >= 0 || RollMouseHandlers { *this }.hitTestLfoBaseSegment (x, y).first >= 0)
            show (cursors->grabCursor, pencil + "Segment: Hold+Drag to move note  |  Alt/MidBtn+Drag: Bend curve");
        else if (RollHitTestSteps { *this }.hitTestNote (x, y, false, false) >= 0)
            show (cursors->grabCursor, pencil + "Note: Drag to move  |  Shift+Drag: Duplicate  |  DblClick: Add pitch point");
        else
            show (cursors->pencilCursor, pencil + "Click: Place note  |  DblClick note: Add pitch point");
    };

    if (hoverToolbars() || hoverToolbarRowAndPanels() || hoverGridTools())
        return;

    hoverExpressionAndPencil();
}

void PianoRollEditor::mouseExit (const juce::MouseEvent&)
{
    hoverHints->putOut();

    // The right scroll button touches the roll's edge: leaving there is moving off it.
    if (navigation->navHoverButton != 0)
    {
        navigation->navHoverButton = 0;
        repaint();
    }

    // The Stamp tool's chord or pattern ghost and its label follow the mouse; they go with it.
    if (tool == PianoRollTool::stamp)
    {
        stamp->stampHoverPosition = { -1.0f, -1.0f };
        repaint();
    }

    // The Perform tool's row highlight and its label follow the mouse; they go with it.
    if (tool != PianoRollTool::perform)
        return;

    hoverHints->lastMousePosition = { -1.0f, -1.0f };
    followPerformRow (*this, *hoverHints, viewModel.keyColumnWidth, performTake->performHoverRow, performTake->performHoverPos, INT_MIN, { INT_MIN, INT_MIN });
}

