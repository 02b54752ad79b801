// Core: the note edits by keyboard. Delete for lane, expression and pitch points or notes; Ctrl or
// Shift with Up or Down to move pitch points or transpose notes (heard briefly afterwards); "n" to
// fold curve starts into the note numbers; Ctrl+Q to pick the simplify that fits the selection.
#include "pianoroll/core/PianoRollEditor.h"

#include "model/NoteSequence.h"
#include "pianoroll/core/RollCoreSteps.h"
#include "processor/GlimmerodeAudioProcessor.h"
#include "pianoroll/view/RollExpressionEditor.h"
#include "pianoroll/core/RollKeyboardState.h"

#include <algorithm>
#include <cmath>
#include <map>
#include "pianoroll/core/RollNoteEditSteps.h"
#include "pianoroll/core/RollAuditions.h"
#include "pianoroll/core/RollNoteQueries.h"
#include "pianoroll/core/RollSnapSteps.h"
#include "pianoroll/curves/RollCurveCommands.h"

namespace
{
// Lane and expression curves keep at least this many points. withoutSelected stops erasing there,
// and deleteKey leaves a curve that is already this short alone and tries its next target.
constexpr int kMinCurvePoints = 2;
// Each auditioned note gets a channel of its own, so that its pitch wheel bends no other note.
// Channels 2 to 9 allow eight notes at once.
constexpr int kFirstAuditionChannel = 2, kLastAuditionChannel = 9;
constexpr int kAuditionVelocity = 80;
constexpr int kMinAuditionMs = 40, kMaxAuditionMs = 250;
constexpr int kPitchWheelCentre = 8192;
constexpr double kDefaultBpm = 120.0;

/** Removes the selected indices, highest first, while more than two points remain. */
std::vector<PitchPoint> withoutSelected (std::vector<PitchPoint> points, const std::set<int>& selected)
{
    // Going from the highest index down keeps the lower indices valid after each erase. With three
    // points and all of them selected, index 2 goes, the size is then two, and points 0 and 1
    // stay.
    for (auto it = selected.rbegin(); it != selected.rend(); ++it)
        if (*it >= 0 && *it < (int) points.size() && (int) points.size() > kMinCurvePoints)
            points.erase (points.begin() + *it);
    return points;
}
} // namespace

// Selected points alone are not enough: either the Point tool is active or the points were
// selected by "select all". deleteKey and transposeKey both ask here, so they agree on whether a
// key press means points or notes.
bool RollCoreSteps::isPointEditMode() const noexcept
{
    return ! roll.noteSelection.selectedPoints.empty() && (roll.tool == PianoRollTool::point || roll.keyboardState->pointsSelectedByAll);
}

// Tries its targets from the most specific to the least: lane points, expression points, pitch
// points, then notes. The first three return once they have acted; a target that does not qualify
// falls through to the next.
void RollCoreSteps::deleteKey()
{
    // The tests below read the roll's local copies of notes and lanes, so both are brought up to
    // date first.
    roll.syncNotesFromModel();
    RollNoteEditSteps { roll }.refreshLocalCCLanes();

    // The selected indices belong to the lane they were picked in. Without the id comparison they
    // could remove points from another lane that was opened since.
    if (roll.expressionPanel.expressionPanelOpen && roll.expressionPanel.expressionTab == expressionTabLane && roll.expressionPanel.expressionLaneId >= 0
        && roll.expressionEditor->selectedLanePointsLaneId == roll.expressionPanel.expressionLaneId && ! roll.expressionEditor->selectedLanePoints.empty())
    {
        for (const auto& lane : roll.localLanes)
            if (lane.id == roll.expressionPanel.expressionLaneId && (int) lane.points.size() > kMinCurvePoints)
            {
                roll.sequence->pushUndoSnapshot();
                roll.sequence->reanchorCCLaneLfos (lane.id, withoutSelected (lane.points, roll.expressionEditor->selectedLanePoints));
                // The refresh may rebuild localLanes, which this loop is walking, so lane must not
                // be used after it and the return has to end the loop.
                RollNoteEditSteps { roll }.refreshLocalCCLanes();
                roll.expressionEditor->selectedLanePoints.clear();
                roll.expressionEditor->selectedLanePointsLaneId = -1;
                roll.repaint();
                return;
            }
    }

    if (roll.expressionPanel.expressionPanelOpen && roll.expressionPanel.expressionTab != 0 && ! roll.expressionEditor->selectedExpressionPoints.empty() && roll.expressionEditor->selectedExpressionPointsNoteId >= 0)
    {
        if (const auto* note = RollNoteQueries { roll }.findLocalNote (roll.expressionEditor->selectedExpressionPointsNoteId))
        {
            const auto curve = roll.expressionEditor->expressionCurveOf (*note);

            if ((int) curve.size() > kMinCurvePoints)
            {
                roll.sequence->pushUndoSnapshot();
                roll.expressionEditor->writeExpressionCurvePoints (note->id, withoutSelected (curve, roll.expressionEditor->selectedExpressionPoints));
                roll.expressionEditor->selectedExpressionPoints.clear();
                roll.expressionEditor->selectedExpressionPointsNoteId = -1;
                // The note pointer points into the local notes, so its last use has to come before
                // this sync.
                roll.syncNotesFromModel();
                roll.repaint();
                return;
            }
        }
    }

    if (isPointEditMode())
    {
        // Grouping by note lets each note's indices be walked backwards, so that a removal does
        // not shift the ones still to come. This relies on selectedPoints yielding a note's
        // indices in ascending order.
        std::map<int, std::vector<int>> byNote;
        for (const auto& [noteId, index] : roll.noteSelection.selectedPoints)
            byNote[noteId].push_back (index);

        roll.sequence->pushUndoSnapshot();
        roll.sequence->beginBatch();

        for (auto& [noteId, indices] : byNote)
            for (auto it = indices.rbegin(); it != indices.rend(); ++it)
                roll.sequence->removePitchPoint (noteId, *it);

        roll.sequence->endBatch();
        // After the removals the stored indices would name other points, or none.
        roll.noteSelection.selectedPoints.clear();
        roll.noteSelection.selectedSegments.clear();
        roll.syncNotesFromModel();
        roll.repaint();
        return;
    }

    // The primary note is removed by itself only when no notes are selected as a group.
    if (! roll.noteSelection.selectedNoteIds.empty())
    {
        RollNoteEditSteps { roll }.deleteSelectedNotes();
    }
    else if (roll.noteSelection.primaryNoteId >= 0)
    {
        roll.sequence->pushUndoSnapshot();
        roll.sequence->removeNote (roll.noteSelection.primaryNoteId);
        roll.syncNotesFromModel();
    }

    roll.noteSelection.primaryNoteId = -1;
    roll.noteSelection.selectedPoints.clear();
    roll.noteSelection.selectedSegments.clear();
    roll.repaint();
}

