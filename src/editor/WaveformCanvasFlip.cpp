// WaveformCanvas: mirroring the curve in time.
#include "editor/WaveformCanvas.h"

void WaveformCanvas::flipHorizontal()
{
    auto mirrored = points;
    for (auto& p : mirrored)
    {
        p.time = 1.0 - p.time;
        const double inX = p.handleInX, inY = p.handleInY;
        p.handleInX = -p.handleOutX;
        p.handleInY = p.handleOutY;
        p.handleOutX = -inX;
        p.handleOutY = inY;
    }
    setPoints (std::move (mirrored));
}
