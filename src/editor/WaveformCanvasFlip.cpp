// WaveformCanvas: mirroring the curve in time.
#include "editor/WaveformCanvas.h"

#include "model/PitchPointMirror.h"

void WaveformCanvas::flipHorizontal()
{
    auto mirrored = points;
    for (auto& p : mirrored)
        mirrorPointInTime (p);
    setPoints (std::move (mirrored));
}
