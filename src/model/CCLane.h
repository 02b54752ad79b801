// A controller lane: an automation curve in beats under the notes, kept by the note store beside
// the notes and published to the audio thread in its own snapshots.
#pragma once

#include "model/NoteData.h"

#include <juce_core/juce_core.h>

#include <cstddef>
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

/** Names a lane point at the start of a drag: its index and its beat when it was collected. */
struct CCLanePointRef
{
    int pointIndex = 0;
    double time = 0.0;
};

/** One controller event rendered from a lane in an audio block. `controller` is the lane's cc
    (CCLaneId): 0..127 controller change, -1 pitch wheel (0..16383), -2 channel pressure, at most
    -1000 mapped parameter -1000 - cc with the value in thousandths. `channel` 0 or less means all
    16 channels. */
struct CCLaneEvent
{
    std::int32_t controller = 0;
    std::int32_t channel = 0;
    std::int32_t value = 0;
};

/** The lane palette: a new lane takes entry (number of lanes before it) mod the palette's size. */
namespace CCLanePalette
{
    constexpr std::uint32_t colours[] = { 0xff22c55eu, 0xfff59e0bu, 0xff8b5cf6u, 0xffec4899u,
                                          0xff06b6d4u, 0xffef4444u, 0xff3b82f6u, 0xffa3e635u };
    constexpr std::size_t size = sizeof (colours) / sizeof (colours[0]);

    constexpr std::uint32_t colourForLaneCount (std::size_t lanesBefore) noexcept { return colours[lanesBefore % size]; }
}

/** The display name of a controller number: the standard name where there is one, otherwise "CC"
    and the decimal number (also for numbers outside 0..127, negative ones with their sign). */
juce::String ccControllerName (std::int32_t controllerNumber);

/** The name a lane on this controller shows when it has none of its own: "Pitch Bend" for -1,
    "Aftertouch" for -2 (channel pressure), otherwise the controller's name. */
juce::String laneControllerName (std::int32_t controllerNumber);
