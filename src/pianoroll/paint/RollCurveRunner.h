// The curve runner's state: its switch (Ctrl+Shift+R) and the figure's frames, plain and tinted
// in the note colour they were last tinted with.
#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

class PianoRollEditor;

struct RollCurveRunner
{
    explicit RollCurveRunner (PianoRollEditor& owner) : roll (owner) {}

    PianoRollEditor& roll;

    bool curveRunnerEnabled = false;              // Ctrl+Shift+R
    std::vector<juce::Image> runnerFrames, tintedRunnerFrames;
    juce::uint32 runnerTintColour = 0;
};
