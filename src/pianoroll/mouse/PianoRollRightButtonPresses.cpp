// Mouse handling: the right button in the note area, after the checks every tool shares: the Stamp
// tool's erase, the ghost-note and selection menus, the expression points of the curve lanes, the
// note and pitch-point menus armed for the release (or, in quick-delete mode, for a hold), and the
// camera points.
#include "pianoroll/core/PianoRollEditor.h"
#include "pianoroll/mouse/RollMouseHandlers.h"

#include "model/NoteSequence.h"
#include "pianoroll/mouse/NoteRemoval.h"
#include "settings/ShortcutRegistry.h"
#include "settings/UserSettings.h"
#include "pianoroll/stamps/RollStampTool.h"
#include "pianoroll/view/RollMenuRequests.h"
#include "pianoroll/core/RollFollowCamera.h"
#include "pianoroll/mouse/RollGesture.h"

#include <cmath>
#include <limits>
#include "pianoroll/core/RollCoordinateSteps.h"
#include "pianoroll/core/RollNoteQueries.h"
#include "pianoroll/mouse/RollHitTestSteps.h"
#include "pianoroll/tools/RollToolCommands.h"

namespace
{
// Decides what a right press in the note area does, by trying handlers in a fixed order until one
// takes the press: stamp erase, ghost menu, selection menus, expression points, then camera, cut
// or pitch handling. A press either edits at once, opens a menu, or arms state in roll.gesture or
// roll.menuRequests for a later step. Because each handler relies on the earlier ones having
// declined, moving one changes which target wins.
constexpr float kCameraPointReach = 14.0f;   // px around a camera point that a right press deletes
// In this mode a press fills the deferred fields with a time stamp, and the release decides by
// duration; in other modes it fills the pending menu directly.
constexpr int kQuickDeleteMode = 1;
enum JoinPointsMenuAction { joinPointsJoin = 1 };   // the Point tool's one-item menu
} // namespace

// Resolves one target note for the handlers below; a negative target means that neither a note nor
// a pitch segment was hit.
void RollMouseHandlers::pressNoteAreaRightButton (const juce::MouseEvent& e)
{
    const auto p = RollMouseHandlers::pressPointOf (e);

    // A brush stroke in progress keeps its state: the right press is dropped whole.
    if (roll.gesture->brushStrokeActive)
        return;

    if (roll.tool == PianoRollTool::stamp)
    {
        pressStampErase (p);
        return;
    }

    int target = RollHitTestSteps { roll }.hitTestNote (p.x, p.y, false, false);

    // A pitch curve can run outside its note's body, so a hit on a segment counts as a hit on the
    // note that owns it.
    if (target < 0)
        target = hitTestPitchSegment (p.x, p.y).first;

    if (pressGhostNoteMenu (target, p))
        return;

    if (roll.noteSelection.selectedNoteIds.size() >= 2)
    {
        const bool onSelected = target >= 0 && roll.noteSelection.selectedNoteIds.count (target) != 0;

        // Empty space between the selected notes counts too. The menu is then built for the first
        // id in the selection, which exists because at least two notes are selected.
        if (onSelected || isInSelectionBox (p.x, p.y))
        {
            roll.showRollMenu (buildSelectionMenu (onSelected ? target : *roll.noteSelection.selectedNoteIds.begin()));
            return;
        }

        // Reached only outside the selection box and off the selected notes. A press on an LFO
        // region band is left to the handlers below.
        if (roll.tool == PianoRollTool::point && hitTestLfoRegionBand (p.x, p.y).first < 0)
        {
            // The Point tool's one-item menu: the selected notes join into one.
            juce::PopupMenu::Item join ("Join Points (" + ShortcutRegistry::instance().getKeyLabel (ShortcutAction::quickJoin) + ")");
            join.itemID = joinPointsJoin;
            // The action runs after this press has returned, when the editor may already be gone,
            // so it holds a SafePointer instead of a reference.
            join.action = [safe = juce::Component::SafePointer<PianoRollEditor> (&roll)]
            {
                if (safe == nullptr)
                    return;

                RollToolCommands { *safe }.joinSelectedNotes();
                safe->syncNotesFromModel();
            };
            juce::PopupMenu menu;
            menu.addItem (std::move (join));
            roll.showRollMenu (menu);
            return;
        }
    }

    // With curve layers 1 to 3 shown this takes the press even if no point is hit, so the camera,
    // cut and pitch steps below run only for other layers.
    if (pressExpressionPointErase (p))
        return;

    // The Cut tool, and the Camera tool with no camera point near, only clear the selection.
    if (roll.tool == PianoRollTool::camera)
    {
        if (removeCameraPointNear (p.x, p.y))
            return;
    }
    else if (roll.tool != PianoRollTool::cut)
    {
        pressPitchRightButton (target, p);
        return;
    }

    roll.noteSelection.primaryNoteId = -1;
    roll.noteSelection.selectedNoteIds.clear();
    roll.noteSelection.selectedPoints.clear();
    roll.noteSelection.selectedSegments.clear();
    roll.repaint();
}

