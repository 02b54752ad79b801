// Counts the heap allocations of the benchmark program while counting is switched on. Include it in
// exactly one source file of a benchmark program: it replaces the global operator new and delete.
#pragma once

#include <atomic>
#include <cstdlib>
#include <new>

namespace AllocationCounter
{
inline std::atomic<bool> counting { false };
inline std::atomic<std::size_t> count { 0 };

/** Counts the allocations made in its lifetime. */
struct Scope
{
    Scope() noexcept
    {
        count.store (0, std::memory_order_relaxed);
        counting.store (true, std::memory_order_relaxed);
    }
    ~Scope() { counting.store (false, std::memory_order_relaxed); }
    std::size_t allocations() const noexcept { return count.load (std::memory_order_relaxed); }
};
} // namespace AllocationCounter

// Not inlined either, so that no caller sees the pointer come from malloc() and then reach a sized
// delete, which the compiler also reports as a mismatch.
[[gnu::noinline]] void* operator new (std::size_t size)
{
    if (AllocationCounter::counting.load (std::memory_order_relaxed))
        AllocationCounter::count.fetch_add (1, std::memory_order_relaxed);
    if (void* p = std::malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}
void* operator new[] (std::size_t size) { return operator new (size); }
// Not inlined: a delete expression inlined into its caller would show the compiler free() taking a
// pointer from operator new, which it reports as a mismatch although this new is malloc().
[[gnu::noinline]] void operator delete (void* p) noexcept { std::free (p); }
[[gnu::noinline]] void operator delete[] (void* p) noexcept { std::free (p); }
[[gnu::noinline]] void operator delete (void* p, std::size_t) noexcept { std::free (p); }
[[gnu::noinline]] void operator delete[] (void* p, std::size_t) noexcept { std::free (p); }
