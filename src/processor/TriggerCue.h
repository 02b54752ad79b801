// A trigger cue: a stretch of the sketch that a MIDI key plays on demand in TRIGGER playback mode.
// The live list belongs to the message thread; the audio thread reads cues only from the published
// snapshots, which carry every field but the name.
#pragma once

#include <juce_core/juce_core.h>

/** The fields of a cue that the audio thread reads. */
struct TriggerCueTiming
{
    static constexpr int kDefaultNote = 60;
    static constexpr double kAutomaticEnd = -1.0;   // end found automatically
    static constexpr double kNoLoop = -1.0;

    int note = kDefaultNote;
    double startBeat = 0.0;              // state key "beat"
    double endBeat = kAutomaticEnd;      // -1, or not after the start: found automatically
    bool allOctaves = false;             // the key matches in every octave
    bool anyKey = false;                 // fires when no other cue matches
    bool enabled = true;
    int colorIndex = 0;                  // 0..7
    double loopDur = kNoLoop;            // beats, used when above 0
    double loopBack = kNoLoop;           // beat a held loop jumps back to
    int sync = 0;                        // 0 none, 1 two beats, 2 one bar, 3 two bars ... 7 thirty-two bars
};

struct TriggerCue : TriggerCueTiming
{
    juce::String name;
};
