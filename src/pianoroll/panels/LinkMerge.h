// Side panels: the drop of notes picked up from another open instance.
#pragma once

#include "model/NoteData.h"

#include <vector>

class NoteSequence;

/** Adds copies of the notes as one undo step and one publication, each with a fresh id and default
    pressure, slide and pan curves where it has none; beats, pitches and curves stay as they are. */
void mergeLinkedNotes (NoteSequence& sequence, const std::vector<NoteData>& notes);
