// The roll's clipboards: copied notes, the lane and expression point clipboards and the copied
// pitch. They live as long as the roll and are never saved. Message thread only.
#pragma once

#include "model/NoteData.h"

#include <vector>

class PianoRollEditor;

struct RollClipboards
{
    explicit RollClipboards (PianoRollEditor& owner) : roll (owner) {}

    PianoRollEditor& roll;

    std::vector<NoteData> noteClipboard;          // starts relative to the copy origin
    std::vector<PitchPoint> laneClipboard;        // times 0..1 over the copied range
    int laneClipboardLaneId = -1;             // -1: copied from an expression curve
    double laneClipboardSpan = 0.0;
    std::vector<PitchPoint> expressionClipboard;  // times 0..1 over the copied range
    int expressionClipboardKind = 0;              // 1 pressure, 2 slide, 3 pan, 4 controller lane
    double expressionClipboardSpan = 0.0;
    double copiedPitch = -1.0;                    // "Copy Pitch"; negative: nothing copied
};
