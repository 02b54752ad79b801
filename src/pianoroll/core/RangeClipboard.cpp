// Edge values of copied lane and expression ranges.
#include "pianoroll/core/RangeClipboard.h"

#include "model/CurveEvaluation.h"

#include <cmath>

// Edge values for copied ranges: a lane is read by straight interpolation, an expression curve by
// reusing or evaluating a point; the lane's points must be in time order.
double laneValueAtBeat (const std::vector<PitchPoint>& points, double beat) noexcept
{
    if (points.empty())
        return 0.5;

    if (beat <= points.front().time)
        return points.front().value;

    if (beat >= points.back().time)
        return points.back().value;

    for (size_t i = 1; i < points.size(); ++i)
    {
        const auto& a = points[i - 1];
        const auto& b = points[i];

        // Strict, so a beat exactly on an inner point moves on to the next segment: of several
        // inner points sharing a time, the last one's value counts.
        if (beat < b.time)
        {
            if (b.time - a.time <= 0.0)
                return a.value;
            // Points (0, 0.2) and (2, 0.8) at beat 0.5 give 0.2 + 0.6 * 0.5 / 2 = 0.35.
            return a.value + (b.value - a.value) * (beat - a.time) / (b.time - a.time);
        }
    }

    return points.back().value;
}

PitchPoint boundaryPointAt (const std::vector<PitchPoint>& curve, double time, double newTime, double inverseSpan) noexcept
{
    for (const auto& p : curve)
        if (std::abs (p.time - time) <= 1e-6)
        {
            auto copy = p;
            copy.time = newTime;
            // Only x shrinks with the time axis: at inverseSpan 0.25 an offset of 2 becomes 0.5,
            // while the handles' other fields stay as copied.
            copy.handleInX *= inverseSpan;
            copy.handleOutX *= inverseSpan;
            return copy;
        }

    return PitchPoint (newTime, expressionCurveValueAt (curve, time));
}
