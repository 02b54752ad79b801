// The quantize pass: moves note starts and ends toward a straight or triplet grid, times scooping
// notes by their pitch arrival, and infers the grid when asked. Pure functions on copies of notes;
// message thread.
#pragma once

#include "dialogs/QuantizeSettings.h"
#include "model/NoteData.h"

#include <juce_core/juce_core.h>

#include <utility>
#include <vector>

struct QuantizeResult
{
    std::vector<NoteData> notes;        // sorted by start
    std::vector<double> startShifts;    // per note of `notes`: new start minus old start
    std::int32_t startDivision = 4;
    std::int32_t endDivision = 4;
};

/** The whole pass at the project tempo (bpm 1 or less: a fixed arrival search). */
QuantizeResult quantizeNotes (std::vector<NoteData> notes, const QuantizeSettings& settings, double bpm);

/** The coarsest of 1, 2, 4, 8 steps per beat that explains 85 % of the starts (or ends); 4 when
    none does. Quarters and eighths need four notes over two beats or more. */
std::int32_t inferQuantizeGrid (const std::vector<NoteData>& notes, const QuantizeSettings& settings, bool ends);

/** Where (0..1 of the note) a scooping pitch curve settles on the note's pitch; 0 for none. */
double detectPitchArrival (const NoteData& note, double searchLimit);

/** Re-times every curve, span and chop position inside the note through the piecewise-linear map
    of normalised time with ends (0, 0) and (1, 1) and these control points in between. */
void remapNoteCurveTimes (NoteData& note, const std::vector<std::pair<double, double>>& controlPoints);

/** "C", "C#", ... "B" for any integer, negatives included. */
juce::String pitchClassName (std::int32_t n);

/** The signed distance from x to its grid line on the grid of `division` steps per beat (straight,
    triplet or the nearer of both by `tupletMode`); 0 when the line lies outside `window` half-cells. */
double quantizeGridCorrection (double x, std::int32_t division, std::int32_t tupletMode, double window);
