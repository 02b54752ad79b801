// Core: the clipboard and selection keys. Notes copy relative to the copy's start and paste at the
// marker; a time range of a controller lane or of one note's pressure, slide or pan curve copies
// normalised to 0..1, so that it pastes stretched over a range of any length, lanes and curves
// into one another.
#include "pianoroll/core/PianoRollEditor.h"

#include "model/NoteSequence.h"
#include "pianoroll/core/RangeClipboard.h"
#include "pianoroll/view/RollExpressionEditor.h"
#include "pianoroll/paint/RollToolbarState.h"
#include "pianoroll/core/RollKeyboardState.h"
#include "pianoroll/core/RollClipboards.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr int kLaneTab = 4;
constexpr double kEdgeTolerance = 1e-6;
constexpr double kCollision = 0.001;
constexpr double kLaneNudge = 0.002, kCurveNudge = 0.0015;
constexpr double kDefaultCurvePasteSpan = 0.2;

const CCLane* findLane (const std::vector<CCLane>& lanes, int laneId)
{
    for (const auto& lane : lanes)
        if (lane.id == laneId)
            return &lane;
    return nullptr;
}

/** The target's points outside [start, end], then the source stretched over `span` from start: a
    pasted point landing on a kept one moves `nudge` toward the middle of the range. Sorted by time. */
std::vector<PitchPoint> pasteRange (const std::vector<PitchPoint>& target, const std::vector<PitchPoint>& source,
                                    double start, double end, double span, double nudge, bool clampToNoteTime)
{
    std::vector<PitchPoint> result;
    for (const auto& p : target)
        if (p.time <= start + kEdgeTolerance || p.time >= end - kEdgeTolerance)
            result.push_back (p);

    const double middle = (start + end) * 0.5;
    const auto clampTime = [clampToNoteTime] (double t) { return clampToNoteTime ? juce::jlimit (0.0, 1.0, t) : std::max (0.0, t); };

    for (auto p : source)
    {
        p.time = clampTime (span * p.time + start);

        if (p.hasHandles())
        {
            p.handleInX *= span;
            p.handleOutX *= span;
        }

        for (const auto& kept : result)
            if (std::abs (kept.time - p.time) < kCollision)
            {
                p.time = clampTime (p.time + (p.time < middle ? nudge : -nudge));
                break;
            }

        result.push_back (p);
    }

    std::stable_sort (result.begin(), result.end(), [] (const PitchPoint& a, const PitchPoint& b) { return a.time < b.time; });
    return result;
}
/** Adds the notes in one publication; their new ids become the note selection, the first of them
    the primary note, and no point or segment stays selected. */
void addAsSelection (NoteSequence& sequence, std::vector<NoteData> notes, std::set<int>& selection, int& primary,
                     std::set<std::pair<int, int>>& points, std::set<std::pair<int, int>>& segments)
{
    selection.clear();
    primary = -1;
    sequence.beginBatch();

    for (auto& note : notes)
    {
        const int added = sequence.addNote (std::move (note));
        selection.insert (added);

        if (primary < 0)
            primary = added;
    }

    sequence.endBatch();
    points.clear();
    segments.clear();
}
} // namespace

void PianoRollEditor::selectAllKey()
{
    syncNotesFromModel();
    selectedPoints.clear();
    selectedSegments.clear();

    if (tool == PianoRollTool::point)
    {
        for (const auto& note : localNotes)
            if (selectedNoteIds.empty() || selectedNoteIds.count (note.id) != 0)
                for (int i = 0; i < (int) note.pitchPoints.size(); ++i)
                    selectedPoints.insert ({ note.id, i });

        keyboardState->pointsSelectedByAll = ! selectedPoints.empty();
    }
    else
    {
        keyboardState->pointsSelectedByAll = false;
        selectedNoteIds.clear();

        for (const auto& note : localNotes)
            if (! note.ghosted)
                selectedNoteIds.insert (note.id);

        if (! localNotes.empty())
            primaryNoteId = localNotes.front().id;

        transformBoxVisible = true;
    }

    repaint();
}

