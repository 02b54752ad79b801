// Core: the tools' hints, one table for both places a tool explains itself: its toolbar button, while
// the mouse is over it, and the status bar, while nothing under the mouse has a hint of its own.
#pragma once

#include "model/PianoRollTool.h"

#include <juce_core/juce_core.h>

/** Where a tool's hint is shown; the two places word some tools differently. */
enum class ToolHintPlace
{
    toolButton,
    statusBar
};

/** What the hints read besides the tool and the keys: the Stamp tool's chord and the Perform take. */
struct ToolHintState
{
    int chordFamily = 0;             // a ChordFamily
    juce::String chordName;
    bool pitchPainting = false;
    int performTarget = 0;           // what the wheel records: 0 none, 1 pressure, 2 slide, 3 pan
    double performValue = 0.0;       // 0..1
};

juce::String toolHint (PianoRollTool tool, ToolHintPlace place, const ToolHintState& state);
