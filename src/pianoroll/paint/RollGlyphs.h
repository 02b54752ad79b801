// Small symbols of the roll drawn as paths, for the symbols that the embedded typefaces do not have:
// the navigation arrows, the loop-back hook of a trigger cue, the star of a cue that answers any key
// and the beamed notes before a tuning's name.
#pragma once

#include <juce_graphics/juce_graphics.h>

namespace RollGlyphs
{
/** A filled triangle pointing left or right, `size` high, centred in the area. */
juce::Path arrowHead (juce::Rectangle<float> area, float size, bool pointsLeft);

/** A hook that runs right, turns down and back left ending in an arrow head, in a box of `size`. */
juce::Path loopBack (juce::Rectangle<float> area, float size);

/** A five-pointed star of outer diameter `size`, centred in the area. */
juce::Path star (juce::Rectangle<float> area, float size);

/** Two beamed eighth notes (filled heads, stems and beam), `size` high, at the area's left, centred vertically. */
juce::Path beamedNotes (juce::Rectangle<float> area, float size);
} // namespace RollGlyphs
