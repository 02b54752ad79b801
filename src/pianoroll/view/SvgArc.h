// The SVG arc command for the toolbar strip's glyphs, which are drawn from SVG path data.
#pragma once

#include <juce_graphics/juce_graphics.h>

/** Appends a circular arc from the path's current point to `to` as one cubic, as an SVG arc of equal
    radii does: the centre on the side `sweep` chooses, a radius under half the chord taken as half. */
void addSvgArcTo (juce::Path& path, juce::Point<float> to, float radius, bool sweep);
