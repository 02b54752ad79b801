// The groove playback applies: the swing and timing feel the roll hands to the note store.
#pragma once

#include <cstdint>

struct PlaybackGroove
{
    float swing = 0.0f;
    float tighten = 0.0f;
    std::int32_t stepsPerBeat = 4;
    bool active = false;
};
