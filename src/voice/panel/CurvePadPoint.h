// One control point of a response curve: where it sits (input x, output y, both 0..1) and the bend
// of the segment that starts at it (-1..1, 0 straight). The editor keeps lists of them for the
// voice settings' curve pads, and voice presets store them as "Pt" elements.
#pragma once

#include <vector>

struct CurvePadPoint
{
    float x = 0.0f;
    float y = 0.0f;
    float bend = 0.0f;
};

using CurvePadPoints = std::vector<CurvePadPoint>;
