// The drawing recipe that the header's custom buttons, the tempo display and the output-mode pill
// share: a bevelled dark panel with a top highlight, and the stroked 24-unit icons of the Follow and
// Reveal pair. Stateless; message thread, like all painting.
#pragma once

#include <juce_graphics/juce_graphics.h>

namespace HeaderButtonStyle
{
/** Fills the bevelled panel of a w x h button with its vertical gradient and draws the 1 px top
    highlight, which ends `highlightTrim` px before the right edge; returns the outline, so that the
    caller strokes the border in its own colour. */
juce::Path paintPanelFace (juce::Graphics& g, float w, float h, bool hovered, float highlightTrim);

/** Strokes a panel outline with mitered joints and butt caps. */
void strokePanelBorder (juce::Graphics& g, const juce::Path& outline, juce::Colour colour, float width);

/** The resting border grey of every header panel. */
juce::Colour restingBorder();

/** Red, green and blue each multiplied by k and truncated; alpha kept. */
juce::Colour scaleChannels (juce::Colour c, float k);

/** Each of red, green and blue moved towards 255: 255 - (255 - c) x k, truncated; alpha kept. */
juce::Colour liftTowardsWhite (juce::Colour c, float k);

/** The selected palette's play colour. */
juce::Colour themePlayColour();

/** Strokes a path drawn in a 24-unit box, scaled to `size` and centred in `area`, 2 units thick
    with curved joints and rounded caps. */
void strokeIcon24 (juce::Graphics& g, const juce::Path& path, juce::Rectangle<float> area, float size, juce::Colour colour);

/** strokeIcon24 clipped to the left or right half of `area` (the clip's edges rounded outwards to
    whole pixels). */
void strokeIcon24Half (juce::Graphics& g, const juce::Path& path, juce::Rectangle<float> area, float size,
                       juce::Colour colour, bool leftHalf);
} // namespace HeaderButtonStyle
