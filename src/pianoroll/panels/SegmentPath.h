// Side panels: the shape of one segment of a segmented control or tab strip, and the hint lines of
// the Help panel's tabs.
#pragma once

#include <juce_graphics/juce_graphics.h>

/** One segment of a strip: the first has a rounded top-left corner (radius) and a bottom-left corner
    cut diagonally by `cut`; the last a cut top-right and a rounded bottom-right corner; every other
    segment (and one that is neither) is the plain rectangle. */
juce::Path makeSegmentPath (juce::Rectangle<float> r, float radius, float cut, bool isFirst, bool isLast);

namespace HelpHints
{
constexpr int numTabs = 7;
constexpr int slotsPerTab = 9;

/** "Notes", "Curves", "Select", "Navigate", "Synth", "More", "Trackpad"; empty outside 0..6. */
juce::String tabName (int tab);

/** The tab's lines as they read now: keys from the shortcut registry, the right-click line after
    the right-click mode; stops at the first empty slot. Empty outside 0..6. */
juce::StringArray linesOf (int tab);
} // namespace HelpHints
