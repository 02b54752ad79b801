// Re-normalising a note's curves when its start or length changes, so that what lies under the
// curves stays at the same beats. Used by the store's timing edits while it holds its mutex.
#pragma once

#include "model/NoteData.h"

#include <algorithm>
#include <vector>

/** t' = clamp((t - offset) * scale, 0, 1) on normalised note times; horizontal handle offsets are
    multiplied by scale (the curve's time unit shrinks or grows by that factor). Points that fall
    outside the note pile up at 0 or 1 in their old order. */
struct NoteTimeMap
{
    double offset = 0.0;
    double scale = 1.0;

    double operator() (double t) const noexcept { return std::clamp ((t - offset) * scale, 0.0, 1.0); }

    void apply (PitchPoint& p) const noexcept
    {
        p.time = (*this) (p.time);
        p.handleInX *= scale;
        p.handleOutX *= scale;
    }

    void apply (std::vector<PitchPoint>& points) const noexcept
    {
        for (auto& p : points)
            apply (p);
    }

    /** The span's ends and rendered points; its shape and envelopes are relative to it and stay. */
    template <typename Span>
    void applyToSpan (Span& span) const noexcept
    {
        span.t0 = (*this) (span.t0);
        span.t1 = (*this) (span.t1);
        apply (span.renderedPoints);
    }
};
