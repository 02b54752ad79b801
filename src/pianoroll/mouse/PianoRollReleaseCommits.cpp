// Mouse handling: what a release makes of a press on notes and pitch curves: a click that adds a
// pitch point or selects a segment, a box selection, a click on an end badge that adds the next
// note, a handle click, and the ends of moves, resizes and point drags, which retune, refit the LFO
// spans, close a curve at its note's new end and remember the length for the next note.
#include "pianoroll/core/PianoRollEditor.h"

#include "model/NoteSequence.h"
#include "processor/GlimmerodeAudioProcessor.h"
#include "pianoroll/panels/RollCursors.h"
#include "pianoroll/mouse/RollGesture.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr int kPreviewChannel = GlimmerodeAudioProcessor::kPreviewChannel;
constexpr float kClickSlop = 4.0f;
constexpr int kClickDistance = 4;
constexpr double kMinRememberedLength = 1.0 / 32.0;
constexpr double kMinLength = 1.0e-9;
constexpr double kCurveEndReach = 0.01;
constexpr juce::uint32 kLongPressMs = 250;
constexpr int kPointCountStatusMs = 4000;
constexpr float kShortestCutStroke = 5.0f;   // a shorter stroke is a slip, not a cut

// The length of a note added from an end badge follows the zoom: short when zoomed in.
constexpr float kZoomedInPixelsPerBeat = 50.0f, kZoomedOutPixelsPerBeat = 15.0f;
constexpr double kZoomedInLength = 0.25, kMiddleLength = 1.0, kZoomedOutLength = 4.0;

int roundHalfAwayFromZero (double value) noexcept
{
    return static_cast<int> (std::lround (value));
}
} // namespace

void PianoRollEditor::releaseSegmentPress (const juce::MouseEvent& e)
{
    const int noteId = gesture->pendingSegmentNoteId, segment = gesture->pendingSegmentIndex;

    if (noteId < 0 || segment < 0)
        return;

    if (! e.mods.isShiftDown() && gesture->pendingClickTarget == -1)
    {
        primaryNoteId = noteId;
        selectedPoints.clear();
        selectedSegments.clear();
        selectedSegments.insert ({ noteId, segment });
        selectedPoints.insert ({ noteId, segment });
        selectedPoints.insert ({ noteId, segment + 1 });
    }

    gesture->pendingSegmentNoteId = -1;
    gesture->pendingSegmentIndex = -1;
}

bool PianoRollEditor::releaseGestureEnds()
{
    if (gesture->groupDragActive)
    {
        gesture->groupDragActive = false;
        gesture->groupDragOrigins.clear();
        gesture->groupDragCopyIds.clear();
        gesture->groupDragDuplicate = false;
        gesture->groupDragCopied = false;

        if (tuneSnapOn && ! selectedNoteIds.empty())
            retuneNotes (selectedNoteIds);

        syncNotesFromModel();
        setMouseCursor (cursors->selectCursor);
        repaint();
    }

    if (gesture->noteTransformBoxDragging)
    {
        gesture->noteTransformBoxDragging = false;
        gesture->noteBox.handle = -1;
        gesture->noteBox.notes.clear();
        repaint();
    }

    if (gesture->pointTransformBoxDragging)
    {
        gesture->pointTransformBoxDragging = false;
        gesture->pointBox.handle = -1;
        gesture->pointBox.notes.clear();
        syncNotesFromModel();
        repaint();
    }

    if (gesture->ghostPaintActive)
    {
        gesture->ghostPaintActive = false;
        gesture->ghostVisited.clear();
        gesture->ghostTargetDecided = false;
        gesture->pendingNoteMenu = {};
        setMouseCursor (getToolCursor());
        repaint();
        return false;
    }

    if (releaseRightButtonPresses())
        return false;

    if (gesture->pendingNoteMenu.active && gesture->pendingNoteMenu.noteId >= 0)
    {
        showNoteContextMenu();
        return false;
    }

    if (gesture->playheadMarkerDragging)
    {
        gesture->playheadMarkerDragging = false;
        playheadMarkerBeat = std::max (playheadMarkerBeat, 0.0);
        repaint();
        return false;
    }

    gesture->loopStartDragging = false;

    if (gesture->loopEndDragging || gesture->cueDragging)
    {
        gesture->loopEndDragging = false;
        gesture->cueDragging = false;
        repaint();
        return false;
    }

    if (gesture->eraseStrokeActive)
    {
        gesture->eraseStrokeActive = false;
        gesture->erasePushedUndo = false;
        return false;
    }

    if (gesture->cutLineActive)
    {
        gesture->cutLineActive = false;
        if (gesture->cutLineStart.getDistanceFrom (gesture->cutLineEnd) > kShortestCutStroke)
        {
            sequence->pushUndoSnapshot();
            sliceNotesAlongLine (gesture->cutLineStart.x, gesture->cutLineStart.y, gesture->cutLineEnd.x, gesture->cutLineEnd.y);
        }
        repaint();
        return false;
    }

    return true;
}

