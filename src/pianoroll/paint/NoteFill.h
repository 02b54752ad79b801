// The colours a note shape is filled with and the rule that picks among them, shared by the note
// renderer's bodies and the pitch ribbon; and the width source that shapes a note's thickness.
#pragma once

#include "model/NoteData.h"

#include <juce_graphics/juce_graphics.h>

/** The colours a note is filled with, before the passes choose among them. */
struct NoteFill
{
    bool highlighted = false;
    bool custom = false;
    float e = 1.0f;                                      // the note's effective alpha
    juce::Colour glow, colourA, colourB, themeTop, themeBottom;
    const juce::ColourGradient* expression = nullptr;   // set when the note is coloured by expression
};

NoteFill makeNoteFill (const NoteData& note, bool highlighted, float e);

/** A top-to-bottom gradient at x; a span of no height becomes 1 px so that drawing never divides by 0. */
juce::ColourGradient verticalGradient (juce::Colour top, juce::Colour bottom, float x, float y0, float y1);

/** Fills a note's shape by the colour rules: a selected note glows (glowShape) and then takes its
    expression gradient or the glow colour; any other note its expression gradient, its custom
    colours or the theme's note gradient, top to bottom between y0 and y1. */
template <typename FillShape, typename FillGlow>
void fillByColourRules (juce::Graphics& g, const NoteFill& f, float glowAlpha, float x, float y0, float y1,
                        FillShape&& fillShape, FillGlow&& glowShape)
{
    if (f.highlighted)
    {
        g.setColour (f.glow.withAlpha (glowAlpha * f.e));
        glowShape();

        if (f.expression != nullptr)
            g.setGradientFill (*f.expression);
        else
            g.setColour (f.glow.withAlpha (f.e));
    }
    else if (f.expression != nullptr)
    {
        g.setGradientFill (*f.expression);
    }
    else if (f.custom)
    {
        if (f.colourA != f.colourB)
            g.setGradientFill (verticalGradient (f.colourA.withAlpha (f.e), f.colourB.withAlpha (f.e), x, y0, y1));
        else
            g.setColour (f.colourA.withAlpha (f.e));
    }
    else
    {
        g.setGradientFill (verticalGradient (f.themeTop.withAlpha (f.e), f.themeBottom.withAlpha (f.e), x, y0, y1));
    }

    fillShape();
}

/** Whether the expression curve of width source `source` (1 pressure, 2 slide, 3 pan; 0 none)
    shapes the note: an edited curve of 2 points or more, or an LFO span of that kind with rendered points. */
bool isWidthSourceActive (const NoteData& note, int source);

/** The width source's value (0..1) at a beat. */
double widthValueAt (const NoteData& note, int source, double beat);
