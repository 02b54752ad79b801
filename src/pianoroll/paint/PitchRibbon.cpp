// Painting: the pitch ribbon's geometry (envelope or smooth outline, edge bands, LFO badge tops).
#include "pianoroll/paint/PitchRibbon.h"

#include "pianoroll/core/CanvasMath.h"
#include "pianoroll/paint/NoteFill.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
constexpr float kMinThickness = 1.5f;
constexpr float kVisibleMargin = 32.0f;      // px sampled beyond the grid on each side
constexpr float kMostlyVisible = 0.98f;      // a ribbon this much on screen is sampled whole
// Guards the divisions by a length in note time throughout the build.
constexpr double kTinySpan = 1.0e-9;         // note time: a ribbon no longer than this has no length
constexpr float kMinSpanPx = 4.0f;
constexpr float kWidthSourceScale = 1.4f;    // a full width value is 1.4 line widths thick
constexpr float kThinnestFraction = 0.02f;
constexpr double kBadgeTimeSlack = 1.0e-6;
constexpr int kLargeCount = 1 << 24;

// Detail: below 8 px per LFO cycle (or per point spacing) the envelope keeps the whole swing visible.
constexpr double kDenseDetailPx = 8.0;
constexpr double kPointSpacingFactor = 4.0;
constexpr double kNoDetail = 4.0e9;

// Envelope sampling: a pixel step per sixth of the detail (1 to 2 px), sub-samples in each step.
constexpr double kStepsPerDetail = 6.0;
constexpr double kMinStepPx = 1.0, kMaxStepPx = 2.0;
constexpr double kSubSamplesPerPx = 16.0;
constexpr double kMinDetail = 0.05;
constexpr int kMinSteps = 2, kMaxSteps = 6000;
constexpr int kMaxSubSamples = 8, kMaxSamples = 12000;
constexpr int kFoldPointsPerStep = 3;
constexpr int kMaxReach = 64;
constexpr float kMinStepWidth = 1.0e-6f;

// Tapered ends: over 22 % of the width (at most half the base thickness) down to 45 %.
constexpr float kTaperWidthFraction = 0.22f, kTaperThicknessFraction = 0.5f;
constexpr float kTaperCurve = 0.55f, kTaperFloor = 0.45f;

// Edge bands: a fraction of the local thickness, capped.
constexpr float kHighlightFraction = 0.45f, kHighlightCap = 0.42f;   // cap in base thicknesses
constexpr float kShadeFraction = 0.35f, kShadeCap = 0.3f;
constexpr float kRimFraction = 0.5f, kRimCapPx = 1.0f;

// Smooth ribbon.
constexpr int kMaxSmoothPoints = 2000;
constexpr float kSmoothPxPerPoint = 3.0f;
constexpr float kBlurSpanPx = 10.0f;
constexpr int kMaxBlurRadius = 6;
constexpr float kMinMiterCosine = 0.5f, kMaxMiter = 2.0f;
constexpr float kCapReach = 1.3333f;          // control distance of a cubic half circle
constexpr float kTinyVector = 1.0e-6f;

// The direction of v, or the fallback when v is too short to have one, so that coinciding points
// do not cause a division by zero.
juce::Point<float> unitOr (juce::Point<float> v, juce::Point<float> fallback) noexcept
{
    const float length = v.getDistanceFromOrigin();
    return length < kTinyVector ? fallback : v / length;
}

float lengthOf (juce::Point<float> v) noexcept { return v.getDistanceFromOrigin(); }
} // namespace

// The longer the ribbon, the fewer samples per pixel: one per 3 px below 20 px, one per 6 px below
// 100, then one per 4 px. So 15 px gives 5, 60 px gives 10 and 400 px gives 100; 9 px would give 3
// and is raised to 4.
int pitchRibbonSampleCount (float widthPx) noexcept
{
    if (widthPx < 20.0f)
        return std::max (4, clampedIntCast (widthPx / 3.0f, 0, kLargeCount));
    if (widthPx < 100.0f)
        return clampedIntCast (widthPx / 6.0f, 0, kLargeCount);
    return clampedIntCast (widthPx * 0.25f, 0, kLargeCount);
}

