// Painting: drop shadows drawn within their own area, shared by the roll's toolbars and buttons.
#pragma once

#include <juce_graphics/juce_graphics.h>

/** The shadow of a path, drawn with the clip first reduced to the shadow's own area. The software
    renderer lays the shadow's image over the clip as an edge table: left at the whole frame's clip,
    that costs as many rows as the frame has device pixels (milliseconds per shadow at 200 %), where
    the shadow's area has a few dozen. The pixels are the same, since the shadow's image lies inside.
    The blurred image of a shadow the clip leaves whole is kept for the next paints of the same path,
    radius and offset (a toolbar at rest draws the same few every frame, and its fingerprint draws
    them once more), so it is blurred once instead of on every frame. Message thread only. */
void drawDropShadowForPath (juce::Graphics& g, const juce::DropShadow& shadow, const juce::Path& path);