// Deletes the note under the pointer at once, then arms an erase stroke whether or not there was
// one, so a drag can carry on from empty space.
void RollMouseHandlers::pressStampErase (const PressPoint& p)
{
    const int noteId = RollHitTestSteps { roll }.hitTestNote (p.x, p.y, false, false);

    if (removeNoteAsOneStep (*roll.sequence, noteId, roll.noteSelection.primaryNoteId, roll.noteSelection.selectedNoteIds))
        roll.syncNotesFromModel();

    roll.gesture->eraseStrokeActive = true;
    roll.gesture->erasePushedUndo = false;
    roll.stamp->stampOtherGesture = true;
    roll.setMouseCursor (juce::MouseCursor::NormalCursor);
    roll.repaint();
}

// A real note or pitch segment under the pointer wins over a ghost. The hit test runs again with
// its last flag set, and the ghosted check then rejects ordinary notes.
bool RollMouseHandlers::pressGhostNoteMenu (int targetNote, const PressPoint& p)
{
    if (targetNote >= 0)
        return false;

    const int ghostId = RollHitTestSteps { roll }.hitTestNote (p.x, p.y, false, true);
    const NoteData* ghost = RollNoteQueries { roll }.findLocalNote (ghostId);

    if (ghost == nullptr || ! ghost->ghosted)
        return false;

    roll.showRollMenu (buildGhostNoteMenu (ghostId));
    return true;
}

// Needs at least two selected notes, and both edges count as inside.
bool RollMouseHandlers::isInSelectionBox (float x, float y) const
{
    if (roll.noteSelection.selectedNoteIds.size() < 2)
        return false;

    const auto bounds = RollNoteQueries { roll }.getSelectedNotesBounds();
    const float left = roll.beatToX (bounds.beatMin), right = roll.beatToX (bounds.beatMax);
    // Fractional pitches widen to whole rows: 60.7 to 64.3 covers rows 60 to 65. pitchToY gives
    // the top of a row, so the lower edge adds one key height.
    const float top = RollCoordinateSteps { roll }.pitchToY (static_cast<int> (std::ceil (bounds.pitchMax)));
    const float bottom = RollCoordinateSteps { roll }.pitchToY (static_cast<int> (std::floor (bounds.pitchMin))) + RollCoordinateSteps { roll }.getKeyHeight();
    return left <= x && x <= right && top <= y && y <= bottom;
}

// Returns false only when the layer is not 1, 2 or 3, which stand for pan, pressure and slide.
bool RollMouseHandlers::pressExpressionPointErase (const PressPoint& p)
{
    if (roll.quickSettings.curveLayer < 1 || roll.quickSettings.curveLayer > 3)
        return false;

    // The order must match the layer numbers, since the layer minus one is the index: layer 2
    // picks the pressure stroke.
    RollGesture::CurveEraseStroke* const strokes[] = { &roll.gesture->panEraseStroke, &roll.gesture->pressureEraseStroke, &roll.gesture->slideEraseStroke };
    const auto [noteId, index] = hitTestExpressionPoint (roll.quickSettings.curveLayer, p.x, p.y);

    // Point 0 is not deleted: a press on it only arms the stroke.
    if (noteId >= 0 && index > 0)
    {
        roll.sequence->holdUndoSnapshot();

        switch (roll.quickSettings.curveLayer)
        {
            case 1:  roll.sequence->removePanPoint (noteId, index); break;
            case 2:  roll.sequence->removePressurePoint (noteId, index); break;
            default: roll.sequence->removeSlidePoint (noteId, index); break;
        }

        roll.syncNotesFromModel();
        roll.repaint();
    }

    *strokes[roll.quickSettings.curveLayer - 1] = { true, false };
    return true;
}

