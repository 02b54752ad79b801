/*
 * Spreads the oscillators of a unison voice over pitch and stereo. unisonOffset gives each slot a
 * position, which drives both its detune and its panning, while the blend sets the balance between
 * centre and side slots. All gains are then scaled together, so the summed power does not depend
 * on count or blend.
 */
#include "instruments/UnisonLayout.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double kPi = 3.14159265358979323846;
// The positive side stops short of hard right so that two outer oscillators never cancel in mono.
constexpr double kPositiveSideScale = 0.97;

// Blend curves fitted so that the mix of centre and side oscillators stays about equally loud.
double centreGain (double blend) noexcept { return 0.99785 - 0.55366 * blend; }
double sideGain (double blend) noexcept { return 1.2841 * blend - 0.73764 * blend * blend + 0.044372; }

bool isCentreSlot (int index, int count) noexcept
{
    if (count <= 1)
        return index == 0;
    if (count % 2 == 1)
        return index == (count - 1) / 2;
    // An even count has two centre slots: 1 and 2 of 4.
    return index == count / 2 - 1 || index == count / 2;
}
}

double unisonOffset (int index, int count) noexcept
{
    if (count <= 1)
        return 0.0;
    // Four oscillators lie at -1, -1/3, 1/3 and 1 before the positive side is scaled.
    const auto o = (2.0 * index - (count - 1)) / (double) (count - 1);
    return o > 0.0 ? o * kPositiveSideScale : o;
}

UnisonLayout computeUnisonLayout (int count, double detuneCents, double blend, double width) noexcept
{
    UnisonLayout layout;
    const auto n = std::clamp (count, 1, maxUnisonVoices);
    layout.count = n;

    const auto c = std::pow (2.0, std::max (detuneCents, 0.0) / 1200.0);
    const auto b = std::clamp (blend, 0.0, 1.0);
    const auto gc = centreGain (b);
    const auto gs = sideGain (b);

    double sumOfSquares = 0.0;
    for (int i = 0; i < n; ++i)
    {
        const auto g = isCentreSlot (i, n) ? gc : gs;
        sumOfSquares += g * g;
    }
    // Makes the squared slot gains add up to 1. Panning by cosine and sine keeps that sum, as
    // their squares add up to 1 as well.
    const auto h = sumOfSquares > 0.0 ? 1.0 / std::sqrt (sumOfSquares) : 1.0;

    if (n == 1)
    {
        auto& slot = layout.slots[0];
        slot.ratio = 1.0;
        slot.centre = true;
        slot.leftGain = (float) (std::cos (kPi / 4.0) * gc * h);
        slot.rightGain = (float) (std::sin (kPi / 4.0) * gc * h);
        return layout;
    }

    const auto w = std::clamp (width, 0.0, 1.0);
    for (int i = 0; i < n; ++i)
    {
        auto& slot = layout.slots[(std::size_t) i];
        const auto o = unisonOffset (i, n);
        slot.centre = isCentreSlot (i, n);
        // Linear in the ratio, not in cents: 12 cents give about 0.99304 for the lowest slot and
        // 1.00675 for the highest.
        slot.ratio = 1.0 + o * (c - 1.0);
        // The angle runs from 0 (hard left) to pi / 2 (hard right); a width of 0 puts every slot
        // at pi / 4, the middle.
        const auto angle = (0.5 + 0.5 * w * o) * kPi / 2.0;
        const auto g = slot.centre ? gc : gs;
        slot.leftGain = (float) (std::cos (angle) * g * h);
        slot.rightGain = (float) (std::sin (angle) * g * h);
    }
    return layout;
}