// Index 0 is the left end, steps + 1 the right end, and the indices between are column centres.
// With x0 = 10, stepPx = 2 and 4 steps, the indices 0, 1, 4 and 5 give 10, 11, 17 and 18.
float PitchRibbon::getEdgeX (int j) const noexcept
{
    if (j <= 0)
        return x0;
    if (j > steps)
        return x0 + length;
    return x0 + (static_cast<float> (j) - 0.5f) * stepPx;
}

// Takes a time as a fraction of the note and returns a screen height. Pitch is subtracted because
// y runs downwards: a pitch of 2 with keys 10 px high lies 20 px above the row's centre. build
// must have set note and place before.
float PitchRibbon::curveY (double tn) const noexcept
{
    return place.rowCentre
           - static_cast<float> (note->pitchAtBeat (note->startBeat + tn * note->lengthBeats)) * place.keyHeight;
}

float PitchRibbon::widthAt (double tn) const noexcept
{
    return static_cast<float> (std::clamp (widthValueAt (*note, place.widthSource, note->startBeat + tn * note->lengthBeats),
                                           0.0, 1.0));
}

//==================================================================================================
void PitchRibbon::build (const NoteData& source, const Placement& placement)
{
    // Only the address is kept, and the sampling methods read through it, so the note must stay
    // alive and unchanged while they run. Its pitchPoints must not be empty, since the first one
    // is read at once.
    note = &source;
    place = placement;

    // A damaged first point outside the note starts the ribbon at the nearer end.
    tf = source.pitchPoints.front().time;
    // Written as a negation so that a time that is not a number is caught along with the negative
    // ones.
    if (! (tf >= 0.0))
        tf = 0.0;
    tf = std::min (tf, 1.0);

    // The ribbon starts at its first point, not at the note's edge. A note at 100 px, 200 px wide,
    // with a first point at 0.25 gives x0 = 150, a length of 150 and a span of 0.75.
    x0 = placement.noteX + static_cast<float> (tf) * placement.noteWidth;
    length = placement.noteX + placement.noteWidth - x0;
    span = 1.0 - tf;
    sampleCount = pitchRibbonSampleCount (length);

    size_t count = source.pitchPoints.size();
    for (const auto& lfo : source.lfoSpans)
        count += lfo.renderedPoints.size();

    // The finest detail: the pixel length of the shortest LFO cycle, else a few point spacings.
    double detail = std::numeric_limits<double>::infinity();
    bool hasCycles = false;
    if (span > kTinySpan)
        for (const auto& lfo : source.lfoSpans)
            if (lfo.t1 - lfo.t0 > kTinySpan && lfo.cycles > 0.0)
            {
                // The LFO's share of the ribbon in pixels divided by its cycles. On a ribbon of
                // 200 px, an LFO over half the span with 25 cycles has 4 px per cycle, which
                // counts as dense.
                detail = std::min (detail, length * ((lfo.t1 - lfo.t0) / span) / lfo.cycles);
                hasCycles = true;
            }
    // Without cycles the average point spacing stands in: 100 points over 300 px give 4 * 3 = 12
    // px. With too few points the value is so large that it cannot count as dense.
    if (! hasCycles)
        detail = (count >= 2 && length > 0.0f) ? kPointSpacingFactor * length / static_cast<double> (count) : kNoDetail;

    // A ribbon mostly off screen is sampled only over what shows. An envelope takes the whole
    // ribbon's samples there (see buildEnvelope), so that the part that shows is drawn the same
    // wherever the view lies and a picture moved with the scroll stays exact.
    wholeLength = length;
    // wholeLength keeps the full width because length may shrink below, and the taper must not
    // depend on how much of the ribbon is in view.
    windowed = false;
    bool wide = length >= kMinSpanPx && span > kTinySpan;
    if (span > kTinySpan && length > kMinSpanPx)
    {
        const float a = std::max (placement.gridLeft - kVisibleMargin, x0);
        const float b = std::min (placement.gridRight + kVisibleMargin, x0 + length);

        // A ribbon from 0 to 1000 px on a grid from 400 to 600 shows from 368 to 632 with the
        // margins. Those 264 px are under 98 % of the length, so it is windowed.
        if (a < b && b - a < kMostlyVisible * length)
        {
            windowed = true;
            windowFrom = a;
            windowTo = b;
            sampleCount = pitchRibbonSampleCount (b - a);

            if (placement.widthSourceActive)
            {
                const double from = (a - x0) / length;
                const double to = (b - x0) / length;
                // Both fractions were taken with the old x0 and length, and tf must move before
                // span shrinks. Another order would place the window at the wrong time. Without a
                // width source these values stay whole here, and buildEnvelope cuts them to its
                // own steps.
                tf += span * from;
                span *= to - from;
                x0 = a;
                length = b - a;
                wide = length >= kMinSpanPx && span > kTinySpan;
            }
        }
    }

    // The envelope serves ribbons of even thickness and, among those with a width source, only the
    // wide ones whose detail is too fine to follow as a line. The rest become a smooth outline.
    envelope = ! placement.widthSourceActive || (wide && detail < kDenseDetailPx);

    // The thickness values come before collectBadgeTops and the builders, which read them.
    baseThickness = std::max (kMinThickness, placement.rowHeight * placement.lineWidth);
    envelopeMax = placement.lineWidth * placement.rowHeight * kWidthSourceScale;
    envelopeMin = envelopeMax * kThinnestFraction;

    collectBadgeTops();

    // A negative detail tells buildEnvelope that the ribbon is too short for fine sampling.
    if (envelope)
        buildEnvelope (wide ? detail : -1.0);
    else
        buildSmooth();
}

