// Mouse handling: where an LFO region's label, badge and depth curve lie on screen and which
// region, badge, depth curve or base-curve segment lies under the mouse. Read-only; the LFO painters
// place what they draw with the same functions.
#include "pianoroll/core/PianoRollEditor.h"
#include "pianoroll/mouse/RollMouseHandlers.h"

#include "model/CurveEvaluation.h"
#include "pianoroll/core/CanvasMath.h"
#include "pianoroll/mouse/RollGesture.h"
#include "pianoroll/mouse/RollLfoOverlay.h"

#include <algorithm>
#include <cmath>
#include "pianoroll/mouse/RollLfoGeometry.h"
#include "pianoroll/core/RollCoordinateSteps.h"
#include "pianoroll/core/RollNoteQueries.h"

namespace
{
// Distances in these constants are pixels, except the sample counts, the zoom floor, the two
// slacks, which are fractions of the note's width, and kBaseRowsReach, which counts key rows.
constexpr float kLabelLift = 18.0f;
constexpr float kEdgeInset = 16.0f, kEdgeReach = 24.0f;
constexpr float kBadgeHeight = 30.0f;
constexpr float kSpeedBarGap = 4.0f, kBadgeMinLift = 8.0f, kBadgeMinHeight = 26.0f;
constexpr float kMinRegionZoom = 8.0f;
constexpr float kBadgeReachX = 7.0f, kBadgeReachY = 5.0f;
constexpr float kDepthCurveReachX = 4.0f, kDepthCurveReachY = 7.0f;
constexpr float kBandMargin = 4.0f;
constexpr float kRegionReachX = 4.0f, kRegionReachY = 7.0f;
constexpr int kDepthTopSamples = 48;
constexpr float kMinSpanPixels = 0.001f;
// Keeps a segment that only touches a span's end from counting as overlapped when floating-point
// times differ by a hair.
constexpr double kSegmentOverlapSlack = 1.0e-9;
constexpr float kBaseSegmentReach = 12.0f;
// Search starts from this squared distance and accepts only smaller ones, so a segment 12 pixels
// away or more is never picked.
constexpr float kBaseSegmentBestSquared = kBaseSegmentReach * kBaseSegmentReach;
constexpr double kBaseSpanSlack = 0.01;
constexpr float kBaseRowsReach = 6.0f;
constexpr float kBaseSegmentPixelsPerSample = 8.0f;
constexpr int kMinBaseSegmentSamples = 6, kMaxBaseSegmentSamples = 1 << 16;

// Turns any index, including -1, into a pointer or nullptr. The pointer refers into note.lfoSpans,
// so it must not be kept across a change to that vector.
const LfoSpan* spanAt (const NoteData& note, int spanIndex)
{
    return spanIndex >= 0 && spanIndex < static_cast<int> (note.lfoSpans.size()) ? &note.lfoSpans[(size_t) spanIndex] : nullptr;
}

/** The depth curve's y at fraction u of the span, before any lift. */
float depthCurveAt (const NoteData& note, const LfoSpan& span, float rowCentre, float kh, double u)
{
    // The envelope runs on span time (0 to 1), while the pitch curve runs on note time, hence the
    // mapping on the next line: with t0 = 0.25 and t1 = 0.75, u = 0.5 reads the pitch at 0.5.
    const double envelope = std::clamp (evaluateCurveHeld (span.depthEnv, u), 0.0, 1.0);
    const double base = pitchCurveValueAt (note.pitchPoints, span.t0 + (span.t1 - span.t0) * u);
    // Values are in key rows and y grows downwards, so a higher value is subtracted. With kh = 20,
    // envelope 0.5, depth 2 and base 1, the curve lies 40 pixels above the row centre.
    return rowCentre - kh * static_cast<float> (envelope * span.depth + base);
}

/** How far the depth curve is lifted so that its highest sample meets the badge y (never lowered). */
float depthCurveLift (const NoteData& note, const LfoSpan& span, float rowCentre, float kh, float badgeY)
{
    // The highest point on screen is the smallest y, searched over 49 evenly spaced samples
    // including both ends.
    float top = depthCurveAt (note, span, rowCentre, kh, 0.0);
    for (int k = 1; k <= kDepthTopSamples; ++k)
        top = std::min (top, depthCurveAt (note, span, rowCentre, kh, static_cast<double> (k) / kDepthTopSamples));
    // The result is zero or negative and is added to y. If the top is at 100 and the badge at 80,
    // the curve moves by -20; with the badge at 120 it stays where it is.
    return std::min (badgeY - top, 0.0f);
}
} // namespace

