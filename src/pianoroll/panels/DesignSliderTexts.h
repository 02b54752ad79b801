// Side panels: the value texts of the Design panel's layout sliders and the grid tone a slider
// position stands for, shared by the painter and the presses.
#pragma once

#include <juce_core/juce_core.h>

namespace DesignSliderTexts
{
/** The grid tone at a fraction 0..1 of its row: -1 (black) .. +1 (white), 0 near the middle. */
float gridToneAt (float fraction);

/** "Theme" for no tone, else e.g. "+25 white" or "-100 black". */
juce::String gridTone (float tone);

/** "Off" below half a pixel, else the whole pixels, e.g. "10px". */
juce::String pointSize (float size);

/** The note thickness as a share of a pitch row and in pixels, e.g. "51%  (12.36px)". */
juce::String noteThickness (float factor, float rowHeight);
} // namespace DesignSliderTexts
