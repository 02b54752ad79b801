// The two sections of a plug-in state document that a sketch can be opened by: the notes side
// (notes, lanes, cues, loop, groove, trigger settings and routes) and the sound side (hosted
// instrument, effects, parameter mappings, built-in instruments and output settings).
#pragma once

#include <juce_core/juce_core.h>

namespace StateSections
{
    bool isNotesAttribute (const juce::String& key);
    bool isSoundAttribute (const juce::String& key);
    bool isNotesElement (const juce::String& tag);
    bool isSoundElement (const juce::String& tag);
}
