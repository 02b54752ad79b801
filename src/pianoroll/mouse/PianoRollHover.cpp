// Mouse handling: hover. Every move without a pressed button walks one chain of zones, first match
// wins: a zone sets the cursor and the status-bar hints (hoverHint for widgets, itemHint for grid
// items) and ends the move. This file holds the chain's start: the zoom cursor's grace, the modal
// overlays and the panels that float over the roll, the key column's resize grip, and the Export
// panel, which takes every move while it is open.
#include "pianoroll/core/PianoRollEditor.h"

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
} // namespace

void PianoRollEditor::mouseMove (const juce::MouseEvent& e)
{
    const juce::Point<float> mouse (static_cast<float> (e.x), static_cast<float> (e.y));
    lastMousePosition = e.position;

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

    if (hoverLfoFurniture (e) || hoverActionToolbar (e))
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
