// One LFO's settings laid over a run of a pitch curve's points.
#include "modulation/LfoRunSpan.h"

#include "model/CurveEvaluation.h"
#include "modulation/LfoRendering.h"

// Copies the settings, pins both ends to the two chosen points, and renders last because the
// renderer reads those ends.
LfoSpan lfoSpanOverRun (const LfoSpan& settings, const std::vector<PitchPoint>& points, int first, int last)
{
    LfoSpan span = settings;
    span.t0 = points[static_cast<size_t> (first)].time;
    span.t1 = points[static_cast<size_t> (last)].time;
    span.startValue = points[static_cast<size_t> (first)].value;
    span.endValue = points[static_cast<size_t> (last)].value;
    span.ai0 = first;
    span.ai1 = last;
    // The lambda holds points by reference, so it must not outlive this call.
    span.renderedPoints = renderLfoToPoints (span, [&points] (double x) { return pitchCurveValueAt (points, x); });
    return span;
}
