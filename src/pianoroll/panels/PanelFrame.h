// Side panels: what the frame gives every panel beside its look: the centred bounds of the common
// panel size.
#pragma once

#include <juce_graphics/juce_graphics.h>

/** A panel centred in a roll of the given size: 420 x 480 at a UI scale of 100 %, scaled by the
    percentage (clamped to 100 .. 200), never taller than the roll less 20; in integer pixels. */
juce::Rectangle<int> getCentredPanelBounds (int rollWidth, int rollHeight, int uiScalePercent);
