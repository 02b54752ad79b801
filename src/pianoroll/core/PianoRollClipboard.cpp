// Core: the clipboard and selection keys. Notes copy relative to the copy's start and paste at the
// marker; a time range of a controller lane or of one note's pressure, slide or pan curve copies
// normalised to 0..1, so that it pastes stretched over a range of any length, lanes and curves
// into one another.
#include "pianoroll/core/PianoRollEditor.h"

#include "files/UserMessages.h"

#include "model/NoteSequence.h"
#include "pianoroll/core/RangeClipboard.h"
#include "pianoroll/core/RollCoreSteps.h"
#include "pianoroll/view/RollExpressionEditor.h"
#include "pianoroll/paint/RollToolbarState.h"
#include "pianoroll/core/RollKeyboardState.h"
#include "pianoroll/core/RollClipboards.h"
#include "pianoroll/mouse/RollGesture.h"

#include <algorithm>
#include <cmath>
#include "pianoroll/core/RollNoteEditSteps.h"
#include "pianoroll/core/RollNoteQueries.h"

namespace
{
// Carries out the roll's selection and clipboard keys on local copies of notes and lanes. Copy
// tries a marked lane range, then a marked range of a note's curve, then the selected notes; paste
// looks for a target in the same order, led by the open panel and by what the clipboards hold. A
// copied curve section goes into both curve clipboards, whichever kind it came from. Pastes and
// duplicates take an undo snapshot before they write to the sequence, then refresh the local
// copies and reset the selection that pointed at the old data.
constexpr double kEdgeTolerance = 1e-6;
constexpr double kCollision = 0.001;
// Both are larger than kCollision, so a point that fell exactly on a kept one ends up clear of it.
constexpr double kLaneNudge = 0.002, kCurveNudge = 0.0015;
constexpr double kDefaultCurvePasteSpan = 0.2;

// Answers a pointer into the list, null for an unknown id; it is good only until the list changes.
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
    // Note curves end at 1, while lane time is in beats and has only the lower bound.
    const auto clampTime = [clampToNoteTime] (double t) { return clampToNoteTime ? juce::jlimit (0.0, 1.0, t) : std::max (0.0, t); };

    for (auto p : source)
    {
        // Source times run from 0 to 1. Over beats 4 to 8, times 0, 0.5 and 1 become 4, 6 and 8;
        // if the lane keeps points at 4 and 8, the outer two move to 4.002 and 7.998.
        p.time = clampTime (span * p.time + start);

        if (p.hasHandles())
        {
            // Handle widths stretch with the section, which keeps its shape. A half-beat handle
            // copied from 2 beats is stored as 0.25 and is a whole beat wide when pasted over 4.
            // Heights stay as they are.
            p.handleInX *= span;
            p.handleOutX *= span;
        }

        // The result also holds the points pasted so far, so these are kept apart from each other
        // as well. Only the first collision found is resolved.
        for (const auto& kept : result)
            if (std::abs (kept.time - p.time) < kCollision)
            {
                p.time = clampTime (p.time + (p.time < middle ? nudge : -nudge));
                break;
            }

        result.push_back (p);
    }

    // Being stable, the sort leaves points of equal time in the order they were added, the kept
    // ones ahead of the pasted.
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

        // The primary id was reset to -1 above, so only the first added note sets it.
        if (primary < 0)
            primary = added;
    }

    sequence.endBatch();
    // Points and segments are chosen by note id and index, and would still refer to the notes
    // selected before.
    points.clear();
    segments.clear();
}
} // namespace

