// Vibrato capture: steady wobble in a note's pitch curve becomes LFO spans over a few centre-line
// points. Message thread; works on the caller's copy of a note, which the caller writes back.
#pragma once

#include "model/NoteData.h"

#include <vector>

/** What counts as vibrato. The defaults are the standard set; strict() is the set for notes
    placed from a voice take. */
struct LfoDetectParams
{
    double minSwing = 0.12;        // semitones; half of it is the extremum hysteresis and the least depth
    int minCycles = 3;             // fewest cycles in a steady stretch
    double periodLow = 0.3;        // shortest regular half-period, times the run's median
    double periodHigh = 3.0;       // longest regular half-period, same unit
    int maxGap = 3;                // most consecutive small swings bridged inside a run
    double fitFloor = 0.08;        // semitones: smallest allowed fit error
    double fitDepthFactor = 0.55;  // allowed fit error as a fraction of the span's depth

    static LfoDetectParams standard() noexcept { return {}; }
    static LfoDetectParams strict() noexcept { return { 0.2, 4, 0.3, 3.0, 3, 0.12, 0.55 }; }
};

/** Why a capture did or did not happen; the caller starts it with counters 0, bestFit -1 and
    allowedFit 0. */
struct LfoDetectReport
{
    int swings = 0;          // extrema found in the pitch curve
    int runs = 0;            // runs of significant swings
    int longestRun = 0;      // most extrema in one run
    int shortRuns = 0;       // runs with fewer than 2 x minCycles swings
    int irregularRuns = 0;   // runs without a long enough stretch of regular half-periods
    int candidates = 0;      // stretches that survived the depth tests
    double bestFit = -1.0;   // smallest rms fit error measured (semitones); -1 when none
    double allowedFit = 0.0; // the allowed error of that candidate
    int captured = 0;        // spans accepted
};

/** One candidate stretch: the centre points that stand for pitch points firstIndex..lastIndex and
    the span fitted on them. */
struct LfoDetectResult
{
    std::vector<PitchPoint> centrePoints;
    int firstIndex = 0;
    int lastIndex = 0;
    bool inverted = false;   // the span starts on a falling crossing: its shape is negated
    LfoSpan span;
};

/** Turns every steady vibrato stretch of the note's pitch curve into an LfoSpan over centre-line
    points. Returns the number of spans captured; on success the note's pitch points and LFO spans
    are replaced, otherwise the note is unchanged. Does nothing (report untouched) for a note with
    fewer than 16 pitch points or one that already has a span. `report` may be null. */
int detectLfoOnNote (NoteData& note, const LfoDetectParams& params, LfoDetectReport* report = nullptr);

/** The points with every selected candidate's range [firstIndex, lastIndex] replaced by its
    centre points; all other points copied. `selected` has one flag per candidate. */
std::vector<PitchPoint> rebuildPointsFromSegments (const std::vector<PitchPoint>& points,
                                                   const std::vector<LfoDetectResult>& candidates,
                                                   const std::vector<bool>& selected);
