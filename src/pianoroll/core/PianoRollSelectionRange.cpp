// Core: the span in beats that the selected notes cover.
#include "pianoroll/core/PianoRollEditor.h"

#include "model/NoteSequence.h"

#include <limits>

// Finds the beat span of the selected notes by widening an earliest start and a latest end over
// each note whose id is selected. It returns false, leaving both outputs untouched, when nothing
// is selected or no selected id matches a note.
bool PianoRollEditor::getSelectionBeatRange (double& startBeat, double& endBeat) const
{
    if (noteSelection.selectedNoteIds.empty())
        return false;

    double earliest = std::numeric_limits<double>::max();
    double latest = std::numeric_limits<double>::lowest();
    bool found = false;

    for (const auto& note : sequence->getNotes())
    {
        if (noteSelection.selectedNoteIds.count (note.id) == 0)
            continue;
        earliest = juce::jmin (earliest, note.startBeat);
        latest = juce::jmax (latest, note.startBeat + note.lengthBeats);
        found = true;
    }

    if (! found)
        return false;
    startBeat = earliest;
    endBeat = latest;
    return true;
}