void RollCoreSteps::selectAllKey()
{
    roll.syncNotesFromModel();
    roll.noteSelection.selectedPoints.clear();
    roll.noteSelection.selectedSegments.clear();

    if (roll.tool == PianoRollTool::point)
    {
        for (const auto& note : roll.localNotes)
            if (roll.noteSelection.selectedNoteIds.empty() || roll.noteSelection.selectedNoteIds.count (note.id) != 0)
                for (int i = 0; i < (int) note.pitchPoints.size(); ++i)
                    roll.noteSelection.selectedPoints.insert ({ note.id, i });

        roll.keyboardState->pointsSelectedByAll = ! roll.noteSelection.selectedPoints.empty();
    }
    else
    {
        roll.keyboardState->pointsSelectedByAll = false;
        roll.noteSelection.selectedNoteIds.clear();

        for (const auto& note : roll.localNotes)
            if (! note.ghosted)
                roll.noteSelection.selectedNoteIds.insert (note.id);

        if (! roll.localNotes.empty())
            roll.noteSelection.primaryNoteId = roll.localNotes.front().id;

        roll.gesture->transformBoxVisible = true;
    }

    roll.repaint();
}

void RollCoreSteps::copyKey()
{
    roll.syncNotesFromModel();
    RollNoteEditSteps { roll }.refreshLocalCCLanes();

    if (roll.expressionEditor->laneRangeShown && roll.expressionPanel.expressionPanelOpen && roll.expressionPanel.expressionTab == expressionTabLane && roll.expressionPanel.expressionLaneId >= 0)
    {
        // The range may have been dragged from right to left, so its ends are put in order first.
        const double start = std::min (roll.expressionEditor->laneRangeStart, roll.expressionEditor->laneRangeEnd);
        const double end = std::max (roll.expressionEditor->laneRangeStart, roll.expressionEditor->laneRangeEnd);
        const auto* lane = findLane (roll.localLanes, roll.expressionPanel.expressionLaneId);

        // An empty range or an empty lane is no copy; control goes on to the note curve and then
        // to the selected notes.
        if (lane != nullptr && start < end && ! lane->points.empty())
        {
            const double span = end - start;
            roll.clipboards->laneClipboard.clear();
            // The section gets a point at each edge with the lane's value there, even where the
            // lane has none, so a paste starts and ends at the copied height.
            roll.clipboards->laneClipboard.emplace_back (0.0, laneValueAtBeat (lane->points, start));

            // Handle widths become fractions of the section too; a paste scales them back by the
            // length it fills.
            for (auto p : lane->points)
                if (p.time > start && p.time < end)
                {
                    p.time = (p.time - start) / span;
                    p.handleInX /= span;
                    p.handleOutX /= span;
                    roll.clipboards->laneClipboard.push_back (p);
                }

            roll.clipboards->laneClipboard.emplace_back (1.0, laneValueAtBeat (lane->points, end));
            roll.clipboards->laneClipboardLaneId = lane->id;
            roll.clipboards->laneClipboardSpan = span;
            // The second clipboard gets the same section, which is how a lane can be pasted into a
            // note's curve.
            roll.clipboards->expressionClipboard = roll.clipboards->laneClipboard;
            roll.clipboards->expressionClipboardKind = expressionTabLane;
            roll.clipboards->expressionClipboardSpan = span;
            // One press copies one thing: the note clipboard keeps its earlier content.
            return;
        }
    }

    if (roll.expressionEditor->noteRangeShown && roll.expressionEditor->noteRangeNoteId >= 0 && roll.expressionPanel.expressionPanelOpen && roll.expressionPanel.expressionTab != 0)
    {
        const double start = std::min (roll.expressionEditor->noteRangeStart, roll.expressionEditor->noteRangeEnd);
        const double end = std::max (roll.expressionEditor->noteRangeStart, roll.expressionEditor->noteRangeEnd);
        const auto* note = RollNoteQueries { roll }.findLocalNote (roll.expressionEditor->noteRangeNoteId);

        if (note != nullptr && start < end)
        {
            const auto curve = roll.expressionEditor->expressionCurveOf (*note);

            if (! curve.empty())
            {
                const double span = end - start;
                // The factor that turns handle widths into fractions of the section; for a
                // vanishing span it stays at 1 and the widths are left as they are.
                const double k = span > 1e-9 ? 1.0 / span : 1.0;
                roll.clipboards->expressionClipboard.clear();
                roll.clipboards->expressionClipboard.push_back (boundaryPointAt (curve, start, 0.0, k));

                for (auto p : curve)
                    if (p.time > start && p.time < end)
                    {
                        p.time = (p.time - start) / span;
                        p.handleInX *= k;
                        p.handleOutX *= k;
                        roll.clipboards->expressionClipboard.push_back (p);
                    }

                roll.clipboards->expressionClipboard.push_back (boundaryPointAt (curve, end, 1.0, k));
                roll.clipboards->expressionClipboardKind = roll.expressionPanel.expressionTab;
                roll.clipboards->expressionClipboardSpan = span;
                roll.clipboards->laneClipboard = roll.clipboards->expressionClipboard;
                // No lane is the source of this section, hence no id.
                roll.clipboards->laneClipboardLaneId = -1;
                roll.clipboards->laneClipboardSpan = span;
                return;
            }
        }
    }

    RollNoteEditSteps { roll }.copySelectedNotes();
}

