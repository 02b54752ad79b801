// WaveformCanvas: mirroring the curve in time.
#include "editor/WaveformCanvas.h"

#include "model/PitchPointMirror.h"

#include <algorithm>

// Works on a copy, so the live list changes only once, in setPoints, which takes the sorted result
// as it stands.
void WaveformCanvas::flipHorizontal()
{
    auto mirrored = points;
    for (auto& p : mirrored)
        mirrorPointInTime (p);
    std::stable_sort (mirrored.begin(), mirrored.end(),
                      [] (const PitchPoint& a, const PitchPoint& b) { return a.time < b.time; });
    setPoints (std::move (mirrored));
}