void PianoRollEditor::releaseNoteCommits (const juce::MouseEvent& e)
{
    const float x = static_cast<float> (e.x), y = static_cast<float> (e.y);
    const bool shift = e.mods.isShiftDown(), ctrl = e.mods.isCtrlDown(), alt = e.mods.isAltDown();
    const float keyHeight = getKeyHeight();

    // The pitch offset of a note's curve under y: snapped unless Ctrl.
    const auto pitchUnder = [&] (const NoteData& note, float atY)
    {
        const double base = note.exactPitch();
        const double offset = pixelsToSemitones (atY - (fractionalPitchToY (base) + keyHeight / 2.0f));
        return ! ctrl && pitchSnap ? snapPitchOffsetToDivision (base, offset) : offset;
    };

    if (gesture->timeRangeSelecting)
        releaseTimeRange();

    // A click on a curve adds a pitch point there.
    if (gesture->pendingClickTarget >= 0)
    {
        const int noteId = gesture->pendingClickTarget;
        gesture->pendingClickTarget = -1;
        gesture->pendingSegmentBend = { -1, -1 };
        const NoteData* found = findLocalNote (noteId);

        if (std::abs (x - gesture->pendingClickPos.x) <= kClickSlop && std::abs (y - gesture->pendingClickPos.y) <= kClickSlop && found != nullptr)
        {
            const NoteData note = *found;
            const double beat = snapBeat (xToBeat (gesture->pendingClickPos.x), shift);
            const double t = juce::jlimit (0.0, 1.0, (beat - note.startBeat) / std::max (note.lengthBeats, kMinLength));
            double value = pitchUnder (note, gesture->pendingClickPos.y);

            if (scaleLock && scaleHighlight && ! usesPitchDivision() && ! ctrl)
                value = snapPitchToScale (note.noteNumber + roundHalfAwayFromZero (value)) - note.noteNumber;

            // A click with the Add Pitch Points modifier took no snapshot at its press: the new point
            // is a step of its own, not a part of whatever came before. A press that did hold one
            // keeps it, so the click stays one step with what its press changed.
            sequence->holdUndoSnapshot();
            insertPitchPoint (noteId, t, value);

            if (tuneSnapOn)
                retuneNote (noteId);

            syncNotesFromModel();

            if (shift)
            {
                if (const NoteData* updated = findLocalNote (noteId); updated != nullptr && ! updated->pitchPoints.empty())
                {
                    const auto& points = updated->pitchPoints;
                    const auto nearest = std::min_element (points.begin(), points.end(), [t] (const PitchPoint& a, const PitchPoint& b)
                                                           { return std::abs (a.time - t) < std::abs (b.time - t); });
                    selectedPoints.insert ({ noteId, static_cast<int> (nearest - points.begin()) });
                }
            }
            else
            {
                selectedSegments.clear();
                selectedPoints.clear();
            }

            repaint();
        }
    }

    if (gesture->boxSelectActive)
    {
        gesture->boxSelectActive = false;
        const float x1 = beatToX (gesture->boxAnchorBeat);
        const float y1 = keyHeight * (gesture->boxAnchorRow - scrollKey) + static_cast<float> (headerHeight);
        const float x2 = gesture->boxCurrentPos.x, y2 = gesture->boxCurrentPos.y;
        const bool pointMode = gesture->boxSelectPointMode;
        gesture->boxSelectPointMode = false;

        if (tool == PianoRollTool::point || pointMode)
        {
            if (! shift)
            {
                selectedPoints.clear();
                selectedSegments.clear();
            }

            const auto box = juce::Rectangle<float>::leftTopRightBottom (std::min (x1, x2), std::min (y1, y2),
                                                                        std::max (x1, x2), std::max (y1, y2));

            for (const auto& note : localNotes)
            {
                if (note.ghosted)
                    continue;

                const auto geo = getNoteGeometry (note);

                for (size_t i = 0; i < note.pitchPoints.size(); ++i)
                {
                    const auto& point = note.pitchPoints[i];
                    const float px = geo.x + static_cast<float> (point.time) * geo.width;
                    const float py = geo.rowCentre + semitonesToPixels (point.value);

                    if (px >= box.getX() && px <= box.getRight() && py >= box.getY() && py <= box.getBottom())
                        selectedPoints.insert ({ note.id, static_cast<int> (i) });
                }
            }

            const auto count = static_cast<int> (selectedPoints.size());

            if (pointMode && count > 0)
                showStatusText (juce::String (count) + (count == 1 ? " point selected" : " points selected"), kPointCountStatusMs);

            if (count == 2)
            {
                const auto first = *selectedPoints.begin();
                const auto second = *std::next (selectedPoints.begin());

                if (first.first == second.first && second.second == first.second + 1)
                    selectedSegments.insert (first);
            }
        }
        else
        {
            selectInRect (x1, y1, x2, y2, shift);

            if (tool == PianoRollTool::pencil && ! selectedNoteIds.empty())
                gesture->transformBoxVisible = true;
        }

        // The view goes back to where it was before the box auto-scrolled it.
        if (gesture->boxRestoreScroll)
        {
            gesture->boxRestoreScroll = false;

            if (scrollBeat != gesture->boxScrollOrigin.x || scrollKey != gesture->boxScrollOrigin.y)
            {
                scrollBeat = gesture->boxScrollOrigin.x;
                scrollKey = gesture->boxScrollOrigin.y;
            }
        }

        clearDragMode();
        repaint();
        return;
    }

    if (gesture->panGestureActive)
    {
        gesture->panGestureActive = false;
        setMouseCursor (tool == PianoRollTool::camera ? cursors->pencilCursor : getToolCursor());
        clearDragMode();
        return;
    }

    // A click on a selected note's end badge adds the next note right there.
    if (gesture->endBadgePressNoteId >= 0)
    {
        if (e.getDistanceFromDragStart() < kClickDistance)
        {
            const double beat = std::max (0.0, snapBeat (xToBeat (x), alt));
            const float pixelsPerBeat = getPixelsPerBeat();
            const double length = pixelsPerBeat > kZoomedInPixelsPerBeat    ? kZoomedInLength
                                  : pixelsPerBeat >= kZoomedOutPixelsPerBeat ? kMiddleLength
                                                                              : kZoomedOutLength;
            sequence->pushUndoSnapshot();
            const int id = sequence->addNoteAt (yToPitch (y), beat, length);

            if (id > 0)
            {
                applyExpressionDefaultsToNote (id);
                applyCurrentDesignToNote (id);
                retuneNote (id);
                primaryNoteId = id;
                selectedNoteIds = { id };
            }
        }

        gesture->endBadgePressNoteId = -1;
    }

    // A press on a segment that never became a bend selects it (Shift toggles it).
    if (gesture->pendingSegmentBend.first >= 0 && gesture->pendingSegmentBend.second >= 0)
    {
        const auto [noteId, segment] = gesture->pendingSegmentBend;
        gesture->pendingSegmentBend = { -1, -1 };
        primaryNoteId = noteId;

        if (! shift)
        {
            selectedPoints.clear();
            selectedSegments.clear();
            selectedNoteIds.clear();
        }

        selectedNoteIds.insert (noteId);

        if (shift && selectedSegments.count ({ noteId, segment }) != 0)
        {
            selectedSegments.erase ({ noteId, segment });

            // A point stays selected while another selected segment of the note still ends at it.
            for (const int k : { segment, segment + 1 })
            {
                // A structured binding cannot be captured before C++20 (clang refuses it).
                const bool shared = std::any_of (selectedSegments.begin(), selectedSegments.end(), [id = noteId, k] (const auto& s)
                                                 { return s.first == id && (k == s.second || k == s.second + 1); });

                if (! shared)
                    selectedPoints.erase ({ noteId, k });
            }
        }
        else
        {
            selectedSegments.insert ({ noteId, segment });
            selectedPoints.insert ({ noteId, segment });
            selectedPoints.insert ({ noteId, segment + 1 });
        }

        syncNotesFromModel();
        repaint();
    }

    // A click on a handle with Alt or the middle button clears it; the press took the undo snapshot.
    if (gesture->pointHandleDragActive && gesture->pointHandleNoteId >= 0 && gesture->pointHandlePointIndex >= 0
        && e.getDistanceFromDragStart() < kClickDistance && (e.mods.isMiddleButtonDown() || alt))
    {
        const NoteData* note = findLocalNote (gesture->pointHandleNoteId);

        if (note != nullptr && gesture->pointHandlePointIndex < static_cast<int> (note->pitchPoints.size())
            && note->pitchPoints[(size_t) gesture->pointHandlePointIndex].hasHandles())
        {
            if (gesture->pointHandlePending)
            {
                sequence->clearPitchPointHandles (gesture->pointHandleNoteId, gesture->pointHandlePointIndex);
            }
            else
            {
                sequence->setPitchPointHandlesBroken (gesture->pointHandleNoteId, gesture->pointHandlePointIndex, true);
                sequence->setPitchPointHandle (gesture->pointHandleNoteId, gesture->pointHandlePointIndex, gesture->pointHandleIsIn, 0.0, 0.0);
            }

            syncNotesFromModel();
        }
    }

    if (gesture->pointHandleDragActive)
    {
        gesture->pointHandleDragActive = false;
        gesture->pointHandleNoteId = -1;
        gesture->pointHandlePointIndex = -1;
        gesture->pointHandlePending = false;
        repaint();
    }

    if (gesture->segmentBendActive)
    {
        gesture->segmentBendActive = false;
        segmentBendTarget = { -1, -1 };
        clearDragMode();
        repaint();
    }

    if (gesture->cameraHandleDragActive)
    {
        gesture->cameraHandleDragActive = false;
        gesture->cameraHandlePoint = -1;
        gesture->cameraHandlePending = false;
        repaint();
    }

    if (gesture->noteMoveActive && gesture->noteMovePrimary >= 0 && tuneSnapOn)
    {
        if (selectedNoteIds.empty())
            retuneNote (gesture->noteMovePrimary);
        else
            retuneNotes (selectedNoteIds);

        syncNotesFromModel();
    }

    // A resized curve that no longer reaches its note's end is closed there.
    if (gesture->resizeActive && gesture->resizeNoteId >= 0)
    {
        syncNotesFromModel();

        std::set<int> resized { gesture->resizeNoteId };

        for (const auto& entry : gesture->resizeGroup)
            resized.insert (entry.first);

        const bool followsCurve = gesture->resizeFromLeft || resized.size() > 1;
        std::vector<int> withSpans;
        const auto notes = localNotes;

        sequence->beginBatch();

        for (const auto& note : notes)
        {
            if (resized.count (note.id) == 0)
                continue;

            if (note.id == gesture->resizeNoteId)
                lastNoteLength = std::max (note.lengthBeats, kMinRememberedLength);

            if (! note.pitchPoints.empty() && std::abs (note.pitchPoints.back().time - 1.0) > kCurveEndReach)
            {
                double endValue = note.pitchAtBeat (note.startBeat + note.lengthBeats);

                if (! followsCurve && note.id == gesture->resizeNoteId)
                {
                    endValue = juce::jlimit (static_cast<double> (-note.noteNumber), static_cast<double> (127 - note.noteNumber),
                                             pitchUnder (note, y));
                    limitToBendRange (endValue);
                }

                sequence->insertPitchPoint (note.id, 1.0, endValue);
            }

            if (! note.lfoSpans.empty())
                withSpans.push_back (note.id);
        }

        sequence->endBatch();

        for (const int id : withSpans)
            refitNoteLfos (id);

        gesture->resizeGroup.clear();
        gesture->resizeGroupStarts.clear();
        gesture->resizeGroupEndPitches.clear();
        gesture->resizeGroupEndPoints.clear();
    }

    if (gesture->pointDragActive && primaryNoteId >= 0 && gesture->pointDragIndex >= 0)
    {
        refitNoteLfos (primaryNoteId);

        if (tuneSnapOn)
        {
            retuneNote (primaryNoteId);
            syncNotesFromModel();
        }

        if (selectedPoints.size() >= 2)
            for (const auto& [noteId, index] : selectedPoints)
                if (index == 0)
                    sequence->rebaseNoteToCurveStart (noteId);
    }

    if (gesture->pointDragActive && gesture->auditionNote >= 0 && processor != nullptr)
    {
        queuePreview (juce::MidiMessage::noteOff (kPreviewChannel, gesture->auditionNote, (juce::uint8) 0));
        queuePreview (juce::MidiMessage::pitchWheel (kPreviewChannel, PianoRollEditor::kPitchWheelCentre));
        gesture->auditionNote = -1;
    }

    gesture->pointDragActive = false;
    gesture->pointDragIndex = -1;
    gesture->resizeActive = false;
    gesture->resizeFromLeft = false;
    gesture->resizeNoteId = -1;
    gesture->noteMoveActive = false;
    gesture->noteMovePrimary = -1;
    gesture->fineOffsetApplied = 0.0;
    clearDragMode();
    repaint();

    // A long press on a curved note selects its whole curve.
    if (gesture->curvePressNoteId >= 0 && juce::Time::getMillisecondCounter() - gesture->curvePressTime >= kLongPressMs
        && e.getDistanceFromDragStart() < kClickDistance)
    {
        selectedPoints.clear();
        selectedSegments.clear();

        if (const NoteData* note = findLocalNote (gesture->curvePressNoteId))
            for (int i = 0; i < static_cast<int> (note->pitchPoints.size()); ++i)
                selectedPoints.insert ({ gesture->curvePressNoteId, i });

        gesture->transformBoxVisible = true;
    }

    gesture->noteClickPending = false;
    gesture->segmentMoveActive = false;
    gesture->segmentMoveNote = -1;
    gesture->segmentMoveOrder.clear();
    gesture->altDuplicatePending = false;
    gesture->altDuplicateActive = false;
    gesture->curvePressNoteId = -1;
    gesture->pendingPitchPointPress = false;
    gesture->pendingPointNote = -1;
    gesture->pressedNoteId = -1;
    gesture->altDuplicateIds.clear();
    gesture->altDuplicateOrigins.clear();
    gesture->lanePointsCaptured.clear();
    gesture->laneShiftApplied = 0.0;
}
