// What a Brush stroke traced over a spectrogram leaves on release: the detected notes merged into
// one, its curve thinned and its ends pulled towards the grid.
#pragma once

#include "model/NoteData.h"
#include "voice/DetectedNote.h"

#include <functional>
#include <vector>

/** The notes as one, from the earliest start to the latest end: pitch, velocity and confidence of
    the earliest; every point re-timed onto the span and re-valued from the earliest's pitch. */
DetectedNote mergeTracedNotes (std::vector<DetectedNote> notes);

/** Keeps the ends and each inner point farther than `tolerance` from the line between the last
    kept point and the next one; curves of fewer than three points are kept whole. */
std::vector<PitchPoint> thinTracedCurve (const std::vector<PitchPoint>& points, double tolerance);

/** Moves start and end `amount` (0..1) of the way to their snapped beats; a note that would end
    at its start ends one snapped quarter later, and one that would shrink below 0.01 beats gets 0.25. */
void pullTracedNoteToGrid (NoteData& note, double amount, const std::function<double (double)>& snap);
