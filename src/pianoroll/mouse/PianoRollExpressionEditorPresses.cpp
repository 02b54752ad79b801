// Mouse handling: presses on the expression editor under the grid: its resize edge, the bar (the
// snap chips and open handle while closed, the tab row while open), the header strip's copy and
// paste marks, and velocity painting in the Velocity tab's body.
#include "pianoroll/core/PianoRollEditor.h"
#include "pianoroll/mouse/RollMouseHandlers.h"

#include "model/NoteSequence.h"
#include "settings/UserSettings.h"
#include "pianoroll/view/RollExpressionEditor.h"
#include "pianoroll/paint/RollToolbarState.h"
#include "pianoroll/mouse/RollGesture.h"

#include <algorithm>
#include <cmath>
#include "pianoroll/core/RollCoordinateSteps.h"
#include "pianoroll/core/RollSnapSteps.h"
#include "pianoroll/curves/RollCurveCommands.h"
#include "pianoroll/curves/RollCurveSteps.h"
#include "pianoroll/tools/RollToolCommands.h"
#include "pianoroll/view/RollExpressionGeometry.h"

namespace
{
// In pixels above and below the grid's bottom edge, with the limit itself left out: a press 4.9 px
// away takes the edge, one 5 px away does not.
constexpr float kResizeReach = 5.0f;
constexpr int kSnappingMenuWidth = 180;

// An empty rectangle is never hit, so a chip or button that has no area takes no press.
bool hit (const juce::Rectangle<float>& r, juce::Point<float> at) noexcept { return ! r.isEmpty() && r.contains (at); }
} // namespace

// Tries the zones from the top down and returns true once one of them has taken the press. False
// means the press lies above the bar, or below it while the editor is closed. Presses in the open
// body count as taken even when the body handler finds nothing to change.
bool RollMouseHandlers::pressExpressionEditor (const juce::MouseEvent& e)
{
    const auto p = RollMouseHandlers::pressPointOf (e);
    // The bar starts where the grid ends. With the grid's bottom at 400 and a strip of 24, the bar
    // takes y from 400 up to but not including 424, and the header and body follow from 424.
    const float barTop = (float) RollCoordinateSteps { roll }.getGridArea().getBottom();
    const float barBottom = barTop + roll.expressionPanel.expressionStripHeight;

    // Must come before the bar test: the edge's reach covers the first 5 px of the bar, which
    // would otherwise swallow the press.
    if (roll.expressionEditor->pressExpressionResizeEdge (p))
        return true;
    if (p.y >= barTop && p.y < barBottom)
        return roll.expressionPanel.expressionPanelOpen ? roll.expressionEditor->pressExpressionBarOpen (e, p) : roll.expressionEditor->pressExpressionBarClosed (e, p);
    // Also turns away presses above the bar, since their y is below barBottom too.
    if (! roll.expressionPanel.expressionPanelOpen || p.y < barBottom)
        return false;
    if (roll.expressionEditor->pressExpressionHeader (p))
        return true;

    // Every tab that is neither Velocity nor the controller lane is a note curve, and
    // pressCurveBody picks the curve from the tab.
    if (roll.expressionPanel.expressionTab == expressionTabVelocity)
        roll.expressionEditor->pressVelocityBody (p);
    else if (roll.expressionPanel.expressionTab == expressionTabLane)
        roll.expressionEditor->pressLaneBody (e, p);
    else
        roll.expressionEditor->pressCurveBody (e, p);
    return true;
}

// Works only while the editor is open. It stores the press y and the height at that moment, so
// that a new height can be worked out from the distance moved and not from the last step.
bool RollExpressionEditor::pressExpressionResizeEdge (const PianoRollEditor::PressPoint& p)
{
    if (! roll.expressionPanel.expressionPanelOpen || std::abs (p.y - (float) RollCoordinateSteps { roll }.getGridArea().getBottom()) >= kResizeReach)
        return false;
    expressionPanelResizing = true;
    expressionResizePressY = p.y;
    // From the height shown: on a short roll the set height may be more than shows.
    expressionResizeHeightAtPress = RollCoordinateSteps { roll }.getShownExpressionBodyHeight();
    RollMouseHandlers { roll }.setDragMode (15);
    roll.setMouseCursor (juce::MouseCursor::UpDownResizeCursor);
    return true;
}

