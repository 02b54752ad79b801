// Mouse handling: what a release makes of a press on notes and pitch curves: a click that adds a
// pitch point or selects a segment, a box selection, a click on an end badge that adds the next
// note, a handle click, and the ends of moves, resizes and point drags, which retune, refit the LFO
// spans, close a curve at its note's new end and remember the length for the next note.
#include "pianoroll/core/PianoRollEditor.h"

#include "model/NoteSequence.h"
#include "processor/GlimmerodeAudioProcessor.h"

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
    const int noteId = pendingSegmentNoteId, segment = pendingSegmentIndex;

    if (noteId < 0 || segment < 0)
        return;

    if (! e.mods.isShiftDown() && pendingClickTarget == -1)
    {
        primaryNoteId = noteId;
        selectedPoints.clear();
        selectedSegments.clear();
        selectedSegments.insert ({ noteId, segment });
        selectedPoints.insert ({ noteId, segment });
        selectedPoints.insert ({ noteId, segment + 1 });
    }

    pendingSegmentNoteId = -1;
    pendingSegmentIndex = -1;
}

bool PianoRollEditor::releaseGestureEnds()
{
    if (groupDragActive)
    {
        groupDragActive = false;
        groupDragOrigins.clear();
        groupDragCopyIds.clear();
        groupDragDuplicate = false;
        groupDragCopied = false;

        if (tuneSnapOn && ! selectedNoteIds.empty())
            retuneNotes (selectedNoteIds);

        syncNotesFromModel();
        setMouseCursor (selectCursor);
        repaint();
    }

    if (noteTransformBoxDragging)
    {
        noteTransformBoxDragging = false;
        noteBox.handle = -1;
        noteBox.notes.clear();
        repaint();
    }

    if (pointTransformBoxDragging)
    {
        pointTransformBoxDragging = false;
        pointBox.handle = -1;
        pointBox.notes.clear();
        syncNotesFromModel();
        repaint();
    }

    if (ghostPaintActive)
    {
        ghostPaintActive = false;
        ghostVisited.clear();
        ghostTargetDecided = false;
        pendingNoteMenu = {};
        setMouseCursor (getToolCursor());
        repaint();
        return false;
    }

    if (releaseRightButtonPresses())
        return false;

    if (pendingNoteMenu.active && pendingNoteMenu.noteId >= 0)
    {
        showNoteContextMenu();
        return false;
    }

    if (playheadMarkerDragging)
    {
        playheadMarkerDragging = false;
        playheadMarkerBeat = std::max (playheadMarkerBeat, 0.0);
        repaint();
        return false;
    }

    loopStartDragging = false;

    if (loopEndDragging || cueDragging)
    {
        loopEndDragging = false;
        cueDragging = false;
        repaint();
        return false;
    }

    if (eraseStrokeActive)
    {
        eraseStrokeActive = false;
        erasePushedUndo = false;
        return false;
    }

    if (cutLineActive)
    {
        cutLineActive = false;
        if (cutLineStart.getDistanceFrom (cutLineEnd) > kShortestCutStroke)
        {
            sequence->pushUndoSnapshot();
            sliceNotesAlongLine (cutLineStart.x, cutLineStart.y, cutLineEnd.x, cutLineEnd.y);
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

    if (timeRangeSelecting)
        releaseTimeRange();

    // A click on a curve adds a pitch point there.
    if (pendingClickTarget >= 0)
    {
        const int noteId = pendingClickTarget;
        pendingClickTarget = -1;
        pendingSegmentBend = { -1, -1 };
        const NoteData* found = findLocalNote (noteId);

        if (std::abs (x - pendingClickPos.x) <= kClickSlop && std::abs (y - pendingClickPos.y) <= kClickSlop && found != nullptr)
        {
            const NoteData note = *found;
            const double beat = snapBeat (xToBeat (pendingClickPos.x), shift);
            const double t = juce::jlimit (0.0, 1.0, (beat - note.startBeat) / std::max (note.lengthBeats, kMinLength));
            double value = pitchUnder (note, pendingClickPos.y);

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

    if (boxSelectActive)
    {
        boxSelectActive = false;
        const float x1 = beatToX (boxAnchorBeat);
        const float y1 = keyHeight * (boxAnchorRow - scrollKey) + static_cast<float> (headerHeight);
        const float x2 = boxCurrentPos.x, y2 = boxCurrentPos.y;
        const bool pointMode = boxSelectPointMode;
        boxSelectPointMode = false;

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
                transformBoxVisible = true;
        }

        // The view goes back to where it was before the box auto-scrolled it.
        if (boxRestoreScroll)
        {
            boxRestoreScroll = false;

            if (scrollBeat != boxScrollOrigin.x || scrollKey != boxScrollOrigin.y)
            {
                scrollBeat = boxScrollOrigin.x;
                scrollKey = boxScrollOrigin.y;
            }
        }

        clearDragMode();
        repaint();
        return;
    }

    if (panGestureActive)
    {
        panGestureActive = false;
        setMouseCursor (tool == PianoRollTool::camera ? pencilCursor : getToolCursor());
        clearDragMode();
        return;
    }

    // A click on a selected note's end badge adds the next note right there.
    if (endBadgePressNoteId >= 0)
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

        endBadgePressNoteId = -1;
    }

    // A press on a segment that never became a bend selects it (Shift toggles it).
    if (pendingSegmentBend.first >= 0 && pendingSegmentBend.second >= 0)
    {
        const auto [noteId, segment] = pendingSegmentBend;
        pendingSegmentBend = { -1, -1 };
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
    if (pointHandleDragActive && pointHandleNoteId >= 0 && pointHandlePointIndex >= 0
        && e.getDistanceFromDragStart() < kClickDistance && (e.mods.isMiddleButtonDown() || alt))
    {
        const NoteData* note = findLocalNote (pointHandleNoteId);

        if (note != nullptr && pointHandlePointIndex < static_cast<int> (note->pitchPoints.size())
            && note->pitchPoints[(size_t) pointHandlePointIndex].hasHandles())
        {
            if (pointHandlePending)
            {
                sequence->clearPitchPointHandles (pointHandleNoteId, pointHandlePointIndex);
            }
            else
            {
                sequence->setPitchPointHandlesBroken (pointHandleNoteId, pointHandlePointIndex, true);
                sequence->setPitchPointHandle (pointHandleNoteId, pointHandlePointIndex, pointHandleIsIn, 0.0, 0.0);
            }

            syncNotesFromModel();
        }
    }

    if (pointHandleDragActive)
    {
        pointHandleDragActive = false;
        pointHandleNoteId = -1;
        pointHandlePointIndex = -1;
        pointHandlePending = false;
        repaint();
    }

    if (segmentBendActive)
    {
        segmentBendActive = false;
        segmentBendTarget = { -1, -1 };
        clearDragMode();
        repaint();
    }

    if (cameraHandleDragActive)
    {
        cameraHandleDragActive = false;
        cameraHandlePoint = -1;
        cameraHandlePending = false;
        repaint();
    }

    if (noteMoveActive && noteMovePrimary >= 0 && tuneSnapOn)
    {
        if (selectedNoteIds.empty())
            retuneNote (noteMovePrimary);
        else
            retuneNotes (selectedNoteIds);

        syncNotesFromModel();
    }

    // A resized curve that no longer reaches its note's end is closed there.
    if (resizeActive && resizeNoteId >= 0)
    {
        syncNotesFromModel();

        std::set<int> resized { resizeNoteId };

        for (const auto& entry : resizeGroup)
            resized.insert (entry.first);

        const bool followsCurve = resizeFromLeft || resized.size() > 1;
        std::vector<int> withSpans;
        const auto notes = localNotes;

        sequence->beginBatch();

        for (const auto& note : notes)
        {
            if (resized.count (note.id) == 0)
                continue;

            if (note.id == resizeNoteId)
                lastNoteLength = std::max (note.lengthBeats, kMinRememberedLength);

            if (! note.pitchPoints.empty() && std::abs (note.pitchPoints.back().time - 1.0) > kCurveEndReach)
            {
                double endValue = note.pitchAtBeat (note.startBeat + note.lengthBeats);

                if (! followsCurve && note.id == resizeNoteId)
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

        resizeGroup.clear();
        resizeGroupStarts.clear();
        resizeGroupEndPitches.clear();
        resizeGroupEndPoints.clear();
    }

    if (pointDragActive && primaryNoteId >= 0 && pointDragIndex >= 0)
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

    if (pointDragActive && auditionNote >= 0 && processor != nullptr)
    {
        queuePreview (juce::MidiMessage::noteOff (kPreviewChannel, auditionNote, (juce::uint8) 0));
        queuePreview (juce::MidiMessage::pitchWheel (kPreviewChannel, PianoRollEditor::kPitchWheelCentre));
        auditionNote = -1;
    }

    pointDragActive = false;
    pointDragIndex = -1;
    resizeActive = false;
    resizeFromLeft = false;
    resizeNoteId = -1;
    noteMoveActive = false;
    noteMovePrimary = -1;
    fineOffsetApplied = 0.0;
    clearDragMode();
    repaint();

    // A long press on a curved note selects its whole curve.
    if (curvePressNoteId >= 0 && juce::Time::getMillisecondCounter() - curvePressTime >= kLongPressMs
        && e.getDistanceFromDragStart() < kClickDistance)
    {
        selectedPoints.clear();
        selectedSegments.clear();

        if (const NoteData* note = findLocalNote (curvePressNoteId))
            for (int i = 0; i < static_cast<int> (note->pitchPoints.size()); ++i)
                selectedPoints.insert ({ curvePressNoteId, i });

        transformBoxVisible = true;
    }

    noteClickPending = false;
    segmentMoveActive = false;
    segmentMoveNote = -1;
    segmentMoveOrder.clear();
    altDuplicatePending = false;
    altDuplicateActive = false;
    curvePressNoteId = -1;
    pendingPitchPointPress = false;
    pendingPointNote = -1;
    pressedNoteId = -1;
    altDuplicateIds.clear();
    altDuplicateOrigins.clear();
    lanePointsCaptured.clear();
    laneShiftApplied = 0.0;
}
