// Side panels: how a segment of a segmented control or tab strip is filled, outlined and labelled.
#pragma once

#include <juce_graphics/juce_graphics.h>

namespace SegmentLook
{
/** The colour with each of its red, green and blue channels times k, alpha kept. */
juce::Colour scaled (juce::Colour c, float k);

struct Fill
{
    juce::uint32 inactiveTop = 0xf0040810, inactiveBottom = 0xe0080c14;
    float outlineWidth = 0.8f;
};

/** Fills the shape (the accent's gradient when active), outlines it and draws the label centred
    in `bounds`: white when active, slate grey otherwise. */
void paint (juce::Graphics& g, const juce::Path& shape, juce::Rectangle<float> bounds, bool active,
            juce::Colour accent, const juce::String& label, const juce::Font& font, const Fill& fill = {});

/** A 1 px black divider at half alpha at x, from 2 s below top to 2 s above bottom. */
void paintDivider (juce::Graphics& g, float x, juce::Rectangle<float> strip, float s);
/** A check mark drawn as strokes, centred in the box (the UI typefaces have no tick glyph). */
void paintTick (juce::Graphics& g, juce::Rectangle<float> box, juce::Colour colour);

/** A close cross drawn as strokes, centred in the box (the UI typefaces have no cross glyph). */
void paintCross (juce::Graphics& g, juce::Rectangle<float> box, juce::Colour colour, float size);
} // namespace SegmentLook
