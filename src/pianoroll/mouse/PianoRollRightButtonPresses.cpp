// Mouse handling: the right button in the note area, after the checks every tool shares: the Stamp
// tool's erase, the ghost-note and selection menus, the expression points of the curve lanes, the
// note and pitch-point menus armed for the release (or, in quick-delete mode, for a hold), and the
// camera points.
#include "pianoroll/core/PianoRollEditor.h"

#include "model/NoteSequence.h"
#include "pianoroll/mouse/NoteRemoval.h"
#include "settings/ShortcutRegistry.h"
#include "settings/UserSettings.h"
#include "pianoroll/stamps/RollStampTool.h"
#include "pianoroll/view/RollMenuRequests.h"
#include "pianoroll/core/RollFollowCamera.h"

#include <cmath>
#include <limits>

namespace
{
constexpr float kCameraPointReach = 14.0f;   // px around a camera point that a right press deletes
constexpr int kQuickDeleteMode = 1;
constexpr int kJoinPointsItem = 1;
} // namespace

void PianoRollEditor::pressNoteAreaRightButton (const juce::MouseEvent& e)
{
    const auto p = pressPointOf (e);

    if (brushStrokeActive)
        return;

    if (tool == PianoRollTool::stamp)
    {
        pressStampErase (p);
        return;
    }

    int target = hitTestNote (p.x, p.y, false, false);

    if (target < 0)
        target = hitTestPitchSegment (p.x, p.y).first;

    if (pressGhostNoteMenu (target, p))
        return;

    if (selectedNoteIds.size() >= 2)
    {
        const bool onSelected = target >= 0 && selectedNoteIds.count (target) != 0;

        if (onSelected || isInSelectionBox (p.x, p.y))
        {
            showRollMenu (buildSelectionMenu (onSelected ? target : *selectedNoteIds.begin()));
            return;
        }

        if (tool == PianoRollTool::point && hitTestLfoRegionBand (p.x, p.y).first < 0)
        {
            // The Point tool's one-item menu: the selected notes join into one.
            juce::PopupMenu::Item join ("Join Points (" + ShortcutRegistry::instance().getKeyLabel (ShortcutAction::quickJoin) + ")");
            join.itemID = kJoinPointsItem;
            join.action = [safe = juce::Component::SafePointer<PianoRollEditor> (this)]
            {
                if (safe == nullptr)
                    return;

                safe->joinSelectedNotes();
                safe->syncNotesFromModel();
            };
            juce::PopupMenu menu;
            menu.addItem (std::move (join));
            showRollMenu (menu);
            return;
        }
    }

    if (pressExpressionPointErase (p))
        return;

    // The Cut tool, and the Camera tool with no camera point near, only clear the selection.
    if (tool == PianoRollTool::camera)
    {
        if (removeCameraPointNear (p.x, p.y))
            return;
    }
    else if (tool != PianoRollTool::cut)
    {
        pressPitchRightButton (target, p);
        return;
    }

    primaryNoteId = -1;
    selectedNoteIds.clear();
    selectedPoints.clear();
    selectedSegments.clear();
    repaint();
}

void PianoRollEditor::pressStampErase (const PressPoint& p)
{
    const int noteId = hitTestNote (p.x, p.y, false, false);

    if (removeNoteAsOneStep (*sequence, noteId, primaryNoteId, selectedNoteIds))
        syncNotesFromModel();

    eraseStrokeActive = true;
    erasePushedUndo = false;
    stamp->stampOtherGesture = true;
    setMouseCursor (juce::MouseCursor::NormalCursor);
    repaint();
}

bool PianoRollEditor::pressGhostNoteMenu (int targetNote, const PressPoint& p)
{
    if (targetNote >= 0)
        return false;

    const int ghostId = hitTestNote (p.x, p.y, false, true);
    const NoteData* ghost = findLocalNote (ghostId);

    if (ghost == nullptr || ! ghost->ghosted)
        return false;

    showRollMenu (buildGhostNoteMenu (ghostId));
    return true;
}