// Moves the selected pitch points in point edit mode, otherwise notes. The dispatcher passes Ctrl
// as octave, so Ctrl+Shift with an arrow also moves by twelve.
void RollCoreSteps::transposeKey (bool up, bool octave)
{
    roll.syncNotesFromModel();

    if (isPointEditMode())
    {
        const double delta = (octave ? 12.0 : 1.0) * (up ? 1.0 : -1.0);
        roll.sequence->pushUndoSnapshot();
        // This is a copy from before the batch, so each new value is worked out from the point's
        // old one. Ctrl+Down on a point at 2.0 gives 2.0 - 12.0 = -10.0, at an unchanged time.
        const auto notes = roll.sequence->getNotes();
        roll.sequence->beginBatch();

        for (const auto& [noteId, index] : roll.noteSelection.selectedPoints)
            for (const auto& note : notes)
                if (note.id == noteId)
                {
                    if (index >= 0 && index < (int) note.pitchPoints.size())
                    {
                        const auto& p = note.pitchPoints[(size_t) index];
                        roll.sequence->movePitchPoint (noteId, index, p.time, p.value + delta);
                    }
                    break;
                }

        roll.sequence->endBatch();
        roll.syncNotesFromModel();
        roll.repaint();
        return;
    }

    // Points are selected but the mode is not point editing. Without this return the empty id set
    // below would mean "every note", and the key would transpose the whole roll.
    if (roll.noteSelection.selectedNoteIds.empty() && roll.noteSelection.primaryNoteId < 0 && ! roll.noteSelection.selectedPoints.empty())
        return;

    roll.sequence->pushUndoSnapshot();

    std::set<int> ids = roll.noteSelection.selectedNoteIds;
    if (roll.noteSelection.primaryNoteId >= 0)
        ids.insert (roll.noteSelection.primaryNoteId);
    // With nothing selected the key transposes all notes.
    const bool everyNote = ids.empty();
    // An octave lands on the same pitch class, so only single steps look for a scale note.
    const bool toScale = ! octave && roll.gridState.scaleHighlight && roll.gridState.scaleLock;
    const int step = up ? 1 : -1;

    // The pointers lead into localNotes, which must not be refreshed before the scroll correction
    // below has used them for the last time.
    std::vector<std::pair<const NoteData*, int>> moves;   // note, its new number

    for (const auto& note : roll.localNotes)
    {
        if (! everyNote && ids.count (note.id) == 0)
            continue;

        int target = note.noteNumber + (octave ? 12 * step : step);
        // Goes on in the same direction until a scale note is found. In C major, 60 moved up tries
        // 61, then takes 62. If there is none, the loop ends at -1 or 128 and the range test below
        // catches it.
        while (toScale && target >= 0 && target <= 127 && ! RollSnapSteps { roll }.isPitchInScale (target))
            target += step;

        // One note out of range stops them all, so a chord keeps its shape: for 60 and 120 an
        // octave up, 72 would fit but 132 does not, and neither moves.
        if (target < 0 || target > 127)
            return;

        moves.emplace_back (&note, target);
    }

    std::set<int> moved;
    roll.sequence->beginBatch();
    for (const auto& [note, target] : moves)
    {
        roll.sequence->moveNote (note->id, target, note->startBeat);
        moved.insert (note->id);
    }
    roll.sequence->endBatch();

    // The view follows the first moved note. localNotes still has the old numbers here, so the
    // difference is the distance moved, which can be more than one row with the scale lock.
    if (! moves.empty())
        if (const int d = moves.front().second - moves.front().first->noteNumber; d != 0)
        {
            const float visibleRows = (float) PianoRollEditor::kNumKeys / roll.viewModel.verticalZoom;
            // scrollKey grows towards the lower notes, so a move up lowers it and the note keeps
            // its place on screen. At zoom 4 a quarter of the rows shows, and the scroll ends at
            // three quarters of kNumKeys.
            roll.viewModel.scrollKey = juce::jlimit (0.0f, std::max (0.0f, (float) PianoRollEditor::kNumKeys - visibleRows), roll.viewModel.scrollKey - (float) d);
        }

    // A note on another degree of a root-dependent tuning needs that degree's offset, not the old one.
    RollNoteEditSteps { roll }.retuneNotes (moved);
    roll.syncNotesFromModel();
    // Must follow the sync, because the audition reads the new note numbers and curves from
    // localNotes.
    auditionTransposedNotes();
    roll.repaint();
}

