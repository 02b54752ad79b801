// Mouse handling: the Pencil's press in the note grid. It grabs what lies under the mouse in a fixed
// order (an LFO-add chip, an LFO badge or region, a Bezier handle, with Alt a point or segment, a
// curve segment, a note's start or end edge, an end badge, a note body, a pitch point) and draws a
// new note where nothing is hit. Every grab that edits notes holds the gesture's one undo snapshot
// here, so that the drag and the release that follow undo with it as one step; the release makes it
// a step only when the gesture changed something. The Point tool and the Brush hand presses on to
// this chain.
#include "pianoroll/core/PianoRollEditor.h"
#include "pianoroll/mouse/RollMouseHandlers.h"

#include "model/CurveEvaluation.h"
#include "model/NoteSequence.h"
#include "modulation/LfoRendering.h"
#include "modulation/LfoShapes.h"
#include "processor/GlimmerodeAudioProcessor.h"
#include "settings/ShortcutRegistry.h"
#include "pianoroll/panels/RollCursors.h"
#include "pianoroll/paint/RollPaintOverlays.h"
#include "pianoroll/core/RollTickState.h"
#include "pianoroll/mouse/RollGesture.h"
#include "pianoroll/mouse/RollLfoOverlay.h"

#include <algorithm>
#include <cmath>
#include "pianoroll/core/RollNoteQueries.h"
#include "pianoroll/mouse/RollHitTestSteps.h"
#include "pianoroll/core/RollAuditions.h"
#include "pianoroll/core/RollCoordinateSteps.h"
#include "pianoroll/core/RollNoteEditSteps.h"
#include "pianoroll/core/RollSnapSteps.h"

namespace
{
constexpr int kPreviewChannel = GlimmerodeAudioProcessor::kPreviewChannel;
constexpr juce::uint8 kAuditionVelocity = 80;
constexpr int kHighlightSelectModifier = 0, kAddPitchPointsModifier = 1;

constexpr float kChipReach = 4.0f;              // px around an LFO-add chip that still take the press
constexpr double kLfoCyclesPerBeat = 4.0;
constexpr double kNewLfoDepth = 0.001;          // the drag that follows gives the span its depth
constexpr double kMinNoteBeats = 1.0e-9;

constexpr float kMinEdgeZone = 3.0f, kMaxEdgeZone = 6.0f, kEdgeZoneFraction = 0.15f;
constexpr float kTouchingEdges = 3.0f;          // px between an end and a start that count as one seam
constexpr double kEndZoneBeyondCurve = 0.02;    // of a note, past its last pitch point
constexpr double kLastPointNearEnd = 0.95;
constexpr double kSegmentSlack = 1.0e-9;
constexpr double kShortestDrawnLength = 1.0 / 32.0;

/** Half-width of the zone around a note's start or end that resizes it. */
float edgeZone (float noteWidth) noexcept
{
    // The width's share is held between 3 and 6 px: a note of 10 px gives 3, one of 30 px gives
    // 4.5, one of 100 px gives 6. hitTestNoteStartHandle uses the same limits for the start, so
    // both edges are equally easy to grab.
    return std::max (kMinEdgeZone, std::min (kMaxEdgeZone, kEdgeZoneFraction * noteWidth));
}

double firstValueOr (const std::vector<PitchPoint>& points, double fallback) noexcept
{
    return points.empty() ? fallback : points.front().value;
}
} // namespace

