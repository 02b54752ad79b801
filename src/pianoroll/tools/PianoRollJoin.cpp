// Edit operations: joining the selected notes into one gliding note, one undo step.
#include "pianoroll/core/PianoRollEditor.h"

#include "model/NoteSequence.h"
#include "pianoroll/tools/JoinNotes.h"
#include "pianoroll/tools/NoteToolState.h"
#include "pianoroll/tools/NoteTools.h"
#include "pianoroll/tools/RollToolSteps.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>
#include "pianoroll/tools/RollToolCommands.h"
#include "pianoroll/core/RollNoteEditSteps.h"

namespace
{
/** Adds the joined note as a new note: the store's defaults for curves no joined note had edited,
    the joined pitch curve, spans and fields. With reanchorSpans the curve goes in after the spans,
    so that they take the anchors at their times (spans of a note join have none); else the spans
    keep the anchors they carry. Returns its id, -1 when it did not arrive. */
int addJoinedNote (NoteSequence& sequence, const NoteData& joined, bool reanchorSpans)
{
    // The store makes the note first and fills in its own defaults. The rest of this function
    // changes a copy of that note and hands it back whole, so a field not assigned below keeps
    // what the store gave it.
    const int newId = sequence.addNoteAt (joined.noteNumber, joined.startBeat, joined.lengthBeats);
    const auto added = sequence.getNotes();
    const auto fresh = std::find_if (added.begin(), added.end(), [newId] (const NoteData& n) { return n.id == newId; });
    if (fresh == added.end())
        return -1;

    auto content = *fresh;
    if (joined.pressureEdited) { content.pressurePoints = joined.pressurePoints; content.pressureEdited = true; }
    if (joined.slideEdited) { content.slidePoints = joined.slidePoints; content.slideEdited = true; }
    if (joined.panEdited) { content.panPoints = joined.panPoints; content.panEdited = true; }
    // joinSelectedPoints comes this way with the curve already in place, so the anchor indices in
    // the spans refer to the same points. joinSelectedNotes sets the curve last instead, once the
    // spans are in the store.
    if (! reanchorSpans)
        content.pitchPoints = joined.pitchPoints;
    content.lfoSpans = joined.lfoSpans;
    content.velocity = joined.velocity;
    content.releaseVelocity = joined.releaseVelocity;
    content.hasCustomColours = joined.hasCustomColours;
    content.colourA = joined.colourA;
    content.colourB = joined.colourB;
    content.lineWidth = joined.lineWidth;
    content.hasPointColour = joined.hasPointColour;
    content.pointColour = joined.pointColour;
    content.expressionColourMode = joined.expressionColourMode;
    content.expressionGradient = joined.expressionGradient;
    content.gradientStops = joined.gradientStops;
    content.exprCCLane = joined.exprCCLane;
    sequence.replaceNote (newId, content);
    if (reanchorSpans)
        sequence.setPitchPoints (newId, joined.pitchPoints);
    return newId;
}
} // namespace

// Replaces the selected notes with the one note that joinNotes builds from them, then selects it.
// The local note list is not refreshed here, so callers follow up with syncNotesFromModel.
void RollToolCommands::joinSelectedNotes()
{
    if (roll.noteSelection.selectedNoteIds.size() < 2)
        return;

    // The snapshot comes before the removals below, so a single undo brings the separate notes
    // back.
    roll.sequence->pushUndoSnapshot();
    const auto notes = NoteTools::selectedNotes (roll);
    // Random transition lengths depend on a seed held in the tool state. The settings dialog draws
    // a new one when its join button is used with randomizing on, and this call just reads it.
    const JoinSettings transition { roll.quickSettings.joinLength, roll.quickSettings.joinRandom, roll.quickSettings.joinRandomMin, roll.quickSettings.joinRandomMax, roll.getNoteToolState().joinSeed };
    NoteData joined;
    if (! joinNotes (notes, transition, joined))
        return;

    // The originals go only after joinNotes has succeeded, so a refused join leaves them in place.
    for (const auto& n : notes)
        roll.sequence->removeNote (n.id);
    const int newId = addJoinedNote (*roll.sequence, joined, true);
    if (newId < 0)
        return;
    // The spans were tied to the new curve when addJoinedNote set the pitch points, so refitting
    // has to wait until that call has returned.
    if (! joined.lfoSpans.empty())
        RollNoteEditSteps { roll }.refitNoteLfos (newId);

    NoteTools::selectOnly (roll, { newId });
    roll.repaint();
}

