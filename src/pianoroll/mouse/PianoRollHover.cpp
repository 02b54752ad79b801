// Mouse handling: hover. Every move without a pressed button walks one chain of zones, first match
// wins: a zone sets the cursor and the status-bar hints (hoverHint for widgets, itemHint for grid
// items) and ends the move. This file holds the chain's start: the zoom cursor's grace, the modal
// overlays and the panels that float over the roll, the key column's resize grip, the Export panel
// (which takes every move while it is open), the LFO furniture, and the action toolbar with its
// flip and join fly-outs (which stay open a moment after the mouse leaves) and the tool buttons.
// Also the roll's mouseExit.
#include "pianoroll/panels/SidePanelLayouts.h"

#include "settings/ShortcutRegistry.h"
#include "settings/UserSettings.h"

#include <algorithm>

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

juce::String toolHint (PianoRollTool tool, const juce::String& chordTitle)
{
    const auto& keys = ShortcutRegistry::instance();
    const auto keyed = [&keys] (ShortcutAction action, const char* text)
    { return "(" + keys.getKeyLabel (action) + ") " + text; };

    switch (tool)
    {
        case PianoRollTool::pencil:
            return keyed (ShortcutAction::toolPencil, UserSettings::instance().getRightClickMode() == 1
                              ? "Pencil  |  LClick: Draw  |  DblClick: Pitch pt  |  RClick: Erase  |  Hold RClick: Menu  |  Esc: Stop all notes"
                              : "Pencil  |  LClick: Draw  |  DblClick: Pitch pt  |  RDrag: Delete  |  RClick: Menu  |  Esc: Stop all notes");
        case PianoRollTool::point:
            return keyed (ShortcutAction::toolPoint, "Point  |  DblClick: Add pt  |  Shift: XY snap  |  Drag: Highlight  |  RClick: Menu");
        case PianoRollTool::select:
            return keyed (ShortcutAction::toolSelect, "Select  |  Drag: Select  |  Shift: Add  |  Ctrl+A: All  |  Del: Delete");
        case PianoRollTool::cut:
            return keyed (ShortcutAction::toolCut, "Cut  |  Drag: Slice  |  Shift: Snap  |  Alt: Free");
        case PianoRollTool::brush:
            return keyed (ShortcutAction::toolBrush, "Brush  |  Click+Drag: Paint  |  +RClick: Note lock  |  Ctrl+Q: Reduce pts");
        case PianoRollTool::stamp:
            return "(" + keys.getKeyLabel (ShortcutAction::toolStamp) + ") Stamp [" + chordTitle
                   + "]  |  Shift+Space/Hold Space: Preview active chord  |  Scroll: Chord  |  Ctrl+Scroll: Family  |  Shift+Scroll: Inversion";
        case PianoRollTool::perform:
        case PianoRollTool::camera:
        default:
        {
            const auto key = keys.getKeyLabel (ShortcutAction::toolPerform);
            const juce::String text ("Perform  |  Play then click+drag to record sliding pitch");
            return key.isEmpty() ? text : "(" + key + ") " + text;
        }
    }
}
} // namespace

