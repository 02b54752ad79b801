// Reads back what an X server shows, as a host's screenshot would: kept apart from the framework's
// headers because Xlib's macros clash with them.
#pragma once

#include <cstdint>
#include <vector>

namespace glimmerode::testing
{
struct ScreenPixels
{
    int width = 0, height = 0;
    std::vector<std::uint32_t> rgb; // 0x00RRGGBB, row by row
};

/** The root window of the display named by DISPLAY; empty when none can be read. */
ScreenPixels grabScreen();

/** A hand's drag on the display named by DISPLAY (XTest): press the left button at one point, move
    to the other in a few steps, release. False when the display takes no synthesized input. */
bool dragPointer (int fromX, int fromY, int toX, int toY);
} // namespace glimmerode::testing
