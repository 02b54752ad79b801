// The built-in tunings and the equal divisions of the octave.
#pragma once

#include "tuning/Tuning.h"

#include <vector>

/** The most degrees a tuning read from a file may have; a count outside 1 to this is refused,
    since the degree arithmetic divides by it and a table is allocated for it. */
static constexpr int kMaxTuningDegrees = 4096;

/** Cents minus the nearest multiple of 100 (halves away from zero): -50 to +50. */
double distanceFromNearestSemitone (double cents);

/** The 23 built-in tunings in their fixed order: the roll stores a chosen tuning as an index into
    this list followed by the user tunings, so rows are never reordered or removed. Built afresh on
    every call. */
std::vector<Tuning> builtInTuningPresets();

/** The octave in n equal steps ("n-EDO", not root-dependent), each step stored as its distance
    from the nearest equal-tempered semitone. An empty table for n below 1. */
Tuning makeEdoTuning (int n);
