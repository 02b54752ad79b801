// The project's time signature packed into one 32-bit value (numerator in the high 16 bits,
// denominator in the low 16), so that the audio thread reads both halves with one atomic load.
#pragma once

#include <cstdint>

using TimeSignaturePacked = std::uint32_t;

struct TimeSignature
{
    int numerator = 4;
    int denominator = 4;
};

constexpr int kMaxTimeSignatureNumerator = 32;

constexpr TimeSignaturePacked packTimeSignature (int numerator, int denominator) noexcept
{
    return ((TimeSignaturePacked) numerator << 16) | ((TimeSignaturePacked) denominator & 0xFFFFu);
}

constexpr TimeSignature unpackTimeSignature (TimeSignaturePacked packed) noexcept
{
    return { (int) (packed >> 16), (int) (packed & 0xFFFFu) };
}

/** Numerators 1 to 32; denominators 1, 2, 4, 8, 16 or 32. */
constexpr bool isValidTimeSignature (int numerator, int denominator) noexcept
{
    return numerator >= 1 && numerator <= kMaxTimeSignatureNumerator
           && (denominator == 1 || denominator == 2 || denominator == 4 || denominator == 8
               || denominator == 16 || denominator == 32);
}

/** Bar length in quarter notes. */
constexpr double barLengthBeats (TimeSignature signature) noexcept
{
    return signature.denominator != 0 ? (double) signature.numerator * 4.0 / (double) signature.denominator : 0.0;
}

/** Length of the signature's beat unit in quarter notes. */
constexpr double beatUnitBeats (TimeSignature signature) noexcept
{
    return signature.denominator != 0 ? 4.0 / (double) signature.denominator : 0.0;
}