// Finds, for each LFO, the smallest y that the ribbon's upper edge reaches at its rendered points.
// An LFO with no point inside its time range gets no entry, so the index is stored with the height
// and the list may be shorter than lfoSpans.
void PitchRibbon::collectBadgeTops()
{
    badgeTops.clear();

    for (size_t i = 0; i < note->lfoSpans.size(); ++i)
    {
        const auto& lfo = note->lfoSpans[i];
        bool found = false;
        float highest = std::numeric_limits<float>::max();

        for (const auto& point : lfo.renderedPoints)
        {
            // The small slack keeps points that rounding has pushed just past the LFO's ends.
            if (point.time < lfo.t0 - kBadgeTimeSlack || point.time > lfo.t1 + kBadgeTimeSlack)
                continue;

            const float y = place.rowCentre - static_cast<float> (point.value) * place.keyHeight;
            const float h = place.widthSourceActive ? envelopeMin + (envelopeMax - envelopeMin) * widthAt (point.time)
                                                    : baseThickness;
            highest = std::min (highest, y - h / 2.0f);
            found = true;
        }

        if (found)
            badgeTops.emplace_back (static_cast<int> (i), highest);
    }
}

//==================================================================================================
void PitchRibbon::buildEnvelope (double detail)
{
    // detail < 0: the ribbon is too short for fine sampling.
    double pixelStep = kMaxStepPx;
    int sub = 1;
    if (detail >= 0.0)
    {
        pixelStep = std::clamp (detail / kStepsPerDetail, kMinStepPx, kMaxStepPx);
        // The finer the detail, the more sub-samples. A detail of 8 px gives steps of 1.33 px with
        // 3 sub-samples; 3 px gives steps of 1 px with 6. The lower bound on detail avoids a
        // division by zero.
        sub = clampedIntCast (std::ceil (pixelStep * kSubSamplesPerPx / std::max (detail, kMinDetail)), 1, kMaxSubSamples);
    }

    // The steps of the whole ribbon. A ribbon that shows only in part takes the run of those steps
    // that covers what shows, each sample where the whole ribbon's would lie (a ribbon too long for
    // the step limit is never shown almost whole, so its steps are not limited: only the run is).
    steps = clampedIntCast (std::ceil (length / pixelStep), kMinSteps, kMaxSteps);
    if (windowed && span > kTinySpan && length > 0.0f)
    {
        const double whole = std::max (static_cast<double> (kMinSteps), std::ceil (static_cast<double> (length) / pixelStep));
        const double step = static_cast<double> (length) / whole;
        // The window is widened to whole steps of the full ribbon. With 500 steps of 2 px from x0
        // = 0, a window from 368 to 632 takes steps 184 to 316, a run of 132. The bound on last
        // keeps at least one step in the run.
        const double first = std::clamp (std::floor ((windowFrom - x0) / step), 0.0, whole - 1.0);
        const double last = std::clamp (std::ceil ((windowTo - x0) / step), first + 1.0, whole);
        const double run = std::min (last - first, static_cast<double> (kMaxSteps));
        const double wholeSteps = std::min (whole, static_cast<double> (kMaxSteps));

        // The sample limit is shared out over the whole ribbon's steps, not the run's, so
        // scrolling does not change the sub-sampling. At 6000 steps two are left for each.
        sub = std::max (1, std::min ({ sub, kMaxSubSamples, std::max (1, clampedIntCast (kMaxSamples / wholeSteps, 1, kMaxSamples)) }));
        foldSteps = static_cast<int> (wholeSteps);
        // tf has to move while span still covers the whole ribbon; the next line shortens it to
        // the run.
        tf += span * first / whole;
        span *= run / whole;
        x0 += static_cast<float> (first * step);
        length = static_cast<float> (run * step);
        steps = static_cast<int> (run);
        stepPx = static_cast<float> (step);
    }
    else
    {
        sub = std::max (1, std::min ({ sub, kMaxSubSamples, std::max (1, kMaxSamples / steps) }));
        foldSteps = steps;
        stepPx = length / static_cast<float> (steps);
    }
    const int total = steps * sub;

    // One more than the count, because neighbouring columns share the sample on their border. That
    // leaves no gap between their ranges.
    samples.resize ((size_t) total + 1);
    for (int k = 0; k <= total; ++k)
        samples[(size_t) k] = curveY (tf + span * k / total);

    // Low and high mean the y value here, so lowY is the column's topmost point on the screen. The
    // x of each extreme is kept as well, for the rounding further down.
    lowY.resize ((size_t) steps);
    highY.resize ((size_t) steps);
    lowX.resize ((size_t) steps);
    highX.resize ((size_t) steps);
    half.resize ((size_t) steps);

    const float subPx = stepPx / static_cast<float> (sub);
    float maxHalf = 0.0f;

    for (int i = 0; i < steps; ++i)
    {
        int kLow = i * sub, kHigh = i * sub;
        for (int k = i * sub + 1; k <= i * sub + sub; ++k)
        {
            if (samples[(size_t) k] < samples[(size_t) kLow])
                kLow = k;
            if (samples[(size_t) k] > samples[(size_t) kHigh])
                kHigh = k;
        }

        lowY[(size_t) i] = samples[(size_t) kLow];
        highY[(size_t) i] = samples[(size_t) kHigh];
        lowX[(size_t) i] = x0 + static_cast<float> (kLow) * subPx;
        highX[(size_t) i] = x0 + static_cast<float> (kHigh) * subPx;
        // With a width source the thickness is read once per column, at its middle.
        half[(size_t) i] = place.widthSourceActive
                               ? 0.5f * (envelopeMin + (envelopeMax - envelopeMin) * widthAt (tf + span * (i + 0.5) / steps))
                               : 0.5f * baseThickness;
        maxHalf = std::max (maxHalf, half[(size_t) i]);
    }

    // Points denser than the samples still reach their columns, so no peak is lost between samples.
    size_t count = note->pitchPoints.size();
    for (const auto& lfo : note->lfoSpans)
        count += lfo.renderedPoints.size();

    // The fold divides by the ribbon's length in note time: a ribbon of none has no columns to fold into.
    if (static_cast<size_t> (total) < count && span > kTinySpan)
    {
        // Limits the work when there are very many points. With 100 fold steps and 1000 points the
        // stride is 1000 / 300 + 1 = 4, so every fourth point is visited.
        const size_t stepsTimesThree = static_cast<size_t> (kFoldPointsPerStep * foldSteps);
        const size_t stride = stepsTimesThree < count ? count / stepsTimesThree + 1 : 1;
        size_t counter = 0;

        const auto visit = [&] (const PitchPoint& point)
        {
            // The counter advances for points outside the window too, so which points are picked
            // does not depend on the scroll position.
            if (counter++ % stride == 0 && point.time >= tf && point.time <= tf + span)
                foldCurvePointIntoColumns (point.time);
        };

        for (const auto& point : note->pitchPoints)
            visit (point);
        for (const auto& lfo : note->lfoSpans)
            for (const auto& point : lfo.renderedPoints)
                visit (point);
    }

    // How many columns to either side can touch a point through their thickness: a half thickness
    // of 5 px with steps of 2 px gives 3, plus one to spare. The test avoids dividing by a step of
    // almost no width.
    const int reach = stepPx > kMinStepWidth ? std::min (kMaxReach, clampedIntCast (std::ceil (maxHalf / stepPx), 0, kMaxReach) + 1)
                                             : 1;

    // One point per column and one for each end of the ribbon. The end points borrow the values of
    // the first and last column.
    const int points = steps + 2;
    top.resize ((size_t) points);
    bottom.resize ((size_t) points);

    for (int j = 0; j < points; ++j)
    {
        const int s = j == 0 ? 0 : std::min (j - 1, steps - 1);
        const float x = ribbonSampleX (j);
        float t = lowY[(size_t) s] - half[(size_t) s];
        float b = highY[(size_t) s] + half[(size_t) s];

        // Treats each column's extremes as centres of discs with the column's half thickness and
        // keeps the outermost edge, like a round pen drawn along the curve. A half thickness of 5
        // px at a distance of 3 px reaches 4 px up or down. The comparison with the squared
        // distance keeps the root's argument positive.
        for (int k = std::max (0, s - reach); k <= std::min (steps - 1, s + reach); ++k)
        {
            const float h2 = half[(size_t) k] * half[(size_t) k];
            const float dl = x - lowX[(size_t) k];
            if (h2 > dl * dl)
                t = std::min (t, lowY[(size_t) k] - std::sqrt (h2 - dl * dl));
            const float dh = x - highX[(size_t) k];
            if (h2 > dh * dh)
                b = std::max (b, highY[(size_t) k] + std::sqrt (h2 - dh * dh));
        }

        top[(size_t) j] = t;
        bottom[(size_t) j] = b;
    }

    // With a whole length of 100 px and a base of 6 px the taper is min (22, 3) = 3 px long. It
    // has at least 1 px, so the division below is sound.
    const float taper = std::max (1.0f, std::min (kTaperWidthFraction * wholeLength, kTaperThicknessFraction * baseThickness));
    for (int j = 0; j < points; ++j)
    {
        const float x = ribbonSampleX (j);
        const float d = std::min (x0 + length - x, x - x0);
        if (! (d < taper))
            continue;

        const float f = std::clamp (d / taper, 0.0f, 1.0f);
        // Follows a quarter circle from 0.45 of the thickness at the very end to the full
        // thickness where the taper stops; halfway it is already about 0.93.
        const float k = kTaperCurve * std::sqrt (1.0f - (1.0f - f) * (1.0f - f)) + kTaperFloor;
        // Squeezing both edges towards their middle narrows the ribbon without shifting it.
        const float mid = (top[(size_t) j] + bottom[(size_t) j]) / 2.0f;
        top[(size_t) j] = mid + k * (top[(size_t) j] - mid);
        bottom[(size_t) j] = mid + k * (bottom[(size_t) j] - mid);
    }

    outline.clear();
    outline.startNewSubPath (ribbonSampleX (0), top[0]);
    for (int j = 1; j < points; ++j)
        outline.lineTo (ribbonSampleX (j), top[(size_t) j]);
    // Returning along the bottom from right to left closes the shape without crossing itself.
    for (int j = points - 1; j >= 0; --j)
        outline.lineTo (ribbonSampleX (j), bottom[(size_t) j]);
    outline.closeSubPath();

    // The bands come last because they read top and bottom as the taper has left them. With a base
    // of 4 px the caps are 1.68 px for the highlight, 1.2 for the shade and 1 for the rims.
    buildEdgeBandPath (true, kHighlightCap * baseThickness, kHighlightFraction, bands[topHighlight]);
    buildEdgeBandPath (false, kShadeCap * baseThickness, kShadeFraction, bands[bottomShade]);
    buildEdgeBandPath (true, kRimCapPx, kRimFraction, bands[topRim]);
    buildEdgeBandPath (false, kRimCapPx, kRimFraction, bands[bottomRim]);
}

