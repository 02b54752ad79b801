// Mouse handling: the Point tool's press in the note grid. It edits pitch curves point by point:
// the transform box of the selected points, handles, the camera path, curve segments (bent, or
// straightened by a double press), a point inserted with the Add Pitch Points modifier, a note's end
// badge, and on empty grid a box that selects points. A press on a note that none of these takes
// continues in the Pencil's chain.
#include "pianoroll/core/PianoRollEditor.h"
#include "pianoroll/mouse/RollMouseHandlers.h"
#include "pianoroll/mouse/RollHoverHints.h"

#include "model/NoteSequence.h"
#include "settings/ShortcutRegistry.h"
#include "pianoroll/core/RollFollowCamera.h"
#include "pianoroll/mouse/RollGesture.h"

#include <algorithm>
#include <cmath>
#include "pianoroll/core/RollCoordinateSteps.h"
#include "pianoroll/core/RollNoteEditSteps.h"
#include "pianoroll/core/RollNoteQueries.h"
#include "pianoroll/core/RollSnapSteps.h"
#include "pianoroll/mouse/RollHitTestSteps.h"

namespace
{
constexpr int kAddPitchPointsModifier = 1;
constexpr float kCameraReach = 10.0f;              // px around a camera point or handle end
constexpr double kShortestNoteLength = 1.0 / 32.0;

bool hasOffset (double x, double y) noexcept
{
    return x != 0.0 || y != 0.0;
}
} // namespace

void RollMouseHandlers::startPointBoxDrag (int handle)
{
    roll.sequence->holdUndoSnapshot();
    roll.gesture->pointTransformBoxDragging = true;
    roll.gesture->pointBox.handle = handle;
    materialiseSelectedPoints();

    const auto bounds = RollNoteQueries { roll }.getSelectedPointsBounds();
    roll.gesture->pointBox.startBeat = bounds.beatMin;
    roll.gesture->pointBox.endBeat = bounds.beatMax;
    roll.gesture->pointBox.lowPitch = bounds.pitchMin;
    roll.gesture->pointBox.highPitch = bounds.pitchMax;
    roll.gesture->pointBox.notes.clear();

    for (const auto& note : roll.localNotes)
    {
        PointTransformBox::Note boxed { note.startBeat, note.lengthBeats, note.noteNumber, {} };
        bool anySelected = false;

        for (size_t i = 0; i < note.pitchPoints.size(); ++i)
        {
            const bool selected = roll.noteSelection.selectedPoints.count ({ note.id, static_cast<int> (i) }) != 0;
            anySelected = anySelected || selected;
            boxed.points.push_back ({ note.pitchPoints[i], selected });
        }

        if (anySelected)
            roll.gesture->pointBox.notes[note.id] = std::move (boxed);
    }
}

double RollMouseHandlers::pitchPointOffsetAt (const NoteData& note, float y, bool ctrl) const
{
    const double exact = note.exactPitch();
    double offset = RollCoordinateSteps { roll }.pixelsToSemitones (y - (RollCoordinateSteps { roll }.fractionalPitchToY (exact) + RollCoordinateSteps { roll }.getKeyHeight() / 2.0f));

    if (! ctrl && roll.gridState.pitchSnap)
        offset = RollCoordinateSteps { roll }.snapPitchOffsetToDivision (exact, offset);

    if (RollCoordinateSteps { roll }.snapsToScale (ctrl))
        offset = RollSnapSteps { roll }.snapPitchToScale (static_cast<int> (std::lround (offset)) + note.noteNumber) - note.noteNumber;

    return offset;
}

