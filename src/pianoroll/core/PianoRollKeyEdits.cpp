// Core: the note edits by keyboard. Delete for lane, expression and pitch points or notes; Ctrl or
// Shift with Up or Down to move pitch points or transpose notes (heard briefly afterwards); "n" to
// fold curve starts into the note numbers; Ctrl+Q to pick the simplify that fits the selection.
#include "pianoroll/core/PianoRollEditor.h"

#include "model/NoteSequence.h"
#include "processor/GlimmerodeAudioProcessor.h"
#include "pianoroll/view/RollExpressionEditor.h"
#include "pianoroll/core/RollKeyboardState.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace
{
constexpr int kLaneTab = 4;
constexpr int kMinCurvePoints = 2;
constexpr int kFirstAuditionChannel = 2, kLastAuditionChannel = 9;
constexpr int kAuditionVelocity = 80;
constexpr int kMinAuditionMs = 40, kMaxAuditionMs = 250;
constexpr int kPitchWheelCentre = 8192;
constexpr double kDefaultBpm = 120.0;

/** Removes the selected indices, highest first, while more than two points remain. */
std::vector<PitchPoint> withoutSelected (std::vector<PitchPoint> points, const std::set<int>& selected)
{
    for (auto it = selected.rbegin(); it != selected.rend(); ++it)
        if (*it >= 0 && *it < (int) points.size() && (int) points.size() > kMinCurvePoints)
            points.erase (points.begin() + *it);
    return points;
}
} // namespace

bool PianoRollEditor::isPointEditMode() const noexcept
{
    return ! selectedPoints.empty() && (tool == PianoRollTool::point || keyboardState->pointsSelectedByAll);
}

void PianoRollEditor::deleteKey()
{
    syncNotesFromModel();
    refreshLocalCCLanes();

    if (expressionPanelOpen && expressionTab == kLaneTab && expressionLaneId >= 0
        && expressionEditor->selectedLanePointsLaneId == expressionLaneId && ! expressionEditor->selectedLanePoints.empty())
    {
        for (const auto& lane : localLanes)
            if (lane.id == expressionLaneId && (int) lane.points.size() > kMinCurvePoints)
            {
                sequence->pushUndoSnapshot();
                sequence->reanchorCCLaneLfos (lane.id, withoutSelected (lane.points, expressionEditor->selectedLanePoints));
                refreshLocalCCLanes();
                expressionEditor->selectedLanePoints.clear();
                expressionEditor->selectedLanePointsLaneId = -1;
                repaint();
                return;
            }
    }

    if (expressionPanelOpen && expressionTab != 0 && ! expressionEditor->selectedCurvePoints.empty() && expressionEditor->selectedCurvePointsNote >= 0)
    {
        if (const auto* note = findLocalNote (expressionEditor->selectedCurvePointsNote))
        {
            const auto curve = expressionEditor->expressionCurveOf (*note);

            if ((int) curve.size() > kMinCurvePoints)
            {
                sequence->pushUndoSnapshot();
                expressionEditor->writeExpressionCurvePoints (note->id, withoutSelected (curve, expressionEditor->selectedCurvePoints));
                expressionEditor->selectedCurvePoints.clear();
                expressionEditor->selectedCurvePointsNote = -1;
                syncNotesFromModel();
                repaint();
                return;
            }
        }
    }

    if (isPointEditMode())
    {
        std::map<int, std::vector<int>> byNote;
        for (const auto& [noteId, index] : selectedPoints)
            byNote[noteId].push_back (index);

        sequence->pushUndoSnapshot();
        sequence->beginBatch();

        for (auto& [noteId, indices] : byNote)
            for (auto it = indices.rbegin(); it != indices.rend(); ++it)
                sequence->removePitchPoint (noteId, *it);

        sequence->endBatch();
        selectedPoints.clear();
        selectedSegments.clear();
        syncNotesFromModel();
        repaint();
        return;
    }

    if (! selectedNoteIds.empty())
    {
        deleteSelectedNotes();
    }
    else if (primaryNoteId >= 0)
    {
        sequence->pushUndoSnapshot();
        sequence->removeNote (primaryNoteId);
        syncNotesFromModel();
    }

    primaryNoteId = -1;
    selectedPoints.clear();
    selectedSegments.clear();
    repaint();
}