//==================================================================================================
bool RollLfoGeometry::getLfoRegionLabelAnchor (const NoteData& note, int spanIndex, float& x, float& y, double& time) const
{
    const auto* span = spanAt (note, spanIndex);
    // A span without rendered points has no anchor, and therefore no extent and no badge, since
    // both are built on this method.
    if (span == nullptr || span->renderedPoints.empty())
        return false;

    const auto geo = RollNoteQueries { roll }.getNoteGeometry (note);
    const PitchPoint* highest = nullptr;
    float highestY = 0.0f;

    for (const auto& p : span->renderedPoints)
    {
        const float py = geo.rowCentre - static_cast<float> (p.value) * geo.keyHeight;
        // The strict comparison keeps the earliest point when several share the highest value.
        if (highest == nullptr || py < highestY)
        {
            highest = &p;
            highestY = py;
        }
    }

    // Rendered point times are fractions of the whole note, not of the span, so they scale with
    // the note's width directly.
    x = geo.x + geo.width * static_cast<float> (highest->time);
    y = highestY - kLabelLift;
    time = highest->time;

    // Holds the label beside the key column while enough of the region is still visible. With a 60
    // pixel column, x is raised to 76 only if the region ends beyond 84; otherwise the label
    // scrolls away with it. The returned time remains that of the highest point.
    const float leftLimit = static_cast<float> (roll.viewModel.keyColumnWidth) + kEdgeInset;
    if (x < leftLimit && geo.x + geo.width * static_cast<float> (span->t1) > static_cast<float> (roll.viewModel.keyColumnWidth) + kEdgeReach)
        x = leftLimit;

    return true;
}

bool RollLfoGeometry::getLfoRegionExtent (const NoteData& note, int spanIndex, float& x0, float& x1, float& badgeY) const
{
    float ax, ay;
    double at;
    // Only the label's y is used further down. This call also proves the index valid, which is why
    // the span can be indexed without another check.
    if (! getLfoRegionLabelAnchor (note, spanIndex, ax, ay, at))
        return false;

    const auto& span = note.lfoSpans[(size_t) spanIndex];
    const auto geo = RollNoteQueries { roll }.getNoteGeometry (note);
    x0 = geo.x + geo.width * static_cast<float> (span.t0);
    x1 = geo.x + geo.width * static_cast<float> (span.t1);

    // A badge y recorded in the overlay for this note and span takes precedence over the one
    // derived from the label.
    if (const auto recorded = roll.lfoOverlay->findBadgeY ({ note.id, spanIndex }))
    {
        badgeY = *recorded;
    }
    else
    {
        // A negative line width on the note means it has none of its own, so the display setting
        // applies. The width is a share of the key height: at 20 pixels and 0.5, the badge goes 5
        // pixels above the label's y.
        const float lineWidth = note.lineWidth >= 0.0f ? note.lineWidth : roll.displaySettings.noteWidthFactor;
        badgeY = ay - geo.keyHeight * lineWidth / 2.0f;
    }

    return true;
}

bool RollLfoGeometry::getLfoBadgePosition (const NoteData& note, int spanIndex, float& x, float& top, float& bottom) const
{
    float x0, x1, badgeY;
    if (! getLfoRegionExtent (note, spanIndex, x0, x1, badgeY))
        return false;

    const float left = static_cast<float> (roll.viewModel.keyColumnWidth) + kEdgeInset;
    const float right = static_cast<float> (roll.getWidth()) - kEdgeInset;
    // Regions wholly outside the inset view get no badge. One that is partly visible keeps its
    // badge, pushed inside the view by the clamp below.
    if (x1 < left || x0 > right)
        return false;

    // A roll narrower than the two insets would cross the bounds: the badge then sits between them.
    x = nonInvertingClamp ((x0 + x1) / 2.0f, left, right);

    // Read at the clamped x, so the badge keeps standing on the depth curve when it is held at an
    // edge.
    const float y = getLfoDepthCurveY (note, spanIndex, x);
    top = y - kBadgeHeight;
    bottom = y;

    // Moves the badge out from under the speed bar. With the bar's bottom at 100 and y = 120, the
    // top goes from 90 to 104 and the bottom to 130. With y = 108, the top may go no lower than
    // 100, 8 pixels above the curve, and the bottom becomes 126.
    if (! roll.lfoOverlay->lfoSpeedBarBounds.isEmpty() && top < roll.lfoOverlay->lfoSpeedBarBounds.getBottom() + kSpeedBarGap)
    {
        top = std::min (roll.lfoOverlay->lfoSpeedBarBounds.getBottom() + kSpeedBarGap, y - kBadgeMinLift);
        bottom = std::max (top + kBadgeMinHeight, y);
    }

    return true;
}

