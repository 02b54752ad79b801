// Mouse handling: the drag of the Brush tool's floating settings panel (its header moves it, its
// "Simplify" slider follows the mouse). The press installs the step that follows the mouse, since
// it knows which control it grabbed; the roll's drag calls it and its release ends it.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace BrushPanelDrag
{
/** One drag step at a mouse position; false hands the step on to the rest of the drag. */
using Step = std::function<bool (juce::Point<float>)>;

/** Installs the drag step of the press that grabbed the panel (replacing any earlier one). */
void begin (juce::Component& roll, Step step);

/** Runs the installed step; false when no panel drag runs or the step declines it. */
bool follow (juce::Component& roll, juce::Point<float> mouse);

/** Forgets the step; returns true when one was installed. */
bool end (juce::Component& roll);

/** The Simplify value at x on the slider: 0.05 at its left edge, 1.0 at its right. */
float simplifyAt (const juce::Rectangle<float>& slider, float x);
} // namespace BrushPanelDrag
