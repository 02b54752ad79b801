// The strum: within each chord of the selection the notes start one after another over the
// Amount, up, down or in a seeded random order, shaped by an optional timing curve.
#pragma once

#include "model/NoteData.h"

#include <cstdint>
#include <set>
#include <vector>

class NoteSequence;

enum StrumDirection { strumUp = 0, strumDown = 1, strumRandom = 2 };

struct StrumNoteTiming
{
    int noteId = -1;
    double startBeat = 0.0;
    double lengthBeats = 0.0;
};

struct StrumSettings
{
    double amount = 0.125;
    int direction = strumUp;
    bool keepEnds = true;
    std::vector<PitchPoint> timingCurve;   // empty: linear
    int seed = 42;
};

/** The new timing of every note the strum moves (chords of one note and single notes move not). */
std::vector<StrumNoteTiming> computeStrumTimings (const std::vector<NoteData>& notes, const std::set<int>& selectedIds,
                                                  const StrumSettings& settings);

/** Writes the strum's timings into the sequence, one setNoteTiming per moved note. */
void strumChords (NoteSequence& sequence, const std::vector<NoteData>& notes, const std::set<int>& selectedIds,
                  const StrumSettings& settings);

/** A uniform draw in [0, 1) from two successive outputs of the engine, in integer arithmetic. */
double strumUniform (std::uint32_t first, std::uint32_t second) noexcept;
