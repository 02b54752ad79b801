// Edit operations: the chop key's quick form, which cuts the selected notes into separate notes
// with the last saved chop, one undo step.
#include "pianoroll/core/PianoRollEditor.h"

#include "model/NoteSequence.h"
#include "pianoroll/tools/NoteToolState.h"
#include "pianoroll/tools/NoteTools.h"
#include "pianoroll/tools/RepeatedChop.h"

#include <algorithm>
#include "pianoroll/core/RollNoteQueries.h"
#include "pianoroll/tools/RollToolCommands.h"

void NoteTools::chopRepeatOrOpen (PianoRollEditor& roll)
{
    if (roll.noteSelection.selectedNoteIds.empty())
        return;
    if (! roll.getNoteToolState().lastChopValid)
    {
        RollToolCommands { roll }.showChopDialog (-1, -1);
        return;
    }

    showRhythmDialog (roll);
}

void NoteTools::showRhythmDialog (PianoRollEditor& roll)
{
    auto& state = roll.getNoteToolState();
    if (roll.noteSelection.selectedNoteIds.empty() || ! state.lastChopValid)
        return;

    roll.syncNotesFromModel();
    roll.sequence->pushUndoSnapshot();

    // Selected points of a lone note narrow the chop to the span between them; segments do not.
    double a = 0.0, b = 1.0;
    if (roll.noteSelection.selectedNoteIds.size() == 1)
        if (const auto* note = RollNoteQueries { roll }.findLocalNote (*roll.noteSelection.selectedNoteIds.begin()))
        {
            std::vector<int> indices;
            for (const auto& [noteId, index] : roll.noteSelection.selectedPoints)
                if (noteId == note->id)
                    indices.push_back (index);
            if (indices.size() >= 2)
            {
                const auto [i, j] = std::minmax_element (indices.begin(), indices.end());
                const auto& points = note->pitchPoints;
                if (*i >= 0 && static_cast<int> (points.size()) > *j
                    && points[static_cast<size_t> (*i)].time < points[static_cast<size_t> (*j)].time)
                {
                    a = points[static_cast<size_t> (*i)].time;
                    b = points[static_cast<size_t> (*j)].time;
                }
            }
        }

    std::vector<NoteData> sources;
    for (const auto& n : roll.localNotes)
        if (roll.noteSelection.selectedNoteIds.count (n.id) != 0)
            sources.push_back (n);

    std::set<std::int32_t> choppedIds;
    std::vector<NoteData> pieces;
    for (const auto& source : sources)
    {
        choppedIds.insert (source.id);
        for (auto& part : repeatedChopParts (source, a, b, state.lastChopSlices, state.lastChopGap, state.lastChopSpeedPoints,
                                             state.lastChopVelocityPoints, state.lastChopGapPoints))
            pieces.push_back (std::move (part));
    }
    // One replacement for the whole chop: the player, which reads only published snapshots, never
    // catches a chopped note gone before its pieces are there.
    const auto added = roll.sequence->replaceNotes (choppedIds, pieces);

    selectOnly (roll, std::vector<int> (added.begin(), added.end()));
    roll.syncNotesFromModel();
    roll.repaint();
}
