// Mouse handling: notes set to a typed target pitch.
#include "pianoroll/mouse/PitchTargets.h"

#include "model/NoteSequence.h"

#include <algorithm>
#include <cmath>

// Walks the sequence's notes and edits those listed in ids; an id without a note is ignored.
void landNotesOnPitch (NoteSequence& sequence, const std::set<int>& ids, double target)
{
    // Held by value, so the edits below don't disturb the loop.
    const auto notes = sequence.getNotes();

    for (const auto& note : notes)
    {
        if (ids.count (note.id) == 0)
            continue;

        // Target 60.5 puts a plain note on 61 (limited to 0..127), but sets a curved note 60's
        // points to 0.5, unclamped.
        if (note.pitchPoints.empty())
            sequence.moveNote (note.id, static_cast<int> (std::clamp (std::lround (target), 0L, 127L)),
                               std::max (0.0, note.startBeat));
        else
            for (size_t i = 0; i < note.pitchPoints.size(); ++i)
                sequence.setPitchPointValue (note.id, static_cast<int> (i), target - note.noteNumber);
    }
}