void RollNoteEditSteps::copyNotesToClipboard (const std::set<int>& ids, std::optional<double> reference)
{
    // Larger than the start of any note that can be expected, so the first match replaces it.
    // Notes at 5 and 7 give the origin 5 and are stored at 0 and 2.
    double origin = 1e9;

    if (reference.has_value())
        origin = *reference;
    else
        for (const auto& note : roll.localNotes)
            if (ids.count (note.id) != 0)
                origin = std::min (origin, note.startBeat);

    // Cleared before the search, so ids that match no note leave the clipboard empty.
    roll.clipboards->noteClipboard.clear();

    for (const auto& note : roll.localNotes)
        if (ids.count (note.id) != 0)
        {
            // Kept relative to the reference even when negative (a note that starts before the
            // ruler range it overlaps), so the pasted notes keep their timing to each other.
            roll.clipboards->noteClipboard.push_back (note);
            roll.clipboards->noteClipboard.back().startBeat = note.startBeat - origin;
        }
}

void RollCoreSteps::cutKey()
{
    if (roll.noteSelection.selectedNoteIds.empty())
        return;

    roll.syncNotesFromModel();
    // Copying comes first, since the deletion removes the very notes it reads.
    RollNoteEditSteps { roll }.copySelectedNotes();
    RollNoteEditSteps { roll }.deleteSelectedNotes();
    roll.noteSelection.primaryNoteId = -1;
}

