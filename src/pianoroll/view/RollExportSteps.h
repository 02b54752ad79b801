// The Export panel's input (PianoRollExportPanel.cpp): the panel is painted over the roll's
// content and takes the roll's input while open; its handlers answer true when the event ended at it.
#pragma once

#include "pianoroll/core/RollSteps.h"

#include <utility>
#include <vector>

struct RollExportSteps : RollSteps
{
    using RollSteps::RollSteps;

    /** The chosen format, or the output mode's (MPE MIDI in MPE mode) while none is chosen. */
    int getEffectiveExportFormat() const noexcept;
    /** The panel's controls as drawn for its current tab, by name, in roll pixels. */
    std::vector<std::pair<juce::String, juce::Rectangle<float>>> exportPanelControls() const;
    bool exportPanelMouseDown (const juce::MouseEvent& event);
    bool exportPanelMouseMove (const juce::MouseEvent& event);
    bool exportPanelMouseDrag (const juce::MouseEvent& event);
    bool exportPanelMouseUp (const juce::MouseEvent& event);
    /** Escape closes the open panel; Ctrl+S opens it on its Sketch tab. */
    bool exportPanelKeyPressed (const juce::KeyPress& key);
};
