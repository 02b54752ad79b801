/*
 * Draws a curve over the unit square and lets the mouse reshape it. Geometry converts between
 * values and pixels for both painting and hit testing, so both work in the same coordinates. A
 * press picks at most one target (a point, a segment's bend or a gate line), drags change it, and
 * edits of the points end in report(), which refreshes the bound list before it calls the owner.
 * evaluate() relies on the points being in ascending x. A timer keeps the live display moving, and
 * paintGates() leaves behind the tab rectangles that the next press is tested against.
 */
#include "voice/panel/CurvePad.h"

#include "theme/DrawingHelpers.h"
#include "theme/UiFonts.h"

#include <cmath>

namespace
{
constexpr float kMeterStrip = 9.0f;        // the meter under the plot
constexpr float kAxisLabelBand = 11.0f;    // the "INPUT" caption under the meter
constexpr float kAxisLabelMargin = 12.0f;  // the "OUTPUT" caption left of the plot
constexpr float kPlotInset = 6.0f;

constexpr float kGrabRadius = 9.0f;
constexpr float kBendGrabRadius = 8.0f;
constexpr float kStraightenRadius = 12.0f;
constexpr float kGateGrabDistance = 5.0f;
constexpr float kGateHotDistance = 6.0f;
// Vertical travel for one unit of bend: 70 pixels take a straight segment to its full bend, 35
// pixels to half.
constexpr float kBendPixelsPerUnit = 70.0f;
constexpr float kSnapSteps = 8.0f;
// Applied once per timer tick. At 50 ms a tick, an undisturbed peak keeps about 29 percent of its
// height after a second (0.94 to the power 20).
constexpr float kPeakDecay = 0.94f;
constexpr int kInverseSteps = 128;
constexpr int kSegmentSteps = 16;
constexpr int kLiveAreaSteps = 40;

const juce::Colour kGrid (0x22334155);
const juce::Colour kDiagonal (0x3364748B);
const juce::Colour kCurve (0xFF22C55E);
const juce::Colour kLiveArea (0x3822C55E);
const juce::Colour kGateOn (0xFF22C55E);
const juce::Colour kGateOff (0xFFEAB308);
const juce::Colour kHeld (0xFFEAB308);
const juce::Colour kCrosshair (0xFFE2E8F0);
const juce::Colour kHandle (0xFF64748B);
const juce::Colour kPointFill (0xFFE2E8F0);
const juce::Colour kPointEdge (0xFF0F172A);
const juce::Colour kSnapOn (0x5522C55E), kSnapOff (0xFF252530);
const juce::Colour kSnapOnText (0xFFA7F3D0), kSnapOffText (0xFF94A3B8);
const juce::Colour kMeterTrack (0xFF060B14);
const juce::Colour kMeterLow (0xFF16A34A);
const juce::Colour kAxisText (0xFF64748B);

// Maps 0..1 onto 0..1 with both ends fixed, so a bend never moves the points of its segment. The
// exponent runs from 1 to 4: at t 0.5 a bend of 0.5 gives 0.5 to the power 2.5, about 0.18, and a
// bend of -0.5 gives the mirrored 0.82. t must lie in 0..1, since a negative base with a
// fractional exponent yields NaN.
float shape (float t, float bend)
{
    if (std::abs (bend) < 0.001f)
        return t;
    const float p = 1.0f + 3.0f * std::abs (bend);
    return bend > 0.0f ? std::pow (t, p) : 1.0f - std::pow (1.0f - t, p);
}

// Shared by paint() and mouseDown(), so the drawn switch and its clickable area stay the same
// rectangle in the plot's bottom right corner.
juce::Rectangle<float> snapSwitch (float w, float plotBottom)
{
    return { w - 34.0f, plotBottom - 14.0f, 32.0f, 12.0f };
}

void dashedLine (juce::Graphics& g, juce::Point<float> a, juce::Point<float> b, float on, float off, float width)
{
    const float dashes[] = { on, off };
    g.drawDashedLine (juce::Line<float> (a, b), dashes, 2, width);
}
} // namespace

