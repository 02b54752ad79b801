// Whole-selection transforms of notes as pure functions on copies: play backwards inside their
// span, turn upside down in pitch, scale in time. The roll writes the results back as one undo step.
#pragma once

#include "model/NoteData.h"

#include <vector>

/** Mirrors a note curve in time (t -> 1 - t, handles swapped and mirrored), stable-sorted; the
    result maps each old index to its new one. */
std::vector<int> mirrorCurveInTime (std::vector<PitchPoint>& points);

/** Plays the notes backwards inside the span from the earliest start to the latest end: starts
    mirrored, every curve, span and chop mirrored with its anchors. */
void reverseNotes (std::vector<NoteData>& notes);

/** Turns the notes upside down around the middle of their pitch range (curves and LFO renders
    included); a note number past 0..127 is clamped and the rest goes into the curve. */
void invertNotes (std::vector<NoteData>& notes);

/** Scales starts (from the earliest) and lengths (at least 0.01 beat) by the factor; returns
    the earliest start. */
double stretchNotes (std::vector<NoteData>& notes, double factor);
