// The key column's row labels by scale degree ("Name rows 1-7").
#pragma once

#include <juce_core/juce_core.h>

/** A row's label by scale degree: its degree when in the scale, else the flat of the degree one or
    two semitones above, else the sharp of the one below, else the interval from the root plus 1. */
juce::String scaleDegreeLabel (int note, int root, int scaleMask);
