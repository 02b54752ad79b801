// A list of notes refilled every block without allocating: elements keep their curve storage, and
// the elements past this block's count stay in the vector parked far beyond any play position, so
// that the engine, which takes a whole vector, never plays them. Audio thread only.
#pragma once

#include "model/NoteData.h"

#include <vector>
#include <cstddef>

class ReusableNoteList
{
public:
    static constexpr double kParkedBeat = 1.0e15;

    void reserve (std::size_t capacity) { notes.reserve (capacity); }

    void begin() noexcept { count = 0; }

    /** The next element, a copy of `note`; reuses an element's storage when one is there. */
    NoteData& add (const NoteData& note)
    {
        if (count < notes.size())
            notes[count] = note;
        else
            notes.push_back (note);
        return notes[count++];
    }

    /** Parks the elements that this block did not fill. */
    void finish() noexcept
    {
        for (std::size_t i = count; i < notes.size(); ++i)
        {
            auto& parked = notes[i];
            parked.startBeat = kParkedBeat;
            parked.lengthBeats = NoteData::minLengthBeats;
            parked.playEndBeat = -1.0;
            parked.curveOriginBeat = -1.0;
            parked.id = 0;
            parked.hasChop = false;
        }
    }

    std::size_t size() const noexcept { return count; }
    const NoteData& operator[] (std::size_t i) const noexcept { return notes[i]; }
    /** The whole vector for the engine: this block's notes first, then parked ones. */
    const std::vector<NoteData>& forEngine() const noexcept { return notes; }

private:
    std::vector<NoteData> notes;
    std::size_t count = 0;
};
