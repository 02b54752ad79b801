// The harmonic root a just tuning is taken from: the lowest pitch sounding at a moment.
#pragma once

#include "model/NoteData.h"

#include <vector>

/** Pitch class 0..11 of the lowest pitch sounding at the beat: note number plus pitch curve (LFO
    spans included), without the fine offset; 0 when nothing sounds. A note sounds over
    [start, end); the note with the given id also counts at its own end. */
int lowestPitchClassAt (const std::vector<NoteData>& notes, double beat, int id);
