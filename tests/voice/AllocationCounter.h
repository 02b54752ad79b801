// Counts heap allocations made on the calling thread while armed, to show that audio-thread code
// allocates nothing.
#pragma once

#include <cstddef>

namespace allocation
{
/** Starts counting allocations made by this thread. */
void arm() noexcept;
/** Stops counting and returns how many allocations this thread made since arm(). */
std::size_t disarm() noexcept;
} // namespace allocation
