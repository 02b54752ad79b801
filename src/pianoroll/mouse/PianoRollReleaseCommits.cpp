// Mouse handling: what a release makes of a press on notes and pitch curves: a click that adds a
// pitch point or selects a segment, a box selection, a click on an end badge that adds the next
// note, a handle click, and the ends of moves, resizes and point drags, which retune, refit the LFO
// spans, close a curve at its note's new end and remember the length for the next note.
#include "pianoroll/core/PianoRollEditor.h"
#include "pianoroll/mouse/RollMouseHandlers.h"

#include "model/NoteSequence.h"
#include "processor/GlimmerodeAudioProcessor.h"
#include "pianoroll/panels/RollCursors.h"
#include "pianoroll/mouse/RollGesture.h"

#include <algorithm>
#include <cmath>
#include "pianoroll/core/RollCoordinateSteps.h"
#include "pianoroll/core/RollNoteEditSteps.h"
#include "pianoroll/core/RollNoteQueries.h"
#include "pianoroll/core/RollSnapSteps.h"
#include "pianoroll/panels/RollPanelCommands.h"
#include "pianoroll/tools/RollToolCommands.h"
#include "pianoroll/core/RollAuditions.h"
#include "pianoroll/panels/RollRecordingPanels.h"
#include "pianoroll/panels/RollLinkPanel.h"
#include "pianoroll/panels/ScanPanelLayouts.h"
#include "pianoroll/view/RollImageOverlay.h"

namespace
{
constexpr int kPreviewChannel = GlimmerodeAudioProcessor::kPreviewChannel;
// Checked on each axis by itself and inclusive, so a curve click released 4 pixels off in both x
// and y still counts.
constexpr float kClickSlop = 4.0f;
// Checked against the distance from the press and exclusive, so a move of 4 pixels is already a
// drag, where kClickSlop would still accept it.
constexpr int kClickDistance = 4;
// Lower bound in beats for the remembered length, so that a note squeezed to almost nothing does
// not make the next one just as short.
constexpr double kMinRememberedLength = 1.0 / 32.0;
// Stands in for a zero note length in a division, so that a point's time stays finite.
constexpr double kMinLength = 1.0e-9;
// Measured in curve time, where 0 is the note's start and 1 its end, whatever its length: a last
// point at 0.995 counts as reaching the end, one at 0.98 does not.
constexpr double kCurveEndReach = 0.01;
constexpr juce::uint32 kLongPressMs = 250;
constexpr int kPointCountStatusMs = 4000;
constexpr float kShortestCutStroke = 5.0f;   // a shorter stroke is a slip, not a cut

// The length of a note added from an end badge follows the zoom: short when zoomed in.
constexpr float kZoomedInPixelsPerBeat = 50.0f, kZoomedOutPixelsPerBeat = 15.0f;
// Lengths in beats for the three zoom bands. At 60 pixels per beat a new note gets 0.25, at
// exactly 50 or exactly 15 it gets 1, and at 10 it gets 4.
constexpr double kZoomedInLength = 0.25, kMiddleLength = 1.0, kZoomedOutLength = 4.0;

// Halves move outward on both sides of zero: 2.5 gives 3 and -2.5 gives -3, so bends up and down
// round alike.
int roundHalfAwayFromZero (double value) noexcept
{
    return static_cast<int> (std::lround (value));
}

/** Gives every curve the transform box reshaped its start point and automatic end point again:
    moving the first points right or the last ones left leaves the curve open at its ends. A start
    point put in front shifts that note's selected points, so the selection keeps its points. */
void closeReshapedCurves (NoteSequence& sequence, std::set<std::pair<int, int>>& selected, const PointTransformBox& box)
{
    // The box keeps the points each note had before the reshape, while the sequence holds the
    // present ones; comparing the two tells which curves were really changed.
    for (const auto& [id, boxed] : box.notes)
    {
        const NoteData* live = sequence.findNote (id);
        if (live == nullptr)
            continue;

        const auto& before = boxed.points;
        const auto& after = live->pitchPoints;
        // The comparison is exact. A note whose points are all where they were is skipped, so
        // pressing the box without moving it adds no end points.
        bool reshaped = before.size() != after.size();
        for (size_t i = 0; ! reshaped && i < after.size(); ++i)
            reshaped = before[i].point.time != after[i].time || before[i].point.value != after[i].value;
        if (! reshaped)
            continue;

        // Both values must be read before ensurePitchCurveEnds: "after" refers to the live point
        // list, which that call may grow, so the reference is not used again and the note is
        // looked up afresh.
        const size_t countBefore = after.size();
        const bool openAtStart = after.empty() || after.front().time > kCurveEndReach;
        sequence.ensurePitchCurveEnds (id);

        const NoteData* closed = sequence.findNote (id);
        // A larger count alone could come from a new end point, which moves no index. Only a curve
        // that was open at its start and then grew is taken to have a new point in front.
        if (! openAtStart || closed == nullptr || closed->pitchPoints.size() <= countBefore)
            continue;

        // The raised indices are gathered apart from the set being walked. Put straight back, {7,
        // 1} made from {7, 0} would be met again by the loop and raised once more. With both sets,
        // {7, 0} and {7, 1} become {7, 1} and {7, 2}.
        std::set<std::pair<int, int>> shifted;
        for (auto it = selected.begin(); it != selected.end();)
        {
            if (it->first == id)
            {
                shifted.insert ({ id, it->second + 1 });
                it = selected.erase (it);
            }
            else
                ++it;
        }
        selected.insert (shifted.begin(), shifted.end());
    }
}
} // namespace