// Plays the selected notes that sound together at the start of the earliest one, then leaves their
// note-offs to timers. auditionList holds what is sounding; auditionGeneration tells the timers of
// one audition from those of another.
void RollCoreSteps::auditionTransposedNotes()
{
    if (roll.processor == nullptr)
        return;

    releasePreviewNotes();
    // A group drag still holding its notes sounds them on the same channels: they end first, or the
    // drag's bends and the transposition's note-offs would land on each other's notes.
    bool released = false;
    RollAuditions { roll }.releaseHeldAuditionNotes (released);

    const auto isSelected = [this] (int id) { return roll.noteSelection.selectedNoteIds.empty() ? id == roll.noteSelection.primaryNoteId : roll.noteSelection.selectedNoteIds.count (id) != 0; };
    const NoteData* first = nullptr;

    for (const auto& note : roll.localNotes)
        if (isSelected (note.id) && (first == nullptr || note.startBeat < first->startBeat))
            first = &note;

    // Also the way out after transposing an unselected roll: no note matches, so nothing is heard.
    if (first == nullptr)
        return;

    // Just past the start, so notes that begin together despite tiny rounding differences all
    // count. With the first at beat 4, a note from 3 to 5 sounds too; one from 3 to 4 does not.
    const double t = first->startBeat + 0.000001;
    const double tempo = roll.processor->getOwnPlayHead().tempo.load (std::memory_order_acquire);
    const double bpm = tempo > 0.0 ? tempo : kDefaultBpm;
    int channel = kFirstAuditionChannel;

    for (const auto& note : roll.localNotes)
    {
        if (channel > kLastAuditionChannel)
            break;

        if (! isSelected (note.id) || ! (note.startBeat <= t && t < note.endBeat()))
            continue;

        // The moved note sounds at its own pitch: its fine pitch and its curve where the audition starts.
        const double fraction = (t - note.startBeat) / std::max (note.lengthBeats, 1.0e-9);
        // Bend and expression are queued ahead of the note-on, so the note does not start with
        // what the channel had before.
        roll.processor->queuePreviewMidi (juce::MidiMessage::pitchWheel (channel, RollAuditions { roll }.pitchWheelValueForNoteAt (note, fraction)));
        RollAuditions { roll }.previewExpressionDefaults (channel);
        roll.processor->queuePreviewMidi (juce::MidiMessage::noteOn (channel, note.noteNumber, (juce::uint8) kAuditionVelocity));
        roll.keyboardState->auditionList.emplace_back (note.noteNumber, channel);

        // A quarter of a beat at 120 BPM gives 0.25 * 60000 / 120 = 125 ms; a whole beat would be
        // 500 and is cut to 250.
        const int ms = juce::jlimit (kMinAuditionMs, kMaxAuditionMs, (int) std::round (note.lengthBeats * 60000.0 / bpm));
        // The generation is raised only after the loop, so the timers carry the coming number, the
        // same for the whole group.
        roll.callAfterDelay (ms, [call = AuditionNoteOffCall { &roll, roll.keyboardState->auditionGeneration + 1, note.noteNumber, channel }]
                             { auditionNoteOff (call); });
        ++channel;
    }

    if (! roll.keyboardState->auditionList.empty())
        ++roll.keyboardState->auditionGeneration;
}

