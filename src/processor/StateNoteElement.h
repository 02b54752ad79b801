// The "Note" element of the plug-in state document: a note with its curves, gradient stops, LFO
// spans and chop settings. The note's id is never stored; the store hands out fresh ones.
#pragma once

#include "model/NoteData.h"

#include <juce_core/juce_core.h>

#include <memory>
#include <vector>

namespace StateNoteElement
{
    /** A new "Note" element holding the note (owned by the caller). */
    std::unique_ptr<juce::XmlElement> create (const NoteData& note);

    /** Appends a "Note" child holding the note to `notes` (the "Notes" element). */
    void write (juce::XmlElement& notes, const NoteData& note);

    /** A new "Notes" element holding the notes in order (owned by the caller). Linear in the
        number of notes, where appending child after child would walk the list every time. */
    std::unique_ptr<juce::XmlElement> createAll (const std::vector<NoteData>& notes);

    /** A note from a "Note" element (whatever its tag), every missing key at its default, numbers
        brought into the ranges a note may hold, and the pitch curve's origin repaired. */
    NoteData read (const juce::XmlElement& element);

    /** Documents written before the origin flag existed: when no pitch point is an origin and the
        curve ends on a handle-less point at exactly (1, 0) after a point that is not 0, that last
        point is the automatic end point. */
    void repairPitchOrigin (NoteData& note);
}