//==================================================================================================
void RollMouseHandlers::pressPencil (const PressPoint& p)
{
    // The steps below run in order of priority, and a step that takes the press returns. The
    // exception is an unselected curve segment: it is only noted as a pending bend, and the press
    // goes on to the note beneath it.
    const float x = p.x, y = p.y;

    // An LFO-add chip: a new sine span over its run of segments, sized by the drag that follows.
    if (roll.gesture->activeLfoSpan.first < 0 && roll.gesture->newLfoDepthDrag.first < 0 && ! hitTestAnyNoteHandle (x, y))
    {
        const auto chip = std::find_if (roll.lfoOverlay->segmentBrackets.begin(), roll.lfoOverlay->segmentBrackets.end(), [x, y] (const SegmentBracket& b)
                                        { return b.bounds.expanded (kChipReach).contains (x, y); });

        if (chip != roll.lfoOverlay->segmentBrackets.end())
        {
            // A copy, so the run stays readable whatever the model calls and syncs below do to the
            // list of brackets.
            const SegmentBracket bracket = *chip;
            const NoteData* before = RollNoteQueries { roll }.findLocalNote (bracket.noteId);
            // The count is taken now because the sync below may replace localNotes. After that,
            // before may only be compared with null, never read through.
            const auto countBefore = before != nullptr ? before->pitchPoints.size() : 0;

            // Held before the start point is added, so that undoing the gesture removes that point
            // together with the span.
            roll.sequence->holdUndoSnapshot();
            roll.sequence->ensurePitchStartPoint (bracket.noteId);
            roll.syncNotesFromModel();

            const NoteData* note = RollNoteQueries { roll }.findLocalNote (bracket.noteId);

            if (note == nullptr)
                return;

            const auto& points = note->pitchPoints;
            const int n = static_cast<int> (points.size());

            if (n < 2)
                return;

            // The chip counted the points as they were painted: a start point added just now moves
            // every later point one place on.
            const int shift = before != nullptr && points.size() == countBefore + 1 ? 1 : 0;
            const int first = bracket.firstPoint >= 0 ? bracket.firstPoint + shift : 0;
            // With a run from point 0 to 2 and a start point just added, shift is 1 and the span
            // covers points 1 to 3. A negative firstPoint or endPoint means that the run is open
            // there and reaches the curve's first or last point; no shift applies to it.
            const int i0 = juce::jlimit (0, n - 1, first);
            const int i1 = bracket.endPoint >= 0 ? juce::jlimit (0, n - 1, bracket.endPoint + shift) : n - 1;

            // After clamping, the run may have shrunk to a single point, which leaves no stretch
            // for a span.
            if (i0 >= i1)
                return;

            LfoSpan span;
            span.t0 = points[(size_t) i0].time;
            span.t1 = points[(size_t) i1].time;
            span.startValue = points[(size_t) i0].value;
            span.endValue = points[(size_t) i1].value;
            span.ai0 = i0;
            span.ai1 = i1;
            // Four cycles for every beat the span covers, and at least one. A span from 0.25 to
            // 0.75 of a 2-beat note lasts one beat and gets 4 cycles; one of an eighth of a beat
            // would get 0.5 and is raised to 1.
            span.cycles = std::max (1.0, std::max (kMinNoteBeats, note->lengthBeats) * (span.t1 - span.t0) * kLfoCyclesPerBeat);
            span.depth = kNewLfoDepth;
            span.tiedEndpoints = true;
            span.shape = makeSineShapePoints();
            // Two points of value 1 at both ends make a flat envelope, so depth and speed start
            // out even over the whole span.
            span.depthEnv = { PitchPoint (0.0, 1.0), PitchPoint (1.0, 1.0) };
            span.speedEnv = span.depthEnv;
            // Rendered last, when every other field of the span is set. The result matters beyond
            // drawing: getNoteEndBadgeBounds and pressPencilNoteEdges recognise an LFO by its
            // non-empty renderedPoints.
            span.renderedPoints = renderLfoToPoints (span, [curve = points] (double t) { return pitchCurveValueAt (curve, t); });

            // The id is copied out because the sync below may leave the note pointer dangling.
            const int noteId = note->id;
            roll.sequence->addNoteLfoSpan (noteId, span);
            roll.syncNotesFromModel();

            const NoteData* withSpan = RollNoteQueries { roll }.findLocalNote (noteId);

            if (withSpan != nullptr && ! withSpan->lfoSpans.empty())
            {
                // The new span is taken to be the last one in the list. While this drag is set,
                // the chip test at the top of the method is skipped.
                roll.gesture->newLfoDepthDrag = { noteId, static_cast<int> (withSpan->lfoSpans.size()) - 1 };
                roll.gesture->lfoPressPos = p.position();
                roll.noteSelection.primaryNoteId = noteId;
                roll.noteSelection.selectedNoteIds = { noteId };
                setDragMode (kDragCurveEdit);
                roll.repaint();
            }

            return;
        }
    }

    // An LFO badge, then an LFO region: the span is dragged as a whole.
    for (const bool badge : { true, false })
    {
        // Badges of all notes are tried before any region, so a badge lying over another span's
        // region takes the press.
        const auto [noteId, spanIndex] = badge ? hitTestLfoBadge (x, y) : hitTestLfoRegion (x, y);

        if (noteId < 0)
            continue;

        roll.sequence->holdUndoSnapshot();
        roll.gesture->draggedLfoSpan = { noteId, spanIndex };
        roll.gesture->lfoRegionDragPhase = 0;
        roll.gesture->lfoBadgeMoved = badge;
        roll.gesture->lfoPressPos = p.position();

        if (const NoteData* note = RollNoteQueries { roll }.findLocalNote (noteId); note != nullptr && spanIndex < static_cast<int> (note->lfoSpans.size()))
        {
            // Span and curve are copied as they are at the press, which gives the drag a fixed
            // base even though the note changes under it.
            roll.gesture->lfoRegionSpanAtPress = note->lfoSpans[(size_t) spanIndex];
            roll.gesture->lfoRegionBaseCurve = note->pitchPoints;
        }

        setDragMode (kDragCurveEdit);
        roll.repaint();
        return;
    }

    // A Bezier handle with no point under it (or any handle with Alt).
    if (const auto handle = hitTestFirstPitchPointHandle (x, y);
        handle.noteId >= 0 && (hitTestPitchPoint (x, y).first < 0 || p.alt()))
    {
        // Without Alt, a pitch point under the mouse has kept the press from getting here, so the
        // point wins over the handle. With Alt the handle wins, and its pair is broken.
        grabPitchPointHandle (handle, p.alt(), p);
        return;
    }

    // Alt on a point pulls new handles out of it; Alt on a segment bends it.
    if (p.alt() && roll.quickSettings.curveLayer == 0)
    {
        const auto now = segmentPressClockMs();
        const auto [pointNote, pointIndex] = hitTestPitchPoint (x, y);

        if (pointNote >= 0)
        {
            startHandlePullOut (pointNote, pointIndex, p);
            roll.repaint();
            return;
        }

        const auto [segmentNote, segment] = hitTestAnySegment (x, y);

        if (segmentNote >= 0)
        {
            roll.gesture->lastSegmentPressMs = now;
            roll.gesture->lastSegmentPressPos = p.position();
            // startSegmentBend changes the handles in the model at once, so the snapshot has to be
            // held before that call.
            roll.sequence->holdUndoSnapshot();
            startSegmentBend (segmentNote, segment, p);
            roll.repaint();
            return;
        }
    }

    // A curve segment pressed with the Pencil itself: a selected one drags the selected points.
    if (roll.tool == PianoRollTool::pencil && ! p.alt() && roll.quickSettings.curveLayer == 0)
    {
        const auto [segmentNote, segment] = hitTestAnySegment (x, y);

        if (segmentNote >= 0 && hitTestPitchPoint (x, y).first < 0)
        {
            if (isSegmentSelected (segmentNote, segment) && ! p.shift())
            {
                roll.noteSelection.primaryNoteId = segmentNote;
                // The order of the next steps matters. The snapshot comes first because
                // materialiseSelectedPoints writes to the model, and the points are given their
                // values before startPointDrag, which records those values as the origins of the
                // drag.
                roll.sequence->holdUndoSnapshot();
                materialiseSelectedPoints();
                roll.gesture->pointGroupDrag = true;
                startPointDrag (segmentNote, segment, p, PointAudition::fromSelectedSegment);
                roll.repaint();
                return;
            }

            // The press does not end here. The pending bend is read by pressNoteBody, which then
            // keeps the curve selection made below instead of clearing it.
            roll.gesture->pendingSegmentBend = { segmentNote, segment };
            roll.gesture->segmentPressPos = p.position();

            if (! p.shift())
            {
                roll.noteSelection.primaryNoteId = segmentNote;
                // A segment is named by its first point, so segment 2 selects points 2 and 3.
                roll.noteSelection.selectedPoints = { { segmentNote, segment }, { segmentNote, segment + 1 } };
                roll.noteSelection.selectedSegments = { { segmentNote, segment } };
            }
        }
    }

    const auto pointUnder = hitTestPitchPoint (x, y);
    // A press on a pitch point still counts as one on the note in these cases: another curve layer
    // is shown, Shift is down, several notes are selected or the transform box is visible.
    const bool noteLevel = roll.quickSettings.curveLayer != 0 || p.shift() || roll.noteSelection.selectedNoteIds.size() > 1 || roll.gesture->transformBoxVisible
                           || pointUnder.first < 0;

    if (! noteLevel)
    {
        // A pitch point: it is selected and dragged.
        const auto [noteId, index] = pointUnder;
        roll.noteSelection.primaryNoteId = noteId;

        // With any tool but the Point tool, pressing an unselected point drops the rest of the
        // curve selection. Pressing a selected one keeps it, so the whole group can be dragged.
        // The Point tool only ever adds.
        if (roll.tool != PianoRollTool::point && roll.noteSelection.selectedPoints.count (pointUnder) == 0)
        {
            roll.noteSelection.selectedPoints.clear();
            roll.noteSelection.selectedSegments.clear();
        }

        roll.noteSelection.selectedPoints.insert (pointUnder);
        roll.sequence->holdUndoSnapshot();

        if (const NoteData* note = RollNoteQueries { roll }.findLocalNote (noteId);
            note != nullptr && index < static_cast<int> (note->pitchPoints.size()) && note->pitchPoints[(size_t) index].origin)
        {
            // The value the curve has at an origin point is written into the point before
            // startPointDrag reads it. Otherwise the drag would start from a stored value that
            // need not match where the point was found.
            roll.sequence->setPitchPointValue (noteId, index, pitchCurveValueAt (note->pitchPoints, note->pitchPoints[(size_t) index].time));
            roll.syncNotesFromModel();
        }

        startPointDrag (noteId, index, p, PointAudition::atPoint);
        roll.repaint();
        return;
    }

    // The Point tool drags the selected points of the note under the press from any of its places.
    if (roll.tool == PianoRollTool::point && ! roll.noteSelection.selectedPoints.empty() && roll.quickSettings.curveLayer == 0)
    {
        // A negative id finds no selected point that matters here: the check below requires a note
        // under the mouse as well as a selected point that belongs to it.
        const int noteId = RollHitTestSteps { roll }.hitTestNote (x, y, false, false);
        const auto firstOfNote = std::find_if (roll.noteSelection.selectedPoints.begin(), roll.noteSelection.selectedPoints.end(),
                                               [noteId] (const auto& point) { return point.first == noteId; });

        if (noteId >= 0 && firstOfNote != roll.noteSelection.selectedPoints.end())
        {
            roll.sequence->holdUndoSnapshot();
            // The note's first selected point leads the drag; startPointDrag records all other
            // selected points as its group.
            startPointDrag (noteId, firstOfNote->second, p, PointAudition::atPoint);
            roll.repaint();
            return;
        }
    }

    // Edges come before the body because their zones reach a few pixels into the note; the body
    // test would otherwise take those presses and start a move.
    if (pressPencilNoteEdges (p))
        return;

    const int noteId = RollHitTestSteps { roll }.hitTestNote (x, y, false, false);

    if (noteId >= 0)
    {
        pressNoteBody (p, noteId);
        return;
    }

    if (ShortcutRegistry::instance().isModifierHeld (kHighlightSelectModifier, p.mods))
    {
        roll.gesture->boxSelectPoints = false;

        if (! p.shift())
            roll.noteSelection.selectedNoteIds.clear();

        startSelectionBox (p);
        roll.setMouseCursor (roll.cursors->selectCursor);
        roll.repaint();
        return;
    }

    // Nothing was hit, so the curve selection is dropped before anything new starts. The
    // spectrogram brush is asked first, and a note is drawn only when it declines.
    roll.noteSelection.primaryNoteId = -1;
    roll.noteSelection.selectedPoints.clear();
    roll.noteSelection.selectedSegments.clear();

    if (startSpectrogramPaint (p))
        return;

    pressNewNote (p);
}