// Ends the listed notes at once. Their timers may still fire, but then find the list without their
// note or a newer generation.
void RollCoreSteps::releasePreviewNotes()
{
    if (roll.processor == nullptr || roll.keyboardState->auditionList.empty())
        return;

    for (const auto& [note, channel] : roll.keyboardState->auditionList)
    {
        roll.processor->queuePreviewMidi (juce::MidiMessage::noteOff (channel, note, (juce::uint8) 0));
        roll.processor->queuePreviewMidi (juce::MidiMessage::pitchWheel (channel, kPitchWheelCentre));
    }

    roll.keyboardState->auditionList.clear();
}

// Timer callback: by now the roll may be gone, or a later audition may have begun whose notes this
// one must not stop.
void RollCoreSteps::auditionNoteOff (const AuditionNoteOffCall& call)
{
    auto* const roll = call.roll.getComponent();
    const int generation = call.generation, note = call.note, channel = call.channel;
    if (roll == nullptr || generation != roll->keyboardState->auditionGeneration || roll->processor == nullptr)
        return;

    auto& list = roll->keyboardState->auditionList;
    // The entry is missing when releasePreviewNotes has already ended the note; a second note-off
    // is not sent.
    const auto found = std::find (list.begin(), list.end(), std::make_pair (note, channel));

    if (found == list.end())
        return;

    roll->processor->queuePreviewMidi (juce::MidiMessage::noteOff (channel, note, (juce::uint8) 0));
    roll->processor->queuePreviewMidi (juce::MidiMessage::pitchWheel (channel, kPitchWheelCentre));
    list.erase (found);
}

// Returns false without a note, so that the dispatcher goes on testing the key; with one, the key
// is taken even if no note changed.
bool RollCoreSteps::alignNotesToCurveStarts()
{
    std::set<int> ids = roll.noteSelection.selectedNoteIds;
    if (ids.empty() && roll.noteSelection.primaryNoteId >= 0)
        ids.insert (roll.noteSelection.primaryNoteId);

    if (ids.empty())
        return false;

    RollNoteEditSteps { roll }.rebaseNotesToCurveStarts (ids);
    return true;
}

void RollNoteEditSteps::rebaseNotesToCurveStarts (const std::set<int>& ids)
{
    roll.sequence->pushUndoSnapshot();
    bool changed = false;
    roll.sequence->beginBatch();

    // The call stands left of the || on purpose: the other way round, the first changed note would
    // short-circuit the rest and leave them as they were.
    for (const int id : ids)
        changed = roll.sequence->rebaseNoteToCurveStart (id) || changed;

    roll.sequence->endBatch();

    if (changed)
    {
        roll.syncNotesFromModel();
        roll.repaint();
    }
}

// The tests run from the narrowest selection to the widest. A lane is simplified only while no
// note is selected, and false lets the dispatcher try the key further.
bool RollCoreSteps::simplifyKey()
{
    if (roll.expressionPanel.expressionPanelOpen && roll.expressionPanel.expressionTab == expressionTabLane && roll.expressionPanel.expressionLaneId >= 0 && roll.noteSelection.selectedNoteIds.empty() && roll.noteSelection.primaryNoteId < 0)
    {
        RollCurveCommands { roll }.openCCLaneSimplify();
        return true;
    }

    if (roll.tool == PianoRollTool::point && ! roll.noteSelection.selectedPoints.empty())
    {
        std::set<int> owners;
        for (const auto& point : roll.noteSelection.selectedPoints)
            owners.insert (point.first);

        // Points spread over several notes widen the job to those whole notes, which join the
        // selection before the dialog opens.
        if (owners.size() > 1)
        {
            roll.noteSelection.selectedNoteIds.insert (owners.begin(), owners.end());
            RollCurveCommands { roll }.openPitchSimplify();
            return true;
        }

        // All points belong to one note here. Three or more open the segment simplify; one or two
        // fall through to the note tests.
        if (roll.noteSelection.selectedPoints.size() > 2)
        {
            RollCurveCommands { roll }.openSegmentSimplify (*owners.begin(), roll.noteSelection.selectedPoints);
            return true;
        }
    }

    if (! roll.noteSelection.selectedNoteIds.empty() || roll.noteSelection.primaryNoteId >= 0)
    {
        if (! roll.expressionEditor->selectedExpressionPoints.empty() && roll.expressionEditor->selectedExpressionPointsNoteId >= 0)
            RollCurveCommands { roll }.openExpressionSimplify();
        else
            RollCurveCommands { roll }.openPitchSimplify();
        return true;
    }

    return false;
}
