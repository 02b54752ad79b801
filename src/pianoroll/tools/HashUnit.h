// The integer hash behind every seeded random variation of the join and ramp commands: the same
// index and seed always give the same value in 0..1.
#pragma once

#include <cstdint>

inline double hashUnit (std::int64_t index, std::int64_t seed) noexcept
{
    std::uint32_t h = static_cast<std::uint32_t> (index) * 0x9E3779B1u ^ static_cast<std::uint32_t> (seed);
    h ^= h >> 16;
    h *= 0x45D9F3Bu;
    h ^= h >> 16;
    h *= 0x45D9F3Bu;
    h ^= h >> 16;
    return static_cast<double> (h & 0xFFFFu) / 65535.0;
}
