// The LFO pitch frame's way back to expression and lane values.
#include "modulation/LfoValueFrame.h"

#include <algorithm>

// Undoes the frame mapping point by point; values are shifted, scaled and clamped, while handle
// heights, being offsets, are only scaled.
std::vector<PitchPoint> fromLfoFrame (const std::vector<PitchPoint>& rendered, bool laneTimes, double tA, double tB)
{
    std::vector<PitchPoint> points;
    points.reserve (rendered.size());
    const double width = tB - tA;
    for (const auto& r : rendered)
    {
        PitchPoint p = r;
        // A rendered 3 gives (3 + 6) / 12 = 0.75; a rendered 9 gives 1.25 and is held at 1.
        p.value = std::clamp ((r.value + kLfoFrameOffset) / kLfoFrameScale, 0.0, 1.0);
        p.handleInY = r.handleInY / kLfoFrameScale;
        p.handleOutY = r.handleOutY / kLfoFrameScale;
        if (laneTimes)
        {
            p.time = tA + r.time * width;
            p.handleInX = r.handleInX * width;
            p.handleOutX = r.handleOutX * width;
        }
        p.origin = false;
        points.push_back (p);
    }
    return points;
}
