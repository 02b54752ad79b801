// The LFO pitch frame: every LFO is edited and rendered in semitones. Expression and lane values
// (0..1) enter it as v x 12 - 6, so a depth of 6 sweeps their whole range, and leave it clamped
// back into 0..1 with handle heights divided by 12. Lane spans also run over 0..1 of their stretch.
#pragma once

#include "model/NoteData.h"

#include <vector>

constexpr double kLfoFrameScale = 12.0;
constexpr double kLfoFrameOffset = 6.0;

inline double toLfoFrame (double unitValue) noexcept
{
    return unitValue * kLfoFrameScale - kLfoFrameOffset;
}

/** Rendered points back from the pitch frame to 0..1 values; a lane stretch [tA, tB] also maps the
    times (and the handle widths) from 0..1 back to beats. `origin` is cleared. */
std::vector<PitchPoint> fromLfoFrame (const std::vector<PitchPoint>& rendered, bool laneTimes = false,
                                      double tA = 0.0, double tB = 1.0);