void PianoRollEditor::transposeKey (bool up, bool octave)
{
    syncNotesFromModel();

    if (isPointEditMode())
    {
        const double delta = (octave ? 12.0 : 1.0) * (up ? 1.0 : -1.0);
        sequence->pushUndoSnapshot();
        const auto notes = sequence->getNotes();
        sequence->beginBatch();

        for (const auto& [noteId, index] : selectedPoints)
            for (const auto& note : notes)
                if (note.id == noteId)
                {
                    if (index >= 0 && index < (int) note.pitchPoints.size())
                    {
                        const auto& p = note.pitchPoints[(size_t) index];
                        sequence->movePitchPoint (noteId, index, p.time, p.value + delta);
                    }
                    break;
                }

        sequence->endBatch();
        syncNotesFromModel();
        repaint();
        return;
    }

    if (selectedNoteIds.empty() && primaryNoteId < 0 && ! selectedPoints.empty())
        return;

    sequence->pushUndoSnapshot();

    std::set<int> ids = selectedNoteIds;
    if (primaryNoteId >= 0)
        ids.insert (primaryNoteId);
    const bool everyNote = ids.empty();
    const bool toScale = ! octave && scaleHighlight && scaleLock;
    const int step = up ? 1 : -1;

    std::vector<std::pair<const NoteData*, int>> moves;   // note, its new number

    for (const auto& note : localNotes)
    {
        if (! everyNote && ids.count (note.id) == 0)
            continue;

        int target = note.noteNumber + (octave ? 12 * step : step);
        while (toScale && target >= 0 && target <= 127 && ! isPitchInScale (target))
            target += step;

        if (target < 0 || target > 127)
            return;

        moves.emplace_back (&note, target);
    }

    std::set<int> moved;
    sequence->beginBatch();
    for (const auto& [note, target] : moves)
    {
        sequence->moveNote (note->id, target, note->startBeat);
        moved.insert (note->id);
    }
    sequence->endBatch();

    if (! moves.empty())
        if (const int d = moves.front().second - moves.front().first->noteNumber; d != 0)
        {
            const float visibleRows = (float) kNumKeys / verticalZoom;
            scrollKey = juce::jlimit (0.0f, std::max (0.0f, (float) kNumKeys - visibleRows), scrollKey - (float) d);
        }

    // A note on another degree of a root-dependent tuning needs that degree's offset, not the old one.
    retuneNotes (moved);
    syncNotesFromModel();
    auditionTransposedNotes();
    repaint();
}

void PianoRollEditor::auditionTransposedNotes()
{
    if (processor == nullptr)
        return;

    releasePreviewNotes();

    const auto isSelected = [this] (int id) { return selectedNoteIds.empty() ? id == primaryNoteId : selectedNoteIds.count (id) != 0; };
    const NoteData* first = nullptr;

    for (const auto& note : localNotes)
        if (isSelected (note.id) && (first == nullptr || note.startBeat < first->startBeat))
            first = &note;

    if (first == nullptr)
        return;

    const double t = first->startBeat + 0.000001;
    const double tempo = processor->getOwnPlayHead().tempo.load (std::memory_order_acquire);
    const double bpm = tempo > 0.0 ? tempo : kDefaultBpm;
    int channel = kFirstAuditionChannel;

    for (const auto& note : localNotes)
    {
        if (channel > kLastAuditionChannel)
            break;

        if (! isSelected (note.id) || ! (note.startBeat <= t && t < note.endBeat()))
            continue;

        processor->queuePreviewMidi (juce::MidiMessage::pitchWheel (channel, kPitchWheelCentre));
        previewExpressionDefaults (channel);
        processor->queuePreviewMidi (juce::MidiMessage::noteOn (channel, note.noteNumber, (juce::uint8) kAuditionVelocity));
        keyboardState->auditionList.emplace_back (note.noteNumber, channel);

        const int ms = juce::jlimit (kMinAuditionMs, kMaxAuditionMs, (int) std::round (note.lengthBeats * 60000.0 / bpm));
        callAfterDelay (ms, [roll = juce::Component::SafePointer<PianoRollEditor> (this), generation = keyboardState->auditionGeneration + 1,
                             number = note.noteNumber, channel]
                        { auditionNoteOff (roll, generation, number, channel); });
        ++channel;
    }

    if (! keyboardState->auditionList.empty())
        ++keyboardState->auditionGeneration;
}