//==================================================================================================
juce::Point<float> VoiceCurvePad::Geometry::toScreen (float x, float y) const
{
    // Screen y grows downwards, so output is subtracted from the bottom. With w 200 and no left
    // margin the span is 188 pixels, and x 0.5 lands on 6 + 94 = 100.
    return { lm + kPlotInset + (w - lm - 2.0f * kPlotInset) * x, ph - kPlotInset - (ph - 2.0f * kPlotInset) * y };
}

// The inverse of toScreen() for x. The clamp lets a drag run past the plot's edge and hold the end
// value; a component too narrow to have a span yields 0 instead of a division by zero.
float VoiceCurvePad::Geometry::valueX (float sx) const
{
    const float span = w - lm - 2.0f * kPlotInset;
    return span > 0.0f ? juce::jlimit (0.0f, 1.0f, (sx - lm - kPlotInset) / span) : 0.0f;
}

float VoiceCurvePad::Geometry::valueY (float sy) const
{
    const float span = ph - 2.0f * kPlotInset;
    return span > 0.0f ? juce::jlimit (0.0f, 1.0f, (ph - kPlotInset - sy) / span) : 0.0f;
}

// Worked out afresh from the current size on each call, so nothing needs updating on a resize. The
// jmin calls keep the plot height from going negative: a height of 120 gives a plot of 111, or 100
// with the axis captions, while a height of 5 gives 0.
VoiceCurvePad::Geometry VoiceCurvePad::geometry() const
{
    Geometry geo;
    geo.w = (float) getWidth();
    geo.h = (float) getHeight();
    geo.ph = geo.h - juce::jmin (geo.h, kMeterStrip);
    if (showAxisLabels)
    {
        geo.ph -= juce::jmin (geo.ph, kAxisLabelBand);
        geo.lm = juce::jmin (geo.w, kAxisLabelMargin);
    }
    return geo;
}

//==================================================================================================
VoiceCurvePad::VoiceCurvePad()
{
    // Five points on the diagonal make output equal input. Nothing is reported here, as no
    // callback can be set yet.
    for (const float v : { 0.0f, 0.25f, 0.5f, 0.75f, 1.0f })
        points.push_back ({ v, v, 0.0f });
    startTimer (kTimerMs);
}

VoiceCurvePad::~VoiceCurvePad()
{
    // The Timer base is destroyed after this class's members, so the ticks end here, while the
    // state they use still exists.
    stopTimer();
}

// The pad keeps the raw pointer and report() writes through it, so the list must outlive the pad
// or be unbound with null first. A filled list is used as it stands and must already be in
// ascending x. Unbinding leaves the pad's own points as they are.
void VoiceCurvePad::bindPoints (CurvePadPoints* list)
{
    boundPoints = list;
    if (list == nullptr)
        return;

    if (list->empty())
    {
        *list = points;
        return;
    }

    points = *list;
    report();
    repaint();
}

// The x values must ascend. All earlier bends are lost, and a bound list is overwritten as well,
// through report().
void VoiceCurvePad::setPoints (const std::array<float, 5>& xs, const std::array<float, 5>& ys)
{
    points.clear();
    for (size_t i = 0; i < xs.size(); ++i)
        points.push_back ({ xs[i], ys[i], 0.0f });
    report();
    repaint();
}

// Finds the segment around x and blends its two outputs through shape(). With the default points,
// 0.6 falls in the segment from 0.5 to 0.75, so t is 0.4 and the result 0.6; a bend of 0.5 on that
// segment turns 0.4 into about 0.10 and the result into about 0.525.
float VoiceCurvePad::evaluate (float x) const
{
    if (points.size() < (size_t) kMinPoints)
        return x;

    const float a = juce::jlimit (0.0f, 1.0f, x);
    // Index of the last segment. The size check above keeps this unsigned subtraction from
    // wrapping, and the walk stops here, so inputs beyond the last point still have a segment.
    const size_t last = points.size() - 2;
    size_t i = 0;
    while (i < last && a > points[i + 1].x)
        ++i;

    const auto& p0 = points[i];
    const auto& p1 = points[i + 1];
    // The floor on the width avoids dividing by zero when two points share an x. The clamp holds
    // the first output left of the first point and the last output right of the last one.
    const float t = juce::jlimit (0.0f, 1.0f, (a - p0.x) / juce::jmax (p1.x - p0.x, 0.0001f));
    return p0.y + shape (t, p0.bend) * (p1.y - p0.y);
}

