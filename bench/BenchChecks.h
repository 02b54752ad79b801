// Checks of what a benchmark's timed work produced. A benchmark whose work produced nothing timed a
// path that does nothing, not the one it names: it stops with an error, and the program's main then
// exits with 1.
#pragma once

#include <benchmark/benchmark.h>

#include <string>

namespace BenchChecks
{
/** False, with the benchmark stopped with an error naming `what`, when `count` is not above zero. */
inline bool producedSome (benchmark::State& state, double count, const char* what)
{
    if (count > 0.0)
        return true;
    state.SkipWithError ((std::string ("the timed work produced no ") + what).c_str());
    return false;
}
} // namespace BenchChecks