//==================================================================================================
bool RollMouseHandlers::pressPencilNoteEdges (const PressPoint& p)
{
    const float x = p.x, y = p.y;

    // The end edge of the first plain note (no curve, no rendered LFO) under the press.
    int endNote = -1;
    float endX = 0.0f;

    for (const auto& note : roll.localNotes)
    {
        // Notes with a curve or a rendered LFO are left out here. Their ends are resized through
        // the end badge or, on the body, by the end test in pressNoteBody.
        const bool rendersLfo = std::any_of (note.lfoSpans.begin(), note.lfoSpans.end(),
                                             [] (const LfoSpan& s) { return ! s.renderedPoints.empty(); });

        if (! note.pitchPoints.empty() || rendersLfo)
            continue;

        const auto geo = RollNoteQueries { roll }.getNoteGeometry (note);

        // The zone reaches to both sides of the end, so a press just past the note still finds it.
        // The first such note in localNotes order is used.
        if (std::abs (x - geo.right) <= edgeZone (geo.width) && y >= geo.rowTop && y <= geo.rowTop + geo.keyHeight)
        {
            endNote = note.id;
            endX = geo.right;
            break;
        }
    }

    int startNote = hitTestNoteStartHandle (x, y);

    // Where one note ends just where the next starts, the side of the seam decides.
    if (startNote >= 0 && endNote >= 0 && startNote != endNote)
    {
        if (const NoteData* a = RollNoteQueries { roll }.findLocalNote (startNote))
        {
            const float startX = RollNoteQueries { roll }.getNoteGeometry (*a).x;

            // The edge on the far side of the seam's middle is dropped. With an end at 100 and a
            // start at 101 the middle is 100.5: a press at 99 keeps the end, a press at 102 keeps
            // the start.
            if (std::abs (endX - startX) < kTouchingEdges)
                (x < (endX + startX) / 2.0f ? startNote : endNote) = -1;
        }
    }

    const bool somethingSelected = roll.noteSelection.primaryNoteId >= 0 || ! roll.noteSelection.selectedNoteIds.empty();

    // With a selection present, only a selected note can be resized from its start. A press on
    // another note's start goes on to the badge and end tests, and from there to the note's body.
    if (startNote >= 0 && (! somethingSelected || RollNoteQueries { roll }.isNoteSelected (startNote)))
    {
        roll.sequence->holdUndoSnapshot();
        roll.gesture->resizeActive = true;
        roll.gesture->resizeFromLeft = true;
        roll.gesture->resizeNoteId = startNote;
        roll.gesture->resizeGroupEndPitches.clear();
        roll.gesture->resizeGroupEndPoints.clear();
        setDragMode (kDragNoteResize);
        roll.noteSelection.primaryNoteId = startNote;
        roll.gesture->resizeGroup.clear();
        roll.gesture->resizeGroupStarts.clear();

        // Decided before selectedNoteIds is replaced below. The group is resized only when the
        // pressed note is itself one of several selected notes; otherwise it becomes the only
        // selected one.
        const bool wholeSelection = roll.noteSelection.selectedNoteIds.size() > 1 && roll.noteSelection.selectedNoteIds.count (startNote) != 0;

        if (! wholeSelection)
            roll.noteSelection.selectedNoteIds = { startNote };

        for (const auto& note : roll.localNotes)
        {
            if (wholeSelection ? roll.noteSelection.selectedNoteIds.count (note.id) == 0 : note.id != startNote)
                continue;

            // Moving the left edge changes both start and length, so both are recorded for every
            // note of the group. startNoteResizeFromEnd records lengths alone.
            roll.gesture->resizeGroup[note.id] = note.lengthBeats;
            roll.gesture->resizeGroupStarts[note.id] = note.startBeat;
        }

        roll.repaint();
        return true;
    }

    // Tested before the end edge, so a selected note's badge wins where it lies over the end of a
    // neighbouring note.
    if (pressNoteEndBadge (p))
        return true;

    if (endNote >= 0)
    {
        // The selection is kept only when the pressed note belongs to a group; otherwise the note
        // is selected alone.
        const bool wholeSelection = RollNoteQueries { roll }.isNoteSelected (endNote) && roll.noteSelection.selectedNoteIds.size() > 1;
        startNoteResizeFromEnd (endNote, ! wholeSelection);
        roll.setMouseCursor (roll.cursors->trimCursor);
        roll.repaint();
        return true;
    }

    return false;
}

