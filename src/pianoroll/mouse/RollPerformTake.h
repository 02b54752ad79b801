// The Perform tool's state: its settings panel and the take a press starts (the trail of samples,
// whether it records or only plays, the expression it steers). Message thread only.
#pragma once

#include "pianoroll/core/PianoRollTypes.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <climits>
#include <vector>

struct RollPerformTake
{
    explicit RollPerformTake (PianoRollEditor& owner) : roll (owner) {}

    PianoRollEditor& roll;

    bool performPanelOpen = false;
    PerformPanelBounds performPanelBounds;
    static constexpr int kPitchStrengthSlider = 0, kExpressionStrengthSlider = 1;
    int recordSimplifySliderDragged2 = -1;        // the strength slider a press took; -1 none
    std::vector<PitchPaintPoint> pitchPaintTrail;
    double performExpressionValue = 0.5;
    bool pitchPainting = false;                // a take records while the transport plays
    bool performNoteHeld = false;                 // the mouse plays without recording
    bool pitchPaintRequested = false;             // the timer starts live pitch painting on its next tick
    int performHoverRow = INT_MIN;                // row the Perform tool highlights; INT_MIN none
    juce::Point<int> performHoverPos { INT_MIN, INT_MIN };   // where its popup shows; INT_MIN none
    int performExpressionTarget = 0;              // 0 none, 1 pressure, 2 slide, 3 pan
};
