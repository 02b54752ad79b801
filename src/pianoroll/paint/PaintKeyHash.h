// Painting: the hash that keys the roll's cached layers (background, note layer) on the state they
// show; a layer is redrawn when its key moves.
#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <cstring>

/** One step after another of an FNV-style hash over the values a cached layer depends on. */
struct PaintKeyHash
{
    static constexpr std::uint64_t kSeed = 0x14650fb0739d0383ull;
    static constexpr std::uint64_t kPrime = 0x100000001b3ull;

    std::uint64_t state = kSeed;

    void add (std::uint64_t bits) noexcept { state = (state ^ bits) * kPrime; }
    void add (double v) noexcept
    {
        std::uint64_t bits;
        std::memcpy (&bits, &v, sizeof bits);
        add (bits);
    }
    void add (float v) noexcept { add (static_cast<double> (v)); }
    void add (std::int64_t v) noexcept { add (static_cast<std::uint64_t> (v)); }
    void add (int v) noexcept { add (static_cast<std::int64_t> (v)); }
    void add (juce::Colour c) noexcept { add (static_cast<std::uint64_t> (c.getARGB())); }
    void add (const juce::String& s) noexcept { add (static_cast<std::uint64_t> (s.hashCode64())); }
};