// Samples the curve from the left and interpolates linearly inside the first step that reaches the
// level, so on a curve that rises and falls the leftmost crossing wins. On the straight diagonal a
// level of 0.3 is met at step 39, with f 0.4, giving 38.4 / 128 = 0.3.
float VoiceCurvePad::inputReaching (float level) const
{
    float previous = evaluate (0.0f);
    if (level <= previous)
        return 0.0f;

    for (int i = 1; i <= kInverseSteps; ++i)
    {
        const float b = evaluate ((float) i / (float) kInverseSteps);
        if (b >= level)
        {
            // previous is still below the level here, because an earlier step would have returned
            // otherwise. The test only keeps a minute rise from being used as a divisor.
            const float f = b - previous > 0.000001f ? (level - previous) / (b - previous) : 0.0f;
            return ((float) (i - 1) + f) / (float) kInverseSteps;
        }
        previous = b;
    }
    return 1.0f;
}

// Call this after any change to the points. The bound list is written first, even without a
// callback, so an owner that looks at its list inside the callback finds the new points there.
void VoiceCurvePad::report()
{
    if (boundPoints != nullptr)
        *boundPoints = points;

    if (onCurveChanged == nullptr)
        return;

    // Samples lie 1/32 apart, so a point snapped to an eighth falls exactly on one: x 0.375 is
    // sample 12. The array lives on the stack, and the owner must copy whatever it needs before
    // the callback returns.
    std::array<float, kReportSamples> samples {};
    for (int i = 0; i < kReportSamples; ++i)
        samples[(size_t) i] = evaluate ((float) i / (float) (kReportSamples - 1));
    onCurveChanged (samples.data(), kReportSamples);
}

// -1 stands for no input source, which is distinct from a silent input of 0: the painting code
// hides the meter bar and the live dot only for the negative value.
float VoiceCurvePad::liveInputValue() const
{
    return liveInput != nullptr ? juce::jlimit (0.0f, 1.0f, liveInput()) : -1.0f;
}

//==================================================================================================
juce::Point<float> VoiceCurvePad::handleOf (int segment) const
{
    // The handle sits at the segment's middle x and on the curve itself, so it moves with the
    // bend. The bend belongs to the segment's left point; segment + 1 must be a valid index.
    const auto& p0 = points[(size_t) segment];
    const auto& p1 = points[(size_t) segment + 1];
    return { (p0.x + p1.x) * 0.5f, p0.y + shape (0.5f, p0.bend) * (p1.y - p0.y) };
}

// Measures in pixels and returns the closest point, or -1. The comparison is strict, so a point
// exactly on the radius does not count and the lower index wins a tie.
int VoiceCurvePad::pointWithin (juce::Point<float> at, float radius) const
{
    const auto geo = geometry();
    int best = -1;
    float bestDistance = radius;
    for (size_t i = 0; i < points.size(); ++i)
    {
        const float d = geo.toScreen (points[i].x, points[i].y).getDistanceFrom (at);
        if (d < bestDistance)
        {
            best = (int) i;
            bestDistance = d;
        }
    }
    return best;
}

int VoiceCurvePad::handleWithin (juce::Point<float> at, float radius) const
{
    const auto geo = geometry();
    int best = -1;
    float bestDistance = radius;
    for (int i = 0; i + 1 < (int) points.size(); ++i)
    {
        const auto handle = handleOf (i);
        const float d = geo.toScreen (handle.x, handle.y).getDistanceFrom (at);
        if (d < bestDistance)
        {
            best = i;
            bestDistance = d;
        }
    }
    return best;
}

