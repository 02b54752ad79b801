// Edit operations: the quick LFO, which lays the last applied pitch LFO over the selected runs of
// every selected note without opening the dialog.
#include "pianoroll/core/PianoRollEditor.h"

#include "model/NoteSequence.h"
#include "modulation/LfoRunSpan.h"
#include "pianoroll/tools/RollLfoEditing.h"

#include <algorithm>
#include "pianoroll/tools/RollLfoCommands.h"
#include "pianoroll/core/RollNoteQueries.h"

// Adds the stored LFO as spans to the pitch curves of the selected notes, under one undo step.
// Notes with too few points are given a start point first, then each run is turned into a span and
// added unless an existing span overlaps it. Last, the changes are passed on to the stack groups.
// The roll's local notes are synced around these steps because the checks read them while the
// edits go to the sequence.
void RollLfoCommands::quickApplyLfo()
{
    if (roll.noteSelection.selectedNoteIds.empty() || ! roll.lfoEditing->hasLastLfo)
        return;

    roll.syncNotesFromModel();
    roll.sequence->pushUndoSnapshot();

    bool gaveStart = false;
    for (const int id : roll.noteSelection.selectedNoteIds)
        if (const NoteData* note = RollNoteQueries { roll }.findLocalNote (id); note != nullptr && note->pitchPoints.size() < 2)
        {
            roll.sequence->ensurePitchStartPoint (id);
            gaveStart = true;
        }
    if (gaveStart)
        roll.syncNotesFromModel();

    // A copy, so the points and spans read in the loop stay as they were while the sequence is
    // edited.
    const auto notes = roll.localNotes;
    for (const auto& note : notes)
    {
        if (roll.noteSelection.selectedNoteIds.count (note.id) == 0 || note.pitchPoints.size() < 2)
            continue;

        const auto& points = note.pitchPoints;
        const int count = static_cast<int> (points.size());
        auto runs = RollNoteQueries { roll }.getSelectedSegmentRuns (note.id);

        if (runs.empty())
        {
            // With no selected segments, two or more picked points span from the lowest to the
            // highest index: 2, 5 and 3 give the run 2 to 5. Fewer than two picked points mean the
            // whole curve.
            int first = -1, last = -1, picked = 0;
            for (const auto& [id, index] : roll.noteSelection.selectedPoints)
                if (id == note.id)
                {
                    first = first < 0 ? index : std::min (first, index);
                    last = std::max (last, index);
                    ++picked;
                }
            runs.push_back (picked >= 2 ? std::make_pair (first, last) : std::make_pair (0, count - 1));
        }

        for (const auto& [i0, i1] : runs)
        {
            if (i0 < 0 || i1 < 0 || i0 >= count || i1 >= count)
                continue;

            const auto span = lfoSpanOverRun (roll.lfoEditing->lastLfo, points, i0, i1);

            // The comparisons are strict, so spans that only touch, such as 0 to 1 and 1 to 2, do
            // not count as overlapping.
            const bool covered = std::any_of (note.lfoSpans.begin(), note.lfoSpans.end(), [&span] (const LfoSpan& other)
                                              { return other.t0 < span.t1 && other.t1 > span.t0; });
            if (! covered)
                roll.sequence->addNoteLfoSpan (note.id, span);
        }
    }

    for (const int id : roll.noteSelection.selectedNoteIds)
        roll.sequence->propagateToStackGroup (id);

    roll.syncNotesFromModel();
    roll.repaint();
}
