// The overlays paint draws itself over the grid: the guide lines through the mouse and the hold ring
// (or held segment) that a press held on a pitch curve grows. The mouse code sets them, paint reads
// them. Message thread only.
#pragma once

#include <juce_core/juce_core.h>

class PianoRollEditor;

struct RollPaintOverlays
{
    explicit RollPaintOverlays (PianoRollEditor& owner) : roll (owner) {}

    PianoRollEditor& roll;

    // Overlays drawn by paint itself.
    bool snapGuideVisible = false;
    float snapGuideX = 0.0f, snapGuideY = 0.0f;
    bool holdRingActive = false;
    bool holdSegmentActive = false;
    int holdNoteId = -1;
    int holdPointA = -1, holdPointB = -1;
    float holdX = 0.0f, holdY = 0.0f;
    juce::uint32 holdStartMs = 0;
};
