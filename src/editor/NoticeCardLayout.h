// The synth-section notice card's geometry: where the card and its controls lie in an editor of a
// given size. The card's painter and its click handling share it.
#pragma once

#include "theme/PanelFit.h"

#include <juce_graphics/juce_graphics.h>

struct NoticeCardLayout
{
    juce::Rectangle<float> card, gotIt, tickBox, tickArea, divider;
    float contentX = 0.0f, contentWidth = 0.0f;
    /** How the card shows in the editor: shrunk into an editor too small for it, else as laid out. */
    PanelFit fit;
};

/** Where the notice card and its controls lie in an editor of this size, as laid out (see `fit`). */
NoticeCardLayout noticeCardLayout (float width, float height);