void RollToolCommands::applyJoinTransitions()
{
    joinSelectedNotes();
    roll.syncNotesFromModel();
}

// Builds the dialog, wires its two callbacks and then hands ownership to the slot in the tool
// state. The callbacks capture the editor itself and not this command object, which is a
// short-lived wrapper that may be gone when a button is pressed.
void RollToolCommands::showJoinSettingsDialog()
{
    auto& state = roll.getNoteToolState();
    // The dialog works directly on the roll's join length through this pointer, while the random
    // range is copied over by takeRange.
    auto dialog = std::make_unique<JoinSettingsDialog> (&roll.quickSettings.joinLength);
    dialog->canJoin = ! roll.noteSelection.selectedNoteIds.empty();

    // Looks the dialog up in its slot at the time of the call, because the local pointer is moved
    // away further down. With an empty slot the settings stay as they are.
    const auto takeRange = [&roll = roll]
    {
        if (auto* d = roll.getNoteToolState().joinSettingsDialog.get())
        {
            roll.quickSettings.joinRandom = d->randomize;
            roll.quickSettings.joinRandomMin = d->minLength;
            roll.quickSettings.joinRandomMax = d->maxLength;
        }
    };

    dialog->onJoin = [&roll = roll, takeRange]
    {
        takeRange();
        // A new seed for each press makes a repeated join with the same range draw other lengths.
        if (roll.quickSettings.joinRandom)
            roll.getNoteToolState().joinSeed = ToolDialogFrame::nextSeed();
        if (roll.noteSelection.selectedNoteIds.empty() && roll.noteSelection.primaryNoteId >= 0)
            roll.noteSelection.selectedNoteIds.insert (roll.noteSelection.primaryNoteId);
        if (roll.noteSelection.selectedNoteIds.size() < 2)
            return;
        RollToolCommands { roll }.joinSelectedNotes();
        roll.syncNotesFromModel();
        roll.repaint();
    };
    // Keeps the range settings at once but closes the dialog from a posted message. This callback
    // is a member of the dialog, and resetting the slot here would destroy the function while it
    // is still running.
    dialog->onDone = [&roll = roll, takeRange]
    {
        takeRange();
        // The editor may be deleted before the posted message is delivered; the safe pointer then
        // reads as null.
        juce::Component::SafePointer<PianoRollEditor> safe (&roll);
        juce::MessageManager::callAsync ([safe]
        {
            if (safe == nullptr)
                return;
            auto& slot = safe->getNoteToolState().joinSettingsDialog;
            // A second close request may have been posted before the first one ran, and it finds
            // the slot empty.
            if (slot == nullptr)
                return;
            safe->removeChildComponent (slot.get());
            slot.reset();
            RollToolSteps { *safe }.refreshToolDialogOpen();
            safe->repaint();
        });
    };

    auto& shown = RollToolSteps { roll }.openFloatingDialog (state.joinSettingsDialog, std::move (dialog), FloatingDialogs::Placement::corner,
                                      JoinSettingsDialog::kBaseWidth, JoinSettingsDialog::kBaseHeight, FloatingDialogs::Focus::none);
    shown.resized();
}

