// One-cycle LFO shapes: time 0..1, value -1..1, handle offsets in the same units. Every call
// builds a fresh list that the caller owns.
#pragma once

#include "model/NoteData.h"

#include <vector>

/** One sine cycle 0, 1, 0, -1, 0 with curve handles: the shape of a new LFO span and of a fresh
    curve canvas. Both ends sit at 0 without an outer handle, so repeated cycles join smoothly. */
std::vector<PitchPoint> makeSineShapePoints();

/** One triangle cycle: (0, 0), (0.25, 1), (0.75, -1), (1, 0), straight segments. */
std::vector<PitchPoint> makeTriangleShapePoints();

/** The square that vibrato capture tries: high for the first half, short ramps at the edges: (0, 1),
    (0.495, 1), (0.505, -1), (0.995, -1), (1, 1). */
std::vector<PitchPoint> makeVibratoSquareShapePoints();
