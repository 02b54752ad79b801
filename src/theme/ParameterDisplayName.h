#pragma once

#include <juce_core/juce_core.h>

class GlimmerodeAudioProcessor;

/** The label of host parameter index (0..127): the name given with its mapping, "Param " and the
    index plus one when that name is empty, and the empty text when the parameter is unmapped or
    the index is out of range. Message thread. */
juce::String parameterDisplayName (const GlimmerodeAudioProcessor& processor, int index);
