// Core: the game-controller cursor's movement, wake-up and time-out.
#include "pianoroll/core/GamepadCursor.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>

// Wakes, then times out, then moves, and the order matters: a deflection refreshes lastMoveMs
// before the time-out is checked, so the tick that wakes the cursor cannot hide it again. The
// connection is tested last, so a cursor left idle by a disconnected controller still times out.
void GamepadCursor::update (const GamepadState& state, double visibleStartBeat, double visibleEndBeat, int lowestNote,
                            int highestNote, float tickScale)
{
    const std::int64_t now = wallClockMs ? wallClockMs() : juce::Time::currentTimeMillis();
    const double x = state.leftX, y = state.leftY;

    if (std::abs (x) > kWakeDeflection || std::abs (y) > kWakeDeflection)
    {
        lastMoveMs = now;

        if (! active)
        {
            active = true;
            beat = (visibleStartBeat + visibleEndBeat) * 0.5;
            pitch = (lowestNote + highestNote) * 0.5;
        }
    }

    if (active && now - lastMoveMs > kHideAfterMs)
        active = false;

    if (! active || ! state.connected)
        return;

    // Squaring loses the direction, so the sign is put back: x = -0.5 at tickScale 1 moves the
    // beat by -0.0125. A positive y lowers the pitch.
    const auto sign = [] (double v) { return v > 0.0 ? 1.0 : -1.0; };
    beat = std::max (0.0, beat + sign (x) * x * x * 0.05 * tickScale);
    pitch = std::clamp (pitch - sign (y) * y * y * 0.08 * tickScale, 0.0, 127.0);
    note = std::clamp (static_cast<int> (std::lround (pitch)), 0, 127);
    blinkPhase += 0.02f;

    if (blinkPhase > 1.0f)
        blinkPhase -= 1.0f;
}
