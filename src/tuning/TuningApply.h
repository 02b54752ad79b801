// Retuning notes and pitch points in the note store to a tuning table.
#pragma once

#include "model/NoteSequence.h"
#include "tuning/Tuning.h"

#include <set>

/** Gives every note of the set the tuning's offsets: a note without pitch points gets a flat curve
    at its offset (none when the offset is 0); every point of a note with points moves to the
    nearest semitone of its pitch plus that semitone's offset, keeping its time. The root is the
    given one when fixedRoot is set or the tuning does not depend on a root, else the pitch class
    of the lowest note of the set sounding at each beat. Pushes no undo step (the caller does, so
    the whole apply undoes at once) and publishes once. */
void applyTuningToNotes (NoteSequence& sequence, const std::set<int>& noteIds, const Tuning& tuning,
                         bool fixedRoot, int root, double referenceHz);

/** The value that puts a pitch point, now at value semitones above noteNumber, on the nearest
    semitone of its pitch plus that semitone's offset. */
double retunedPointValue (int noteNumber, double value, const Tuning& tuning, int root, double referenceHz);
