// Side panels: small layout helpers that the panel painters and their presses share.
#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <cmath>
#include <cstddef>
#include <vector>

namespace PanelLayout
{
/** n chips of equal width across the row, `gap` apart. */
template <std::size_t n>
std::array<juce::Rectangle<float>, n> chipRow (juce::Rectangle<float> row, float gap)
{
    std::array<juce::Rectangle<float>, n> chips;
    const float w = (row.getWidth() - gap * static_cast<float> (n - 1)) / static_cast<float> (n);
    for (std::size_t i = 0; i < n; ++i)
        chips[i] = row.withX (row.getX() + static_cast<float> (i) * (w + gap)).withWidth (w);
    return chips;
}

/** Index of the first rectangle that contains the point, or -1. */
template <typename Rectangles>
int indexContaining (const Rectangles& rects, juce::Point<float> at)
{
    int i = 0;
    for (const auto& r : rects)
    {
        if (r.contains (at))
            return i;
        ++i;
    }
    return -1;
}

/** The slider's value 0..1 at x. */
inline float sliderFractionAt (juce::Rectangle<float> slider, float x)
{
    return juce::jlimit (0.0f, 1.0f, (x - slider.getX()) / juce::jmax (1.0f, slider.getWidth()));
}
} // namespace PanelLayout

namespace PanelLayout
{
/** What a panel shows until its own look is drawn: its frame, its title and its controls as plain
    boxes, from the same layout its presses test. */
inline void paintBoxes (juce::Graphics& g, const std::vector<juce::Rectangle<float>>& controls)
{
    g.setColour (juce::Colour (0xff334155));
    for (const auto& r : controls)
        if (! r.isEmpty())
            g.drawRect (r);
}

inline void paintStandIn (juce::Graphics& g, juce::Rectangle<float> panel, const juce::String& title,
                          const std::vector<juce::Rectangle<float>>& controls)
{
    g.setColour (juce::Colour (0xf00e1220));
    g.fillRect (panel);
    g.setColour (juce::Colour (0xff334155));
    g.drawRect (panel);
    paintBoxes (g, controls);
    g.setColour (juce::Colours::white);
    g.setFont (juce::Font (14.0f, juce::Font::bold));
    g.drawText (title, panel.withHeight (40.0f).reduced (16.0f, 0.0f), juce::Justification::centredLeft, false);
}
} // namespace PanelLayout

/** The law of the Design panel's note-width slider: 0.02 + 1.98 p^2 with p the position along the
    slider clamped to 0..1, so the thin widths get most of the travel (0.02 to 2.0). */
inline float dragGainCurve (float p)
{
    const float c = juce::jlimit (0.0f, 1.0f, p);
    return 0.02f + 1.98f * c * c;
}

/** Where a width sits along that slider: the inverse of dragGainCurve. */
inline float dragGainPosition (float width)
{
    return std::sqrt (juce::jlimit (0.0f, 1.0f, (width - 0.02f) / 1.98f));
}