void PianoRollEditor::copyKey()
{
    syncNotesFromModel();
    refreshLocalCCLanes();

    if (expressionEditor->laneCopyRange.active && expressionPanelOpen && expressionTab == kLaneTab && expressionLaneId >= 0)
    {
        const double start = std::min (expressionEditor->laneCopyRange.start, expressionEditor->laneCopyRange.end);
        const double end = std::max (expressionEditor->laneCopyRange.start, expressionEditor->laneCopyRange.end);
        const auto* lane = findLane (localLanes, expressionLaneId);

        if (lane != nullptr && start < end && ! lane->points.empty())
        {
            const double span = end - start;
            clipboards->laneClipboard.clear();
            clipboards->laneClipboard.emplace_back (0.0, laneValueAtBeat (lane->points, start));

            for (auto p : lane->points)
                if (p.time > start && p.time < end)
                {
                    p.time = (p.time - start) / span;
                    clipboards->laneClipboard.push_back (p);
                }

            clipboards->laneClipboard.emplace_back (1.0, laneValueAtBeat (lane->points, end));
            clipboards->laneClipboardSourceLane = lane->id;
            clipboards->laneClipboardSpan = span;
            clipboards->expressionClipboard = clipboards->laneClipboard;
            clipboards->expressionClipboardKind = kLaneTab;
            clipboards->expressionClipboardSpan = span;
            return;
        }
    }

    if (expressionEditor->curveCopyRange.active && expressionEditor->curveCopyNoteId >= 0 && expressionPanelOpen && expressionTab != 0)
    {
        const double start = std::min (expressionEditor->curveCopyRange.start, expressionEditor->curveCopyRange.end);
        const double end = std::max (expressionEditor->curveCopyRange.start, expressionEditor->curveCopyRange.end);
        const auto* note = findLocalNote (expressionEditor->curveCopyNoteId);

        if (note != nullptr && start < end)
        {
            const auto curve = expressionEditor->expressionCurveOf (*note);

            if (! curve.empty())
            {
                const double span = end - start;
                const double k = span > 1e-9 ? 1.0 / span : 1.0;
                clipboards->expressionClipboard.clear();
                clipboards->expressionClipboard.push_back (boundaryPointAt (curve, start, 0.0, k));

                for (auto p : curve)
                    if (p.time > start && p.time < end)
                    {
                        p.time = (p.time - start) / span;
                        p.handleInX *= k;
                        p.handleOutX *= k;
                        clipboards->expressionClipboard.push_back (p);
                    }

                clipboards->expressionClipboard.push_back (boundaryPointAt (curve, end, 1.0, k));
                clipboards->expressionClipboardKind = expressionTab;
                clipboards->expressionClipboardSpan = span;
                clipboards->laneClipboard = clipboards->expressionClipboard;
                clipboards->laneClipboardSourceLane = -1;
                clipboards->laneClipboardSpan = span;
                return;
            }
        }
    }

    copySelectedNotes();
}

void PianoRollEditor::copyNotesToClipboard (const std::set<int>& ids, std::optional<double> reference)
{
    double origin = 1e9;

    if (reference.has_value())
        origin = *reference;
    else
        for (const auto& note : localNotes)
            if (ids.count (note.id) != 0)
                origin = std::min (origin, note.startBeat);

    clipboards->noteClipboard.clear();

    for (const auto& note : localNotes)
        if (ids.count (note.id) != 0)
        {
            // Kept relative to the reference even when negative (a note that starts before the
            // ruler range it overlaps), so the pasted notes keep their timing to each other.
            clipboards->noteClipboard.push_back (note);
            clipboards->noteClipboard.back().startBeat = note.startBeat - origin;
        }
}

void PianoRollEditor::cutKey()
{
    if (selectedNoteIds.empty())
        return;

    syncNotesFromModel();
    copySelectedNotes();
    deleteSelectedNotes();
    primaryNoteId = -1;
}