// Shared by the edge test and by pressNoteBody. It holds the undo snapshot itself, so callers do
// not. With selectAlone false the caller must already have settled the selection, because the
// resize group is gathered from it here.
void RollMouseHandlers::startNoteResizeFromEnd (int noteId, bool selectAlone)
{
    roll.noteSelection.primaryNoteId = noteId;

    if (selectAlone)
        roll.noteSelection.selectedNoteIds = { noteId };

    roll.sequence->holdUndoSnapshot();
    roll.gesture->resizeActive = true;
    roll.gesture->resizeFromLeft = false;
    roll.gesture->resizeNoteId = noteId;
    roll.gesture->resizeGroupEndPitches.clear();
    // Emptied along with the other groups, so nothing from an earlier resize is applied to this
    // one.
    roll.gesture->resizeGroupEndPoints.clear();
    roll.gesture->resizeGroup.clear();
    roll.gesture->resizeGroupStarts.clear();
    setDragMode (kDragNoteResize);

    const bool wholeSelection = roll.noteSelection.selectedNoteIds.size() > 1 && RollNoteQueries { roll }.isNoteSelected (noteId);

    for (const auto& note : roll.localNotes)
        if (wholeSelection ? RollNoteQueries { roll }.isNoteSelected (note.id) : note.id == noteId)
            roll.gesture->resizeGroup[note.id] = note.lengthBeats;
}

//==================================================================================================
void RollMouseHandlers::startNoteMove (const NoteData& note, juce::Point<float> pressPos, bool copying)
{
    // Sets up the drag only: the undo snapshot has to be held by the caller, as startMove in
    // pressNoteBody does.
    roll.gesture->noteMoveActive = true;
    roll.gesture->noteMovePrimary = note.id;
    roll.gesture->pressedNoteId = note.id;
    // A copying move only leaves a mark at the press. No note is copied yet, so a press without a
    // drag adds none.
    roll.gesture->altDuplicatePending = copying;
    roll.gesture->altDuplicateActive = false;
    roll.gesture->noteMovePrimaryNote = note.noteNumber;
    roll.gesture->noteMovePrimaryMicro = note.microPitch;
    roll.gesture->noteMovePrimaryStart = note.startBeat;
    roll.gesture->noteMovePressPos = pressPos;
    // The offsets already applied start from zero for each move, so the first drag step does not
    // count from the previous gesture.
    roll.gesture->fineOffsetApplied = 0.0;
    roll.gesture->laneShiftApplied = 0.0;
    roll.gesture->lanePointsCaptured.clear();
    RollMouseHandlers { roll }.setDragMode (kDragNoteMove);
    roll.setMouseCursor (roll.cursors->moveCursor);
}

