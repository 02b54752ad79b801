// Lowest sounding pitch class at a beat.
#include "tuning/LowestPitchClass.h"

#include <cmath>
#include <limits>

int lowestPitchClassAt (const std::vector<NoteData>& notes, double beat, int id)
{
    double lowest = std::numeric_limits<double>::infinity();
    for (const auto& note : notes)
    {
        const bool sounds = beat >= note.startBeat && (beat < note.endBeat() || (note.id == id && beat <= note.endBeat()));
        if (! sounds)
            continue;
        // The root is heard from the note number and its curve; the fine offset does not move it.
        const double pitch = static_cast<double> (note.noteNumber) + note.pitchAtBeat (beat);
        if (std::isfinite (pitch) && pitch < lowest)
            lowest = pitch;
    }
    if (! std::isfinite (lowest))
        return 0;
    return (int) ((std::lround (lowest) % 12 + 12) % 12);
}