// Widens one column so that it includes the curve at this time. It divides by span, so the caller
// must rule out a ribbon with no length in time, and the column arrays must already be filled.
void PitchRibbon::foldCurvePointIntoColumns (double t)
{
    t = std::clamp (t, tf, 1.0);
    const int step = std::clamp (clampedIntCast (steps * (t - tf) / span, 0, steps - 1), 0, steps - 1);
    // Only the time comes from the point. The height is read from the note's curve, as for the
    // samples, so both describe the same line.
    const float y = place.rowCentre
                    - static_cast<float> (note->pitchAtBeat (note->startBeat + t * note->lengthBeats)) * place.keyHeight;
    const float x = x0 + static_cast<float> ((t - tf) / span) * length;

    if (y < lowY[(size_t) step])
    {
        lowY[(size_t) step] = y;
        lowX[(size_t) step] = x;
    }
    if (y > highY[(size_t) step])
    {
        highY[(size_t) step] = y;
        highX[(size_t) step] = x;
    }
}

// The band lies between the edge and a line shifted inwards by a share of the local thickness, up
// to a cap. With a share of 0.45 and a cap of 1.68, 4 px of thickness gives 1.68 and a tapered 2
// px gives 0.9, so the band thins out with the ends.
void PitchRibbon::buildEdgeBandPath (bool topEdge, float maxOffset, float fraction, juce::Path& band) const
{
    const int points = (int) top.size();
    band.clear();

    const auto edge = [&] (int j) { return topEdge ? top[(size_t) j] : bottom[(size_t) j]; };
    const auto inner = [&] (int j)
    {
        const float offset = std::min (fraction * (bottom[(size_t) j] - top[(size_t) j]), maxOffset);
        return topEdge ? top[(size_t) j] + offset : bottom[(size_t) j] - offset;
    };

    band.startNewSubPath (ribbonSampleX (0), edge (0));
    for (int j = 1; j < points; ++j)
        band.lineTo (ribbonSampleX (j), edge (j));
    for (int j = points - 1; j >= 0; --j)
        band.lineTo (ribbonSampleX (j), inner (j));
    band.closeSubPath();
}

