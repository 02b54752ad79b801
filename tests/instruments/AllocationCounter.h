// Counts heap allocations while armed, through a replaced global operator new in this test program.
#pragma once

#include <atomic>

namespace AllocationCounter
{
extern std::atomic<bool> armed;
extern std::atomic<long> count;

struct Scope
{
    Scope() { count = 0; armed = true; }
    ~Scope() { armed = false; }
    long allocations() const { return count.load(); }
};
}
