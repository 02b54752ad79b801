// Guards for the canvas's sample counts and clamps: pixel values grow without bound at extreme
// zooms and may be NaN for damaged notes, and neither may reach an integer cast or a clamp whose
// bounds have crossed.
#pragma once

#include <cmath>

/** (int) v for v in [lo, hi]; lo for a NaN or anything below, hi for anything above. */
inline int clampedIntCast (double v, int lo, int hi) noexcept
{
    if (! (v >= static_cast<double> (lo)))
        return lo;
    if (v >= static_cast<double> (hi))
        return hi;
    return static_cast<int> (v);
}

/** v clamped to [lo, hi]; when the bounds have crossed, the middle between them. */
template <typename T>
T nonInvertingClamp (T v, T lo, T hi) noexcept
{
    if (lo > hi)
        return (lo + hi) / T (2);
    return v < lo ? lo : (hi < v ? hi : v);
}

/** v moved down to the device pixel grid of the given scale (device pixels per roll pixel), so
    that a line placed there keeps its place in the picture when the view moves by whole device
    pixels; v itself for a scale that is not positive. */
inline float floorToDevicePixel (float v, float deviceScale) noexcept
{
    if (! (deviceScale > 0.0f) || ! std::isfinite (v))
        return v;
    return std::floor (v * deviceScale) / deviceScale;
}