int VoiceCurvePad::nearestPoint (juce::Point<float> at) const
{
    // With an unlimited radius the result is -1 only for an empty list.
    return pointWithin (at, std::numeric_limits<float>::max());
}

void VoiceCurvePad::moveDraggedPoint (juce::Point<float> at)
{
    // Also catches drags that follow a press on the snap switch or with the right button, where no
    // point was picked.
    if (! juce::isPositiveAndBelow (dragPoint, (int) points.size()))
        return;

    const auto geo = geometry();
    auto& p = points[(size_t) dragPoint];
    p.y = geo.valueY (at.y);

    // The two end points move only vertically, so the curve keeps its horizontal extent.
    const bool interior = dragPoint > 0 && dragPoint + 1 < (int) points.size();
    if (interior)
    {
        float x = geo.valueX (at.x);
        // Snapping comes before the limits, so the distance to the neighbours wins over the grid.
        // Between neighbours at 0.25 and 0.5 the range is 0.27..0.48: a mouse at 0.49 snaps to 0.5
        // and is then held at 0.48.
        if (snapX)
            x = std::round (kSnapSteps * x) / kSnapSteps;
        const float lo = points[(size_t) dragPoint - 1].x + kMinPointGap;
        const float hi = points[(size_t) dragPoint + 1].x - kMinPointGap;
        // Neighbours less than two gaps apart leave no valid range, which jlimit requires. The
        // point then keeps its x and follows only in y.
        if (lo <= hi)
            p.x = juce::jlimit (lo, hi, x);
    }

    report();
    repaint();
}

//==================================================================================================
void VoiceCurvePad::mouseDown (const juce::MouseEvent& e)
{
    // Drops what the last gesture held, so at most one of the three is set afterwards. The tests
    // below run in order of priority, and the first hit ends the search.
    dragPoint = bendSegment = activeGate = -1;
    const auto at = e.position;
    const auto geo = geometry();

    // Tested first, since a press that got further could pull the nearest point into the corner.
    if (snapSwitch (geo.w, geo.ph).contains (at))
    {
        snapX = ! snapX;
        repaint();
        return;
    }

    if (e.mods.isRightButtonDown())
    {
        const int p = pointWithin (at, kGrabRadius);
        // The end points cannot be removed. The removed point takes its bend along, and the
        // segment before it now stretches to the next point with its own bend.
        if (p > 0 && p + 1 < (int) points.size() && (int) points.size() > kMinPoints)
        {
            points.erase (points.begin() + p);
            report();
            repaint();
            return;
        }

        // Also reached when the press hit an end point, so a handle close to one can still be
        // straightened.
        const int segment = handleWithin (at, kStraightenRadius);
        if (segment >= 0)
        {
            points[(size_t) segment].bend = 0.0f;
            report();
            repaint();
        }
        // The right button never starts a drag.
        return;
    }

    if (hasGateHooks())
    {
        for (int gate = 0; gate < 2; ++gate)
        {
            // These rectangles come from the last paintGates(); before the first paint they are
            // empty and contain no position. Tabs go before points, so a point beneath a tab
            // cannot be grabbed there.
            if (gateTabs[(size_t) gate].contains (at))
            {
                activeGate = gate;
                return;
            }
        }
    }

    dragPoint = pointWithin (at, kGrabRadius);
    if (dragPoint < 0)
    {
        bendSegment = handleWithin (at, kBendGrabRadius);
        if (bendSegment >= 0)
        {
            // The drag works from the bend and position at the press, not from step to step, so a
            // bend that hit its limit comes back when the mouse returns.
            bendStart = points[(size_t) bendSegment].bend;
            dragStartY = at.y;
            return;
        }

        if (hasGateHooks())
        {
            // The gate lines span the plot, so they come after points and handles, which would
            // otherwise be hard to reach near a line. Where both lines are in range, gate 0 wins.
            for (int gate = 0; gate < 2; ++gate)
            {
                const float y = geo.toScreen (0.0f, juce::jlimit (0.0f, 1.0f, gateLevel (gate))).y;
                if (std::abs (y - at.y) < kGateGrabDistance)
                {
                    activeGate = gate;
                    return;
                }
            }
        }

        // A press on free space takes the closest point, however far away it is.
        dragPoint = nearestPoint (at);
    }

    // The point jumps to the mouse on the press itself, so a plain click already edits and reports
    // the curve.
    moveDraggedPoint (at);
}

