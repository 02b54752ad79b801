// The live voice trace: the voice marker beside the keys and the frames of the take being sung,
// which its painter draws over the grid. Message thread only.
#pragma once

#include "pianoroll/core/PianoRollEditor.h"

#include <vector>

struct RollVoiceTrace
{
    explicit RollVoiceTrace (PianoRollEditor& owner) : roll (owner) {}

    PianoRollEditor& roll;

    float voiceHeldPitch = -1.0f;                 // smoothed voice pitch, -1 none
    float voiceLivePitch = -1.0f;
    bool liveTraceOn = true;                      // the voice option "Live trace"
    std::vector<VoiceTracePoint> voiceTrace;      // the take being sung, at most kMaxVoiceTracePoints
    int voiceRouteKind = -1;                      // what the frames' routed value holds, -1 none
};
