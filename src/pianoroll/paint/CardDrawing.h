// Drawing shared by the roll's cards: one line of text in a box truncated to whole pixels (too long
// a text ends in an ellipsis), and a bevelled button with a vertical gradient.
#pragma once

#include "theme/DrawingHelpers.h"

#include <juce_graphics/juce_graphics.h>

#include <optional>

inline void drawCardText (juce::Graphics& g, const juce::String& text, const juce::Font& font, juce::Colour colour,
                          juce::Rectangle<float> box, juce::Justification justification = juce::Justification::centred)
{
    g.setFont (font);
    g.setColour (colour);
    g.drawText (text, box.toType<int>(), justification, true);
}

/** The look of a bevelled card button: its gradient, an optional highlight strip along its top edge,
    its outline and its label. */
struct BevelledButtonLook
{
    float cornerRadius = 3.0f, cut = 6.0f, outlineWidth = 0.8f;
    juce::Colour top, bottom, outline, label;
    std::optional<std::pair<juce::Rectangle<float>, juce::Colour>> highlight;
};

inline void paintBevelledButton (juce::Graphics& g, juce::Rectangle<float> r, const BevelledButtonLook& look,
                                 const juce::String& label, const juce::Font& font)
{
    const auto shape = makeBevelledPanelPath (r, look.cornerRadius, look.cut);
    g.setGradientFill (juce::ColourGradient (look.top, 0.0f, r.getY(), look.bottom, 0.0f, r.getBottom(), false));
    g.fillPath (shape);

    if (look.highlight)
    {
        g.setColour (look.highlight->second);
        g.fillRect (look.highlight->first);
    }

    g.setColour (look.outline);
    g.strokePath (shape, juce::PathStrokeType (look.outlineWidth));
    drawCardText (g, label, font, look.label, r);
}
