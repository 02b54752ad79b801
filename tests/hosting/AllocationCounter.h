// Counts heap allocations made by the calling thread while a scope is armed (the test program
// replaces the global operator new for this).
#pragma once

#include <cstddef>

namespace AllocationCounter
{
    /** Counts this thread's allocations for as long as it lives. */
    class ScopedCount
    {
    public:
        ScopedCount() noexcept;
        ~ScopedCount();
        std::size_t allocations() const noexcept;

        ScopedCount (const ScopedCount&) = delete;
        ScopedCount& operator= (const ScopedCount&) = delete;

    private:
        std::size_t startCount;
    };
}