// A press on a note's body becomes one of four things, tried in this order: a pending click that
// adds a point, a copying drag with Shift, a resize from the end, or a plain move. Only the last
// two touch the length and design used for new notes.
void RollMouseHandlers::pressNoteBody (const PressPoint& p, int noteId)
{
    const float x = p.x;

    // With the Add Pitch Points modifier a click on the note adds a point there on release.
    if (ShortcutRegistry::instance().isModifierHeld (kAddPitchPointsModifier, p.mods) && ! p.ctrl())
    {
        if (const NoteData* note = RollNoteQueries { roll }.findLocalNote (noteId))
        {
            const auto geo = RollNoteQueries { roll }.getNoteGeometry (*note);
            const double t = geo.width > 0.0f ? std::clamp (static_cast<double> ((x - geo.x) / geo.width), 0.0, 1.0) : 0.0;
            const auto& points = note->pitchPoints;
            roll.gesture->pendingClickTarget = noteId;
            roll.gesture->pendingClickPos = p.position();

            if (points.size() >= 2)
            {
                // The last segment is the fallback for a press outside all of them. With points at
                // 0, 0.5 and 0.8, a press at 0.9 gives segment 1. A press exactly at 0.5 fits both
                // segments, and the first match, segment 0, is used.
                int segment = static_cast<int> (points.size()) - 2;

                for (size_t i = 0; i + 1 < points.size(); ++i)
                {
                    if (points[i].time - kSegmentSlack <= t && t <= points[i + 1].time + kSegmentSlack)
                    {
                        segment = static_cast<int> (i);
                        break;
                    }
                }

                roll.gesture->pendingSegmentBend = { noteId, segment };
                roll.gesture->segmentPressPos = p.position();
            }
        }

        // Without Shift nothing is edited at the press, so no snapshot is held here. With Shift
        // the press goes on and also starts the copying drag.
        if (! p.shift())
        {
            roll.repaint();
            return;
        }
    }

    const NoteData* found = RollNoteQueries { roll }.findLocalNote (noteId);

    if (found == nullptr)
        return;

    // Worked on as a copy, so the note stays readable even if a call below rebuilds localNotes and
    // leaves the found pointer dangling.
    const NoteData note = *found;
    const auto geo = RollNoteQueries { roll }.getNoteGeometry (note);
    const double fraction = geo.width > 0.0f ? (x - geo.x) / geo.width : 0.0;
    const double clampedFraction = std::clamp (fraction, 0.0, 1.0);

    const auto startMove = [&] (bool copying)
    {
        roll.sequence->holdUndoSnapshot();
        RollMouseHandlers { roll }.startNoteMove (note, p.position(), copying);
    };

    // Notes down where each selected note is at the press: key and start in one map, fine pitch in
    // the other. It reads the current selection, so it has to run after the pressed note has been
    // added to it.
    const auto recordSelection = [this] (std::map<int, std::pair<int, double>>& origins, std::map<int, double>& micros)
    {
        origins.clear();
        micros.clear();

        for (const auto& n : roll.localNotes)
        {
            if (! RollNoteQueries { roll }.isNoteSelected (n.id))
                continue;

            origins[n.id] = { n.noteNumber, n.startBeat };
            micros[n.id] = n.microPitch;
        }
    };

    if (p.shift())
    {
        // Shift copies: the drag makes the copies and moves them.
        if (! RollNoteQueries { roll }.isNoteSelected (noteId))
        {
            // The former primary note may be selected only by being primary. It joins the set
            // before the pressed note takes its place, or Shift would silently drop it from the
            // group.
            if (roll.noteSelection.primaryNoteId >= 0)
                roll.noteSelection.selectedNoteIds.insert (roll.noteSelection.primaryNoteId);

            roll.noteSelection.selectedNoteIds.insert (noteId);
        }

        roll.noteSelection.primaryNoteId = noteId;
        startMove (true);
        recordSelection (roll.gesture->altDuplicateOrigins, roll.gesture->altDuplicateMicroOrigins);

        // Only a single note is sounded; a press on a group stays silent. A set with fewer than
        // two ids also covers a note selected only as the primary one.
        if (roll.processor != nullptr && roll.noteSelection.selectedNoteIds.size() < 2)
            auditionOnPreviewChannel (note.noteNumber, RollNoteEditSteps { roll }.getNoteBendAt (noteId, clampedFraction),
                                      [this] { RollAuditions { roll }.previewExpressionDefaultsOnChannel16(); });

        roll.repaint();
        return;
    }

    // The pending bend was set earlier in this same press when the mouse was on a segment of this
    // note. Its two points are selected by then and must survive the clearing below.
    const bool keepCurveSelection = roll.gesture->pendingSegmentBend.first == noteId && roll.gesture->pendingSegmentBend.second >= 0;
    roll.noteSelection.primaryNoteId = noteId;

    // Pressing a note of the selection keeps the whole group, so the drag moves all of it.
    // Pressing any other note selects that one alone.
    if (roll.noteSelection.selectedNoteIds.count (noteId) == 0)
        roll.noteSelection.selectedNoteIds = { noteId };

    if (! keepCurveSelection)
    {
        roll.noteSelection.selectedPoints.clear();
        roll.noteSelection.selectedSegments.clear();
    }

    // The pressed note becomes the model for the next drawn one: pressNewNote reads this length,
    // which never falls below 1/32 beat.
    roll.quickSettings.lastNoteLength = std::max (kShortestDrawnLength, note.lengthBeats);
    RollNoteEditSteps { roll }.adoptNoteDesign (noteId);

    const auto& points = note.pitchPoints;

    // The end of a note resizes it: past its curve for a curved note, in its end zone otherwise.
    const bool curvedEnd = [&]
    {
        if (points.empty())
            return false;

        // The latest time is searched over all points, starting from 0, so the result does not
        // depend on their order.
        double last = 0.0;

        for (const auto& point : points)
            last = std::max (last, point.time);

        // A curve that ends at 0.6 of the note leaves everything past 0.62 as a resize zone. One
        // that ends at 0.95 or later has no such zone, and the press moves the note.
        return fraction > last + kEndZoneBeyondCurve && last < kLastPointNearEnd;
    }();

    if (curvedEnd || (points.empty() && x >= geo.right - edgeZone (geo.width)))
    {
        // The selection was settled above, so a group that contains this note is kept and resized
        // with it.
        startNoteResizeFromEnd (noteId, false);

        if (points.empty())
            roll.setMouseCursor (roll.cursors->trimCursor);

        roll.repaint();
        return;
    }

    startMove (false);
    // Only a single click with Alt on the pitch layer stays pending as a click. In other cases -1
    // clears whatever target an earlier step of the press had set.
    roll.gesture->pendingClickTarget = p.alt() && p.clicks == 1 && roll.quickSettings.curveLayer == 0 ? noteId : -1;
    roll.gesture->pendingClickPos = p.position();

    if (roll.processor != nullptr && roll.noteSelection.selectedNoteIds.size() < 2)
    {
        const int wheel = RollAuditions { roll }.pitchWheelValueForNoteAt (note, clampedFraction);
        // The note's own first values of pressure, slide and pan, or the defaults for an empty
        // lane, are in place before the audition runs its expression callback.
        roll.noteLook.autoPressure = firstValueOr (note.pressurePoints, NoteData::defaultPressure);
        roll.noteLook.autoSlide = firstValueOr (note.slidePoints, NoteData::defaultSlide);
        roll.noteLook.autoPan = firstValueOr (note.panPoints, NoteData::defaultPan);
        auditionOnPreviewChannel (note.noteNumber, wheel, [this] { RollAuditions { roll }.previewExpressionDefaultsOnChannel16(); });
    }

    if (points.size() >= 2 && roll.noteSelection.selectedNoteIds.size() <= 1)
        startHoldOnCurve (note, p, clampedFraction);

    recordSelection (roll.gesture->noteMoveOrigins, roll.gesture->noteMoveMicroOrigins);
    roll.repaint();
}

