// The one bound on where a note may end, for every way notes come in: files, drops, the host's
// state and sketches, pastes. Past it the timeline stretches beyond anything playable or drawable,
// and beats lose the precision of a tick.
#pragma once

#include "model/NoteData.h"

#include <algorithm>
#include <vector>

namespace NoteTimeline
{
    /** The latest beat a note may end on. */
    constexpr double kLatestEndBeat = 1000000.0;

    /** True when the note ends no later than kLatestEndBeat (false for a start or length that is
        no number). */
    inline bool endsWithin (const NoteData& note) noexcept { return note.endBeat() <= kLatestEndBeat; }

    /** Removes, keeping the others in order, every note that does not end within the timeline;
        returns how many went, for the caller to say so. */
    inline int removeNotesEndingPast (std::vector<NoteData>& notes)
    {
        const auto before = notes.size();
        notes.erase (std::remove_if (notes.begin(), notes.end(), [] (const NoteData& note) { return ! endsWithin (note); }),
                     notes.end());
        return (int) (before - notes.size());
    }
}
