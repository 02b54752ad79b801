// Mouse handling: the hover stage over the toolbars: the action toolbar's buttons, its flip and join
// fly-outs (which stay open a moment after the mouse leaves them) and its collapse chevron, then the
// tool buttons with their hints and keys. Also the roll's mouseExit.
#include "pianoroll/core/PianoRollEditor.h"

#include "settings/ShortcutRegistry.h"
#include "settings/UserSettings.h"

namespace
{
// A fly-out this close to fully open or shut counts as settled, which ends the repaints asked for
// on its behalf.
constexpr float kOpenEnough = 0.99f, kClosedEnough = 0.01f;
const char* const kNothingSelected = "  |  (Select notes first)";
const char* const kFlipHorizontalHint = "Flip Horizontal  |  Reverse note order";
const char* const kFlipVerticalHint = "Flip Vertical  |  Mirror pitch (up/down)";

// Key labels are read from the registry on every call, so a rebound key shows in the next hint.
juce::String toolHint (PianoRollTool tool, const juce::String& chordTitle)
{
    const auto& keys = ShortcutRegistry::instance();
    const auto keyed = [&keys] (ShortcutAction action, const char* text)
    { return "(" + keys.getKeyLabel (action) + ") " + text; };

    switch (tool)
    {
        case PianoRollTool::pencil:
            // Mode 1 erases on a right click and opens the menu on a hold; any other value gets
            // the text for drag to delete and click for the menu.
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
            // Perform may have no key, and then the text stands without empty brackets. The camera
            // and any unlisted tool share this hint.
            const auto key = keys.getKeyLabel (ShortcutAction::toolPerform);
            const juce::String text ("Perform  |  Play then click+drag to record sliding pitch");
            return key.isEmpty() ? text : "(" + key + ") " + text;
        }
    }
}
} // namespace

// Tries the stages from top to bottom and returns true at the first that claims the mouse, with
// hint and cursor set. False means nothing here was hit; the hint is then empty and the cursor
// untouched.
bool PianoRollEditor::hoverActionToolbar (const juce::MouseEvent& e)
{
    const auto mouse = e.position;
    const double now = rollClockMs();
    // Both must be empty: a primary note alone is enough to drop the "Select notes first" note.
    const bool nothingSelected = primaryNoteId < 0 && selectedNoteIds.empty();
    const auto withSelectionNote = [nothingSelected] (juce::String hint) { return nothingSelected ? hint + kNothingSelected : hint; };

    int button = -1;
    // Stops at the first button hit. Buttons with empty bounds are passed over.
    for (int i = 0; i < kNumActionButtons && button < 0; ++i)
        if (! actionButtonBounds[(size_t) i].isEmpty() && actionButtonBounds[(size_t) i].contains (mouse))
            button = i;

    if (button != hoveredActionButton)
    {
        hoveredActionButton = button;
        // Set only when the hovered button changes, so moving about within one button does not
        // repaint.
        actionToolbarHoverLevel = button >= 0 ? 1.0f : 0.5f;
        repaint();
    }

    if (button >= 0)
    {
        // Button 3 opens the join fly-out; resting on any other action button lets it start to
        // leave.
        joinFlyout.setHovered (button == 3, now);
        hoverHint = withSelectionNote (actionButtonHints[(size_t) button]);
        setMouseCursor (juce::MouseCursor::PointingHandCursor);
        return true;
    }

    const bool overFlipButton = flipButtonBounds.contains (mouse), overFlipFlyout = flipFlyoutBounds.contains (mouse);
    // Button and fly-out count as one area, so moving from one to the other does not close it.
    flipFlyout.setHovered (overFlipButton || overFlipFlyout, now);
    if (flipFlyout.leavePending)
    {
        // Until the grace has run out hovered stays true, so the branch below still claims the
        // mouse and the later stages wait. Both flags are cleared together once it is over.
        if (now - flipFlyout.leaveTimeMs > FlyoutAnimation::kStayOpenMs)
            flipFlyout.hovered = flipFlyout.leavePending = false;
        else
            repaint();
    }

    if (flipFlyout.hovered)
    {
        // Over the fly-out the other flip is offered; during the grace the button's own text stays.
        const bool vertical = flipVerticalMode != overFlipFlyout;
        // With flipVerticalMode set, the button shows the vertical text and the fly-out the
        // horizontal one; with it unset they swap.
        hoverHint = withSelectionNote (vertical ? kFlipVerticalHint : kFlipHorizontalHint);
        setMouseCursor (juce::MouseCursor::PointingHandCursor);
        if (flipFlyout.progress < kOpenEnough)
            repaint();
        return true;
    }

    // No longer hovered but still partly open: keep painting while it closes.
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

    // Unlike the flip fly-out, the join fly-out does not hold the mouse during its grace. The
    // chevron and the tool buttons below can take over the hint while it is still open.
    joinFlyout.setHovered (false, now);
    if (joinFlyout.leavePending)
    {
        if (now - joinFlyout.leaveTimeMs > FlyoutAnimation::kStayOpenMs)
            joinFlyout.hovered = joinFlyout.leavePending = false;
        repaint();
    }

    const bool overToggle = ! actionToolbarToggleBounds.isEmpty() && actionToolbarToggleBounds.contains (mouse);
    // Repaints only on entering or leaving the chevron.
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

    // Cleared before the tool buttons are tried, so a hint from an earlier stage cannot linger
    // once the mouse is over none of them.
    hoverHint.clear();

    const auto row = getToolButtonRow();
    for (int i = 0; i < ToolButtonRow::numButtons; ++i)
    {
        if (! row.button (i).contains (mouse))
            continue;

        const auto& chord = getCurrentChord();
        // The button's index is cast straight to PianoRollTool, so the row's order must match the
        // enum's. The chord title is built for whichever button is hit, though only the stamp's
        // hint uses it.
        hoverHint = toolHint (static_cast<PianoRollTool> (i),
                              juce::String (chordFamilyName (static_cast<ChordFamily> (stampChordFamily))) + " > " + chord.name);
        setMouseCursor (juce::MouseCursor::PointingHandCursor);
        return true;
    }

    return false;
}

void PianoRollEditor::mouseExit (const juce::MouseEvent&)
{
    // The Perform tool's row highlight and label follow the mouse; they go with it.
    if (tool == PianoRollTool::perform)
        repaint();
}