// The note must have at least two pitch points, because the segment's second point is read without
// a further check; pressNoteBody tests for that before the call.
void RollMouseHandlers::startHoldOnCurve (const NoteData& note, const PressPoint& p, double fraction)
{
    const auto& points = note.pitchPoints;
    int first = 0;

    for (size_t i = 0; i + 1 < points.size(); ++i)
    {
        // Both bounds are inclusive, so a press exactly on a shared point takes the earlier
        // segment. A fraction outside all segments leaves first at 0.
        if (points[i].time <= fraction && fraction <= points[i + 1].time)
        {
            first = static_cast<int> (i);
            break;
        }
    }

    const PitchPoint& a = points[(size_t) first];
    const PitchPoint& b = points[(size_t) first + 1];

    // The move started above took this press's undo snapshot: the hold edits within it.
    roll.gesture->transformBoxVisible = false;
    roll.paintOverlays->holdNoteId = note.id;
    roll.paintOverlays->holdPointA = first;
    roll.paintOverlays->holdPointB = first + 1;
    roll.paintOverlays->holdX = p.x;
    roll.paintOverlays->holdY = p.y;
    roll.paintOverlays->holdStartMs = juce::Time::getMillisecondCounter();
    roll.paintOverlays->holdRingActive = true;
    roll.paintOverlays->holdSegmentActive = true;
    roll.gesture->curvePressNoteId = note.id;
    roll.gesture->curvePressTime = roll.paintOverlays->holdStartMs;
    roll.startTimer (PianoRollEditor::kTimerPeriodMs);

    roll.gesture->segmentMoveActive = true;
    roll.gesture->segmentMoveNote = note.id;
    roll.gesture->segmentMoveFirst = first;
    roll.gesture->segmentMoveSecond = first + 1;
    roll.gesture->segmentMovePressPos = p.position();
    roll.gesture->segmentMoveValueA = a.value;
    roll.gesture->segmentMoveValueB = b.value;
    roll.gesture->segmentMoveTimeA = a.time;
    roll.gesture->segmentMoveTimeB = b.time;
    roll.gesture->segmentMoveNoteStart = note.startBeat;
    roll.gesture->segmentMoveNoteLength = note.lengthBeats;
    roll.gesture->segmentMoveOrder.clear();
    roll.gesture->segmentMoveOrigins.clear();

    // Times are stored as absolute beats: a point at 0.25 of a note that starts at beat 4 and
    // lasts 2 beats is stored as 4.5. The list keeps the order of the points, so a point's index
    // also finds its origin.
    for (const auto& point : points)
        roll.gesture->segmentMoveOrigins.emplace_back (note.startBeat + point.time * note.lengthBeats, point.value);

    roll.setMouseCursor (juce::MouseCursor::CrosshairCursor);
    roll.noteSelection.selectedSegments.clear();
    roll.noteSelection.selectedPoints = { { note.id, first }, { note.id, first + 1 } };

    if (roll.processor != nullptr && roll.gesture->auditionNote >= 0)
    {
        // The held segment sounds from its first point, at the note's own pitch there.
        RollAuditions { roll }.queuePreview (juce::MidiMessage::pitchWheel (kPreviewChannel, RollAuditions { roll }.pitchWheelValueForNoteAt (note, a.time)));
        // Rounded to the nearest key: a value of 2.4 on note 60 gives 62.
        roll.gesture->lastAuditionPitch = static_cast<int> (std::lround (a.value)) + note.noteNumber;
    }
}

void RollMouseHandlers::endHoldByDrag()
{
    // The segment under the press is being moved: its end-point markers stay until the release.
    if (! roll.paintOverlays->holdRingActive)
        return;

    roll.paintOverlays->holdRingActive = false;
    roll.repaint();
}

void RollMouseHandlers::endHoldByRelease()
{
    auto& overlays = *roll.paintOverlays;
    // Read before the flags are cleared below, so a repaint follows only when there was something
    // to take off the screen.
    const bool shown = overlays.holdRingActive || overlays.holdSegmentActive || roll.tickState->wholeNoteGrab;

    overlays.holdRingActive = false;
    overlays.holdSegmentActive = false;
    overlays.holdNoteId = overlays.holdPointA = overlays.holdPointB = -1;
    // A grab lasts while the button is held; afterwards the Pencil draws and hovers as the Pencil again.
    roll.tickState->wholeNoteGrab = false;

    if (shown)
        roll.repaint();
}

