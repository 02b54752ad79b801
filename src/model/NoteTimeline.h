// The one bound on where a note may end, for every way notes come in: files, drops, the host's
// state and sketches, pastes, recordings. Past it the timeline stretches beyond anything playable
// or drawable, and beats lose the precision of a tick.
#pragma once

#include "model/NoteData.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace NoteTimeline
{
    /** The latest beat a note may end on. */
    constexpr double kLatestEndBeat = 1000000.0;

    /** True when the note's start and length are both finite numbers: a note that has a place at
        all. One that has none is not "late"; it is refused as what it is. */
    inline bool hasFiniteSpan (const NoteData& note) noexcept
    {
        return std::isfinite (note.startBeat) && std::isfinite (note.lengthBeats);
    }

    /** True when the note ends no later than kLatestEndBeat (false for a start or length that is
        no number). */
    inline bool endsWithin (const NoteData& note) noexcept { return note.endBeat() <= kLatestEndBeat; }

    /** How many notes were left out, by cause, for the caller to say so. */
    struct NotesLeftOut
    {
        int withoutFiniteSpan = 0;  // a start or length that is no finite number
        int endingPast = 0;         // a finite note ending past kLatestEndBeat

        int total() const noexcept { return withoutFiniteSpan + endingPast; }

        /** True, counting it under its cause, when the note may not stand in the timeline. */
        bool leavesOut (const NoteData& note) noexcept
        {
            if (! hasFiniteSpan (note))
            {
                ++withoutFiniteSpan;
                return true;
            }
            if (! endsWithin (note))
            {
                ++endingPast;
                return true;
            }
            return false;
        }
    };

    /** Removes, keeping the others in order, every note without a finite span and every note that
        does not end within the timeline, and counts each cause on its own. */
    inline NotesLeftOut removeNotesEndingPast (std::vector<NoteData>& notes)
    {
        NotesLeftOut leftOut;
        notes.erase (std::remove_if (notes.begin(), notes.end(), [&leftOut] (const NoteData& note) { return leftOut.leavesOut (note); }),
                     notes.end());
        return leftOut;
    }
}
