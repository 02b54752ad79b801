// A controller lane: an automation curve in beats under the notes, kept by the note store beside
// the notes and published to the audio thread in its own snapshots.
#pragma once

#include "model/NoteData.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <vector>

/** An automation curve in beats that plays as controller, pitch-wheel, pressure or parameter values. */
struct CCLane
{
    std::int32_t id = 0;
    std::int32_t cc = 11;          // CCLaneId: 0..127 controller, -1 pitch wheel, -2 pressure, -1000-p parameter p
    juce::String label;            // display text; not stored in the plug-in state
    std::int32_t channel = 1;      // 1..16; 0 or less = all channels
    juce::String name;
    std::uint32_t colour = 0;      // ARGB
    std::vector<PitchPoint> points;   // time in beats, value 0..1, sorted by time
    std::vector<LfoSpan> lfoSpans;    // t0, t1 and rendered times in beats
    double defaultValue = 0.5;

    /** Lane value 0..1 at a beat: an LFO span's rendered curve inside the span, else the points
        (held before the first and after the last), else defaultValue. */
    double valueAtBeat (double beat) const noexcept;
};
