// Side panels: the Link panel's mini roll, a whole sketch fitted into a small box (a row's preview
// and the merge drag's preview).
#pragma once

#include "model/NoteData.h"

#include <juce_graphics/juce_graphics.h>

#include <vector>

/** A curved note spanning fewer device pixels across than this is drawn as the rectangle its stroke
    covers: at that width the stroke is a blob whose shape no eye can tell from the rectangle, and a
    dense sketch has thousands of them (one stroke each takes longer than a frame lasts). Three, so
    that a note drawn at the one-pixel minimum width is simplified at twice the pixel density too. */
constexpr float kMiniRollSimplifyBelowPixels = 3.0f;

/** Draws every note of `notes` fitted into `box` (time across, pitch up): straight notes as bars,
    curved notes as their pitch curve stroked at least `minimumStroke` wide. Curved notes narrower
    than `simplifyBelowPixels` device pixels are drawn as their stroke's bounding rectangle; 0 draws
    every curve. Each note is its own fill, so notes that overlap add up as they always have. */
void paintLinkMiniRoll (juce::Graphics& g, const std::vector<NoteData>& notes, juce::Rectangle<float> box,
                        juce::Colour colour, float minimumStroke, float simplifyBelowPixels = kMiniRollSimplifyBelowPixels);
