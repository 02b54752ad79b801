// The curve a chop slice keeps when the chop is baked into notes.
#pragma once

#include "model/NoteData.h"

#include <vector>

/** A baked chop slice keeps at most 12 pitch points: a longer curve is cut to 10 spread points. */
std::vector<PitchPoint> thinBakedSliceCurve (const std::vector<PitchPoint>& points);