bool PianoRollEditor::isInSelectionBox (float x, float y) const
{
    if (selectedNoteIds.size() < 2)
        return false;

    const auto bounds = getSelectedNotesBounds();
    const float left = beatToX (bounds.beatMin), right = beatToX (bounds.beatMax);
    const float top = pitchToY (static_cast<int> (std::ceil (bounds.pitchMax)));
    const float bottom = pitchToY (static_cast<int> (std::floor (bounds.pitchMin))) + getKeyHeight();
    return left <= x && x <= right && top <= y && y <= bottom;
}

bool PianoRollEditor::pressExpressionPointErase (const PressPoint& p)
{
    if (curveLayer < 1 || curveLayer > 3)
        return false;

    CurveEraseStroke* const strokes[] = { &panEraseStroke, &pressureEraseStroke, &slideEraseStroke };
    const auto [noteId, index] = hitTestExpressionPoint (curveLayer, p.x, p.y);

    if (noteId >= 0 && index > 0)
    {
        sequence->holdUndoSnapshot();

        switch (curveLayer)
        {
            case 1:  sequence->removePanPoint (noteId, index); break;
            case 2:  sequence->removePressurePoint (noteId, index); break;
            default: sequence->removeSlidePoint (noteId, index); break;
        }

        syncNotesFromModel();
        repaint();
    }

    *strokes[curveLayer - 1] = { true, false };
    return true;
}

void PianoRollEditor::pressPitchRightButton (int targetNote, const PressPoint& p)
{
    const auto [pointNote, pointIndex] = hitTestPitchPoint (p.x, p.y);
    const bool quickDelete = UserSettings::instance().getRightClickMode() == kQuickDeleteMode;
    const auto nowMs = wallClockMs();

    if (pointNote < 0 && targetNote < 0)
    {
        primaryNoteId = -1;
        selectedNoteIds.clear();
        selectedPoints.clear();
        selectedSegments.clear();
        pendingNoteMenu = {};

        if (! followCamera->cameraPath.empty() && removeCameraPointNear (p.x, p.y))
            return;

        eraseStrokeActive = true;
        erasePushedUndo = false;
        setMouseCursor (juce::MouseCursor::NormalCursor);
        repaint();
        return;
    }

    if (pointNote < 0)
    {
        if (selectedNoteIds.count (targetNote) == 0)
        {
            selectedNoteIds = { targetNote };
            primaryNoteId = targetNote;
        }

        if (quickDelete)
        {
            menuRequests->deferredNoteMenu = true;
            menuRequests->deferredNoteMenuId = targetNote;
            menuRequests->deferredNoteMenuX = p.x;
            menuRequests->deferredNoteMenuMs = nowMs;
        }
        else
            pendingNoteMenu = { true, targetNote, p.x };

        repaint();
        return;
    }

    if (selectedPoints.count ({ pointNote, pointIndex }) == 0)
    {
        selectedPoints = { { pointNote, pointIndex } };
        selectedSegments.clear();
    }

    primaryNoteId = pointNote;

    if (quickDelete)
    {
        menuRequests->deferredPointMenu = true;
        menuRequests->deferredPointMenuNoteId = pointNote;
        menuRequests->deferredPointMenuIndex = pointIndex;
        menuRequests->deferredPointMenuX = p.x;
        menuRequests->deferredPointMenuY = p.y;
        menuRequests->deferredPointMenuMs = nowMs;
    }
    else
        pendingPointMenu = { true, pointNote, pointIndex, p.x, p.y };

    repaint();
}

juce::Point<float> PianoRollEditor::cameraPointPosition (const PitchPoint& point) const
{
    const float centreY = static_cast<float> (getGridArea().getCentreY());
    return { beatToX (point.time), centreY - getKeyHeight() * static_cast<float> (point.value) };
}

bool PianoRollEditor::removeCameraPointNear (float x, float y)
{
    int nearest = -1;
    float nearestDistance = std::numeric_limits<float>::max();

    for (size_t i = 0; i < followCamera->cameraPath.size(); ++i)
    {
        const float distance = cameraPointPosition (followCamera->cameraPath[i]).getDistanceFrom ({ x, y });

        if (distance <= kCameraPointReach && distance < nearestDistance)
        {
            nearest = static_cast<int> (i);
            nearestDistance = distance;
        }
    }

    if (nearest < 0)
        return false;

    followCamera->cameraPath.erase (followCamera->cameraPath.begin() + nearest);
    cameraSelectedKey = -1;
    repaint();
    return true;
}