// Returns true even where nothing is hit, so a press on an empty part of the closed bar does not
// reach anything behind it.
bool RollExpressionEditor::pressExpressionBarClosed (const juce::MouseEvent& e, const PianoRollEditor::PressPoint& p)
{
    const auto at = p.position();
    if (hit (roll.toolbarState->scaleLockButtonBounds, at))
    {
        RollToolCommands { roll }.showScaleHighlightDialog();
        roll.repaint();
        return true;
    }
    // One body serves both snap chips, time first and then pitch. A right press opens the same
    // snapping menu from either chip; another press flips that chip's own switch.
    for (const bool timeChip : { true, false })
    {
        if (! hit (timeChip ? roll.toolbarState->timeSnapButtonBounds : roll.toolbarState->pitchSnapButtonBounds, at))
            continue;
        if (p.right())
        {
            roll.showRollMenu (RollMouseHandlers { roll }.buildSnappingMenu(), e.getPosition(), kSnappingMenuWidth,
                          [this] (int result) { RollMouseHandlers { roll }.handleSnappingMenuResult (result); });
            return true;
        }
        (timeChip ? roll.gridState.timeSnap : roll.gridState.pitchSnap) = ! (timeChip ? roll.gridState.timeSnap : roll.gridState.pitchSnap);
        roll.repaint();
        return true;
    }
    if (hit (expressionHandleBounds, at))
        RollExpressionGeometry { roll }.toggleExpressionPanel();
    return true;
}

// The first zone hit wins and returns, in the order tabs, lane chips, add chip, strike and
// release, simplify, switches, handle. As with the closed bar, a press that hits nothing still
// counts as taken.
bool RollExpressionEditor::pressExpressionBarOpen (const juce::MouseEvent& e, const PianoRollEditor::PressPoint& p)
{
    const auto at = p.position();
    const auto layout = RollExpressionGeometry { roll }.layoutExpressionBar();

    for (int i = 0; i < ExpressionBarLayout::numTabs; ++i)
    {
        if (hit (layout.tabs[(size_t) i], at))
        {
            // The place of a tab in the layout is also its tab number, so the order of layout.tabs
            // must match the numbers that the switch on expressionTab below uses.
            roll.expressionPanel.expressionTab = i;
            roll.repaint();
            return true;
        }
    }

    // Chip i belongs to roll.localLanes[i]; the two lists are matched by index alone.
    for (size_t i = 0; i < laneChipBounds.size(); ++i)
    {
        if (! hit (laneChipBounds[i], at))
            continue;
        // A tab left over from a lane deleted since the last paint changes nothing.
        if (i < roll.localLanes.size())
        {
            if (p.right())
            {
                RollExpressionGeometry { roll }.showCCLaneMenu (roll.localLanes[i].id, e.getScreenPosition());
            }
            else
            {
                // The tab and the lane id are set together, because the lane handlers look the
                // lane up by this id once the lane tab is chosen.
                roll.expressionPanel.expressionTab = expressionTabLane;
                roll.expressionPanel.expressionLaneId = roll.localLanes[i].id;
            }
        }
        roll.repaint();
        return true;
    }

    if (hit (addLaneChipBounds, at))
    {
        RollExpressionGeometry { roll }.showAddLaneMenu (e.getScreenPosition());
        return true;
    }

    if (hit (layout.strike, at) || hit (layout.release, at))
    {
        // Mode 0 paints the strike velocity and 1 the release velocity; paintVelocityOf() reads it
        // for each note it sets.
        velocityEditMode = hit (layout.strike, at) ? 0 : 1;
        roll.repaint();
        return true;
    }

    if (hit (layout.simplify, at))
    {
        if (roll.expressionPanel.expressionTab == expressionTabLane)
            RollCurveCommands { roll }.openCCLaneSimplify();
        else
            RollCurveSteps { roll }.refreshExpressionSimplify();
        return true;
    }

    // Each branch only chooses which switch was hit. The flip and the repaint are done once below,
    // and a null pointer means that no switch was under the press.
    bool* toggled = nullptr;
    if (hit (layout.snap, at))
        toggled = &expressionSnap;
    else if (hit (layout.lock, at))
        toggled = &roll.gesture->laneLock;
    else if (hit (layout.record, at))
    {
        // Recording is armed per tab: 0 velocity, 1 pressure, 2 slide, 3 pan. Any other tab uses
        // the entry of the shown lane's id, so each lane is armed on its own.
        switch (roll.expressionPanel.expressionTab)
        {
            case 0:  toggled = &velocityRecordArmed; break;
            case 1:  toggled = &roll.recordArms.recordSwitches.pressureRecordArmed; break;
            case 2:  toggled = &roll.recordArms.recordSwitches.slideRecordArmed; break;
            case 3:  toggled = &panRecordArmed; break;
            default: toggled = &roll.recordArms.laneRecordArmed[roll.expressionPanel.expressionLaneId]; break;
        }
    }
    if (toggled != nullptr)
    {
        *toggled = ! *toggled;
        roll.repaint();
        return true;
    }

    if (hit (expressionHandleBounds, at))
        RollExpressionGeometry { roll }.toggleExpressionPanel();
    return true;
}

