#pragma once

#include <juce_graphics/juce_graphics.h>

// The shared pieces of the editor's glass look, painted the same way by every panel and every
// shared look-and-feel. Stateless; message thread, like all painting.

/** Strokes an icon given as SVG path data on a 24 x 24 design grid, centred in the bounds and
    scaled to their smaller side; the stroke width is in design units. A path of nothing but
    moves draws nothing. */
void drawSvgPathIcon (juce::Graphics& g, const juce::String& pathData, juce::Rectangle<float> bounds,
                      juce::Colour colour, float strokeWidth);

/** The close cross of dialogs and panels, with a soft fill under the mouse. */
void drawCloseIcon (juce::Graphics& g, juce::Rectangle<float> bounds, bool hovered);

/** The chain-link icon on a 24 x 24 design grid. */
void drawPathIcon24 (juce::Graphics& g, juce::Rectangle<float> bounds, juce::Colour colour);
/** The chain-link icon's outline on the 24-unit design grid, scaled by unit from origin (the grid's top left). */
juce::Path makeLinkIconPath (juce::Point<float> origin, float unit);

/** A panel outline with rounded top-left and bottom-right corners (radius) and cut top-right and
    bottom-left corners (cut). */
juce::Path makeBevelledPanelPath (juce::Rectangle<float> bounds, float cornerRadius, float cut);

/** The glass face of buttons, combo boxes and tick boxes. An accent with alpha 0 stands for the
    selected palette's accent. */
void drawGlassButton (juce::Graphics& g, juce::Rectangle<float> bounds, bool active, bool hover,
                      juce::Colour accent);

/** A dark recessed box; an outline with alpha 0 stands for the resting border grey. */
void drawInsetWell (juce::Graphics& g, juce::Rectangle<float> bounds, juce::Colour outline);

/** A left-aligned, letter-spaced heading followed by a rule to the area's right edge. */
void drawSectionHeading (juce::Graphics& g, juce::Rectangle<int> area, const juce::String& text, float scale);

/** A heading centred between two rules, as the caption over a group of knobs; a rule is left out
    when its side has no room for it. */
void drawCentredHeading (juce::Graphics& g, juce::Rectangle<int> area, const juce::String& text, float scale);
