// What trigger modulation routes hand to the playback engine for one block: per-group and global
// offsets and overrides, and the controller values that global controller routes send. Rebuilt from
// scratch on the audio thread before every rendered block; neutral records change nothing.
#pragma once

#include <cstdint>

struct RouteModulation
{
    float pitchOffset = 0.0f;       // semitones
    float pressureOffset = 0.0f;    // 7-bit units
    float slideOffset = 0.0f;       // 7-bit units
    bool pressureOverride = false;
    float pressureValue = 0.0f;     // 7-bit units
    bool slideOverride = false;
    float slideValue = 0.0f;
    bool velocityOverride = false;
    float velocityValue = 0.0f;
    float velocityOffset = 0.0f;
};

struct RouteCcOutput
{
    bool active = false;
    std::int32_t controller = 1;
    std::int32_t value = 0;         // 0..127
    bool absolute = false;
    std::int32_t rest = 0;          // 0..127: the value that sends 64 in relative mode
};