void PianoRollEditor::pasteKey (bool keepStackGroups)
{
    syncNotesFromModel();
    refreshLocalCCLanes();

    const bool anyRange = ! clipboards->laneClipboard.empty() || ! clipboards->expressionClipboard.empty();

    if (expressionPanelOpen && expressionTab == kLaneTab && expressionLaneId >= 0 && anyRange)
    {
        if (const auto* lane = findLane (localLanes, expressionLaneId))
        {
            sequence->pushUndoSnapshot();
            const bool fromLane = ! clipboards->laneClipboard.empty();
            const auto& source = fromLane ? clipboards->laneClipboard : clipboards->expressionClipboard;
            double span = fromLane ? clipboards->laneClipboardSpan : (clipboards->expressionClipboardSpan > 0.01 ? clipboards->expressionClipboardSpan : 1.0);

            double start, end;
            if (expressionEditor->laneCopyRange.active)
            {
                start = std::min (expressionEditor->laneCopyRange.start, expressionEditor->laneCopyRange.end);
                end = std::max (expressionEditor->laneCopyRange.start, expressionEditor->laneCopyRange.end);
            }
            else
            {
                start = expressionEditor->lanePaste.set ? expressionEditor->lanePaste.at : playheadMarkerBeat;
                end = start + span;
            }

            start = std::max (0.0, start);
            if (end - start >= 0.001)
                span = end - start;

            const int laneId = lane->id;
            sequence->reanchorCCLaneLfos (laneId, pasteRange (lane->points, source, start, end, span, kLaneNudge, false));
            refreshLocalCCLanes();
            expressionEditor->selectedLanePoints.clear();
            expressionEditor->selectedLanePointsLaneId = -1;
            repaint();
            return;
        }
    }

    if (! clipboards->expressionClipboard.empty() && expressionPanelOpen && expressionTab >= 1 && expressionTab <= 3 && primaryNoteId >= 0)
    {
        if (const auto* note = findLocalNote (primaryNoteId))
        {
            sequence->pushUndoSnapshot();
            double start, end;

            if (expressionEditor->curveCopyRange.active && expressionEditor->curveCopyNoteId == primaryNoteId)
            {
                start = std::min (expressionEditor->curveCopyRange.start, expressionEditor->curveCopyRange.end);
                end = std::max (expressionEditor->curveCopyRange.start, expressionEditor->curveCopyRange.end);
            }
            else
            {
                start = expressionEditor->curvePaste.set && expressionEditor->curvePasteNoteId == primaryNoteId
                            ? expressionEditor->curvePaste.at
                            : juce::jlimit (0.0, 1.0, note->lengthBeats > 0.0 ? (playheadMarkerBeat - note->startBeat) / note->lengthBeats : 0.0);
                end = std::min (1.0, start + (clipboards->expressionClipboardSpan > 0.01 ? clipboards->expressionClipboardSpan : kDefaultCurvePasteSpan));
            }

            const int noteId = note->id;
            expressionEditor->writeExpressionCurvePoints (noteId, pasteRange (expressionEditor->expressionCurveOf (*note), clipboards->expressionClipboard, start, end, end - start, kCurveNudge, true));
            expressionEditor->selectedCurvePoints.clear();
            expressionEditor->selectedCurvePointsNote = -1;
            syncNotesFromModel();
            repaint();
            return;
        }
    }

    if (! clipboards->noteClipboard.empty())
        pasteNotes (keepStackGroups);
}

void PianoRollEditor::pasteNotes (bool keepStackGroups)
{
    sequence->pushUndoSnapshot();
    auto copies = clipboards->noteClipboard;

    for (auto& note : copies)
    {
        const int sourceId = note.id;
        // The store does not clamp: a note copied from before a ruler range, pasted near beat 0,
        // would otherwise start before the sketch does.
        note.startBeat = std::max (0.0, note.startBeat + playheadMarkerBeat);
        note.stackGroup = keepStackGroups && sequence->findNote (sourceId) != nullptr ? sequence->ensureStackGroup (sourceId) : 0;
    }

    addAsSelection (*sequence, std::move (copies), selectedNoteIds, primaryNoteId, selectedPoints, selectedSegments);
    keyboardState->pointsSelectedByAll = false;
    syncNotesFromModel();
    retuneNotes (selectedNoteIds);
    repaint();
}

void PianoRollEditor::deselectAllKey()
{
    primaryNoteId = -1;
    selectedNoteIds.clear();
    selectedPoints.clear();
    selectedSegments.clear();
    toolbarState->timeRangeShown = false;
    transformBoxVisible = false;
    expressionEditor->laneCopyRange.active = false;
    expressionEditor->lanePaste.set = false;
    expressionEditor->curveCopyRange.active = false;
    expressionEditor->curvePaste.set = false;
    repaint();
}

void PianoRollEditor::duplicateAfterSelection()
{
    if (selectedNoteIds.empty())
        return;

    syncNotesFromModel();
    sequence->pushUndoSnapshot();

    std::vector<NoteData> copies;
    double first = 0.0, last = 0.0;

    for (const auto& note : localNotes)
        if (selectedNoteIds.count (note.id) != 0)
        {
            first = copies.empty() ? note.startBeat : std::min (first, note.startBeat);
            last = copies.empty() ? note.endBeat() : std::max (last, note.endBeat());
            copies.push_back (note);
        }

    const double length = toolbarState->timeRangeShown && toolbarState->timeRangeStart < toolbarState->timeRangeEnd ? toolbarState->timeRangeEnd - toolbarState->timeRangeStart : last - first;

    for (auto& copy : copies)
        copy.startBeat += length;

    addAsSelection (*sequence, std::move (copies), selectedNoteIds, primaryNoteId, selectedPoints, selectedSegments);
    keyboardState->pointsSelectedByAll = false;
    syncNotesFromModel();
    retuneNotes (selectedNoteIds);
    repaint();
}
