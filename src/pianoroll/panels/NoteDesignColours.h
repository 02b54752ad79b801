// Side panels: the colour pairs and single colours the Note Design panel offers.
#pragma once

#include "theme/ThemeManager.h"

#include <juce_graphics/juce_graphics.h>

#include <array>

namespace NoteDesignColours
{
struct Pair
{
    const char* name;
    juce::uint32 top, bottom;
};

/** The six preset pairs of the swatch row and the Color tab, in order. */
inline constexpr std::array<Pair, 6> presets { { { "Green", 0xff4ade80, 0xff16a34a },
                                                 { "Blue", 0xff60a5fa, 0xff1d4ed8 },
                                                 { "Purple", 0xffa78bfa, 0xff7c3aed },
                                                 { "Amber", 0xfffbbf24, 0xffd97706 },
                                                 { "Red", 0xfff87171, 0xffdc2626 },
                                                 { "Cyan", 0xff67e8f9, 0xff0891b2 } } };

/** The eight single colours of the point colour row (and the Design panel's playhead row). */
inline constexpr std::array<juce::uint32, 8> swatches { 0xfffbbf24, 0xffef4444, 0xff22c55e, 0xff60a5fa,
                                                       0xffa78bfa, 0xff67e8f9, 0xfff472b6, 0xfff1f5f9 };

/** The eight colours of a palette that the Design panel's Custom swatches edit, in swatch order. */
enum CustomColourSlot
{
    customBackground = 0,
    customHeader,
    customAccent,
    customAccent2,
    customNote,
    customGrid,
    customPlayhead,
    customPlay
};

/** The palette's colour of a Custom colour slot (other slots are clamped into 0..7). */
inline std::uint32_t paletteSlot (const ThemePalette& p, int slot)
{
    const std::uint32_t colours[] = { p.background, p.header, p.accent, p.accent2, p.note, p.grid, p.playhead, p.play };
    return colours[juce::jlimit (0, 7, slot)];
}

/** Each colour channel divided by `factor`, alpha kept: the darker shades of a design's colours. */
inline juce::uint32 divided (juce::uint32 argb, float factor)
{
    const juce::Colour c (argb);
    const auto channel = [factor] (juce::uint8 v) { return (juce::uint8) ((float) v / factor); };
    return juce::Colour (channel (c.getRed()), channel (c.getGreen()), channel (c.getBlue()), c.getAlpha()).getARGB();
}

/** The colour of a new gradient stop at p: white with fewer than two stops, else the two stops
    around p mixed at p's place between them. */
template <typename Stops>
juce::uint32 colourAt (const Stops& stops, float p)
{
    if (stops.size() < 2)
        return 0xffffffff;

    size_t right = stops.size() - 1;
    for (size_t i = 1; i < stops.size(); ++i)
        if (stops[i].position >= p)
        {
            right = i;
            break;
        }

    const auto& a = stops[right - 1];
    const auto& b = stops[right];
    const float span = b.position - a.position;
    const float t = std::abs (span) < 0.001f ? 0.0f : juce::jlimit (0.0f, 1.0f, (p - a.position) / span);
    return juce::Colour (a.colour).interpolatedWith (juce::Colour (b.colour), t).getARGB();
}
} // namespace NoteDesignColours
