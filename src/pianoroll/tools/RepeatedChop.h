// The repeated chop: a note cut into separate notes (the part before the chopped range, one note
// per slice, the part after) with a saved slice count, gap and speed, velocity and gap curves.
// Pure computation on copies; the roll swaps the source for the parts as one undo step.
#pragma once

#include "model/NoteData.h"

#include <vector>

/** The chop that Save or Bake of the chop dialog leaves for the chop key to repeat. */
struct RepeatedChop
{
    int slices = 4;
    double gap = 0.1;                      // 0..0.99 of each slice left silent
    std::vector<PitchPoint> speedPoints;   // slice density over the range; fewer than 2: even
    std::vector<PitchPoint> velocityPoints;
    std::vector<PitchPoint> gapPoints;
};

/** The slices + 1 cut positions (0..1 of the chopped range) for the speed curve, spaced so that
    each slice holds an equal share of the curve's area; empty when the curve has next to none. */
std::vector<double> repeatedChopPositions (const std::vector<PitchPoint>& speedPoints, int slices);

/** The notes that replace `source` (no ids yet) for the chopped range [rangeStart, rangeEnd] of
    its time (0..1): the part before (when the range starts after 0.001), the slices, the part
    after (when it ends before 0.999), each with the source's pitch, design and its own piece of
    the pitch curve. */
std::vector<NoteData> repeatedChopParts (const NoteData& source, double rangeStart, double rangeEnd, const RepeatedChop& chop);