// A left press sets a marker and any right press starts a range. On the lane tab both are kept in
// beats; on a curve tab they are fractions of the primary note. False hands the press on to the
// body.
bool RollExpressionEditor::pressExpressionHeader (const PianoRollEditor::PressPoint& p)
{
    const auto header = RollExpressionGeometry { roll }.getExpressionPanelHeaderBounds();
    // The bottom edge is left out, so a press exactly on it belongs to the body.
    if (p.x < header.getX() || p.x > header.getRight() || p.y < header.getY() || p.y >= header.getBottom())
        return false;

    if (roll.expressionPanel.expressionTab == expressionTabLane)
    {
        // Alt keeps the exact beat, otherwise it snaps. The floor of 0 stops a press left of the
        // start from giving a negative beat.
        const double beat = std::max (0.0, p.alt() ? RollCoordinateSteps { roll }.xToBeat (p.x) : RollSnapSteps { roll }.snapBeat (RollCoordinateSteps { roll }.xToBeat (p.x), false));
        if (p.right())
        {
            laneRangeShown = true;
            // The range starts with no length, both ends on the pressed beat. A marker set earlier
            // stays, while setting a marker hides the range.
            laneRangeStart = laneRangeEnd = beat;
            laneRangeDragging = true;
        }
        else
        {
            laneMarkerShown = true;
            laneMarkerBeat = beat;
            laneMarkerDragging = true;
            laneRangeShown = false;
        }
        roll.repaint();
        return true;
    }

    // The Velocity tab paints from the header down, and a curve tab without a primary note has no
    // range to mark: both leave the press to the body.
    const NoteData* note = roll.expressionPanel.expressionTab == expressionTabVelocity ? nullptr : roll.sequence->findNote (roll.noteSelection.primaryNoteId);
    if (note == nullptr)
        return false;

    const float x0 = roll.beatToX (note->startBeat), x1 = roll.beatToX (note->startBeat + note->lengthBeats);
    // Place of the press within the note, from 0 to 1: with the note drawn from x 100 to 300, a
    // press at 150 gives 0.25. A note without width gives 0 and avoids a division by zero.
    double f = x1 > x0 ? std::clamp ((double) ((p.x - x0) / (x1 - x0)), 0.0, 1.0) : 0.0;
    // Snapping works on song beats, so the fraction goes to a beat and back. For a note at beat 1
    // with length 4, 0.3 is beat 2.2; on a one-beat grid that becomes 2 and so 0.25. The clamp is
    // needed because the nearest grid beat may lie outside the note.
    if (! p.alt() && note->lengthBeats > 0.0)
        f = std::clamp ((RollSnapSteps { roll }.snapBeat (note->startBeat + f * note->lengthBeats, false) - note->startBeat) / note->lengthBeats, 0.0, 1.0);
    if (p.right())
    {
        noteRangeShown = true;
        noteRangeStart = noteRangeEnd = f;
        noteRangeDragging = true;
        // The fraction means something only together with its note, so the id is kept beside it.
        noteRangeNoteId = note->id;
    }
    else
    {
        noteMarkerShown = true;
        noteMarkerFraction = f;
        noteMarkerDragging = true;
        noteMarkerNoteId = note->id;
        noteRangeShown = false;
    }
    roll.repaint();
    return true;
}

// Starts a stroke even when no note is under the press, so painting can begin in an empty spot. A
// note whose start is near x is preferred to a velocity bar under the pointer.
void RollExpressionEditor::pressVelocityBody (const PianoRollEditor::PressPoint& p)
{
    velocityDragActive = true;
    velocityPaintActive = true;
    velocityDragNoteId = -1;
    // Cleared for each press, so the first note painted takes one snapshot and the whole stroke is
    // one undo step.
    velocityUndoTaken = false;
    RollMouseHandlers { roll }.setDragMode (kDragLanePoint);

    int noteId = RollExpressionGeometry { roll }.findNoteStartNearX (p.x);
    if (noteId < 0)
        noteId = RollExpressionGeometry { roll }.findVelocityBarAt (p.x, p.y);
    if (noteId >= 0)
        paintVelocityOf (noteId, p.y);
    roll.repaint();
}

void RollExpressionEditor::paintVelocityOf (int noteId, float y)
{
    // The height of the pointer in the panel alone decides the velocity, whatever the note had
    // before.
    const int velocity = RollExpressionGeometry::yToVelocity (y, RollExpressionGeometry { roll }.getExpressionPanelBounds());
    if (! velocityUndoTaken)
    {
        // Must come before the first set call, or the snapshot would already hold the new
        // velocity.
        roll.sequence->holdUndoSnapshot();
        velocityUndoTaken = true;
    }
    if (velocityEditMode == 1)
        roll.sequence->setReleaseVelocity (noteId, velocity);
    else
        roll.sequence->setNoteVelocity (noteId, velocity);
    velocityDragNoteId = noteId;
    roll.syncNotesFromModel();
}

// Looks only for note starts near x and, unlike the press, does not fall back to the bar under the
// pointer. Where no start is near, the notes stay as they are.
void RollExpressionEditor::dragVelocityStroke (float x, float y)
{
    if (const int noteId = RollExpressionGeometry { roll }.findNoteStartNearX (x); noteId >= 0)
        paintVelocityOf (noteId, y);
    roll.repaint();
}
