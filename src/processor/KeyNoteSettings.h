// Per-key settings of the roll's key column (custom name, auto-colour, colour), kept by the
// processor in a map keyed by MIDI note so that they live in the project's state.
#pragma once

#include <juce_core/juce_core.h>

struct KeyNoteSettings
{
    static constexpr juce::uint32 kDefaultColour = 0xFF22C55E;

    juce::String customName;          // empty: the key's default label
    bool autoColour = false;          // the key's notes take `colour` only while this is set
    juce::uint32 colour = kDefaultColour;
};
