// Replaces the global operator new (and, through glibc's own entry points, malloc and its kin,
// which JUCE's heap blocks use) for the voice test program: counts per thread while armed.
#include "AllocationCounter.h"

#include <cstdlib>
#include <new>

// The replacements below must reach the heap through these names: calling malloc from inside
// malloc would recurse without end.
extern "C"
{
void* __libc_malloc (std::size_t);
void* __libc_calloc (std::size_t, std::size_t);
void* __libc_realloc (void*, std::size_t);
void __libc_free (void*);
}

namespace
{
thread_local bool armed = false;
thread_local std::size_t count = 0;

void note() noexcept
{
    if (armed)
        ++count;
}

// Goes to __libc_malloc directly, so one new counts once and not again in malloc. A request for 0
// bytes asks for 1, as operator new has to return a non-null pointer or throw.
void* allocate (std::size_t size)
{
    note();
    if (void* p = __libc_malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}
} // namespace

namespace allocation
{
void arm() noexcept
{
    count = 0;
    armed = true;
}

// The count stays readable until the next arm() resets it.
std::size_t disarm() noexcept
{
    armed = false;
    return count;
}
} // namespace allocation

extern "C"
{
void* malloc (std::size_t size)
{
    note();
    return __libc_malloc (size);
}

void* calloc (std::size_t n, std::size_t size)
{
    note();
    return __libc_calloc (n, size);
}

// Each call counts as one allocation, even one that shrinks the block or leaves it in place.
void* realloc (void* p, std::size_t size)
{
    note();
    return __libc_realloc (p, size);
}

void free (void* p) { __libc_free (p); }
}

void* operator new (std::size_t size) { return allocate (size); }
void* operator new[] (std::size_t size) { return allocate (size); }
// The nothrow forms report failure as null, so they cannot share allocate(), which throws.
void* operator new (std::size_t size, const std::nothrow_t&) noexcept { note(); return __libc_malloc (size == 0 ? 1 : size); }
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept { note(); return __libc_malloc (size == 0 ? 1 : size); }
void operator delete (void* p) noexcept { __libc_free (p); }
void operator delete[] (void* p) noexcept { __libc_free (p); }
void operator delete (void* p, std::size_t) noexcept { __libc_free (p); }
void operator delete[] (void* p, std::size_t) noexcept { __libc_free (p); }