// Returns 0 when the region has no extent, which can't be told from a real y. Callers therefore
// check getLfoRegionExtent, directly or through their own call, before relying on the result.
float RollLfoGeometry::getLfoDepthCurveY (const NoteData& note, int spanIndex, float x) const
{
    float x0, x1, badgeY;
    if (! getLfoRegionExtent (note, spanIndex, x0, x1, badgeY))
        return 0.0f;

    const auto& span = note.lfoSpans[(size_t) spanIndex];
    // Without an envelope the curve is a flat line at the badge y. The width test also keeps the
    // division below away from zero.
    if (span.depthEnv.empty() || x1 <= x0 + kMinSpanPixels)
        return badgeY;

    const auto geo = RollNoteQueries { roll }.getNoteGeometry (note);
    // An x outside the region takes the value at the nearer end, which lets the hit test reach a
    // few pixels past both ends.
    const double u = std::clamp (static_cast<double> ((x - x0) / (x1 - x0)), 0.0, 1.0);
    return depthCurveAt (note, span, geo.rowCentre, geo.keyHeight, u)
           + depthCurveLift (note, span, geo.rowCentre, geo.keyHeight, badgeY);
}

// Here pointIndex counts the depth envelope's points, not the note's pitch points.
bool RollLfoGeometry::getSegmentPointScreenPos (const NoteData& note, int spanIndex, int pointIndex, float& x, float& y) const
{
    const auto* span = spanAt (note, spanIndex);
    if (span == nullptr || pointIndex < 0 || pointIndex >= static_cast<int> (span->depthEnv.size()))
        return false;

    const auto geo = RollNoteQueries { roll }.getNoteGeometry (note);
    const auto& point = span->depthEnv[(size_t) pointIndex];
    const double c = span->t0 + (span->t1 - span->t0) * std::clamp (point.time, 0.0, 1.0);
    x = geo.x + geo.width * static_cast<float> (c);
    // Same formula as depthCurveAt, but with the point's own value in place of the evaluated
    // envelope; keep the two in step, or the handles will leave the curve.
    y = geo.rowCentre
        - geo.keyHeight * static_cast<float> (std::clamp (point.value, 0.0, 1.0) * span->depth + pitchCurveValueAt (note.pitchPoints, c));

    // The same lift as the drawn curve gets. If the region has no extent, the unlifted position is
    // still returned as valid.
    float x0, x1, badgeY;
    if (getLfoRegionExtent (note, spanIndex, x0, x1, badgeY))
        y += depthCurveLift (note, *span, geo.rowCentre, geo.keyHeight, badgeY);

    return true;
}

// A region is shown while it is active or being dragged, or when at least one pitch segment
// beneath it is selected.
bool RollLfoGeometry::isLfoRegionShown (const NoteData& note, int spanIndex) const
{
    const auto* span = spanAt (note, spanIndex);
    if (span == nullptr)
        return false;

    const std::pair<int, int> key { note.id, spanIndex };
    if (key == roll.gesture->activeLfoSpan || key == roll.gesture->draggedLfoSpan)
        return true;

    if (roll.noteSelection.selectedSegments.empty())
        return false;

    int first = -1, end = -1;
    const auto& points = note.pitchPoints;

    // When both indices are set and in order, they give the segments directly as a half-open
    // range, with ai1 excluded. Otherwise the range is found by comparing times.
    if (span->ai0 >= 0 && span->ai1 >= 0 && span->ai0 < span->ai1)
    {
        first = span->ai0;
        end = span->ai1;
    }
    else
    {
        for (size_t s = 0; s + 1 < points.size(); ++s)
        {
            // With points at 0, 0.25, 0.5 and 1 and a span from 0.25 to 0.5, only segment 1
            // passes, giving first = 1 and end = 2. Its neighbours merely touch the span and are
            // left out.
            if (span->t0 + kSegmentOverlapSlack < points[s + 1].time && points[s].time < span->t1 - kSegmentOverlapSlack)
            {
                if (first < 0)
                    first = static_cast<int> (s);
                end = static_cast<int> (s) + 1;
            }
        }

        if (first < 0)
            return false;
    }

    for (int s = first; s < end; ++s)
        if (roll.noteSelection.selectedSegments.count ({ note.id, s }) != 0)
            return true;

    return false;
}

