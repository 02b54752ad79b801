/*
 * Derives both time stamps from steady_clock, which changes to the system time do not move.
 */
#include "platform/PlatformClock.h"

#include <chrono>

namespace PlatformClock
{
    double highResolutionMs() noexcept
    {
        using namespace std::chrono;
        return duration<double, std::milli> (steady_clock::now().time_since_epoch()).count();
    }

    std::uint32_t millisecondCounter() noexcept
    {
        using namespace std::chrono;
        const auto ms = duration_cast<milliseconds> (steady_clock::now().time_since_epoch()).count();
        // Keeps the low 32 bits: 4294967297 ms becomes 1.
        return static_cast<std::uint32_t> (static_cast<std::uint64_t> (ms));
    }
}