void VoiceCurvePad::mouseDrag (const juce::MouseEvent& e)
{
    const auto at = e.position;

    if (activeGate >= 0 && onGateMoved != nullptr)
    {
        // The pad stores no gate level. The owner must keep the new value and return it from
        // gateLevel, or the line stays where it was.
        onGateMoved (activeGate, geometry().valueY (at.y));
        repaint();
        return;
    }

    if (juce::isPositiveAndBelow (bendSegment, (int) points.size() - 1))
    {
        auto& p0 = points[(size_t) bendSegment];
        // Keeps the curve moving with the mouse. A positive bend lowers a rising segment but lifts
        // a falling one, so the sign flips for the latter. Dragging down 35 pixels from straight
        // gives 0.5 on a rising segment and -0.5 on a falling one.
        const float sign = points[(size_t) bendSegment + 1].y >= p0.y ? 1.0f : -1.0f;
        p0.bend = juce::jlimit (-1.0f, 1.0f, bendStart + (at.y - dragStartY) * sign / kBendPixelsPerUnit);
        report();
        repaint();
        return;
    }

    moveDraggedPoint (at);
    repaint();
}

void VoiceCurvePad::mouseUp (const juce::MouseEvent&)
{
    dragPoint = bendSegment = activeGate = -1;
}

void VoiceCurvePad::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (e.mods.isRightButtonDown())
        return;

    const auto at = e.position;
    const int p = pointWithin (at, kGrabRadius);

    if (p >= 0)
    {
        // Puts the point back on the diagonal and straightens the segment that starts at it; the
        // segment before it keeps its bend.
        points[(size_t) p].y = points[(size_t) p].x;
        points[(size_t) p].bend = 0.0f;
    }
    else if ((int) points.size() < kMaxPoints)
    {
        // The point goes where the click is, unsnapped. A click that lies strictly between no two
        // neighbours (on a point's x, or left of the first) still adds a point: it goes just before
        // the last one, which keeps both ends fixed.
        const auto geo = geometry();
        const Pt inserted { geo.valueX (at.x), geo.valueY (at.y), 0.0f };
        auto where = points.end() - 1;
        for (size_t k = 0; k + 1 < points.size(); ++k)
            if (points[k].x < inserted.x && inserted.x < points[k + 1].x)
            {
                where = points.begin() + (std::ptrdiff_t) k + 1;
                break;
            }
        // In a bent segment the left part keeps the old bend over its shorter span, while the part
        // after the new point starts straight.
        points.insert (where, inserted);
    }

    report();
    repaint();
}

void VoiceCurvePad::timerCallback()
{
    if (! isVisible() || liveInput == nullptr)
        return;
    // The peak jumps up at once and falls by 6 percent a tick: from 0.8 with no input it goes to
    // 0.752, then about 0.707. It stands still while the pad is hidden.
    peak = juce::jmax (peak * kPeakDecay, juce::jlimit (0.0f, 1.0f, liveInput()));
    repaint();
}

