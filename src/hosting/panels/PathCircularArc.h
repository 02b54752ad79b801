// Appends circular arcs to paths given as SVG arc endpoints, as the icon outlines of the Synth page
// and the header describe them, and the gear outline both draw.
#pragma once

#include <juce_graphics/juce_graphics.h>

/** Appends one cubic Bezier that approximates the circular arc of `radius` from (fromX, fromY), the
    path's current point, to (toX, toY). The centre lies on the side that `sweep` picks: with sweep
    the arc turns clockwise on screen, without it anticlockwise. A radius shorter than half the
    chord is raised to half the chord. */
void pathAddCircularArcTo (juce::Path& path, float fromX, float fromY, float toX, float toY, float radius, bool sweep);

/** The gear's toothed outline on a 24-unit design square centred on (12, 12): twelve arcs of
    radius 2.34 from (9.671, 4.136), alternately turning clockwise and anticlockwise; closed. */
juce::Path gearIconOutline();
