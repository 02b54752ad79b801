// Elementary functions for the instruments' block loops, written as plain arithmetic without calls
// or branches so that the compiler vectorises the loops that use them.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace VectorMath
{
/** Hyperbolic tangent of every value, in place, to about one unit in the last place of a float.
    In two passes: a clamp whose result feeds more arithmetic in the same loop would stay a branch
    and keep the loop from vectorising. */
inline void tanh (float* values, int count) noexcept
{
    // Beyond this tanh rounds to 1 in single precision.
    constexpr float saturated = 9.0f;
    for (int i = 0; i < count; ++i)
        values[i] = std::max (-saturated, std::min (values[i], saturated));

    constexpr float log2e = 1.44269504f;
    constexpr float ln2 = 0.693147181f;
    // Adding 1.5 x 2^23 rounds to an integer and leaves it in the low bits of the mantissa.
    constexpr float roundingShift = 12582912.0f;

    for (int i = 0; i < count; ++i)
    {
        const auto x = values[i];
        // e^(2|x|) - 1 = 2^k (1 + q) - 1, with 2|x| log2 e = k + f, |f| <= 1/2 and q = 2^f - 1.
        const auto z = 2.0f * std::abs (x) * log2e;
        const auto shifted = z + roundingShift;
        const auto r = (z - (shifted - roundingShift)) * ln2;

        // e^r - 1 by its Taylor series to r^7: the first omitted term is below 1e-8.
        auto q = 1.0f / 5040.0f;
        q = q * r + 1.0f / 720.0f;
        q = q * r + 1.0f / 120.0f;
        q = q * r + 1.0f / 24.0f;
        q = q * r + 1.0f / 6.0f;
        q = q * r + 0.5f;
        q = q * r + 1.0f;
        q = q * r;

        std::uint32_t bits;
        std::memcpy (&bits, &shifted, sizeof bits);
        const std::uint32_t scaleBits = (bits + 127u) << 23;
        float scale;
        std::memcpy (&scale, &scaleBits, sizeof scale);

        // Kept as 2^k q + (2^k - 1) so that small values keep their relative accuracy.
        const auto expm1 = scale * q + (scale - 1.0f);
        values[i] = std::copysign (expm1 / (expm1 + 2.0f), x);
    }
}

namespace detail
{
inline std::uint64_t bitsOf (double x) noexcept
{
    std::uint64_t bits;
    std::memcpy (&bits, &x, sizeof bits);
    return bits;
}

inline double fromBits (std::uint64_t bits) noexcept
{
    double x;
    std::memcpy (&x, &bits, sizeof x);
    return x;
}
}

/** Natural logarithm of every value, in place, within about 1e-15 (absolute, which is what
    e^(c ln x) needs). The values must be positive and normal. */
inline void log (double* values, int count) noexcept
{
    constexpr double ln2 = 0.69314718055994530942;
    constexpr std::uint64_t mantissaMask = 0x000fffffffffffffu;
    // Moving the bits by (one - sqrt(1/2)) makes the exponent field round at sqrt 2, so the
    // mantissa comes back in [sqrt(1/2), sqrt 2) without a comparison.
    constexpr std::uint64_t bitsOfOne = 0x3ff0000000000000u;
    constexpr std::uint64_t bitsOfRootHalf = 0x3fe6a09e667f3bcdu;
    // 2^52 + e as a double holds e in its low mantissa bits: the exponent becomes a double
    // without a conversion instruction.
    constexpr std::uint64_t bitsOfTwoTo52 = 0x4330000000000000u;
    constexpr double twoTo52 = 4503599627370496.0;

    for (int i = 0; i < count; ++i)
    {
        const auto bits = detail::bitsOf (values[i]) + (bitsOfOne - bitsOfRootHalf);
        const auto exponent = detail::fromBits (bitsOfTwoTo52 | (bits >> 52)) - (twoTo52 + 1023.0);
        const auto m = detail::fromBits ((bits & mantissaMask) + bitsOfRootHalf);

        // ln m = 2 atanh s = 2 (s + s^3/3 + s^5/5 + ...), with s = (m - 1) / (m + 1) below 0.172.
        const auto s = (m - 1.0) / (m + 1.0);
        const auto s2 = s * s;
        auto p = 1.0 / 17.0;
        p = p * s2 + 1.0 / 15.0;
        p = p * s2 + 1.0 / 13.0;
        p = p * s2 + 1.0 / 11.0;
        p = p * s2 + 1.0 / 9.0;
        p = p * s2 + 1.0 / 7.0;
        p = p * s2 + 1.0 / 5.0;
        p = p * s2 + 1.0 / 3.0;
        p = p * s2 + 1.0;
        values[i] = exponent * ln2 + 2.0 * s * p;
    }
}

/** e^x of every value, in place, within about 1e-14 relative; x within -700..700. */
inline void exp (double* values, int count) noexcept
{
    constexpr double log2e = 1.4426950408889634074;
    constexpr double ln2 = 0.69314718055994530942;
    // Adding 1.5 x 2^52 rounds to an integer and leaves it in the low bits of the mantissa.
    constexpr double roundingShift = 6755399441055744.0;

    for (int i = 0; i < count; ++i)
    {
        const auto z = values[i] * log2e;
        const auto shifted = z + roundingShift;
        const auto r = (z - (shifted - roundingShift)) * ln2; // |r| <= ln 2 / 2

        // e^r by its Taylor series to r^11: the first omitted term is below 1e-14.
        auto p = 1.0 / 39916800.0;
        p = p * r + 1.0 / 3628800.0;
        p = p * r + 1.0 / 362880.0;
        p = p * r + 1.0 / 40320.0;
        p = p * r + 1.0 / 5040.0;
        p = p * r + 1.0 / 720.0;
        p = p * r + 1.0 / 120.0;
        p = p * r + 1.0 / 24.0;
        p = p * r + 1.0 / 6.0;
        p = p * r + 0.5;
        p = p * r + 1.0;
        p = p * r + 1.0;
        values[i] = p * detail::fromBits ((detail::bitsOf (shifted) + 1023u) << 52);
    }
}

/** base^exponent of every base, in place; the bases positive and normal, the results normal. */
inline void pow (double* bases, int count, double exponent) noexcept
{
    log (bases, count);
    for (int i = 0; i < count; ++i)
        bases[i] *= exponent;
    exp (bases, count);
}
}
