// Mouse handling: presses on the expression editor under the grid: its resize edge, the bar (the
// snap chips and open handle while closed, the tab row while open), the header strip's copy and
// paste marks, and velocity painting in the Velocity tab's body.
#include "pianoroll/core/PianoRollEditor.h"

#include "model/NoteSequence.h"
#include "settings/UserSettings.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float kResizeReach = 5.0f;
constexpr int kSnappingMenuWidth = 180;
constexpr int kTabVelocity = 0, kTabLane = 4;

bool hit (const juce::Rectangle<float>& r, juce::Point<float> at) noexcept { return ! r.isEmpty() && r.contains (at); }
} // namespace

bool PianoRollEditor::pressExpressionEditor (const juce::MouseEvent& e)
{
    const auto p = pressPointOf (e);
    const float barTop = (float) getGridArea().getBottom();
    const float barBottom = barTop + expressionStripHeight;

    if (pressExpressionResizeEdge (p))
        return true;
    if (p.y >= barTop && p.y < barBottom)
        return expressionEditorOpen ? pressExpressionBarOpen (e, p) : pressExpressionBarClosed (e, p);
    if (! expressionEditorOpen || p.y < barBottom)
        return false;
    if (pressExpressionHeader (p))
        return true;

    if (expressionTab == kTabVelocity)
        pressVelocityBody (p);
    else if (expressionTab == kTabLane)
        pressLaneBody (e, p);
    else
        pressCurveBody (e, p);
    return true;
}

bool PianoRollEditor::pressExpressionResizeEdge (const PressPoint& p)
{
    if (! expressionEditorOpen || std::abs (p.y - (float) getGridArea().getBottom()) >= kResizeReach)
        return false;
    expressionResizing = true;
    expressionResizeStartY = p.y;
    expressionResizeStartHeight = expressionPanelHeight;
    setDragMode (15);
    setMouseCursor (juce::MouseCursor::UpDownResizeCursor);
    return true;
}

bool PianoRollEditor::pressExpressionBarClosed (const juce::MouseEvent& e, const PressPoint& p)
{
    const auto at = p.position();
    if (hit (scaleLockButtonBounds, at))
    {
        showScaleHighlightDialog();
        repaint();
        return true;
    }
    for (const bool timeChip : { true, false })
    {
        if (! hit (timeChip ? timeSnapButtonBounds : pitchSnapButtonBounds, at))
            continue;
        if (p.right())
        {
            showRollMenu (buildSnappingMenu(), e.getPosition(), kSnappingMenuWidth,
                          [this] (int result) { handleSnappingMenuResult (result); });
            return true;
        }
        (timeChip ? timeSnap : pitchSnap) = ! (timeChip ? timeSnap : pitchSnap);
        repaint();
        return true;
    }
    if (hit (expressionOpenHandleBounds, at))
        toggleExpressionPanel();
    return true;
}

bool PianoRollEditor::pressExpressionBarOpen (const juce::MouseEvent& e, const PressPoint& p)
{
    const auto at = p.position();
    const auto layout = layoutExpressionBar();

    for (int i = 0; i < ExpressionBarLayout::numTabs; ++i)
    {
        if (hit (layout.tabs[(size_t) i], at))
        {
            expressionTab = i;
            repaint();
            return true;
        }
    }

    for (size_t i = 0; i < laneTabBounds.size(); ++i)
    {
        if (! hit (laneTabBounds[i], at))
            continue;
        // A tab left over from a lane deleted since the last paint changes nothing.
        if (i < localLanes.size())
        {
            if (p.right())
            {
                showCCLaneMenu (localLanes[i].id, e.getScreenPosition());
            }
            else
            {
                expressionTab = kTabLane;
                expressionLaneId = localLanes[i].id;
            }
        }
        repaint();
        return true;
    }

    if (hit (addLaneButtonBounds, at))
    {
        showAddLaneMenu (e.getScreenPosition());
        return true;
    }

    if (hit (layout.strike, at) || hit (layout.release, at))
    {
        velocityTarget = hit (layout.strike, at) ? 0 : 1;
        repaint();
        return true;
    }

    if (hit (layout.simplify, at))
    {
        if (expressionTab == kTabLane)
            openCCLaneSimplify();
        else
            openExpressionSimplify();
        return true;
    }

    bool* toggled = nullptr;
    if (hit (layout.snap, at))
        toggled = &expressionSnap;
    else if (hit (layout.lock, at))
        toggled = &exprLaneLock;
    else if (hit (layout.record, at))
    {
        switch (expressionTab)
        {
            case 0:  toggled = &velocityRecordArm; break;
            case 1:  toggled = &recordSwitches.pressure; break;
            case 2:  toggled = &recordSwitches.slide; break;
            case 3:  toggled = &recordPan; break;
            default: toggled = &ccLaneRecordArmed[expressionLaneId]; break;
        }
    }
    if (toggled != nullptr)
    {
        *toggled = ! *toggled;
        repaint();
        return true;
    }

    if (hit (expressionOpenHandleBounds, at))
        toggleExpressionPanel();
    return true;
}

