// Placement of the unison oscillators of a synthesizer voice: pitch ratio and stereo gains per slot.
#pragma once

#include <array>
#include <cstddef>

struct UnisonSlot
{
    double ratio = 1.0;
    float leftGain = 0.7071f;
    float rightGain = 0.7071f;
    bool centre = true;
};

constexpr int maxUnisonVoices = 7;

struct UnisonLayout
{
    std::array<UnisonSlot, (std::size_t) maxUnisonVoices> slots {};
    int count = 1;
};

/** Position of oscillator `index` of `count` in -1..+1; the positive side is pulled in to 0.97. */
double unisonOffset (int index, int count) noexcept;

/** Detune in cents of the outermost pair (negative values count as 0); blend and width 0..1. */
UnisonLayout computeUnisonLayout (int count, double detuneCents, double blend, double width) noexcept;