//==================================================================================================
void PitchRibbon::buildSmooth()
{
    const int n = sampleCount;
    const float step = n > 0 ? length / static_cast<float> (n) : 1.0f;

    centreLine.clear();
    centreLine.startNewSubPath (x0, curveY (tf));
    for (int i = 1; i <= n; ++i)
        centreLine.lineTo (x0 + static_cast<float> (i) * step, curveY (tf + span * i / n));

    // Starting at 0 means the range includes the note's own pitch even if the curve stays above or
    // below it.
    double lo = 0.0, hi = 0.0;
    for (const auto& point : note->pitchPoints)
    {
        lo = std::min (lo, point.value);
        hi = std::max (hi, point.value);
    }
    for (const auto& lfo : note->lfoSpans)
        for (const auto& point : lfo.renderedPoints)
        {
            lo = std::min (lo, point.value);
            hi = std::max (hi, point.value);
        }

    // The pitch range is added to the width because a steep curve is longer than the ribbon is
    // wide. With 300 px, a range of 2 and keys of 15 px this gives 330 / 3 = 110 points, more than
    // the 75 that the width alone asks for.
    const int m = std::min (kMaxSmoothPoints,
                            std::max (n, clampedIntCast ((length + std::abs (hi - lo) * place.keyHeight) / kSmoothPxPerPoint,
                                                         0, kMaxSmoothPoints)));
    const float dx = m >= 1 ? length / static_cast<float> (m) : 1.0f;
    const auto count = (size_t) m + 1;

    cx.resize (count);
    cy.resize (count);
    centreTimes.resize (count);
    widths.resize (count);

    for (int i = 0; i <= m; ++i)
    {
        const double tn = m >= 1 ? tf + span * i / m : tf;
        centreTimes[(size_t) i] = tn;
        cx[(size_t) i] = x0 + static_cast<float> (i) * dx;
        cy[(size_t) i] = curveY (tn);
        widths[(size_t) i] = static_cast<float> (widthValueAt (*note, place.widthSource, note->startBeat + tn * note->lengthBeats));
    }

    const float z = (m >= 1 && length > 0.0f) ? length / static_cast<float> (m) : std::max (1.0f, length);
    if (z < kBlurSpanPx)
    {
        // The radius covers about 10 px: points 2.5 px apart give 4, and points 1 px apart are
        // held to 6. The kernel has a centre and r entries on either side.
        const int r = clampedIntCast (kBlurSpanPx / z, 1, kMaxBlurRadius);
        kernel.resize ((size_t) (2 * r + 1));
        float sum = 0.0f;
        for (int j = 0; j <= 2 * r; ++j)
        {
            const float d = static_cast<float> (j - r) / static_cast<float> (r);
            kernel[(size_t) j] = std::exp (-0.5f * d * d);
            sum += kernel[(size_t) j];
        }

        blurred.resize (count);
        for (int i = 0; i <= m; ++i)
        {
            float v = 0.0f;
            // Dividing by the sum leaves a constant width unchanged, and clamping the index
            // repeats the end values past the ends. The result goes to a second buffer, as
            // blurring in place would read values already blurred.
            for (int j = 0; j <= 2 * r; ++j)
                v += kernel[(size_t) j] / sum * widths[(size_t) std::clamp (i + j - r, 0, m)];
            blurred[(size_t) i] = v;
        }
        widths.swap (blurred);
    }

    const float tmax = place.lineWidth * place.keyHeight * kWidthSourceScale;
    const float tmin = tmax * kThinnestFraction;

    ax.resize (count);
    ay.resize (count);
    bx.resize (count);
    by.resize (count);

    const auto centre = [&] (int i) { return juce::Point<float> (cx[(size_t) i], cy[(size_t) i]); };
    const juce::Point<float> right (1.0f, 0.0f);

    for (int i = 0; i <= m; ++i)
    {
        // The first point uses its outgoing direction for both, the last its incoming one.
        const auto previous = i > 0 ? unitOr (centre (i) - centre (i - 1), right) : right;
        const auto dout = i < m ? unitOr (centre (i + 1) - centre (i), right) : previous;
        const auto din = i > 0 ? previous : dout;
        const auto sumDir = din + dout;
        // When the line turns straight back the two directions cancel out, so the outgoing one is
        // used instead of dividing by zero.
        const auto d = lengthOf (sumDir) < kTinyVector ? dout : sumDir / lengthOf (sumDir);
        // As y runs downwards, a line going right has a normal pointing down, so A is the lower
        // edge and B the upper one.
        const juce::Point<float> normal (-d.y, d.x);
        const float c = d.x * din.x + d.y * din.y;
        // At a bend the offset is lengthened so that the ribbon keeps its thickness: a right angle
        // has a cosine of 0.71 and gives a factor of 1.41. From a turn of 120 degrees on it is
        // held at 2, which stops sharp corners from growing spikes.
        const float miter = c > kMinMiterCosine ? 1.0f / c : kMaxMiter;
        const float h = 0.5f * (tmin + (tmax - tmin) * widths[(size_t) i]) * miter;

        ax[(size_t) i] = cx[(size_t) i] + normal.x * h;
        ay[(size_t) i] = cy[(size_t) i] + normal.y * h;
        bx[(size_t) i] = cx[(size_t) i] - normal.x * h;
        by[(size_t) i] = cy[(size_t) i] - normal.y * h;
    }

    const auto A = [&] (int i) { return juce::Point<float> (ax[(size_t) i], ay[(size_t) i]); };
    const auto B = [&] (int i) { return juce::Point<float> (bx[(size_t) i], by[(size_t) i]); };

    outline.clear();
    outline.startNewSubPath (A (0));

    // With so few points a plain polygon is drawn, with no curves and no round caps.
    if (m < 3)
    {
        for (int i = 1; i <= m; ++i)
            outline.lineTo (A (i));
        for (int i = m; i >= 0; --i)
            outline.lineTo (B (i));
        outline.closeSubPath();
        return;
    }

    outline.lineTo ((A (0) + A (1)) / 2.0f);
    // The edge points serve as control points and the curve passes through the midpoints between
    // them. Neighbouring pieces share a direction there, so the edge has no corners.
    for (int i = 1; i <= m - 1; ++i)
        outline.quadraticTo (A (i), (A (i) + A (i + 1)) / 2.0f);
    outline.lineTo (A (m));

    const auto e = unitOr (centre (m) - centre (m - 1), right);
    // A cubic with both control points at this distance bulges by three quarters of it. For a half
    // thickness of 3 px the reach is 4 and the cap stands out by 3, about a half circle.
    const float endReach = kCapReach * lengthOf (A (m) - centre (m));
    outline.cubicTo (A (m) + e * endReach, B (m) + e * endReach, B (m));

    outline.lineTo ((B (m - 1) + B (m)) / 2.0f);
    for (int i = m - 1; i >= 1; --i)
        outline.quadraticTo (B (i), (B (i) + B (i - 1)) / 2.0f);
    outline.lineTo (B (0));

    // Points away from the ribbon, from the second point to the first, with left as the fallback,
    // so that the cap bulges outwards at the start too.
    const auto s = unitOr (centre (0) - centre (1), juce::Point<float> (-1.0f, 0.0f));
    const float startReach = kCapReach * lengthOf (B (0) - centre (0));
    outline.cubicTo (B (0) + s * startReach, A (0) + s * startReach, A (0));
    outline.closeSubPath();
}
