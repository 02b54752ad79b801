// Mouse handling: the Point tool's press in the note grid. It edits pitch curves point by point:
// the transform box of the selected points, handles, the camera path, curve segments (bent, or
// straightened by a double press), a point inserted with the Add Pitch Points modifier, a note's end
// badge, and on empty grid a box that selects points. A press on a note that none of these takes
// continues in the Pencil's chain.
#include "pianoroll/core/PianoRollEditor.h"

#include "model/NoteSequence.h"
#include "settings/ShortcutRegistry.h"
#include "pianoroll/core/RollFollowCamera.h"
#include "pianoroll/mouse/RollGesture.h"

#include <algorithm>
#include <cmath>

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

void PianoRollEditor::startPointBoxDrag (int handle)
{
    sequence->holdUndoSnapshot();
    gesture->pointTransformBoxDragging = true;
    gesture->pointBox.handle = handle;
    materialiseSelectedPoints();

    const auto bounds = getSelectedPointsBounds();
    gesture->pointBox.startBeat = bounds.beatMin;
    gesture->pointBox.endBeat = bounds.beatMax;
    gesture->pointBox.lowPitch = bounds.pitchMin;
    gesture->pointBox.highPitch = bounds.pitchMax;
    gesture->pointBox.notes.clear();

    for (const auto& note : localNotes)
    {
        PointTransformBox::Note boxed { note.startBeat, note.lengthBeats, note.noteNumber, {} };
        bool anySelected = false;

        for (size_t i = 0; i < note.pitchPoints.size(); ++i)
        {
            const bool selected = selectedPoints.count ({ note.id, static_cast<int> (i) }) != 0;
            anySelected = anySelected || selected;
            boxed.points.push_back ({ note.pitchPoints[i], selected });
        }

        if (anySelected)
            gesture->pointBox.notes[note.id] = std::move (boxed);
    }
}

double PianoRollEditor::pitchPointOffsetAt (const NoteData& note, float y, bool ctrl) const
{
    const double exact = note.exactPitch();
    double offset = pixelsToSemitones (y - (fractionalPitchToY (exact) + getKeyHeight() / 2.0f));

    if (! ctrl && pitchSnap)
        offset = snapPitchOffsetToDivision (exact, offset);

    if (snapsToScale (ctrl))
        offset = snapPitchToScale (static_cast<int> (std::lround (offset)) + note.noteNumber) - note.noteNumber;

    return offset;
}

void PianoRollEditor::pressPointTool (const PressPoint& p)
{
    const float x = p.x, y = p.y;

    // The transform box around more than two selected points.
    if (const int handle = hitTestPointBoxHandle (x, y); handle >= 0)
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
    if (! followCamera->cameraPath.empty())
    {
        const float kh = getKeyHeight(), ppb = getPixelsPerBeat();

        for (size_t i = 0; i < followCamera->cameraPath.size(); ++i)
        {
            auto& point = followCamera->cameraPath[i];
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
                gesture->cameraHandleDragActive = true;
                gesture->cameraHandlePoint = static_cast<int> (i);
                gesture->cameraHandleIsOut = outHit;
                gesture->cameraHandlePending = false;
                gesture->cameraHandlePressPos = p.position();
                repaint();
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
                gesture->cameraPointDragged = static_cast<int> (i);
                gesture->cameraHandlePressPos = p.position();
            }

            repaint();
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
    if (curveLayer == 0)
    {
        const auto pressed = hitTestPitchPoint (x, y);
        const auto [noteId, index] = pressed;
        const bool taken = noteId >= 0 && (! p.shift() || (selectedPoints.size() > 1 && selectedPoints.count (pressed) != 0));
        const NoteData* note = findLocalNote (noteId);

        if (taken && note != nullptr && index < static_cast<int> (note->pitchPoints.size()))
        {
            if (p.alt())
            {
                if (note->pitchPoints[(size_t) index].hasHandles())
                {
                    sequence->holdUndoSnapshot();
                    sequence->clearPitchPointHandles (noteId, index);
                    syncNotesFromModel();
                }
                else
                {
                    primaryNoteId = noteId;
                    sequence->holdUndoSnapshot();
                    startHandleDrag (noteId, index, false, true, p);
                }

                repaint();
                return;
            }

            primaryNoteId = noteId;

            if (! p.shift() && selectedPoints.count (pressed) == 0)
            {
                selectedPoints.clear();
                selectedSegments.clear();
            }

            selectedPoints.insert (pressed);
            sequence->holdUndoSnapshot();
            materialiseSelectedPoints();

            startPointDrag (noteId, index, p, PointAudition::withFinePitch);
            repaint();
            return;
        }
    }

    // A curve segment: a quick second press straightens it; Alt bends it; a plain press waits for
    // the drag to bend it or the release to select it.
    if (curveLayer == 0 && (! p.shift() || p.alt()))
    {
        const auto [noteId, segment] = hitTestAnySegment (x, y);

        if (noteId >= 0)
        {
            if (! straightenOnSecondSegmentPress (noteId, segment, p.position()))
            {
                if (p.alt())
                {
                    sequence->holdUndoSnapshot();
                    startSegmentBend (noteId, segment, p);
                }
                else
                {
                    gesture->pendingSegmentBend = { noteId, segment };
                    gesture->segmentPressPos = p.position();
                }
            }

            repaint();
            return;
        }
    }

    // The Add Pitch Points modifier: grab a handle, or insert a point into a selected note.
    if (curveLayer == 0 && ShortcutRegistry::instance().isModifierHeld (kAddPitchPointsModifier, p.mods))
    {
        if (handle.noteId >= 0)
        {
            grabPitchPointHandle (handle, true, p);
            return;
        }

        const int noteId = hitTestNote (x, y, false, false);

        if (const NoteData* note = findLocalNote (noteId); note != nullptr && isNoteSelected (noteId))
        {
            const auto geo = getNoteGeometry (*note);
            double t = geo.width > 0.0f ? std::clamp (static_cast<double> ((x - geo.x) / geo.width), 0.0, 1.0) : 0.0;

            if (! p.shift() && note->lengthBeats > 0.0)
                t = std::clamp ((snapBeat (t * note->lengthBeats + note->startBeat, false) - note->startBeat) / note->lengthBeats, 0.0, 1.0);

            const double offset = pitchPointOffsetAt (*note, y, p.ctrl());
            sequence->holdUndoSnapshot();
            insertPitchPoint (noteId, t, offset);

            if (tuneSnapOn)
                retuneNote (noteId);

            syncNotesFromModel();
            repaint();
            return;
        }
    }

    // A selected note's end badge.
    if (pressNoteEndBadge (p))
        return;

    // A note: the Pencil's chain takes it from here.
    if (const int noteId = hitTestNote (x, y, false, false); noteId >= 0)
    {
        if (! p.shift())
        {
            primaryNoteId = noteId;

            if (const NoteData* note = findLocalNote (noteId))
                lastNoteLength = std::max (kShortestNoteLength, note->lengthBeats);
        }

        pressPencil (p);
        return;
    }

    // Empty grid: a box that selects pitch points.
    selectedSegments.clear();

    if (! p.shift())
        selectedPoints.clear();

    gesture->boxSelectPointMode = true;
    startSelectionBox (p);
    repaint();
}