// Returns note id and span index, or { -1, -1 } for no hit or when zoomed out too far. The active
// span is tried first and needs no selection; other notes offer their badges only while selected.
std::pair<int, int> RollMouseHandlers::hitTestLfoBadge (float x, float y) const
{
    if (RollCoordinateSteps { roll }.getPixelsPerBeat() < kMinRegionZoom)
        return { -1, -1 };

    const auto badgeHit = [&] (const NoteData& note, int spanIndex)
    {
        float bx, top, bottom;
        // The position must be fetched first in this chain, since bx, top and bottom are unset if
        // it fails.
        return RollLfoGeometry { roll }.getLfoBadgePosition (note, spanIndex, bx, top, bottom) && std::abs (x - bx) <= kBadgeReachX
               && top - kBadgeReachY <= y && y <= bottom + kBadgeReachY;
    };

    const int activeNote = roll.gesture->activeLfoSpan.first;
    if (activeNote >= 0)
        for (const auto& note : roll.localNotes)
            if (note.id == activeNote && badgeHit (note, roll.gesture->activeLfoSpan.second))
                return roll.gesture->activeLfoSpan;

    for (const auto& note : roll.localNotes)
    {
        // The active note is skipped here, so while it has an active span, none of its other
        // badges can be hit.
        if (note.ghosted || (activeNote >= 0 && note.id == activeNote) || ! RollNoteQueries { roll }.isNoteSelected (note.id))
            continue;

        for (int i = 0; i < static_cast<int> (note.lfoSpans.size()); ++i)
            if (badgeHit (note, i))
                return { note.id, i };
    }

    return { -1, -1 };
}

std::pair<int, int> RollMouseHandlers::hitTestLfoRegion (float x, float y) const
{
    if (RollCoordinateSteps { roll }.getPixelsPerBeat() < kMinRegionZoom)
        return { -1, -1 };

    const auto regionHit = [&] (const NoteData& note, int spanIndex)
    {
        // The lookup also covers an active span index that no longer fits the note: it yields
        // nullptr and counts as a miss.
        const auto* span = spanAt (note, spanIndex);

        if (span == nullptr || note.ghosted)
            return false;

        const auto geo = RollNoteQueries { roll }.getNoteGeometry (note);

        // The width test has to stay ahead of the division below.
        if (x < geo.x + geo.width * static_cast<float> (span->t0) - kRegionReachX
            || x > geo.x + geo.width * static_cast<float> (span->t1) + kRegionReachX || geo.width <= 0.0f)
            return false;

        // Clamping to the span compares a mouse just outside it with the curve's height at the
        // nearer end.
        const double u = std::clamp (static_cast<double> ((x - geo.x) / geo.width), span->t0, span->t1);
        // Before a span has rendered points, the note's plain pitch curve stands in as the target.
        const auto& curve = span->renderedPoints.empty() ? note.pitchPoints : span->renderedPoints;
        const float curveY = geo.rowCentre - static_cast<float> (pitchCurveValueAt (curve, u)) * geo.keyHeight;
        return std::abs (y - curveY) <= kRegionReachY;
    };

    // Where regions overlap, the active one wins; otherwise the first match in note and span order
    // is taken.
    if (roll.gesture->activeLfoSpan.first >= 0)
        if (const NoteData* note = RollNoteQueries { roll }.findLocalNote (roll.gesture->activeLfoSpan.first); note != nullptr && regionHit (*note, roll.gesture->activeLfoSpan.second))
            return roll.gesture->activeLfoSpan;

    for (const auto& note : roll.localNotes)
        for (int i = 0; i < static_cast<int> (note.lfoSpans.size()); ++i)
            if (regionHit (note, i))
                return { note.id, i };

    return { -1, -1 };
}

std::pair<int, int> RollMouseHandlers::hitTestLfoDepthCurve (float x, float y) const
{
    if (RollCoordinateSteps { roll }.getPixelsPerBeat() < kMinRegionZoom)
        return { -1, -1 };

    for (const auto& note : roll.localNotes)
    {
        if (note.ghosted)
            continue;

        for (int i = 0; i < static_cast<int> (note.lfoSpans.size()); ++i)
        {
            const bool active = roll.gesture->activeLfoSpan == std::pair<int, int> { note.id, i };
            float x0, x1, badgeY;

            // Order matters: getLfoRegionExtent fills x0 and x1 before they are read, and its
            // success rules out the 0 that getLfoDepthCurveY returns on failure.
            if ((active || RollLfoGeometry { roll }.isLfoRegionShown (note, i)) && RollLfoGeometry { roll }.getLfoRegionExtent (note, i, x0, x1, badgeY)
                && x0 - kDepthCurveReachX <= x && x <= x1 + kDepthCurveReachX
                && std::abs (y - RollLfoGeometry { roll }.getLfoDepthCurveY (note, i, x)) <= kDepthCurveReachY)
                return { note.id, i };
        }
    }

    return { -1, -1 };
}

