// The scan panel's typed audio offset.
#pragma once

#include <juce_core/juce_core.h>

/** A typed audio offset in beats: text that is no finite number gives 0, the rest is kept within
    100,000 beats either way. */
double readAudioOffsetBeats (const juce::String& text);
