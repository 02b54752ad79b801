// The roll's kept renders that only the painters read: the background layer's image with the keys
// that say what it holds, the grid composed of it and the note layer, and the rasterised pitch
// point markers. Message thread only.
#pragma once

#include <juce_graphics/juce_graphics.h>

#include "pianoroll/paint/RollGridComposite.h"

#include <cstdint>
#include <map>

struct RollPaintCaches
{
    juce::Image backgroundCache;                  // null until the first cached render
    std::uint64_t backgroundCacheImageKey = 0;    // 0: the image holds no render
    std::uint64_t lastBackgroundKey = 0;          // the key seen by the previous paint
    RollGridComposite grid;
    std::map<std::uint64_t, juce::Image> pointMarkerSprites;   // rasterised point markers by look and phase
};
