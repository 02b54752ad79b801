// The roll's playback settings (the marker, following, reveal, the loop and the trigger mode),
// mirrored into the plug-in state under the keys in quotes, and the loop marker's painting state.
// Message thread only.
#pragma once

#include "model/PianoRollTool.h"
#include "processor/LoopRegion.h"

struct RollPlaybackState
{
    double playheadMarkerBeat = 0.0;              // "uiMarker"
    int followMode = followOff;                   // "uiFollow"
    bool revealOn = false;                        // "uiReveal"
    bool spaceBarToDaw = false;                  // "spaceBarDAW"
    int playbackMode = 0;                         // "playbackMode": 0 auto, 1 trigger
    int triggerNote = -1;                         // "triggerNote", -1 any key

    double loopStartBar = 1.0;                    // "loopStartBar"
    double loopEndBeat = -1.0;                    // "loopEndBeat", -1 unset
    bool loopEndManual = false;                   // "loopEndManual"
    bool loopMarkerGhosted = true;                // "loopMarkerGhosted"
    double loopWrapStart = 0.0;                   // "loopWrapStart"
    double loopCount = 0.0;                       // "loopCount"; 0 or less: endless
    LoopRegion loopRegion;                        // the ruler's loop region
    bool loopMarkerHovered = false;
};
