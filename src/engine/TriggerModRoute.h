// A trigger modulation route: maps a controller that the player moves while cues run onto a
// playback parameter. Live list on the message thread; the audio thread reads published copies.
#pragma once

#include "model/NoteData.h"

#include <juce_core/juce_core.h>

#include <vector>

struct TriggerModRoute
{
    /** Sources: 0 none, 1 note bend, 2 pressure, 3 slide, 4 pitch wheel of channel 1, 5 a controller, 6 velocity. */
    enum Source { sourceNone = 0, sourceNoteBend, sourcePressure, sourceSlide, sourceChannel1Wheel, sourceController, sourceVelocity };
    /** Targets: 0 none, 1 pitch in semitones, 2 pressure, 3 slide, 4 a controller, 5 velocity. */
    enum Target { targetNone = 0, targetPitch, targetPressure, targetSlide, targetController, targetVelocity };
    /** Binding: 0 all voices, 1 one cue (boundCue), 2 follows each trigger. */
    enum Bind { bindGlobal = 0, bindCue, bindPerTrigger };

    static constexpr double kDefaultOutMin = -12.0;
    static constexpr double kDefaultOutMax = 12.0;
    static constexpr double kMidiValueMax = 127.0;

    TriggerModRoute() = default;

    /** Gives an empty transfer curve the two points (0, 0) and (1, 1); any other curve is kept. */
    void ensureDefaultCurve()
    {
        if (! curve.empty())
            return;

        curve.emplace_back (0.0, 0.0);
        curve.emplace_back (1.0, 1.0);
    }

    /** Sets the output range from the target: semitones for pitch, MIDI values for pressure,
        slide, controllers and velocity, and 0..1 for anything else. The modulation dialog calls it
        when a route gets a new target. */
    void applyTargetRange()
    {
        if (target == targetPitch)
        {
            outMin = kDefaultOutMin;
            outMax = kDefaultOutMax;
        }
        else if (target >= targetPressure && target <= targetVelocity)
        {
            outMin = 0.0;
            outMax = kMidiValueMax;
        }
        else
        {
            outMin = 0.0;
            outMax = 1.0;
        }
    }

    bool enabled = true;          // "En"
    int source = sourceNone;      // "Src"
    int cc = 1;                   // "CC": controller number for source 5
    int target = targetNone;      // "Tgt"
    int targetCC = 1;             // "TgtCC"
    bool override = false;        // "Ovr": replace what the notes drew instead of adding around it
    double anchor = 0.5;          // "Anchor": input position of the rest point in add mode
    int bind = bindGlobal;        // "Bind"
    int boundCue = -1;            // "BndCue"
    std::vector<PitchPoint> curve;           // input 0..1 -> output 0..1 ("Curve", "Pt")
    double outMin = kDefaultOutMin;          // "OutMin"
    double outMax = kDefaultOutMax;          // "OutMax"
    juce::String label;                      // not stored in the state
};