bool PianoRollEditor::pressExpressionHeader (const PressPoint& p)
{
    const auto header = getExpressionPanelHeaderBounds();
    if (p.x < header.getX() || p.x > header.getRight() || p.y < header.getY() || p.y >= header.getBottom())
        return false;

    if (expressionTab == kTabLane)
    {
        const double beat = std::max (0.0, p.alt() ? xToBeat (p.x) : snapBeat (xToBeat (p.x), false));
        if (p.right())
        {
            laneCopyRange = { true, beat, beat, true };
        }
        else
        {
            lanePaste = { true, beat, true };
            laneCopyRange.active = false;
        }
        repaint();
        return true;
    }

    // The Velocity tab paints from the header down, and a curve tab without a primary note has no
    // range to mark: both leave the press to the body.
    const NoteData* note = expressionTab == kTabVelocity ? nullptr : sequence->findNote (primaryNoteId);
    if (note == nullptr)
        return false;

    const float x0 = beatToX (note->startBeat), x1 = beatToX (note->startBeat + note->lengthBeats);
    double f = x1 > x0 ? std::clamp ((double) ((p.x - x0) / (x1 - x0)), 0.0, 1.0) : 0.0;
    if (! p.alt() && note->lengthBeats > 0.0)
        f = std::clamp ((snapBeat (note->startBeat + f * note->lengthBeats, false) - note->startBeat) / note->lengthBeats, 0.0, 1.0);
    if (p.right())
    {
        curveCopyRange = { true, f, f, true };
        curveCopyNoteId = note->id;
    }
    else
    {
        curvePaste = { true, f, true };
        curvePasteNoteId = note->id;
        curveCopyRange.active = false;
    }
    repaint();
    return true;
}

void PianoRollEditor::pressVelocityBody (const PressPoint& p)
{
    velocityDragActive = true;
    velocityPainting = true;
    velocityDragNoteId = -1;
    velocityUndoTaken = false;
    setDragMode (kDragLanePoint);

    int noteId = findNoteStartNearX (p.x);
    if (noteId < 0)
        noteId = findVelocityHandleAt (p.x, p.y);
    if (noteId >= 0)
        paintVelocityOf (noteId, p.y);
    repaint();
}

void PianoRollEditor::paintVelocityOf (int noteId, float y)
{
    const int velocity = yToVelocity (y, getExpressionPanelBounds());
    if (! velocityUndoTaken)
    {
        sequence->pushUndoSnapshot();
        velocityUndoTaken = true;
    }
    if (velocityTarget == 1)
        sequence->setReleaseVelocity (noteId, velocity);
    else
        sequence->setNoteVelocity (noteId, velocity);
    velocityDragNoteId = noteId;
    syncNotesFromModel();
}

void PianoRollEditor::dragVelocityStroke (float x, float y)
{
    if (const int noteId = findNoteStartNearX (x); noteId >= 0)
        paintVelocityOf (noteId, y);
    repaint();
}
