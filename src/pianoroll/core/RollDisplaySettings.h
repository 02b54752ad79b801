// How the roll draws notes, points and the playhead, mirrored into the plug-in state under the
// keys in quotes, and the display switches that are not saved. Message thread only.
#pragma once

#include <juce_graphics/juce_graphics.h>

struct RollDisplaySettings
{
    float noteWidthFactor = 0.35f;                // "noteWidthFactor"
    float pitchPointSize = 10.0f;                 // "pitchPointSize", px
    juce::Colour playheadColour { 0xFFFBBF24 };   // "playheadColor"
    float playheadOpacity = 1.0f;                 // "playheadOpacity"
    float playheadThickness = 2.0f;               // "playheadThickness", px
    bool cleanView = false;                       // "uiClean"
    bool flatBackground = false;                  // black-key rows shaded like white-key rows
    bool pitchPointsHidden = false;               // Shift+P hides the point markers
};