// Handles two cases: the last point of one note and the first point of another join the two notes
// into one, and any other selection is merged within each note separately.
void NoteTools::joinSelectedPoints (PianoRollEditor& roll)
{
    if (roll.noteSelection.selectedPoints.size() < 2)
        return;

    std::map<int, std::vector<int>> groups;
    for (const auto& [noteId, index] : roll.noteSelection.selectedPoints)
        groups[noteId].push_back (index);

    if (roll.noteSelection.selectedPoints.size() == 2 && groups.size() == 2)
    {
        // This list is a copy, so left and right still point at valid data after both notes have
        // been removed from the sequence below.
        const auto notes = roll.sequence->getNotes();
        const auto find = [&notes] (int id) -> const NoteData*
        {
            const auto it = std::find_if (notes.begin(), notes.end(), [id] (const NoteData& n) { return n.id == id; });
            return it == notes.end() ? nullptr : &*it;
        };
        const auto [idA, a] = *roll.noteSelection.selectedPoints.begin();
        const auto [idB, b] = *std::next (roll.noteSelection.selectedPoints.begin());
        const auto* noteA = find (idA);
        const auto* noteB = find (idB);
        const NoteData* left = nullptr;
        const NoteData* right = nullptr;
        int leftEnd = -1;
        if (noteA != nullptr && noteB != nullptr)
        {
            const int lastA = static_cast<int> (noteA->pitchPoints.size()) - 1;
            const int lastB = static_cast<int> (noteB->pitchPoints.size()) - 1;
            // The selection order does not decide which note is on the left; the point positions
            // do. If A has 4 points and its point 3 is selected with point 0 of B, A is left and
            // leftEnd is 3. The size test keeps out a note without points.
            if (a == lastA && b == 0 && lastB >= 0)
                std::tie (left, right, leftEnd) = std::make_tuple (noteA, noteB, a);
            else if (b == lastB && a == 0 && lastA >= 0)
                std::tie (left, right, leftEnd) = std::make_tuple (noteB, noteA, b);
        }

        if (left != nullptr)
        {
            roll.sequence->pushUndoSnapshot();
            NoteData joined;
            double midpointTime = 0.0;
            if (! joinNoteEnds (*left, leftEnd, *right, joined, midpointTime))
            {
                roll.syncNotesFromModel();
                roll.repaint();
                return;
            }

            roll.sequence->removeNote (left->id);
            roll.sequence->removeNote (right->id);
            const int newId = addJoinedNote (*roll.sequence, joined, false);
            selectOnly (roll, newId >= 0 ? std::vector<int> { newId } : std::vector<int> {});
            roll.noteSelection.selectedPoints.clear();
            roll.noteSelection.selectedSegments.clear();
            // Selects the point where the notes met, found by its time because its index in the
            // joined curve is not reported. The first point within 0.001 is taken.
            for (size_t i = 0; i < joined.pitchPoints.size(); ++i)
                if (std::abs (joined.pitchPoints[i].time - midpointTime) <= 0.001)
                {
                    roll.noteSelection.selectedPoints.insert ({ newId, static_cast<int> (i) });
                    break;
                }
            roll.syncNotesFromModel();
            roll.repaint();
            return;
        }
    }

    // Every other choice merges each note's selected points into one point at their mean.
    roll.sequence->pushUndoSnapshot();
    roll.noteSelection.selectedPoints.clear();
    roll.noteSelection.selectedSegments.clear();
    for (auto& [noteId, indices] : groups)
    {
        if (indices.size() < 2)
            continue;
        // Sorted indices let the range check look at the two ends alone and let the erase loop run
        // from the highest index down.
        std::sort (indices.begin(), indices.end());
        const auto* live = roll.sequence->findNote (noteId);
        if (live == nullptr)
            continue;
        auto note = *live;
        const int count = static_cast<int> (note.pitchPoints.size());
        if (indices.front() < 0 || indices.back() >= count)
            continue;

        // The merged point is the plain average in time and value: points at 1.0 with value 60 and
        // 2.0 with value 64 become one at 1.5 with value 62.
        double T = 0.0, V = 0.0;
        for (const int i : indices)
        {
            T += note.pitchPoints[static_cast<size_t> (i)].time;
            V += note.pitchPoints[static_cast<size_t> (i)].value;
        }
        T /= static_cast<double> (indices.size());
        V /= static_cast<double> (indices.size());
        // Erasing from the back keeps the smaller indices still to come valid.
        for (auto it = indices.rbegin(); it != indices.rend(); ++it)
            note.pitchPoints.erase (note.pitchPoints.begin() + *it);
        // The search relies on points sorted by time and places the new point behind those with an
        // equal time. With 0, 1.5 and 3 left and a mean of 1.5, the position is 2.
        const auto at = std::upper_bound (note.pitchPoints.begin(), note.pitchPoints.end(), T,
                                          [] (double t, const PitchPoint& p) { return t < p.time; });
        // The position is taken before the insert, which invalidates the iterator.
        const int position = static_cast<int> (at - note.pitchPoints.begin());
        note.pitchPoints.insert (at, PitchPoint (T, V));
        // Merging has shifted the point indices that the spans use as anchors, so they are tied to
        // points again before being refitted to the changed curve.
        note.reanchorLfoSpans();
        note.refitLfoSpans();
        roll.sequence->replaceNote (noteId, note);
        roll.noteSelection.selectedPoints.insert ({ noteId, position });
    }
    roll.syncNotesFromModel();
    roll.repaint();
}
