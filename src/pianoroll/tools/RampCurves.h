// A ramp of one note: its pitch bent along a shape into its start or out of its end, inside the
// note or on an extension of it. A pure computation; the roll writes the result.
#pragma once

#include "model/NoteData.h"

#include <vector>

struct RampSettings
{
    double timeBeats = 0.25;
    bool extend = false;
    bool atEnd = false;
    std::vector<PitchPoint> shape;   // times 0..1 across the ramp, values -1..1
};

struct RampedNote
{
    double startBeat = 0.0, lengthBeats = 0.0;
    std::vector<PitchPoint> pitchPoints;
    bool retimed = false;   // the note was moved or lengthened
};

/** The straight line the quick ramp uses without a stored shape: rising into the start, or the
    same line mirrored in time at the end. */
std::vector<PitchPoint> defaultRampShape (bool atEnd);

/** The note's new timing and curve for a ramp of half depth `halfDepth` semitones. With a
    `valueFactor` below 1 the ramp's points sit that share of their distance from the base, while
    their handle heights keep the full half depth. */
RampedNote rampNote (const std::vector<PitchPoint>& points, double start, double length, double halfDepth,
                     const RampSettings& settings, double valueFactor = 1.0);
