// The arpeggiator: held notes turned into a run of single notes at a fixed rate.
#pragma once

#include "model/NoteData.h"

#include <vector>

/** The note types: the step times 1, 1.5 (dotted) or 2/3 (triplet). */
enum ArpNoteType { arpNoteStraight = 0, arpNoteDotted = 1, arpNoteTriplet = 2 };

/** The orders: Up, Down, Up/Down, Down/Up, converging, random (seeded). */
enum ArpPattern { arpUp = 0, arpDown = 1, arpUpDown = 2, arpDownUp = 3, arpConverge = 4, arpRandom = 5 };

/** The Rate knob's positions: the step length before the note type's multiplier. A bar is the
    dialog's bar length; the others are 2, 1, 0.5, 0.25, 0.125 and 0.0625 beats. */
enum ArpRate { arpRateBar = 0, arpRateHalf, arpRateQuarter, arpRateEighth, arpRateSixteenth, arpRateThirtySecond,
               arpRateSixtyFourth, arpRateCount };

/** One note per step from the earliest start to the latest end of the source notes, chosen among
    the notes sounding at the step by the pattern; each gate x step long (at least 0.01 beat, at
    most to the span's end). Pure: the same inputs always give the same notes. */
std::vector<NoteData> arpeggiateNotes (const std::vector<NoteData>& source, double rateBeats, int noteType,
                                       double gate, int pattern, int seed);