// Makes the pressed segment the only selected one, unless Shift is held or a curve click is still
// waiting to add a point. It reads pendingClickTarget, which releaseNoteCommits sets back to -1,
// so the order of the two calls decides whether a waiting click is seen here.
void RollMouseHandlers::releaseSegmentPress (const juce::MouseEvent& e)
{
    const auto [noteId, segment] = roll.gesture->pressedSegment;

    if (noteId < 0 || segment < 0)
        return;

    if (! e.mods.isShiftDown() && roll.gesture->pendingClickTarget == -1)
    {
        roll.noteSelection.primaryNoteId = noteId;
        roll.noteSelection.selectedPoints.clear();
        roll.noteSelection.selectedSegments.clear();
        // Segment n lies between points n and n + 1, so selecting segment 2 also selects points 2
        // and 3.
        roll.noteSelection.selectedSegments.insert ({ noteId, segment });
        roll.noteSelection.selectedPoints.insert ({ noteId, segment });
        roll.noteSelection.selectedPoints.insert ({ noteId, segment + 1 });
    }

    // Cleared even when the selection was left alone, so the press cannot take effect at a later
    // release.
    roll.gesture->pressedSegment = { -1, -1 };
}

// Ends the gestures that need no commit on notes. It returns false when one of the cases from
// ghost painting downward has used up the release, and true otherwise. The group drag and the two
// transform boxes end without returning, so the later checks still run after them.
bool RollMouseHandlers::releaseGestureEnds()
{
    if (roll.gesture->groupDragActive)
    {
        roll.gesture->groupDragActive = false;
        roll.gesture->groupDragOrigins.clear();
        roll.gesture->groupDragCopyIds.clear();
        roll.gesture->groupDragDuplicate = false;
        roll.gesture->groupDragCopied = false;

        // Retuning comes before syncNotesFromModel, so the roll's local notes pick up the retuned
        // pitches as well.
        if (roll.tuningState.tuneSnapOn && ! roll.noteSelection.selectedNoteIds.empty())
            RollNoteEditSteps { roll }.retuneNotes (roll.noteSelection.selectedNoteIds);

        roll.syncNotesFromModel();
        roll.setMouseCursor (roll.cursors->selectCursor);
        roll.repaint();
    }

    if (roll.gesture->noteTransformBoxDragging)
    {
        roll.gesture->noteTransformBoxDragging = false;
        roll.gesture->noteBox.handle = -1;
        roll.gesture->noteBox.notes.clear();
        roll.repaint();
    }

    if (roll.gesture->pointTransformBoxDragging)
    {
        // Must come before pointBox.notes is cleared, because the captured points are what the
        // live curves are compared with, and before the sync, so the local notes get the added end
        // points that the shifted selection counts on.
        closeReshapedCurves (*roll.sequence, roll.noteSelection.selectedPoints, roll.gesture->pointBox);
        roll.gesture->pointTransformBoxDragging = false;
        roll.gesture->pointBox.handle = -1;
        roll.gesture->pointBox.notes.clear();
        roll.syncNotesFromModel();
        roll.repaint();
    }

    if (roll.gesture->ghostPaintActive)
    {
        roll.gesture->ghostPaintActive = false;
        roll.gesture->ghostVisited.clear();
        roll.gesture->ghostTargetDecided = false;
        // This block returns ahead of the note menu check below, so a menu left pending here would
        // still be waiting at a later release.
        roll.gesture->pendingNoteMenu = {};
        roll.setMouseCursor (RollPanelCommands { roll }.getToolCursor());
        roll.repaint();
        return false;
    }

    if (releaseRightButtonPresses())
        return false;

    if (roll.gesture->pendingNoteMenu.active && roll.gesture->pendingNoteMenu.noteId >= 0)
    {
        roll.showNoteContextMenu();
        return false;
    }

    if (roll.gesture->playheadMarkerDragging)
    {
        roll.gesture->playheadMarkerDragging = false;
        // The marker may be dragged left of the start; on release it is brought back to beat 0 at
        // the earliest.
        roll.playbackState.playheadMarkerBeat = std::max (roll.playbackState.playheadMarkerBeat, 0.0);
        roll.repaint();
        return false;
    }

    // Cleared without a return, unlike the loop end and the cue, so the release goes on through
    // the checks below.
    roll.gesture->loopStartDragging = false;

    if (roll.gesture->loopEndDragging || roll.gesture->cueDragging)
    {
        roll.gesture->loopEndDragging = false;
        roll.gesture->cueDragging = false;
        roll.repaint();
        return false;
    }

    if (roll.gesture->eraseStrokeActive)
    {
        roll.gesture->eraseStrokeActive = false;
        roll.gesture->erasePushedUndo = false;
        return false;
    }

    if (roll.gesture->cutStrokeActive)
    {
        roll.gesture->cutStrokeActive = false;
        // The stroke must be longer than the limit: 3 pixels across and 4 down makes exactly 5 and
        // cuts nothing. The undo snapshot is inside the test, so a slip leaves no empty undo step.
        if (roll.gesture->cutLineStart.getDistanceFrom (roll.gesture->cutLineEnd) > kShortestCutStroke)
        {
            roll.sequence->pushUndoSnapshot();
            RollToolCommands { roll }.sliceNotesAlongLine (roll.gesture->cutLineStart.x, roll.gesture->cutLineStart.y, roll.gesture->cutLineEnd.x, roll.gesture->cutLineEnd.y);
        }
        roll.repaint();
        return false;
    }

    return true;
}

