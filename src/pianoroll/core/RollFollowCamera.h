// Follow and camera: the note the view follows, the camera path the view rides along, and the
// view the roll returns to when following ends. Message thread only.
#pragma once

#include "pianoroll/core/PianoRollEditor.h"

#include <vector>

struct RollFollowCamera
{
    explicit RollFollowCamera (PianoRollEditor& owner) : roll (owner) {}

    PianoRollEditor& roll;

    int followNoteId = -1;
    std::vector<PitchPoint> cameraPath;           // time = beat, value = rows added to key 55
    float followScrollBeat = 0.0f;
    float followScrollKey = PianoRollView::kDefaultScrollKey;
    bool followRestored = true;
};
