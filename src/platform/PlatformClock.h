// Monotonic time stamps: a high-resolution clock in milliseconds for measurements and a 32-bit
// millisecond counter for coarse "when did this last happen" stamps shared between threads.
#pragma once

#include <cstdint>

namespace PlatformClock
{
    /** Milliseconds from an arbitrary fixed origin, sub-millisecond resolution, never goes back. */
    double highResolutionMs() noexcept;

    /** Whole milliseconds from an arbitrary fixed origin; wraps at 2^32 (about 49.7 days). */
    std::uint32_t millisecondCounter() noexcept;
}
