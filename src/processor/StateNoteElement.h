// The "Note" element of the plug-in state document: a note with its curves, gradient stops, LFO
// spans and chop settings. The note's id is never stored; the store hands out fresh ones.
#pragma once

#include "model/NoteData.h"
#include "model/NoteList.h"
#include "processor/StateElementWriters.h"
#include "processor/StateTextElement.h"

#include <juce_core/juce_core.h>

#include <vector>

namespace StateNoteElement
{
    /** Appends a "Note" child holding the note to `notes` (the "Notes" element). */
    void write (juce::XmlElement& notes, const NoteData& note);

    /** Writes the "Notes" element holding the notes in list order. */
    void writeAll (StateTextWriter& writer, const NoteList& notes);

    /** A note from a "Note" element (whatever its tag), every missing key at its default, numbers
        brought into the ranges a note may hold, and the pitch curve's origin repaired. */
    NoteData read (const juce::XmlElement& element);
    NoteData read (const StateTextElement& element);

    /** Notes of a "Notes" element that were left out, by cause. */
    struct NotesLeftOut
    {
        int withoutNumbers = 0;         // a pitch, start, length, velocity or curve point that is no finite number
        int endingPastTimeline = 0;     // ending past NoteTimeline::kLatestEndBeat

        int total() const noexcept { return withoutNumbers + endingPastTimeline; }
    };

    /** The notes of a "Notes" element, one per child whatever its tag, each read as above and
        given the default expression curves it lacks; a note holding a number that is none ("inf",
        "nan", "1e999" as its start, say), or ending past NoteTimeline::kLatestEndBeat, is left out
        (and counted in `leftOut` where given). */
    std::vector<NoteData> readAll (const juce::XmlElement& notes);
    std::vector<NoteData> readAll (const StateTextElement& notes);
    std::vector<NoteData> readAll (const juce::XmlElement& notes, NotesLeftOut& leftOut);

    /** The same notes as a list for the store, each read where it will stay (for a sketch of
        many notes, this spares a move of every note and a vector of them all); their ids keep
        the order only. `childrenNamedNote` is how many of the children are "Note" elements (the
        case of the letters aside), counted in the same pass over the children, and `leftOut`
        how many notes were left out, by cause. */
    NoteList readList (const StateTextElement& notes, int& childrenNamedNote, NotesLeftOut& leftOut);

    /** Documents written before the origin flag existed: when no pitch point is an origin and the
        curve ends on a handle-less point at exactly (1, 0) after a point that is not 0, that last
        point is the automatic end point. */
    void repairPitchOrigin (NoteData& note);
}
