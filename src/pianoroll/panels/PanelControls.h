// Side panels: controls that several panels draw alike: segments of a choice, lit chips and tick boxes.
#pragma once

#include <juce_graphics/juce_graphics.h>

namespace PanelControls
{
/** One segment of a choice or a chip: selected ones take the accent (18 % fill, 85 % outline, a 2 px bar
    at the bottom, white text); others a dark gradient, a grey outline and grey text. */
void paintSegment (juce::Graphics& g, juce::Rectangle<float> r, const juce::String& label, bool selected,
                   juce::Colour accent, float fontHeight, float radius = 3.0f);

/** A check mark drawn as a stroke across the box (the UI font has no check glyph). */
void paintTick (juce::Graphics& g, juce::Rectangle<float> box, juce::Colour colour);

/** A square tick box: the accent with a white tick when ticked, dark grey otherwise. */
void paintTickBox (juce::Graphics& g, juce::Rectangle<float> box, bool ticked, juce::Colour accent);
} // namespace PanelControls
