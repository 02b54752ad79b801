// The LFO pitch frame: every LFO is edited and rendered in semitones. Expression and lane values
// (0..1) enter it as v x 12 - 6, so a depth of 6 sweeps their whole range, and leave it clamped
// back into 0..1 with handle heights divided by 12. Lane spans also run over 0..1 of their stretch.
#pragma once

#include "model/NoteData.h"
#include "modulation/LfoRendering.h"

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

/** A 0..1 span's settings as a pitch-frame span over [t0, t1], without anchors or rendered points. */
template <typename Span>
LfoSpan framedSpan (const Span& span, double t0, double t1)
{
    LfoSpan framed;
    framed.t0 = t0;
    framed.t1 = t1;
    framed.startValue = toLfoFrame (span.startValue);
    framed.endValue = toLfoFrame (span.endValue);
    framed.cycles = span.cycles;
    framed.depth = span.depth;
    framed.tiedEndpoints = span.tiedEndpoints;
    framed.perpMode = span.perpMode;
    framed.shape = span.shape;
    framed.depthEnv = span.depthEnv;
    framed.speedEnv = span.speedEnv;
    return framed;
}

/** A 0..1 span rendered anew over [t0, t1] on a base function in the pitch frame, mapped back to
    0..1 values (and, for a lane stretch [tA, tB], to beats). */
template <typename Span>
std::vector<PitchPoint> renderInFrame (const Span& span, double t0, double t1, const LfoBaseCurve& base,
                                       bool laneTimes = false, double tA = 0.0, double tB = 1.0)
{
    return fromLfoFrame (renderLfoToPoints (framedSpan (span, t0, t1), base), laneTimes, tA, tB);
}