// A pitch point wins over the note beneath it. With neither hit, the selection is cleared and a
// camera point or an erase stroke gets the press.
void RollMouseHandlers::pressPitchRightButton (int targetNote, const PressPoint& p)
{
    const auto [pointNote, pointIndex] = hitTestPitchPoint (p.x, p.y);
    const bool quickDelete = UserSettings::instance().getRightClickMode() == kQuickDeleteMode;
    const auto nowMs = RollNoteQueries { roll }.wallClockMs();

    if (pointNote < 0 && targetNote < 0)
    {
        roll.noteSelection.primaryNoteId = -1;
        roll.noteSelection.selectedNoteIds.clear();
        roll.noteSelection.selectedPoints.clear();
        roll.noteSelection.selectedSegments.clear();
        roll.gesture->pendingNoteMenu = {};

        // Camera points can be deleted here with tools other than Camera as well, but only where
        // no note or pitch point was hit.
        if (! roll.followCamera->cameraPath.empty() && removeCameraPointNear (p.x, p.y))
            return;

        roll.gesture->eraseStrokeActive = true;
        roll.gesture->erasePushedUndo = false;
        roll.setMouseCursor (juce::MouseCursor::NormalCursor);
        roll.repaint();
        return;
    }

    if (pointNote < 0)
    {
        if (roll.noteSelection.selectedNoteIds.count (targetNote) == 0)
        {
            roll.noteSelection.selectedNoteIds = { targetNote };
            roll.noteSelection.primaryNoteId = targetNote;
        }

        if (quickDelete)
        {
            // Nothing opens or disappears yet: releaseRightButtonPresses compares this stamp with
            // its own clock reading.
            roll.menuRequests->deferredNoteMenu = true;
            roll.menuRequests->deferredNoteMenuId = targetNote;
            roll.menuRequests->deferredNoteMenuX = p.x;
            roll.menuRequests->deferredNoteMenuMs = nowMs;
        }
        else
            roll.gesture->pendingNoteMenu = { true, targetNote, p.x };

        roll.repaint();
        return;
    }

    // A point that is already selected keeps the whole point selection, so the menu can open on
    // the group; another point replaces it.
    if (roll.noteSelection.selectedPoints.count ({ pointNote, pointIndex }) == 0)
    {
        roll.noteSelection.selectedPoints = { { pointNote, pointIndex } };
        roll.noteSelection.selectedSegments.clear();
    }

    roll.noteSelection.primaryNoteId = pointNote;

    if (quickDelete)
    {
        roll.menuRequests->deferredPointMenu = true;
        roll.menuRequests->deferredPointMenuNoteId = pointNote;
        roll.menuRequests->deferredPointMenuIndex = pointIndex;
        roll.menuRequests->deferredPointMenuX = p.x;
        roll.menuRequests->deferredPointMenuY = p.y;
        roll.menuRequests->deferredPointMenuMs = nowMs;
    }
    else
        roll.gesture->pendingPointMenu = { true, pointNote, pointIndex, p.x, p.y };

    roll.repaint();
}

// Places a camera value as rows above the centre of the grid: with keys 20 px high, a value of 2
// lies 40 px above it, and a negative value lies below.
juce::Point<float> RollMouseHandlers::cameraPointPosition (const PitchPoint& point) const
{
    const float centreY = static_cast<float> (RollCoordinateSteps { roll }.getGridArea().getCentreY());
    return { roll.beatToX (point.time), centreY - RollCoordinateSteps { roll }.getKeyHeight() * static_cast<float> (point.value) };
}

// Removes at most one point and returns whether it did.
bool RollMouseHandlers::removeCameraPointNear (float x, float y)
{
    int nearest = -1;
    float nearestDistance = std::numeric_limits<float>::max();

    for (size_t i = 0; i < roll.followCamera->cameraPath.size(); ++i)
    {
        const float distance = cameraPointPosition (roll.followCamera->cameraPath[i]).getDistanceFrom ({ x, y });

        // The reach is inclusive and the comparison strict. Points at 10 and 6 px give the second;
        // of two at equal distance the earlier one goes.
        if (distance <= kCameraPointReach && distance < nearestDistance)
        {
            nearest = static_cast<int> (i);
            nearestDistance = distance;
        }
    }

    if (nearest < 0)
        return false;

    roll.followCamera->cameraPath.erase (roll.followCamera->cameraPath.begin() + nearest);
    // The erase moves the later points down one index, so a kept selected key could refer to a
    // different point.
    roll.gesture->cameraSelectedKey = -1;
    roll.repaint();
    return true;
}