void RollCoreSteps::pasteKey (bool keepStackGroups)
{
    roll.syncNotesFromModel();
    RollNoteEditSteps { roll }.refreshLocalCCLanes();

    const bool anyRange = ! roll.clipboards->laneClipboard.empty() || ! roll.clipboards->expressionClipboard.empty();

    if (roll.expressionPanel.expressionPanelOpen && roll.expressionPanel.expressionTab == expressionTabLane && roll.expressionPanel.expressionLaneId >= 0 && anyRange)
    {
        if (const auto* lane = findLane (roll.localLanes, roll.expressionPanel.expressionLaneId))
        {
            roll.sequence->pushUndoSnapshot();
            // The lane clipboard is preferred. When only the other one is filled, a span of 0.01
            // or less is replaced by one beat.
            const bool fromLane = ! roll.clipboards->laneClipboard.empty();
            const auto& source = fromLane ? roll.clipboards->laneClipboard : roll.clipboards->expressionClipboard;
            double span = fromLane ? roll.clipboards->laneClipboardSpan : (roll.clipboards->expressionClipboardSpan > 0.01 ? roll.clipboards->expressionClipboardSpan : 1.0);

            double start, end;
            if (roll.expressionEditor->laneRangeShown)
            {
                start = std::min (roll.expressionEditor->laneRangeStart, roll.expressionEditor->laneRangeEnd);
                end = std::max (roll.expressionEditor->laneRangeStart, roll.expressionEditor->laneRangeEnd);
            }
            else
            {
                // Without a range the section starts at the lane's marker, or at the play head
                // marker if the lane has none, and keeps its copied length.
                start = roll.expressionEditor->laneMarkerShown ? roll.expressionEditor->laneMarkerBeat : roll.playbackState.playheadMarkerBeat;
                end = start + span;
            }

            start = std::max (0.0, start);
            // A usable range sets the length, so a section of 2 beats pasted over 4 to 8 is
            // stretched to twice its width. In a range narrower than 0.001 the copied length
            // stays.
            if (end - start >= 0.001)
                span = end - start;

            const int laneId = lane->id;
            // Replaces the lane's whole point list. `lane` points into localLanes and must not be
            // used after the refresh below.
            roll.sequence->reanchorCCLaneLfos (laneId, pasteRange (lane->points, source, start, end, span, kLaneNudge, false));
            RollNoteEditSteps { roll }.refreshLocalCCLanes();
            // The selected points belonged to the old list and would now name other points.
            roll.expressionEditor->selectedLanePoints.clear();
            roll.expressionEditor->selectedLanePointsLaneId = -1;
            roll.repaint();
            return;
        }
    }

    if (! roll.clipboards->expressionClipboard.empty() && roll.expressionPanel.expressionPanelOpen && roll.expressionPanel.expressionTab >= 1 && roll.expressionPanel.expressionTab <= 3 && roll.noteSelection.primaryNoteId >= 0)
    {
        if (const auto* note = RollNoteQueries { roll }.findLocalNote (roll.noteSelection.primaryNoteId))
        {
            roll.sequence->pushUndoSnapshot();
            double start, end;

            // A range drawn on another note does not count; the paste goes to the primary note.
            if (roll.expressionEditor->noteRangeShown && roll.expressionEditor->noteRangeNoteId == roll.noteSelection.primaryNoteId)
            {
                start = std::min (roll.expressionEditor->noteRangeStart, roll.expressionEditor->noteRangeEnd);
                end = std::max (roll.expressionEditor->noteRangeStart, roll.expressionEditor->noteRangeEnd);
            }
            else
            {
                // The marker on this note comes first, else the play head marker as a fraction of
                // the note: beat 5 in a note from 4 to 6 gives 0.5. Positions outside the note go
                // to its nearer end, and a note without length gives 0.
                start = roll.expressionEditor->noteMarkerShown && roll.expressionEditor->noteMarkerNoteId == roll.noteSelection.primaryNoteId
                            ? roll.expressionEditor->noteMarkerFraction
                            : juce::jlimit (0.0, 1.0, note->lengthBeats > 0.0 ? (roll.playbackState.playheadMarkerBeat - note->startBeat) / note->lengthBeats : 0.0);
                // The end stops at the note's end. From 0.9 with a span of 0.2 it is 1.0, and as
                // end - start is the span passed on, the section is squeezed into 0.1 and not cut
                // off.
                end = std::min (1.0, start + (roll.clipboards->expressionClipboardSpan > 0.01 ? roll.clipboards->expressionClipboardSpan : kDefaultCurvePasteSpan));
            }

            const int noteId = note->id;
            roll.expressionEditor->writeExpressionCurvePoints (noteId, pasteRange (roll.expressionEditor->expressionCurveOf (*note), roll.clipboards->expressionClipboard, start, end, end - start, kCurveNudge, true));
            roll.expressionEditor->selectedExpressionPoints.clear();
            roll.expressionEditor->selectedExpressionPointsNoteId = -1;
            roll.syncNotesFromModel();
            roll.repaint();
            return;
        }
    }

    if (! roll.clipboards->noteClipboard.empty())
        RollNoteEditSteps { roll }.pasteNotes (keepStackGroups);
}

