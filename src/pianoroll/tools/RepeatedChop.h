// The repeated chop: a note cut into separate notes (the part before the chopped range, one note
// per slice, the part after) with a saved slice count, gap and speed, velocity and gap curves.
// Pure computation on copies; the roll swaps the source for the parts as one undo step.
#pragma once

#include "model/NoteData.h"

#include <vector>

/** The slices + 1 cut positions (0..1 of the chopped range) for the speed curve, spaced so that
    each slice holds an equal share of the curve's area; empty when the curve has next to none. */
std::vector<double> repeatedChopPositions (const std::vector<PitchPoint>& speedPoints, int slices);

/** The notes that replace `source` (no ids yet) for the chopped range [rangeStart, rangeEnd] of
    its time (0..1): the part before (when the range starts after 0.001), the slices, the part
    after (when it ends before 0.999), each with the source's pitch, design and its own piece of
    the pitch curve. The chop: its slice count, the gap (0..0.99 of each slice left silent) and its
    speed (fewer than 2 points: even slices), velocity and gap curves. */
std::vector<NoteData> repeatedChopParts (const NoteData& source, double rangeStart, double rangeEnd, int slices, double gap,
                                         const std::vector<PitchPoint>& speedPoints,
                                         const std::vector<PitchPoint>& velocityPoints,
                                         const std::vector<PitchPoint>& gapPoints);
