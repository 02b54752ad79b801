/*
 * Replaces the program's global operator new and delete so that heap requests pass through one
 * function, which adds one to a shared counter while the armed flag is set. Memory comes from
 * malloc, so the matching deletes must hand it to free.
 */
#include "AllocationCounter.h"

#include <cstdlib>
#include <new>

namespace AllocationCounter
{
std::atomic<bool> armed { false };
std::atomic<long> count { 0 };
}

namespace
{
void* allocate (std::size_t size)
{
    if (AllocationCounter::armed.load (std::memory_order_relaxed))
        AllocationCounter::count.fetch_add (1, std::memory_order_relaxed);
    // A request for zero bytes must still yield a non-null pointer, so it asks malloc for one.
    if (auto* p = std::malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}
}

void* operator new (std::size_t size) { return allocate (size); }
void* operator new[] (std::size_t size) { return allocate (size); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    try { return allocate (size); } catch (...) { return nullptr; }
}
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept
{
    try { return allocate (size); } catch (...) { return nullptr; }
}
void operator delete (void* p) noexcept { std::free (p); }
void operator delete[] (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept { std::free (p); }