//==================================================================================================
void RollMouseHandlers::pressNewNote (const PressPoint& p)
{
    const bool division = RollCoordinateSteps { roll }.usesPitchDivision();
    // With a pitch division the result can lie between two keys; otherwise it is a whole key that
    // fits the scale.
    const double pitch = division ? RollCoordinateSteps { roll }.snapPitchToDivision (RollCoordinateSteps { roll }.yToFractionalPitch (p.y))
                                  : static_cast<double> (RollSnapSteps { roll }.snapPitchToScale (RollCoordinateSteps { roll }.yToPitch (p.y)));
    const int key = static_cast<int> (juce::jlimit (0LL, 127LL, std::llround (pitch)));
    double beat = RollCoordinateSteps { roll }.xToBeat (p.x);

    // Alt places the note freely in time, without the grid. The pitch is snapped either way.
    if (! p.alt())
        beat = RollSnapSteps { roll }.snapBeat (beat, false);

    beat = std::max (0.0, beat);

    // Tested with the snapped pitch and beat, where the note would really land, and before the
    // snapshot is held, so a refused press has no effect on the undo history.
    if (isPitchOccupiedAt (pitch, beat))
        return;

    if (const auto handle = p.alt() ? hitTestFirstPitchPointHandle (p.x, p.y) : PitchHandleHit {}; handle.noteId >= 0)
    {
        grabPitchPointHandle (handle, true, p);
        return;
    }

    roll.sequence->holdUndoSnapshot();
    // With Alt the note starts at the shortest length, 1/32 beat, and grows with the drag.
    // Otherwise it takes the length of the last used note, but never less than that minimum.
    const double length = p.alt() ? kShortestDrawnLength : std::max (kShortestDrawnLength, roll.quickSettings.lastNoteLength);
    const int id = roll.sequence->addNoteAt (key, beat, length);

    // The part that the whole key cannot hold becomes fine pitch: 60.3 is key 60 plus 0.3, and
    // 60.5 rounds up to key 61 minus 0.5. The subtraction also keeps the difference when the key
    // was clamped to 0 or 127.
    if (division)
        roll.sequence->setNoteMicroPitch (id, pitch - key);

    RollNoteEditSteps { roll }.applyExpressionDefaultsToNote (id);
    roll.applyCurrentDesignToNote (id);
    roll.applyKeyColourToNote (id, key);
    RollNoteEditSteps { roll }.retuneNote (id);
    // One sync after all the model edits, so localNotes holds the finished note. The audition
    // below reads its bend from there.
    roll.syncNotesFromModel();

    roll.noteSelection.primaryNoteId = id;
    roll.noteSelection.selectedNoteIds = { id };
    roll.noteSelection.selectedPoints.clear();
    roll.noteSelection.selectedSegments.clear();
    roll.gesture->pencilDragActive = true;
    roll.gesture->pencilNoteId = id;
    roll.gesture->pencilLengthChanged = false;
    setDragMode (kDragNoteDraw);
    roll.setMouseCursor (roll.cursors->moveCursor);

    // The new note sounds as it was made: its fine pitch and the curve a tuning snap gave it.
    if (const NoteData* made = RollNoteQueries { roll }.findLocalNote (id); roll.processor != nullptr)
        auditionOnPreviewChannel (key, made != nullptr ? RollAuditions { roll }.pitchWheelValueForNoteAt (*made, 0.0)
                                                       : RollAuditions { roll }.previewBendFor (pitch - key),
                                  [this] { RollAuditions { roll }.previewExpressionDefaultsOnChannel16(); });

    roll.repaint();
}

//==================================================================================================
void RollMouseHandlers::auditionOnPreviewChannel (int noteNumber, int wheel, const std::function<void()>& expression)
{
    if (roll.processor == nullptr)
        return;

    // Preview notes sound one at a time. auditionNote holds the key that was last started, and a
    // negative value means that there is none to release.
    if (roll.gesture->auditionNote >= 0)
        RollAuditions { roll }.queuePreview (juce::MidiMessage::noteOff (kPreviewChannel, roll.gesture->auditionNote, (juce::uint8) 0));

    roll.gesture->auditionNote = noteNumber;
    RollAuditions { roll }.queuePreview (juce::MidiMessage::pitchWheel (kPreviewChannel, wheel));
    expression();
    RollAuditions { roll }.queuePreview (juce::MidiMessage::noteOn (kPreviewChannel, noteNumber, kAuditionVelocity));
}

// Only records the gesture. The caller holds the undo snapshot, as grabPitchPointHandle does, and
// pullOut marks handles that the drag has still to pull out of the point.
void RollMouseHandlers::startHandleDrag (int noteId, int pointIndex, bool incoming, bool pullOut, const PressPoint& p)
{
    roll.gesture->pointHandleDragActive = true;
    roll.gesture->pointHandleNoteId = noteId;
    roll.gesture->pointHandlePointIndex = pointIndex;
    roll.gesture->pointHandleIsIn = incoming;
    roll.gesture->pointHandlePending = pullOut;
    roll.gesture->pointHandlePressPos = p.position();
    setDragMode (kDragPitchEdit);
}

void RollMouseHandlers::grabPitchPointHandle (const PitchHandleHit& handle, bool breakPair, const PressPoint& p)
{
    roll.sequence->holdUndoSnapshot();
    roll.noteSelection.primaryNoteId = handle.noteId;

    // The handles are marked as broken in the model before the drag begins, which is why the
    // snapshot is held above this step and not with the first movement.
    if (breakPair)
    {
        roll.sequence->setPitchPointHandlesBroken (handle.noteId, handle.pointIndex, true);
        roll.syncNotesFromModel();
    }

    startHandleDrag (handle.noteId, handle.pointIndex, handle.incoming, false, p);
    roll.repaint();
}

