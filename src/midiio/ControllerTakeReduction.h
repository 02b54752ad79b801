// The end of a controller take: each touched lane's recorded stretch replaced by a reduced curve,
// the lane's older points kept around it, and a report of what the reduction did. The reducer and
// the log are handed in by the editor.
#pragma once

#include "midiio/ControllerTake.h"

#include <juce_core/juce_core.h>

#include <functional>

struct ControllerTakeReport
{
    bool aborted = false;          // no lanes, or the raw mode keeps the take as recorded
    int lanes = 0;
    int written = 0, kept = 0;     // points before and after the reduction, over the reduced lanes
    juce::String reason;           // why nothing was reduced, when nothing was

    /** "CC take reduced: W -> K points (-P%)", or "CC take: no reduction (...)". */
    juce::String statusText() const;
};

struct ControllerTakeReduction
{
    bool keepRaw = false;          // the take stays as recorded
    double strength = 0.75;        // 0..1
    /** Reduces one stretch in place: (points, lane has LFO spans, tolerance scale). */
    std::function<void (std::vector<PitchPoint>&, bool, double)> reduce;
    std::function<void (const juce::String&)> log;
};

/** Writes the take into the lanes it touched, reduced, then clears the take (its cover end too). */
ControllerTakeReport ccTake (ControllerTake& take, NoteSequence& sequence, const ControllerTakeReduction& how);
