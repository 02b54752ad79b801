// One LFO's settings laid over a run of a pitch curve's points.
#pragma once

#include "model/NoteData.h"

#include <vector>

/** A copy of the span whose ends are points `first` and `last` of the curve (their times and values,
    the indices as anchors), rendered over the curve. The indices must lie inside the curve. */
LfoSpan lfoSpanOverRun (const LfoSpan& settings, const std::vector<PitchPoint>& points, int first, int last);