void RollNoteEditSteps::pasteNotes (bool keepStackGroups)
{
    roll.sequence->pushUndoSnapshot();
    // The clipboard itself stays unchanged, so the same notes can be pasted again elsewhere.
    auto copies = roll.clipboards->noteClipboard;

    for (auto& note : copies)
    {
        const int sourceId = note.id;
        // The store does not clamp: a note copied from before a ruler range, pasted near beat 0,
        // would otherwise start before the sketch does. A start that is no number stays as it is,
        // for the bound below to leave out and name, rather than become beat 0.
        if (std::isfinite (note.startBeat))
            note.startBeat = std::max (0.0, note.startBeat + roll.playbackState.playheadMarkerBeat);
        // The copy still carries its source's id here, which finds the group to join. If the
        // source no longer exists, or groups are not wanted, the copy belongs to none.
        note.stackGroup = keepStackGroups && roll.sequence->findNote (sourceId) != nullptr ? roll.sequence->ensureStackGroup (sourceId) : 0;
    }

    if (const auto leftOut = NoteTimeline::removeNotesEndingPast (copies); leftOut.total() > 0)
        roll.showToast (notesLeftOutTitle (leftOut, "pasted"), describeNotesLeftOut (leftOut) + ".");

    addAsSelection (*roll.sequence, std::move (copies), roll.noteSelection.selectedNoteIds, roll.noteSelection.primaryNoteId, roll.noteSelection.selectedPoints, roll.noteSelection.selectedSegments);
    roll.keyboardState->pointsSelectedByAll = false;
    roll.syncNotesFromModel();
    // addAsSelection has just put the new ids into the selection, so this reaches the pasted notes
    // alone.
    retuneNotes (roll.noteSelection.selectedNoteIds);
    roll.repaint();
}

void RollCoreSteps::deselectAllKey()
{
    roll.noteSelection.primaryNoteId = -1;
    roll.noteSelection.selectedNoteIds.clear();
    roll.noteSelection.selectedPoints.clear();
    roll.noteSelection.selectedSegments.clear();
    // The ranges are hidden along with the selection. After this, copyKey no longer finds a marked
    // section, and duplicateAfterSelection measures the notes themselves.
    roll.toolbarState->timeRangeShown = false;
    roll.gesture->transformBoxVisible = false;
    roll.expressionEditor->laneRangeShown = false;
    roll.expressionEditor->laneMarkerShown = false;
    roll.expressionEditor->noteRangeShown = false;
    roll.expressionEditor->noteMarkerShown = false;
    roll.repaint();
}

void RollCoreSteps::duplicateAfterSelection()
{
    if (roll.noteSelection.selectedNoteIds.empty())
        return;

    roll.syncNotesFromModel();

    std::vector<NoteData> copies;
    double first = 0.0, last = 0.0;

    for (const auto& note : roll.localNotes)
        if (roll.noteSelection.selectedNoteIds.count (note.id) != 0)
        {
            // Both lines ask whether `copies` is still empty to recognise the first note, so they
            // have to run before the push.
            first = copies.empty() ? note.startBeat : std::min (first, note.startBeat);
            last = copies.empty() ? note.endBeat() : std::max (last, note.endBeat());
            copies.push_back (note);
        }

    // A shown time range sets the distance, which keeps the rests around the notes. Notes spanning
    // 4 to 7.5 move by 3.5 on their own, but by 4 under a range from 4 to 8.
    const double length = roll.toolbarState->timeRangeShown && roll.toolbarState->timeRangeStart < roll.toolbarState->timeRangeEnd ? roll.toolbarState->timeRangeEnd - roll.toolbarState->timeRangeStart : last - first;

    for (auto& copy : copies)
        copy.startBeat += length;

    // A copy placed past the latest beat a note may end on would be lost at the next load.
    if (const auto leftOut = NoteTimeline::removeNotesEndingPast (copies); leftOut.total() > 0)
        roll.showToast (notesLeftOutTitle (leftOut, "duplicated"), describeNotesLeftOut (leftOut) + ".");
    if (copies.empty())
        return;

    // Taken only once a copy is left to add, so a duplicate that drops them all leaves no empty
    // undo step.
    roll.sequence->pushUndoSnapshot();
    addAsSelection (*roll.sequence, std::move (copies), roll.noteSelection.selectedNoteIds, roll.noteSelection.primaryNoteId, roll.noteSelection.selectedPoints, roll.noteSelection.selectedSegments);
    roll.keyboardState->pointsSelectedByAll = false;
    roll.syncNotesFromModel();
    RollNoteEditSteps { roll }.retuneNotes (roll.noteSelection.selectedNoteIds);
    roll.repaint();
}