void RollMouseHandlers::pressPointTool (const PressPoint& p)
{
    const float x = p.x, y = p.y;

    // The transform box around more than two selected points.
    if (const int handle = RollHitTestSteps { roll }.hitTestPointBoxHandle (x, y); handle >= 0)
    {
        startPointBoxDrag (handle);
        return;
    }

    // A handle with no point under it (with Alt, any handle): its point's handles break apart.
    const auto handle = hitTestFirstPitchPointHandle (x, y);

    if (handle.noteId >= 0 && (hitTestPitchPoint (x, y).first < 0 || p.alt()))
    {
        grabPitchPointHandle (handle, true, p);
        return;
    }

    // The camera path is edited in place, outside the undo history.
    if (! roll.followCamera->cameraPath.empty())
    {
        const float kh = RollCoordinateSteps { roll }.getKeyHeight(), ppb = RollCoordinateSteps { roll }.getPixelsPerBeat();

        for (size_t i = 0; i < roll.followCamera->cameraPath.size(); ++i)
        {
            auto& point = roll.followCamera->cameraPath[i];
            const auto at = cameraPointPosition (point);
            const auto handleEnd = [&] (double hx, double hy)
            { return juce::Point<float> (at.x + static_cast<float> (hx) * ppb, at.y - static_cast<float> (hy) * kh); };

            const bool inHit = hasOffset (point.handleInX, point.handleInY)
                               && handleEnd (point.handleInX, point.handleInY).getDistanceFrom (p.position()) <= kCameraReach;
            const bool outHit = ! inHit && hasOffset (point.handleOutX, point.handleOutY)
                                && handleEnd (point.handleOutX, point.handleOutY).getDistanceFrom (p.position()) <= kCameraReach;

            if (inHit || outHit)
            {
                point.handlesBroken = true;
                roll.gesture->cameraHandleDragActive = true;
                roll.gesture->cameraHandlePoint = static_cast<int> (i);
                roll.gesture->cameraHandleIsOut = outHit;
                roll.gesture->cameraHandlePending = false;
                roll.gesture->cameraHandlePressPos = p.position();
                roll.repaint();
                return;
            }

            if (at.getDistanceFrom (p.position()) > kCameraReach)
                continue;

            // A click on a point with handles takes them away; a bare point is dragged.
            if (point.hasHandles())
            {
                point.handleInX = point.handleInY = point.handleOutX = point.handleOutY = 0.0;
                point.handlesBroken = false;
            }
            else
            {
                roll.gesture->cameraDragKey = static_cast<int> (i);
                roll.gesture->cameraHandlePressPos = p.position();
            }

            roll.repaint();
            return;
        }
    }

    // A handle over a point.
    if (handle.noteId >= 0)
    {
        grabPitchPointHandle (handle, p.alt(), p);
        return;
    }

    // A pitch point: Alt clears its handles or pulls new ones out; otherwise it is dragged.
    if (roll.quickSettings.curveLayer == 0)
    {
        const auto pressed = hitTestPitchPoint (x, y);
        const auto [noteId, index] = pressed;
        const bool isPointUnderMouseSelected = index >= 0 && roll.noteSelection.selectedPoints.count (pressed) != 0;
        const bool taken = noteId >= 0 && (! p.shift() || (roll.noteSelection.selectedPoints.size() > 1 && isPointUnderMouseSelected));
        const NoteData* note = RollNoteQueries { roll }.findLocalNote (noteId);

        if (taken && note != nullptr && index < static_cast<int> (note->pitchPoints.size()))
        {
            if (p.alt())
            {
                if (note->pitchPoints[(size_t) index].hasHandles())
                {
                    roll.sequence->holdUndoSnapshot();
                    roll.sequence->clearPitchPointHandles (noteId, index);
                    roll.syncNotesFromModel();
                }
                else
                {
                    roll.noteSelection.primaryNoteId = noteId;
                    roll.sequence->holdUndoSnapshot();
                    startHandleDrag (noteId, index, false, true, p);
                }

                roll.repaint();
                return;
            }

            roll.noteSelection.primaryNoteId = noteId;

            if (! p.shift() && roll.noteSelection.selectedPoints.count (pressed) == 0)
            {
                roll.noteSelection.selectedPoints.clear();
                roll.noteSelection.selectedSegments.clear();
            }

            roll.noteSelection.selectedPoints.insert (pressed);
            roll.sequence->holdUndoSnapshot();
            materialiseSelectedPoints();

            startPointDrag (noteId, index, p, PointAudition::atPoint);
            roll.repaint();
            return;
        }
    }

    // A curve segment: a quick second press straightens it; Alt bends it; a plain press waits for
    // the drag to bend it or the release to select it.
    if (roll.quickSettings.curveLayer == 0 && (! p.shift() || p.alt()))
    {
        const auto [noteId, segment] = hitTestAnySegment (x, y);

        if (noteId >= 0)
        {
            if (! straightenOnSecondSegmentPress (noteId, segment, p.position()))
            {
                if (p.alt())
                {
                    roll.sequence->holdUndoSnapshot();
                    startSegmentBend (noteId, segment, p);
                }
                else
                {
                    roll.gesture->pendingSegmentBend = { noteId, segment };
                    roll.gesture->segmentPressPos = p.position();
                }
            }

            roll.repaint();
            return;
        }
    }

    // The Add Pitch Points modifier: grab a handle, or insert a point into a selected note.
    if (roll.quickSettings.curveLayer == 0 && ShortcutRegistry::instance().isModifierHeld (kAddPitchPointsModifier, p.mods))
    {
        if (handle.noteId >= 0)
        {
            grabPitchPointHandle (handle, true, p);
            return;
        }

        const int noteId = RollHitTestSteps { roll }.hitTestNote (x, y, false, false);

        if (const NoteData* note = RollNoteQueries { roll }.findLocalNote (noteId); note != nullptr && RollNoteQueries { roll }.isNoteSelected (noteId))
        {
            const auto geo = RollNoteQueries { roll }.getNoteGeometry (*note);
            double t = geo.width > 0.0f ? std::clamp (static_cast<double> ((x - geo.x) / geo.width), 0.0, 1.0) : 0.0;

            if (! p.shift() && note->lengthBeats > 0.0)
                t = std::clamp ((RollSnapSteps { roll }.snapBeat (t * note->lengthBeats + note->startBeat, false) - note->startBeat) / note->lengthBeats, 0.0, 1.0);

            const double offset = pitchPointOffsetAt (*note, y, p.ctrl());
            roll.sequence->holdUndoSnapshot();
            roll.insertPitchPoint (noteId, t, offset);

            if (roll.tuningState.tuneSnapOn)
                RollNoteEditSteps { roll }.retuneNote (noteId);

            roll.syncNotesFromModel();
            roll.repaint();
            return;
        }
    }

    // A selected note's end badge; the one the mouse was last seen over is the pressed one even
    // when the press itself lands beside it.
    if (roll.hoverHints->noteEndBadgeHovered)
        roll.gesture->endBadgePressNoteId = roll.hoverHints->hoveredEndBadgeNote;

    if (pressNoteEndBadge (p))
        return;

    // A note: the Pencil's chain takes it from here.
    if (const int noteId = RollHitTestSteps { roll }.hitTestNote (x, y, false, false); noteId >= 0)
    {
        if (! p.shift())
        {
            roll.noteSelection.primaryNoteId = noteId;

            if (const NoteData* note = RollNoteQueries { roll }.findLocalNote (noteId))
                roll.quickSettings.lastNoteLength = std::max (kShortestNoteLength, note->lengthBeats);
        }

        pressPencil (p);
        return;
    }

    // Empty grid: a box that selects pitch points.
    roll.noteSelection.selectedSegments.clear();

    if (! p.shift())
        roll.noteSelection.selectedPoints.clear();

    roll.gesture->boxSelectPoints = true;
    startSelectionBox (p);
    roll.repaint();
}
