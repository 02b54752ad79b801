// The values a copied time range of a controller lane or of an expression curve starts and ends
// with, so that a pasted range sounds as the source did at its edges.
#pragma once

#include "model/NoteData.h"

#include <vector>

/** The lane's value at a beat: linear between the points around it, held before the first and
    after the last; 0.5 for an empty lane. Handles are ignored. */
double laneValueAtBeat (const std::vector<PitchPoint>& lanePoints, double beat) noexcept;

/** A range edge at `time` of a note curve, moved to `newTime`: a copy of the point lying there
    (handle x offsets scaled by `inverseSpan`), else a plain point with the curve's value there. */
PitchPoint boundaryPointAt (const std::vector<PitchPoint>& curve, double time, double newTime, double inverseSpan) noexcept;