// Uses the same bounds as hitTestNoteEndBadge. The press only remembers the note: nothing is
// edited and no undo snapshot is held here.
bool RollMouseHandlers::pressNoteEndBadge (const PressPoint& p)
{
    if (roll.noteSelection.primaryNoteId < 0 && roll.noteSelection.selectedNoteIds.empty())
        return false;

    for (const auto& note : roll.localNotes)
    {
        juce::Rectangle<float> badge, hitBox;

        if (RollHitTestSteps { roll }.getNoteEndBadgeBounds (note, badge, hitBox) && hitBox.contains (p.x, p.y))
        {
            roll.gesture->endBadgePressNoteId = note.id;
            roll.setMouseCursor (juce::MouseCursor::DraggingHandCursor);
            roll.repaint();
            return true;
        }
    }

    return false;
}

// The caller must hold the undo snapshot first, because the handles at both ends are changed here.
// The segment needs a point at segment + 1, which is selected and changed together with the first
// one.
void RollMouseHandlers::startSegmentBend (int noteId, int segment, const PressPoint& p)
{
    roll.gesture->segmentBendActive = true;
    roll.gesture->segmentBendTarget = { noteId, segment };
    roll.gesture->segmentAnchor = p.position();
    setDragMode (kDragPitchEdit);

    // Shift adds the segment to the present curve selection; without it the segment and its two
    // points replace that selection.
    if (! p.shift())
    {
        roll.noteSelection.selectedPoints.clear();
        roll.noteSelection.selectedSegments.clear();
    }

    roll.noteSelection.selectedSegments.insert ({ noteId, segment });
    roll.noteSelection.selectedPoints.insert ({ noteId, segment });
    roll.noteSelection.selectedPoints.insert ({ noteId, segment + 1 });
    roll.gesture->pendingClickTarget = noteId;
    roll.gesture->pendingClickPos = p.position();

    roll.sequence->setPitchPointHandlesBroken (noteId, segment, true);
    roll.sequence->setPitchPointHandlesBroken (noteId, segment + 1, true);
    roll.syncNotesFromModel();
}

// Selection and point values have to be final before the call: the origins of all selected points
// are recorded here, and whatever is selected or changed later is missing from the drag's group.
void RollMouseHandlers::startPointDrag (int noteId, int pointIndex, const PressPoint& p, PointAudition audition)
{
    roll.noteSelection.primaryNoteId = noteId;
    roll.gesture->pointDragActive = true;
    roll.gesture->pointDragIndex = pointIndex;
    setDragMode (kDragCurveEdit);
    roll.gesture->pointDragPressPos = p.position();
    roll.setMouseCursor (roll.cursors->grabCursor);
    roll.gesture->pointGroupOrigins.clear();
    roll.gesture->pointGroupNoteOrigins.clear();

    const NoteData* note = RollNoteQueries { roll }.findLocalNote (noteId);

    if (note != nullptr && pointIndex >= 0 && pointIndex < static_cast<int> (note->pitchPoints.size()))
    {
        // Taken by value, as the expression callback below also holds its own copy; neither
        // depends on localNotes staying as it is.
        const PitchPoint point = note->pitchPoints[(size_t) pointIndex];
        roll.gesture->pointTimeAtPress = point.time;
        roll.gesture->pointValueAtPress = point.value;

        if (roll.processor != nullptr)
        {
            const bool segmentPress = audition == PointAudition::fromSelectedSegment;
            // The point sounds where the note plays it: its value over the note's fine pitch.
            const double sounding = point.value + note->microPitch;

            auditionOnPreviewChannel (note->noteNumber, RollAuditions { roll }.previewBendFor (sounding), [this, segmentPress, noteId, point]
            {
                if (segmentPress)
                    RollAuditions { roll }.previewExpressionDefaultsOnChannel16();

                RollAuditions { roll }.previewNoteExpressionAt (noteId, point.time);
            });

            if (! segmentPress)
                roll.gesture->lastAuditionPitch = static_cast<int> (std::lround (point.value)) + note->noteNumber;
        }
    }

    for (const auto& local : roll.localNotes)
    {
        bool hasSelected = false;

        for (const auto& [selectedNote, index] : roll.noteSelection.selectedPoints)
        {
            // An index that no longer fits the note's curve is passed over, so an outdated
            // selection entry never reads outside the points.
            if (selectedNote != local.id || index < 0 || index >= static_cast<int> (local.pitchPoints.size()))
                continue;

            hasSelected = true;
            roll.gesture->pointGroupOrigins[{ selectedNote, index }] = { local.pitchPoints[(size_t) index].time,
                                                           local.pitchPoints[(size_t) index].value };
        }

        // Point times are fractions of their note, so start and length are needed to put points of
        // different notes on one scale: 0.5 in a note from beat 4 with 2 beats is beat 5.
        if (hasSelected)
            roll.gesture->pointGroupNoteOrigins[local.id] = { local.startBeat, local.lengthBeats };
    }
}

// Writes the curve's value into each selected origin point, so that a group drag starts from real
// values. The caller holds the undo snapshot before the call.
void RollMouseHandlers::materialiseSelectedPoints()
{
    bool changed = false;

    for (const auto& [noteId, index] : roll.noteSelection.selectedPoints)
    {
        const NoteData* note = RollNoteQueries { roll }.findLocalNote (noteId);

        if (note == nullptr || index < 0 || index >= static_cast<int> (note->pitchPoints.size())
            || ! note->pitchPoints[(size_t) index].origin)
            continue;

        // The value is computed from the local curve, which stays unchanged until the sync after
        // the loop. Writing one point therefore does not shift the value computed for the next.
        roll.sequence->setPitchPointValue (noteId, index, pitchCurveValueAt (note->pitchPoints, note->pitchPoints[(size_t) index].time));
        changed = true;
    }

    if (changed)
        roll.syncNotesFromModel();
}