//==================================================================================================
void VoiceCurvePad::paint (juce::Graphics& g)
{
    const auto geo = geometry();
    const float w = geo.w, h = geo.h, lm = geo.lm, ph = geo.ph;
    // Read once per paint, so the filled area, crosshair, dot and meter all show the same moment.
    const float live = liveInputValue();

    drawInsetWell (g, getLocalBounds().toFloat(), juce::Colour());

    g.setColour (kGrid);
    // Cutting to whole pixels keeps the one-pixel grid lines sharp.
    for (int i = 1; i <= 7; ++i)
        g.fillRect ((float) (int) (lm + (w - lm) * (float) i / 8.0f), 0.0f, 1.0f, ph);
    for (int j = 1; j <= 3; ++j)
        g.fillRect (lm, (float) (int) (ph * (float) j / 4.0f), w - lm, 1.0f);

    g.setColour (kDiagonal);
    g.drawLine (lm + 4.0f, ph - 4.0f, w - 4.0f, 4.0f, 1.0f);

    if (hasGateHooks())
        paintGates (g, geo, live);

    // Fills the area under the curve from 0 to the live input, beginning and ending on the plot's
    // base line so that the path closes along it.
    if (live > 0.001f)
    {
        juce::Path area;
        area.startNewSubPath (geo.toScreen (0.0f, 0.0f));
        for (int k = 0; k <= kLiveAreaSteps; ++k)
        {
            const float x = (float) k * live / (float) kLiveAreaSteps;
            area.lineTo (geo.toScreen (x, evaluate (x)));
        }
        area.lineTo (geo.toScreen (live, 0.0f));
        area.closeSubPath();
        g.setColour (kLiveArea);
        g.fillPath (area);
    }

    if (! points.empty())
    {
        juce::Path curve;
        curve.startNewSubPath (geo.toScreen (points[0].x, points[0].y));
        // Stepping through each segment separately makes the path pass exactly through the points.
        // Even steps over the whole width would cut the corners between them.
        for (size_t i = 0; i + 1 < points.size(); ++i)
        {
            const auto& p0 = points[i];
            const auto& p1 = points[i + 1];
            for (int k = 1; k <= kSegmentSteps; ++k)
            {
                const float u = (float) k / (float) kSegmentSteps;
                curve.lineTo (geo.toScreen (p0.x + u * (p1.x - p0.x), p0.y + shape (u, p0.bend) * (p1.y - p0.y)));
            }
        }
        g.setColour (kCurve);
        g.strokePath (curve, juce::PathStrokeType (2.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
    }

    paintHeldOrCrosshair (g, geo, live);

    g.setColour (kHandle);
    for (int i = 0; i + 1 < (int) points.size(); ++i)
    {
        const auto handle = handleOf (i);
        const auto c = geo.toScreen (handle.x, handle.y);
        juce::Path diamond;
        diamond.startNewSubPath (c.x, c.y - 3.4f);
        diamond.lineTo (c.x + 3.4f, c.y);
        diamond.lineTo (c.x, c.y + 3.4f);
        diamond.lineTo (c.x - 3.4f, c.y);
        diamond.closeSubPath();
        g.fillPath (diamond);
    }

    for (const auto& p : points)
    {
        const auto c = geo.toScreen (p.x, p.y);
        const juce::Rectangle<float> disc (c.x - 4.0f, c.y - 4.0f, 8.0f, 8.0f);
        g.setColour (kPointFill);
        g.fillEllipse (disc);
        g.setColour (kPointEdge);
        g.drawEllipse (disc, 1.0f);
    }

    const auto snap = snapSwitch (w, ph);
    g.setColour (snapX ? kSnapOn : kSnapOff);
    g.fillRoundedRectangle (snap, 3.0f);
    g.setColour (snapX ? kSnapOnText : kSnapOffText);
    g.setFont (makeUiFontSemiBold (8.0f));
    g.drawText (snapX ? "SNAP" : "FREE", snap, juce::Justification::centred, false);

    // Drawn at zero input too, where the crosshair is left out.
    if (live >= 0.0f)
    {
        const auto c = geo.toScreen (live, evaluate (live));
        g.setColour (kGateOff);
        g.fillEllipse (c.x - 3.0f, c.y - 3.0f, 6.0f, 6.0f);
    }

    paintMeter (g, geo, live);

    if (showAxisLabels)
    {
        g.setColour (kAxisText);
        g.setFont (makeUiFontSemiBold (8.5f));
        {
            juce::Graphics::ScopedSaveState state (g);
            // The caption's box is centred on the pivot, ph wide and 12 high, so the quarter turn
            // makes it fill the left margin, read from bottom to top. The saved state ends with
            // this block, which leaves the INPUT caption unturned.
            g.addTransform (juce::AffineTransform::rotation (-juce::MathConstants<float>::halfPi, 6.0f, ph * 0.5f));
            g.drawText ("OUTPUT", juce::Rectangle<float> (6.0f - ph * 0.5f, ph * 0.5f - 6.0f, ph, 12.0f), juce::Justification::centred, false);
        }
        g.drawText ("INPUT", juce::Rectangle<float> (lm, h - kAxisLabelBand, w - lm, kAxisLabelBand), juce::Justification::centred, false);
    }
}

void VoiceCurvePad::paintGates (juce::Graphics& g, const Geometry& geo, float)
{
    const float w = geo.w, lm = geo.lm, pb = geo.ph;
    const float yOn = geo.toScreen (0.0f, juce::jlimit (0.0f, 1.0f, gateLevel (0))).y;
    const float yOff = geo.toScreen (0.0f, juce::jlimit (0.0f, 1.0f, gateLevel (1))).y;

    // Darker below the lower line, lighter between the two. Taking the larger and smaller y makes
    // this work whichever gate is higher.
    g.setColour (juce::Colours::black.withAlpha (0.34f));
    g.fillRect (juce::Rectangle<float> (lm, juce::jmax (yOn, yOff), w - lm, pb - juce::jmax (yOn, yOff)));
    g.setColour (juce::Colours::black.withAlpha (0.16f));
    g.fillRect (juce::Rectangle<float> (lm, juce::jmin (yOn, yOff), w - lm, std::abs (yOn - yOff)));

    const auto mouse = getMouseXYRelative().toFloat();
    const bool mouseInside = isMouseOver();

    for (int gate = 0; gate < 2; ++gate)
    {
        const float y = gate == 0 ? yOn : yOff;
        const auto colour = gate == 0 ? kGateOn : kGateOff;

        // The ON label sits above its line if there are 13 pixels of room. Otherwise a label goes
        // below its line, or above it near the plot's bottom: with pb 111 and an OFF line at 100,
        // ty becomes 88.
        float ty;
        if (gate == 0 && yOn >= 13.0f)
            ty = yOn - 12.0f;
        else
            ty = y > pb - 13.0f ? y - 12.0f : y + 2.0f;
        // Within 26 pixels of the bottom the label changes to the left side, because the snap
        // switch occupies the right corner.
        const float tx = y > pb - 26.0f ? lm + 4.0f : w - 46.0f;

        // Stored for the hit test in mouseDown(), and set before the hover test below, which uses
        // it as well.
        gateTabs[(size_t) gate] = { tx - 3.0f, ty - 4.0f, 48.0f, 19.0f };
        // Hovering is looked up only while painting, so the highlight changes with the next
        // repaint rather than with the mouse move itself.
        const bool hot = activeGate == gate
                         || (mouseInside && (std::abs (mouse.y - y) < kGateHotDistance || gateTabs[(size_t) gate].contains (mouse)));

        const float thickness = hot ? 2.0f : 1.0f;
        g.setColour (colour.withAlpha (hot ? 0.95f : 0.3f));
        g.fillRect (juce::Rectangle<float> (lm + 2.0f, y - thickness * 0.5f, w - lm - 4.0f, thickness));

        // The dashed line drops from the gate's level to the input that first reaches it. A level
        // the curve never reaches puts it at the right end.
        const float xi = inputReaching (gateLevel (gate));
        const float crossX = lm + kPlotInset + (w - lm - 2.0f * kPlotInset) * xi;
        g.setColour (colour.withAlpha (hot ? 0.55f : 0.18f));
        dashedLine (g, { crossX, y }, { crossX, pb }, 3.0f, 3.0f, 1.0f);

        const float m = ty + 5.5f;
        const float base = gate == 0 ? m + 2.5f : m - 2.5f;
        const float tip = gate == 0 ? m - 3.5f : m + 3.5f;
        juce::Path arrow;
        arrow.addTriangle (tx, base, tx + 7.0f, base, tx + 3.5f, tip);
        g.setColour (colour.withAlpha (hot ? 0.95f : 0.55f));
        g.fillPath (arrow);

        g.setFont (makeUiFontSemiBold (9.0f));
        g.drawText (gate == 0 ? "ON" : "OFF", juce::Rectangle<float> (tx + 10.0f, ty, 32.0f, 11.0f), juce::Justification::centredLeft, false);
    }
}

void VoiceCurvePad::paintHeldOrCrosshair (juce::Graphics& g, const Geometry& geo, float live)
{
    const float lm = geo.lm, w = geo.w, pb = geo.ph;
    g.setFont (makeUiFontSemiBold (9.0f));

    // The held output takes the place of the crosshair, and only if both hooks are set and no note
    // sounds.
    if (noNoteSounding != nullptr && noNoteSounding() && heldOutput != nullptr)
    {
        const float v = juce::jlimit (0.0f, 1.0f, heldOutput());
        const float yh = geo.toScreen (0.0f, v).y;
        g.setColour (kHeld.withAlpha (0.8f));
        dashedLine (g, { lm, yh }, { w, yh }, 4.0f, 3.0f, 1.4f);
        g.setColour (kHeld);
        // Shown on a 0..127 scale: an output of 0.8 reads 102.
        g.drawText ("HOLD " + juce::String (juce::roundToInt (127.0f * v)),
                    juce::Rectangle<int> (juce::roundToInt (lm + 3.0f), juce::roundToInt (yh - 12.0f), 70, 11),
                    juce::Justification::centredLeft, false);
        return;
    }

    if (live <= 0.001f)
        return;

    const float v = juce::jlimit (0.0f, 1.0f, evaluate (live));
    const auto p = geo.toScreen (live, v);
    // The cast selects the 0..255 overload of withAlpha; a plain int would be ambiguous between
    // that and the float one.
    g.setColour (kCrosshair.withAlpha ((juce::uint8) 0x8C));
    dashedLine (g, { lm, p.y }, p, 3.0f, 3.0f, 1.0f);
    dashedLine (g, p, { p.x, pb }, 3.0f, 3.0f, 1.0f);
    g.setColour (kCrosshair);
    g.fillEllipse (p.x - 3.0f, p.y - 3.0f, 6.0f, 6.0f);
    g.drawText (juce::String (juce::roundToInt (127.0f * v)),
                juce::Rectangle<int> (juce::roundToInt (lm + 3.0f), juce::roundToInt (p.y - 12.0f), 56, 11),
                juce::Justification::centredLeft, false);
}

void VoiceCurvePad::paintMeter (juce::Graphics& g, const Geometry& geo, float live)
{
    const float lm = geo.lm, w = geo.w;
    // The meter lies above the INPUT caption, so the caption band comes off the height first, with
    // the same limit against small sizes as in geometry().
    const float hc = geo.h - (showAxisLabels ? juce::jmin (geo.h, kAxisLabelBand) : 0.0f);
    const float ms = juce::jmin (hc, kMeterStrip);
    const juce::Rectangle<float> track (lm + kPlotInset, hc - ms + 1.5f, juce::jmax (0.0f, w - lm - 2.0f * kPlotInset),
                                        juce::jmax (0.0f, ms - 3.0f));
    g.setColour (kMeterTrack);
    g.fillRoundedRectangle (track, 2.0f);

    if (live < 0.0f)
        return;

    // The gradient spans the whole track and not just the filled part, so a given level keeps its
    // colour while the bar moves.
    g.setGradientFill (juce::ColourGradient (kMeterLow, track.getX(), 0.0f, kGateOff, track.getRight(), 0.0f, false));
    // Uses the plot's horizontal scale, so the bar ends directly below the live input's place on
    // the curve.
    g.fillRoundedRectangle (track.withWidth ((w - lm - 2.0f * kPlotInset) * live), 2.0f);
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0xB2));
    g.fillRect (juce::Rectangle<float> (lm + kPlotInset + (w - lm - 2.0f * kPlotInset) * peak - 0.75f, track.getY(), 1.5f, track.getHeight()));
}
