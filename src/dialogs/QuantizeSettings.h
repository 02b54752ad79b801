// The options of one quantize pass: a plain record copied by value.
#pragma once

#include <cstdint>

struct QuantizeSettings
{
    bool quantizeTiming = true;
    std::int32_t startDivision = 4;     // grid steps per beat
    bool autoStart = true;
    std::int32_t endDivision = 4;
    bool autoEnd = true;
    std::int32_t tupletMode = 0;        // 0 straight, 1 triplet, 2 per note (straight favoured)
    float startStrength = 0.8f;
    float endStrength = 0.0f;
    bool anchorEnd = false;
    bool anchorMiddle = false;
    float window = 1.0f;                // multiple of half a grid cell
    bool keepChordsTogether = true;
    bool useArrival = true;
    float swing = 0.0f;
    bool humanize = false;
    float humanizeDriftMs = 12.0f;
    float humanizeJitterMs = 5.0f;
    float humanizeVelocity = 0.0f;
};