// Works through the gestures in a fixed order, each block testing its own flag. Most blocks fall
// through to the shared resets near the end, which must stay last because the move, resize and
// point drag blocks read those fields. A box selection and a pan return early, before these
// resets.
void RollMouseHandlers::releaseNoteCommits (const juce::MouseEvent& e)
{
    const float x = static_cast<float> (e.x), y = static_cast<float> (e.y);
    const bool shift = e.mods.isShiftDown(), ctrl = e.mods.isCtrlDown(), alt = e.mods.isAltDown();
    const float keyHeight = RollCoordinateSteps { roll }.getKeyHeight();

    // The pitch offset of a note's curve under y: snapped unless Ctrl.
    const auto pitchUnder = [&] (const NoteData& note, float atY)
    {
        const double base = note.exactPitch();
        // The offset is counted from half a key height below the y of the note's exact pitch, so a
        // mouse at that height gives 0. The result is relative to the note, not an absolute pitch.
        const double offset = RollCoordinateSteps { roll }.pixelsToSemitones (atY - (RollCoordinateSteps { roll }.fractionalPitchToY (base) + keyHeight / 2.0f));
        return ! ctrl && roll.gridState.pitchSnap ? RollCoordinateSteps { roll }.snapPitchOffsetToDivision (base, offset) : offset;
    };

    if (roll.gesture->timeRangeSelecting)
        releaseTimeRange();

    // A click on a curve adds a pitch point there.
    if (roll.gesture->pendingClickTarget >= 0)
    {
        const int noteId = roll.gesture->pendingClickTarget;
        // Both are cleared before the distance test. A press that turned into a drag then leaves
        // no click waiting, and the segment selection further down does not also act on this
        // release.
        roll.gesture->pendingClickTarget = -1;
        roll.gesture->pendingSegmentBend = { -1, -1 };
        const NoteData* found = RollNoteQueries { roll }.findLocalNote (noteId);

        if (std::abs (x - roll.gesture->pendingClickPos.x) <= kClickSlop && std::abs (y - roll.gesture->pendingClickPos.y) <= kClickSlop && found != nullptr)
        {
            const NoteData note = *found;
            const double beat = RollSnapSteps { roll }.snapBeat (RollCoordinateSteps { roll }.xToBeat (roll.gesture->pendingClickPos.x), shift);
            // Turns the beat into a fraction of the note: for a note at beat 4 with length 2, a
            // click at beat 5 gives 0.5. Snapping can move the beat outside the note, for example
            // to 3.75, and the limit then gives 0.
            const double t = juce::jlimit (0.0, 1.0, (beat - note.startBeat) / std::max (note.lengthBeats, kMinLength));
            double value = pitchUnder (note, roll.gesture->pendingClickPos.y);

            // The scale works on whole keys, so the offset is rounded to a key first: note 60 with
            // offset 2.6 asks for key 63, and if the scale answers 64 the offset becomes 4. Ctrl
            // or a pitch division in use leaves the value as pitchUnder gave it.
            if (roll.gridState.scaleLock && roll.gridState.scaleHighlight && ! RollCoordinateSteps { roll }.usesPitchDivision() && ! ctrl)
                value = RollSnapSteps { roll }.snapPitchToScale (note.noteNumber + roundHalfAwayFromZero (value)) - note.noteNumber;

            // A click with the Add Pitch Points modifier took no snapshot at its press: the new point
            // is a step of its own, not a part of whatever came before. A press that did hold one
            // keeps it, so the click stays one step with what its press changed.
            roll.sequence->holdUndoSnapshot();
            roll.insertPitchPoint (noteId, t, value);

            if (roll.tuningState.tuneSnapOn)
                RollNoteEditSteps { roll }.retuneNote (noteId);

            roll.syncNotesFromModel();

            if (shift)
            {
                // The note is looked up again because the sync has refreshed the local notes. The
                // new point's index is not known from the insertion, so the point nearest in time
                // to the click is taken. With Shift it joins the selection; a plain click empties
                // the selection instead.
                if (const NoteData* updated = RollNoteQueries { roll }.findLocalNote (noteId); updated != nullptr && ! updated->pitchPoints.empty())
                {
                    const auto& points = updated->pitchPoints;
                    const auto nearest = std::min_element (points.begin(), points.end(), [t] (const PitchPoint& a, const PitchPoint& b)
                                                           { return std::abs (a.time - t) < std::abs (b.time - t); });
                    roll.noteSelection.selectedPoints.insert ({ noteId, static_cast<int> (nearest - points.begin()) });
                }
            }
            else
            {
                roll.noteSelection.selectedSegments.clear();
                roll.noteSelection.selectedPoints.clear();
            }

            roll.repaint();
        }
    }

    if (roll.gesture->boxSelectActive)
    {
        roll.gesture->boxSelectActive = false;
        // The anchor is kept as a beat and a row, so it stays on the same music while the view
        // scrolls under the drag; the other corner is a plain pixel position. Both are compared in
        // pixels at the present scroll.
        const float x1 = roll.beatToX (roll.gesture->boxAnchorBeat);
        const float y1 = RollCoordinateSteps { roll }.rowToY (roll.gesture->boxAnchorRow);
        const float x2 = roll.gesture->boxCurrentPos.x, y2 = roll.gesture->boxCurrentPos.y;
        const bool pointMode = roll.gesture->boxSelectPoints;
        roll.gesture->boxSelectPoints = false;

        if (roll.tool == PianoRollTool::point || pointMode)
        {
            if (! shift)
            {
                roll.noteSelection.selectedPoints.clear();
                roll.noteSelection.selectedSegments.clear();
            }

            // The drag may have gone in any direction, so the corners are sorted before the
            // rectangle is built.
            const auto box = juce::Rectangle<float>::leftTopRightBottom (std::min (x1, x2), std::min (y1, y2),
                                                                        std::max (x1, x2), std::max (y1, y2));

            for (const auto& note : roll.localNotes)
            {
                if (note.ghosted)
                    continue;

                const auto geo = RollNoteQueries { roll }.getNoteGeometry (note);

                for (size_t i = 0; i < note.pitchPoints.size(); ++i)
                {
                    const auto& point = note.pitchPoints[i];
                    // A point's time is a fraction of the note's width: a note at x 100 and 80
                    // wide has its point at time 0.25 drawn at x 120.
                    const float px = geo.x + static_cast<float> (point.time) * geo.width;
                    const float py = geo.rowCentre + RollCoordinateSteps { roll }.semitonesToPixels (point.value);

                    // All four edges count as inside. Rectangle::contains would leave out points
                    // lying on the right and bottom edges.
                    if (px >= box.getX() && px <= box.getRight() && py >= box.getY() && py <= box.getBottom())
                        roll.noteSelection.selectedPoints.insert ({ note.id, static_cast<int> (i) });
                }
            }

            // With Shift this also counts points selected before the box was drawn, not just those
            // it caught.
            const auto count = static_cast<int> (roll.noteSelection.selectedPoints.size());

            if (pointMode && count > 0)
                roll.showStatusText (juce::String (count) + (count == 1 ? " point selected" : " points selected"), kPointCountStatusMs);

            if (count == 2)
            {
                // The set is ordered by note and then index, so neighbours come out in rising
                // order. Points {5, 1} and {5, 2} select segment 1 of note 5, while {5, 1} and {5,
                // 3} select no segment.
                const auto first = *roll.noteSelection.selectedPoints.begin();
                const auto second = *std::next (roll.noteSelection.selectedPoints.begin());

                if (first.first == second.first && second.second == first.second + 1)
                    roll.noteSelection.selectedSegments.insert (first);
            }
        }
        else
        {
            RollNoteEditSteps { roll }.selectInRect (x1, y1, x2, y2, shift);

            if (roll.tool == PianoRollTool::pencil && ! roll.noteSelection.selectedNoteIds.empty())
                roll.gesture->transformBoxVisible = true;
        }

        // The view goes back to where it was before the box auto-scrolled it.
        if (roll.gesture->boxRestoreScroll)
        {
            roll.gesture->boxRestoreScroll = false;

            // Restored only after the hit tests, because the anchor and the points are turned into
            // pixels with the scroll that was in force at the release.
            if (roll.viewModel.scrollBeat != roll.gesture->boxScrollOrigin.x || roll.viewModel.scrollKey != roll.gesture->boxScrollOrigin.y)
            {
                roll.viewModel.scrollBeat = roll.gesture->boxScrollOrigin.x;
                roll.viewModel.scrollKey = roll.gesture->boxScrollOrigin.y;
            }
        }

        clearDragMode();
        roll.repaint();
        return;
    }

    if (roll.gesture->panGestureActive)
    {
        roll.gesture->panGestureActive = false;
        roll.setMouseCursor (RollPanelCommands { roll }.cursorForCurrentTool());
        clearDragMode();
        return;
    }

    // A click on a selected note's end badge adds the next note right there.
    if (roll.gesture->endBadgePressNoteId >= 0)
    {
        if (e.getDistanceFromDragStart() < kClickDistance)
        {
            // Here Alt is passed to snapBeat where the curve click passes Shift. The beat is kept
            // at 0 or later.
            const double beat = std::max (0.0, RollSnapSteps { roll }.snapBeat (RollCoordinateSteps { roll }.xToBeat (x), alt));
            const float pixelsPerBeat = RollCoordinateSteps { roll }.getPixelsPerBeat();
            const double length = pixelsPerBeat > kZoomedInPixelsPerBeat    ? kZoomedInLength
                                  : pixelsPerBeat >= kZoomedOutPixelsPerBeat ? kMiddleLength
                                                                              : kZoomedOutLength;
            // Taken before the note is added, so that undo goes back to the state without it.
            roll.sequence->pushUndoSnapshot();
            const int id = roll.sequence->addNoteAt (RollCoordinateSteps { roll }.yToPitch (y), beat, length);

            // Only a positive id is taken as an added note; otherwise the selection stays as it
            // was.
            if (id > 0)
            {
                RollNoteEditSteps { roll }.applyExpressionDefaultsToNote (id);
                roll.applyCurrentDesignToNote (id);
                RollNoteEditSteps { roll }.retuneNote (id);
                roll.noteSelection.primaryNoteId = id;
                roll.noteSelection.selectedNoteIds = { id };
            }
        }

        // Cleared after a drag as well as a click, so the badge press cannot act at a later
        // release.
        roll.gesture->endBadgePressNoteId = -1;
    }

    // A press on a segment that never became a bend selects it (Shift toggles it).
    if (roll.gesture->pendingSegmentBend.first >= 0 && roll.gesture->pendingSegmentBend.second >= 0)
    {
        // Copied out before the reset on the next line, since the pair is still needed for the
        // selection below.
        const auto [noteId, segment] = roll.gesture->pendingSegmentBend;
        roll.gesture->pendingSegmentBend = { -1, -1 };
        roll.noteSelection.primaryNoteId = noteId;

        if (! shift)
        {
            roll.noteSelection.selectedPoints.clear();
            roll.noteSelection.selectedSegments.clear();
            roll.noteSelection.selectedNoteIds.clear();
        }

        // The note is selected even when Shift is about to take one of its segments out of the
        // selection.
        roll.noteSelection.selectedNoteIds.insert (noteId);

        if (shift && roll.noteSelection.selectedSegments.count ({ noteId, segment }) != 0)
        {
            // The segment must leave the set first, or the search below would find it and keep
            // both its points. With segments 1 and 2 selected, removing 1 drops point 1 but keeps
            // point 2, where segment 2 begins.
            roll.noteSelection.selectedSegments.erase ({ noteId, segment });

            // A point stays selected while another selected segment of the note still ends at it.
            for (const int k : { segment, segment + 1 })
            {
                // A structured binding cannot be captured before C++20 (clang refuses it).
                const bool shared = std::any_of (roll.noteSelection.selectedSegments.begin(), roll.noteSelection.selectedSegments.end(), [id = noteId, k] (const auto& s)
                                                 { return s.first == id && (k == s.second || k == s.second + 1); });

                if (! shared)
                    roll.noteSelection.selectedPoints.erase ({ noteId, k });
            }
        }
        else
        {
            roll.noteSelection.selectedSegments.insert ({ noteId, segment });
            roll.noteSelection.selectedPoints.insert ({ noteId, segment });
            roll.noteSelection.selectedPoints.insert ({ noteId, segment + 1 });
        }

        roll.syncNotesFromModel();
        roll.repaint();
    }

    // A click on a handle with Alt or the middle button clears it; the press took the undo snapshot.
    if (roll.gesture->pointHandleDragActive && roll.gesture->pointHandleNoteId >= 0 && roll.gesture->pointHandlePointIndex >= 0
        && e.getDistanceFromDragStart() < kClickDistance && (e.mods.isMiddleButtonDown() || alt))
    {
        const NoteData* note = RollNoteQueries { roll }.findLocalNote (roll.gesture->pointHandleNoteId);

        // The stored index is checked against the note's present points before it is used, and a
        // point without handles is left alone.
        if (note != nullptr && roll.gesture->pointHandlePointIndex < static_cast<int> (note->pitchPoints.size())
            && note->pitchPoints[(size_t) roll.gesture->pointHandlePointIndex].hasHandles())
        {
            if (roll.gesture->pointHandlePending)
            {
                roll.sequence->clearPitchPointHandles (roll.gesture->pointHandleNoteId, roll.gesture->pointHandlePointIndex);
            }
            else
            {
                // Only the side named by pointHandleIsIn is set to zero, after the pair is marked
                // broken; the pending case above clears the point's handles in one call.
                roll.sequence->setPitchPointHandlesBroken (roll.gesture->pointHandleNoteId, roll.gesture->pointHandlePointIndex, true);
                roll.sequence->setPitchPointHandle (roll.gesture->pointHandleNoteId, roll.gesture->pointHandlePointIndex, roll.gesture->pointHandleIsIn, 0.0, 0.0);
            }

            roll.syncNotesFromModel();
        }
    }

    if (roll.gesture->pointHandleDragActive)
    {
        // The press state is dropped only now, because the click test above still needs the note,
        // the index and the pending flag.
        roll.gesture->pointHandleDragActive = false;
        roll.gesture->pointHandleNoteId = -1;
        roll.gesture->pointHandlePointIndex = -1;
        roll.gesture->pointHandlePending = false;
        roll.repaint();
    }

    if (roll.gesture->segmentBendActive)
    {
        roll.gesture->segmentBendActive = false;
        roll.gesture->segmentBendTarget = { -1, -1 };
        clearDragMode();
        roll.repaint();
    }

    if (roll.gesture->cameraHandleDragActive)
    {
        roll.gesture->cameraHandleDragActive = false;
        roll.gesture->cameraHandlePoint = -1;
        roll.gesture->cameraHandlePending = false;
        roll.repaint();
    }

    if (roll.gesture->noteMoveActive && roll.gesture->noteMovePrimary >= 0 && roll.tuningState.tuneSnapOn)
    {
        // With nothing selected the moved note is retuned alone; otherwise the whole selection is,
        // as it may have moved together.
        if (roll.noteSelection.selectedNoteIds.empty())
            RollNoteEditSteps { roll }.retuneNote (roll.gesture->noteMovePrimary);
        else
            RollNoteEditSteps { roll }.retuneNotes (roll.noteSelection.selectedNoteIds);

        roll.syncNotesFromModel();
    }

    // A resized curve that no longer reaches its note's end is closed there.
    if (roll.gesture->resizeActive && roll.gesture->resizeNoteId >= 0)
    {
        // The loop below takes lengths and curves from the local notes, so they must first match
        // the resized model.
        roll.syncNotesFromModel();

        // A set, so the pressed note counts once even if the group lists it too; the size test
        // below relies on this to tell a single resize from a group one.
        std::set<int> resized { roll.gesture->resizeNoteId };

        for (const auto& entry : roll.gesture->resizeGroup)
            resized.insert (entry.first);

        // Decides where a missing end point gets its pitch. A resize from the left or of several
        // notes uses the curve's own pitch at the end; a single note resized at its right end
        // takes the pitch under the mouse.
        const bool followsCurve = roll.gesture->resizeFromLeft || resized.size() > 1;
        std::vector<int> withSpans;
        // A copy, so the loop does not depend on roll.localNotes staying unchanged while the
        // sequence is being edited.
        const auto notes = roll.localNotes;

        roll.sequence->beginBatch();

        for (const auto& note : notes)
        {
            if (resized.count (note.id) == 0)
                continue;

            // Only the pressed note sets the remembered length, not the rest of the group. A
            // length of 0.01 beats is remembered as 0.03125.
            if (note.id == roll.gesture->resizeNoteId)
                roll.quickSettings.lastNoteLength = std::max (note.lengthBeats, kMinRememberedLength);

            // The distance counts in both directions, so a last point at 0.8 and one at 1.3 both
            // get a new point at 1.0. A note without points stays uncurved.
            if (! note.pitchPoints.empty() && std::abs (note.pitchPoints.back().time - 1.0) > kCurveEndReach)
            {
                double endValue = note.pitchAtBeat (note.startBeat + note.lengthBeats);

                if (! followsCurve && note.id == roll.gesture->resizeNoteId)
                {
                    // Keeps the note number plus its offset within the MIDI range 0 to 127: note
                    // 60 allows offsets from -60 to 67.
                    endValue = juce::jlimit (static_cast<double> (-note.noteNumber), static_cast<double> (127 - note.noteNumber),
                                             pitchUnder (note, y));
                    limitToBendRange (endValue);
                }

                roll.sequence->insertPitchPoint (note.id, 1.0, endValue);
            }

            // Refitting waits until the batch has ended, so the LFO spans are fitted to curves
            // that already have their new end points.
            if (! note.lfoSpans.empty())
                withSpans.push_back (note.id);
        }

        roll.sequence->endBatch();

        for (const int id : withSpans)
            RollNoteEditSteps { roll }.refitNoteLfos (id);

        roll.gesture->resizeGroup.clear();
        roll.gesture->resizeGroupStarts.clear();
        roll.gesture->resizeGroupEndPitches.clear();
        roll.gesture->resizeGroupEndPoints.clear();
    }

    if (roll.gesture->pointDragActive && roll.noteSelection.primaryNoteId >= 0 && roll.gesture->pointDragIndex >= 0)
    {
        RollNoteEditSteps { roll }.refitNoteLfos (roll.noteSelection.primaryNoteId);

        if (roll.tuningState.tuneSnapOn)
        {
            // Comes after the LFO refit above; the sync then brings the result of both into the
            // local notes.
            RollNoteEditSteps { roll }.retuneNote (roll.noteSelection.primaryNoteId);
            roll.syncNotesFromModel();
        }

        // When several points move together, the first point of a curve can be among them. Each
        // note whose point 0 is selected is rebased to its curve's start; with a single selected
        // point this step is skipped.
        if (roll.noteSelection.selectedPoints.size() >= 2)
            for (const auto& [noteId, index] : roll.noteSelection.selectedPoints)
                if (index == 0)
                    roll.sequence->rebaseNoteToCurveStart (noteId);
    }

    if (roll.gesture->pointDragActive && roll.gesture->auditionNote >= 0 && roll.processor != nullptr)
    {
        // The wheel is centred after the note-off because a MIDI channel keeps its last bend, and
        // the next preview on this channel would otherwise start out of tune.
        RollAuditions { roll }.queuePreview (juce::MidiMessage::noteOff (kPreviewChannel, roll.gesture->auditionNote, (juce::uint8) 0));
        RollAuditions { roll }.queuePreview (juce::MidiMessage::pitchWheel (kPreviewChannel, PianoRollEditor::kPitchWheelCentre));
        roll.gesture->auditionNote = -1;
    }

    // These fields are cleared only here because the blocks above still read them to tell which
    // drag has just ended.
    roll.gesture->pointDragActive = false;
    roll.gesture->pointDragIndex = -1;
    roll.gesture->resizeActive = false;
    roll.gesture->resizeFromLeft = false;
    roll.gesture->resizeNoteId = -1;
    roll.gesture->noteMoveActive = false;
    roll.gesture->noteMovePrimary = -1;
    roll.gesture->fineOffsetApplied = 0.0;
    clearDragMode();
    roll.repaint();

    // The panels' slider drags end here as well: a slider still marked dragged would take the next
    // drag that begins on another panel and leave that panel's own gesture behind it in the chain.
    roll.recordingPanels->mpeDefaultsSliderDragged = -1;
    roll.imageOverlay->draggedOverlaySlider = -1;
    ScanPanels::releaseSpectrogramPanel (roll);
    roll.linkPanelState->linkPanelMoving = false;

    // A long press on a curved note selects its whole curve.
    if (roll.gesture->curvePressNoteId >= 0 && juce::Time::getMillisecondCounter() - roll.gesture->curvePressTime >= kLongPressMs
        && e.getDistanceFromDragStart() < kClickDistance)
    {
        // Replaces whatever the blocks above selected. If this release also added a point to the
        // curve, the local notes were synced since then, so the new point is selected with the
        // rest.
        roll.noteSelection.selectedPoints.clear();
        roll.noteSelection.selectedSegments.clear();

        if (const NoteData* note = RollNoteQueries { roll }.findLocalNote (roll.gesture->curvePressNoteId))
            for (int i = 0; i < static_cast<int> (note->pitchPoints.size()); ++i)
                roll.noteSelection.selectedPoints.insert ({ roll.gesture->curvePressNoteId, i });

        roll.gesture->transformBoxVisible = true;
    }

    roll.gesture->noteClickPending = false;
    roll.gesture->segmentMoveActive = false;
    roll.gesture->segmentMoveNote = -1;
    roll.gesture->segmentMoveOrder.clear();
    roll.gesture->altDuplicatePending = false;
    roll.gesture->altDuplicateActive = false;
    // Must stay below the long press check, which needs the pressed note's id.
    roll.gesture->curvePressNoteId = -1;
    roll.gesture->pendingPitchPointPress = false;
    roll.gesture->pendingPointNote = -1;
    roll.gesture->pressedNoteId = -1;
    roll.gesture->altDuplicateIds.clear();
    roll.gesture->altDuplicateOrigins.clear();
    roll.gesture->lanePointsCaptured.clear();
    roll.gesture->laneShiftApplied = 0.0;
}
