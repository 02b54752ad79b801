#pragma once

#include <juce_graphics/juce_graphics.h>

// Colours that stay the same whatever palette is selected.

inline juce::Colour uiOrangeColour()       { return juce::Colour (0xFFF97316); }
inline juce::Colour uiVioletColour()       { return juce::Colour (0xFF8B5CF6); }
inline juce::Colour uiCyanColour()         { return juce::Colour (0xFF22D3EE); }
inline juce::Colour uiYellowColour()       { return juce::Colour (0xFFEAB308); }

/** Resting borders. */
inline juce::Colour uiBorderGreyColour()   { return juce::Colour (0xFF252530); }
/** Borders under the mouse, dividers. */
inline juce::Colour uiDividerGreyColour()  { return juce::Colour (0xFF3A3A48); }
/** Light text and glyphs. */
inline juce::Colour uiLightSlateColour()   { return juce::Colour (0xFFCBD5E1); }
/** Section headings and resting glyphs. */
inline juce::Colour sectionHeadingColour() { return juce::Colour (0xFF555568); }