void PianoRollEditor::releasePreviewNotes()
{
    if (processor == nullptr || keyboardState->auditionList.empty())
        return;

    for (const auto& [note, channel] : keyboardState->auditionList)
    {
        processor->queuePreviewMidi (juce::MidiMessage::noteOff (channel, note, (juce::uint8) 0));
        processor->queuePreviewMidi (juce::MidiMessage::pitchWheel (channel, kPitchWheelCentre));
    }

    keyboardState->auditionList.clear();
}

void PianoRollEditor::auditionNoteOff (juce::Component::SafePointer<PianoRollEditor> roll, int generation, int note, int channel)
{
    if (roll == nullptr || generation != roll->keyboardState->auditionGeneration || roll->processor == nullptr)
        return;

    auto& list = roll->keyboardState->auditionList;
    const auto found = std::find (list.begin(), list.end(), std::make_pair (note, channel));

    if (found == list.end())
        return;

    roll->processor->queuePreviewMidi (juce::MidiMessage::noteOff (channel, note, (juce::uint8) 0));
    roll->processor->queuePreviewMidi (juce::MidiMessage::pitchWheel (channel, kPitchWheelCentre));
    list.erase (found);
}

bool PianoRollEditor::alignNotesToCurveStarts()
{
    std::set<int> ids = selectedNoteIds;
    if (ids.empty() && primaryNoteId >= 0)
        ids.insert (primaryNoteId);

    if (ids.empty())
        return false;

    rebaseNotesToCurveStarts (ids);
    return true;
}

void PianoRollEditor::rebaseNotesToCurveStarts (const std::set<int>& ids)
{
    sequence->pushUndoSnapshot();
    bool changed = false;
    sequence->beginBatch();

    for (const int id : ids)
        changed = sequence->rebaseNoteToCurveStart (id) || changed;

    sequence->endBatch();

    if (changed)
    {
        syncNotesFromModel();
        repaint();
    }
}

bool PianoRollEditor::simplifyKey()
{
    if (expressionPanelOpen && expressionTab == kLaneTab && expressionLaneId >= 0 && selectedNoteIds.empty() && primaryNoteId < 0)
    {
        openCCLaneSimplify();
        return true;
    }

    if (tool == PianoRollTool::point && ! selectedPoints.empty())
    {
        std::set<int> owners;
        for (const auto& point : selectedPoints)
            owners.insert (point.first);

        if (owners.size() > 1)
        {
            selectedNoteIds.insert (owners.begin(), owners.end());
            openPitchSimplify();
            return true;
        }

        if (selectedPoints.size() > 2)
        {
            openSegmentSimplify (*owners.begin(), selectedPoints);
            return true;
        }
    }

    if (! selectedNoteIds.empty() || primaryNoteId >= 0)
    {
        if (! expressionEditor->selectedCurvePoints.empty() && expressionEditor->selectedCurvePointsNote >= 0)
            openExpressionSimplify();
        else
            openPitchSimplify();
        return true;
    }

    return false;
}