void PianoRollEditor::mouseMove (const juce::MouseEvent& e)
{
    const juce::Point<float> mouse (static_cast<float> (e.x), static_cast<float> (e.y));
    lastMousePosition = e.position;

    if (processor != nullptr && synthSwapConfirmOpen)
    {
        const bool onButton = swapConfirmBounds.contains (e.position) || swapCancelBounds.contains (e.position);
        setMouseCursor (onButton ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
        return;
    }

    if (processor != nullptr && linkPanelShown && ! linkPanelBounds.isEmpty() && linkPanelBounds.contains (e.position))
    {
        auto shape = linkPanelCloseBounds.contains (e.position) ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor;
        for (const auto& row : layoutLinkPanel().rows)
        {
            if (row.preview.withHeight (44.0f).contains (e.position))
                shape = juce::MouseCursor::DraggingHandCursor;
            else if (row.eyeHand.contains (e.position))
                shape = juce::MouseCursor::PointingHandCursor;
        }
        setMouseCursor (shape);
        return;
    }

    if (! designPanelOpen && navigationMouseMove (e))
        return;

    if (e.position.y >= 0.0f && e.position.y < (float) toolbarHeight)
    {
        if (auto hint = toolbarHintAt (e.position); hint.isNotEmpty())
        {
            if (hint != hoverHint)
            {
                hoverHint = hint;
                repaint();
            }
            return;
        }
    }

    if (tool == PianoRollTool::perform)
        repaint();   // the row under the mouse and its label follow it

    if (tool == PianoRollTool::stamp)
    {
        stampHoverPosition = e.position;
        revoiceChordPreview (yToPitch (e.position.y), false);
        repaint();   // the chord or pattern ghost follows the mouse
    }

    if (hoverSuppressUntilMs != 0)
    {
        if (e.getPosition().getDistanceFrom (hoverSuppressPoint) <= kZoomCursorStillDistance)
            return;

        hoverSuppressUntilMs = 0;
    }

    if (shortcutOverlayOpen && ! shortcutScrollThumbBounds.isEmpty())
    {
        const bool hovered = shortcutScrollThumbBounds.expanded (kScrollThumbReach).contains (mouse);

        if (hovered != panelScrollHovered)
        {
            panelScrollHovered = hovered;
            repaint();
        }

        if (hovered)
        {
            setMouseCursor (juce::MouseCursor::PointingHandCursor);
            return;
        }
    }

    // An open Scan Audio panel takes every move: nothing behind it gets hover.
    if (scanAudioPanelOpen)
    {
        setMouseCursor (handOrArrow (anyContains (scanAudioButtonBounds, mouse)));
        return;
    }

    if (recordingPanelOpen && recordingPanelBounds.contains (mouse))
    {
        setMouseCursor (handOrArrow (anyContains (recordingPanelControlBounds, mouse)));
        repaint();
        return;
    }

    const bool overRecordBadge = recordArmedBadgeBounds.contains (mouse);

    if (overRecordBadge || (ccRecordPanelOpen && ccRecordPanelBounds.contains (mouse)))
    {
        setMouseCursor (juce::MouseCursor::PointingHandCursor);
        itemHint = overRecordBadge ? "Click: what gets recorded  |  Right-click: capture + reduction settings"
                                   : "Click a row to arm or disarm it";
        repaint();
        return;
    }

    itemHint.clear();

    if (setPitchPanelOpen)
    {
        setMouseCursor (handOrArrow (anyContains (setPitchControlBounds, mouse)));
        repaint();
        return;
    }

    // A locked spectrogram panel lets the mouse through to what lies below it.
    if (! scanPanelBounds.isEmpty() && ! scanPanelLocked && scanPanelBounds.contains (mouse))
    {
        setMouseCursor (handOrArrow (anyContains (scanPanelControlBounds, mouse)));

        if (anyContains (scanPanelOctaveBounds, mouse))
            hoverHint = "Octave  |  Shifts the display only - playback and your notes are untouched";
        else if (scanPanelOverlayToggleBounds.contains (mouse))
            hoverHint = "Overlay notes  |  Draw the heatmap over your notes instead of under them";
        else
            hoverHint = "Scan  |  Right-click: hide settings or lock the panel";

        repaint();
        return;
    }

    if (isOnKeyColumnEdge (mouse.x, mouse.y) || keyColumnResizing)
    {
        setMouseCursor (juce::MouseCursor::LeftRightResizeCursor);
        hoverHint = "Drag: resize key column  |  Double-click: auto-fit";
        return;
    }

    if (exportPanelMouseMove (e))
        return;

    if (hoverLfoFurniture (e))
        return;

    // The action toolbar with its flip and join fly-outs, then the tool buttons.
    const auto hoverToolbars = [this, mouse]
    {
        const double now = rollClockMs();
        const bool nothingSelected = primaryNoteId < 0 && selectedNoteIds.empty();
        const auto withSelectionNote = [nothingSelected] (juce::String hint) { return nothingSelected ? hint + kNothingSelected : hint; };

        int button = -1;
        for (int i = 0; i < kNumActionButtons && button < 0; ++i)
            if (! actionButtonBounds[(size_t) i].isEmpty() && actionButtonBounds[(size_t) i].contains (mouse))
                button = i;

        if (button != hoveredActionButton)
        {
            hoveredActionButton = button;
            actionToolbarHoverLevel = button >= 0 ? 1.0f : 0.5f;
            repaint();
        }

        if (button >= 0)
        {
            joinFlyout.setHovered (button == 3, now);
            hoverHint = withSelectionNote (actionButtonHints[(size_t) button]);
            setMouseCursor (juce::MouseCursor::PointingHandCursor);
            return true;
        }

        const bool overFlipButton = flipButtonBounds.contains (mouse), overFlipFlyout = flipFlyoutBounds.contains (mouse);
        flipFlyout.setHovered (overFlipButton || overFlipFlyout, now);
        if (flipFlyout.leavePending)
        {
            if (now - flipFlyout.leaveTimeMs > FlyoutAnimation::kStayOpenMs)
                flipFlyout.hovered = flipFlyout.leavePending = false;
            else
                repaint();
        }

        if (flipFlyout.hovered)
        {
            // Over the fly-out the other flip is offered; during the grace the button's own text stays.
            const bool vertical = flipVerticalMode != overFlipFlyout;
            hoverHint = withSelectionNote (vertical ? kFlipVerticalHint : kFlipHorizontalHint);
            setMouseCursor (juce::MouseCursor::PointingHandCursor);
            if (flipFlyout.progress < kOpenEnough)
                repaint();
            return true;
        }

        if (flipFlyout.progress > kClosedEnough)
            repaint();

        if (joinFlyoutBounds.contains (mouse))
        {
            joinFlyout.setHovered (true, now);
            hoverHint = "Join length: " + joinLengthName (*this) + "  |  Arrows step it; the Join panel has the full ladder";
            setMouseCursor (juce::MouseCursor::PointingHandCursor);
            if (joinFlyout.progress < kOpenEnough)
                repaint();
            return true;
        }

        joinFlyout.setHovered (false, now);
        if (joinFlyout.leavePending)
        {
            if (now - joinFlyout.leaveTimeMs > FlyoutAnimation::kStayOpenMs)
                joinFlyout.hovered = joinFlyout.leavePending = false;
            repaint();
        }

        const bool overToggle = ! actionToolbarToggleBounds.isEmpty() && actionToolbarToggleBounds.contains (mouse);
        if (overToggle != actionToolbarToggleHovered)
        {
            actionToolbarToggleHovered = overToggle;
            repaint();
        }
        if (overToggle)
        {
            hoverHint = actionToolbarCollapsed ? "Expand toolbar  |  Show RAMP / LFO / STRUM / JOIN / CHOP / UNISON"
                                               : "Collapse toolbar  |  Hide action buttons";
            setMouseCursor (juce::MouseCursor::PointingHandCursor);
            return true;
        }

        hoverHint.clear();

        const auto row = getToolButtonRow();
        for (int i = 0; i < ToolButtonRow::numButtons; ++i)
        {
            if (! row.button (i).contains (mouse))
                continue;

            const auto& chord = getCurrentChord();
            hoverHint = toolHint (static_cast<PianoRollTool> (i),
                                  juce::String (chordFamilyName (static_cast<ChordFamily> (stampChordFamily))) + " > " + chord.name);
            setMouseCursor (juce::MouseCursor::PointingHandCursor);
            return true;
        }

        return false;
    };

    if (hoverToolbars())
        return;

    // The transform boxes' handles and the marker's handle show that they can be dragged; over the key
    // column the column's own cursor stays.
    if (const int handle = std::max (hitTestNoteBoxHandle (mouse.x, mouse.y), hitTestPointBoxHandle (mouse.x, mouse.y)); handle >= 0)
        setMouseCursor (handle == 8 ? juce::MouseCursor::DraggingHandCursor
                        : handle % 4 == 0 ? juce::MouseCursor::TopLeftCornerResizeCursor
                        : handle % 4 == 2 ? juce::MouseCursor::TopRightCornerResizeCursor
                        : handle % 4 == 1 ? juce::MouseCursor::UpDownResizeCursor
                                          : juce::MouseCursor::LeftRightResizeCursor);
    else if (mouse.x >= static_cast<float> (keyColumnWidth) && hitTestPlayheadHandle (mouse.x, mouse.y))
        setMouseCursor (juce::MouseCursor::LeftRightResizeCursor);
}

void PianoRollEditor::mouseExit (const juce::MouseEvent&)
{
    // The Perform tool's row highlight and label follow the mouse; they go with it.
    if (tool == PianoRollTool::perform)
        repaint();
}