// Tests a plain rectangle around the region rather than a curve, and does so at any zoom and
// whether or not the region is shown.
std::pair<int, int> RollMouseHandlers::hitTestLfoRegionBand (float x, float y) const
{
    for (const auto& note : roll.localNotes)
    {
        const auto geo = RollNoteQueries { roll }.getNoteGeometry (note);

        for (size_t i = 0; i < note.lfoSpans.size(); ++i)
        {
            const auto& span = note.lfoSpans[i];
            if (! (geo.x + geo.width * static_cast<float> (span.t0) <= x && x <= geo.x + geo.width * static_cast<float> (span.t1)))
                continue;

            // The band is centred between the span's start and end values and reaches one depth
            // either way. With values 0 and 2, depth 1 and 20 pixel keys, it runs from 40 pixels
            // above the row centre down to it, plus the margin. Taking min and max below lets
            // depth be negative.
            const double centre = (span.startValue + span.endValue) / 2.0;
            const float a = geo.rowCentre - static_cast<float> (centre + span.depth) * geo.keyHeight;
            const float b = geo.rowCentre - static_cast<float> (centre - span.depth) * geo.keyHeight;

            if (std::min (a, b) - kBandMargin <= y && y <= std::max (a, b) + kBandMargin)
                return { note.id, static_cast<int> (i) };
        }
    }

    return { -1, -1 };
}

// Unlike the other hit tests, this one looks for the nearest candidate rather than the first, and
// the second number returned is a pitch segment index, not a span index.
std::pair<int, int> RollMouseHandlers::hitTestLfoBaseSegment (float x, float y) const
{
    std::pair<int, int> best { -1, -1 };
    float bestSquared = kBaseSegmentBestSquared;

    for (const auto& note : roll.localNotes)
    {
        const auto& points = note.pitchPoints;
        if (note.lfoSpans.empty() || points.size() < 2)
            continue;

        const auto geo = RollNoteQueries { roll }.getNoteGeometry (note);
        // Skips notes more than six rows from the mouse before any curve is sampled.
        if (std::abs (y - geo.rowCentre) > kBaseRowsReach * geo.keyHeight)
            continue;

        const auto xAt = [&] (double t) { return geo.x + geo.width * static_cast<float> (t); };

        for (const auto& span : note.lfoSpans)
        {
            if (span.renderedPoints.empty() || x < xAt (span.t0) - kBaseSegmentReach || x > xAt (span.t1) + kBaseSegmentReach)
                continue;

            for (size_t i = 0; i + 1 < points.size(); ++i)
            {
                const double ta = points[i].time, tb = points[i + 1].time;
                // Only segments under the span count, with a slack of one hundredth of the note's
                // width at each end.
                if (tb < span.t0 - kBaseSpanSlack || ta > span.t1 + kBaseSpanSlack)
                    continue;

                const float xa = xAt (ta), xb = xAt (tb);
                if (x < std::min (xa, xb) - kBaseSegmentReach || x > std::max (xa, xb) + kBaseSegmentReach)
                    continue;

                // One step per 8 pixels, but at least 6, so a 160 pixel segment gets 20 steps and
                // a 30 pixel one gets 6. The upper limit bounds the work at extreme zoom.
                const int n = std::max (kMinBaseSegmentSamples, clampedIntCast (std::abs (xb - xa) / kBaseSegmentPixelsPerSample,
                                                                                0, kMaxBaseSegmentSamples));
                for (int j = 0; j <= n; ++j)
                {
                    // Multiplying by j before dividing keeps this in double; j / n on its own
                    // would be an integer division.
                    const double t = ta + (tb - ta) * j / n;
                    const float dx = xAt (t) - x;
                    const float dy = geo.rowCentre - static_cast<float> (pitchCurveValueAt (points, t)) * geo.keyHeight - y;
                    const float squared = dx * dx + dy * dy;

                    // On equal distances the earlier segment stays chosen.
                    if (squared < bestSquared)
                    {
                        bestSquared = squared;
                        best = { note.id, static_cast<int> (i) };
                    }
                }
            }
        }
    }

    return best;
}
