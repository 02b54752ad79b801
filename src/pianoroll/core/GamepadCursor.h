// The cursor a game controller's left stick steers over the roll, in beats and semitones.
#pragma once

#include "midiio/GamepadState.h"

#include <cstdint>
#include <functional>

struct GamepadCursor
{
    static constexpr float kWakeDeflection = 0.01f;
    static constexpr std::int64_t kHideAfterMs = 5000;

    double beat = 0.0;                            // never negative
    double pitch = 60.0;                          // semitones, 0..127
    bool active = false;                          // shown and moving
    std::int64_t lastMoveMs = 0;                  // wall clock of the last stick movement
    double snappedBeat = 0.0;                     // the grid beat the controller code snapped the cursor to
    int note = 60;                                // pitch rounded, 0..127
    float blinkPhase = 0.0f;                      // 0..1, advanced every tick

    /** The wall clock in ms; tests put their own clock here. */
    std::function<std::int64_t()> wallClockMs;

    /** One controller tick: wakes and recentres on the visible area at the first movement, hides
        after 5 s without one, and moves by the squared stick deflection scaled by `tickScale`. */
    void update (const GamepadState& state, double visibleStartBeat, double visibleEndBeat, int lowestNote, int highestNote,
                 float tickScale);
};
