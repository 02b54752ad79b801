// Per-key settings of the key column, edited in the Note Settings dialog.
#pragma once

#include <juce_graphics/juce_graphics.h>

struct KeyNoteSettings
{
    juce::String customName;
    bool autoColour = true;
    juce::Colour colour;
};
