/*
 * Shows a list of curve points as a line over time and value, and edits that list with the mouse.
 * One pair of mappings places times and values on the canvas and the opposite pair reads the mouse
 * back, so painting and hit tests agree. A press decides what the gesture means and stores the
 * selected index, the drag flag and the drag target; dragging acts on that state, and the release
 * clears it. Finished edits go through changed(), which repaints and then tells the owner. The
 * link toggle's hit area comes from the last paint, so painting also feeds the mouse code.
 */
#include "editor/WaveformCanvas.h"

#include "model/CurveEvaluation.h"
#include "modulation/LfoShapes.h"
#include "theme/DrawingHelpers.h"
#include "theme/ThemeManager.h"
#include "theme/UiFonts.h"

#include <algorithm>
#include <cmath>

namespace
{
// The span is 0.9 of the height with 0.05 below it, which leaves 0.05 above. yForValue and
// valueAtY must use the same two numbers to stay inverses of each other.
constexpr double kMarginOfHeight = 0.05;
constexpr double kSpanOfHeight = 0.9;

// New points stay off the two ends of the time axis: a click at time 0.002 inserts at 0.01.
constexpr double kInsertTimeMin = 0.01, kInsertTimeMax = 0.99;
constexpr double kInsertMatchTolerance = 0.001;
// The least distance in time that dragPoint keeps to both neighbours, so that a drag cannot change
// the order of the list.
constexpr double kNeighbourGap = 0.005;
constexpr double kMaxHandleTime = 0.25;
// Small but not zero: mouseDown only treats a handle with a nonzero offset as pulled out, and a
// vertically locked handle still needs a direction in time.
constexpr double kTinyHandleTime = 0.001;
constexpr double kDoubleClickHandleTime = 0.08;

// Radii and the lock distance are in unscaled pixels; each use multiplies them by the UI scale.
constexpr float kPointHitRadius = 10.0f;
constexpr float kDeleteHitRadius = 12.0f;
constexpr float kHandleHitRadius = 8.0f;
constexpr float kAxisLockDistance = 4.0f;
/** Below this width there is no column pair to join: no curve is drawn. */
constexpr int kMinCurveWidth = 2;

const juce::Colour kBackground (0xFF050508);
const juce::Colour kFrame (0xFF252530);
const juce::Colour kRangeLine (0x33FFFFFF);
const juce::Colour kLabelColour (0x66FFFFFF);
const juce::Colour kHandleLine (0x80FFFFFF);
const juce::Colour kTogglePlate (0xC0080C14);
const juce::Colour kToggleBorder (0xFF334155);
const juce::Colour kLinkedIcon (0xFF22C55E);
const juce::Colour kUnlinkedIcon (0x9994A3B8);

constexpr float kMiddleLineAlpha = 0.14f, kQuarterLineAlpha = 0.1f;
constexpr float kOddTimeLineAlpha = 0.035f, kEvenLineAlpha = 0.06f, kOddValueLineAlpha = 0.04f;
constexpr float kDashOn = 3.0f, kDashOff = 4.0f;
constexpr float kLabelHeight = 9.0f, kLabelInsetX = 5.0f, kLabelInsetY = 3.0f;
constexpr float kCurveWidth = 2.0f;
constexpr float kHandleLineWidth = 1.0f, kHandleDotDiameter = 4.0f;
constexpr float kSelectedPointDiameter = 8.0f, kPointDiameter = 6.0f, kPointStroke = 1.6f;
// The product with the radius is used as the diameter of the filled centre: a selected point at
// scale 1 has radius 4 and a centre 3.36 wide.
constexpr float kPointCentreOfRadius = 0.84f;
constexpr float kToggleSize = 14.0f, kToggleRightInset = 22.0f, kToggleTop = 6.0f, kTogglePlateMargin = 4.0f;
constexpr float kTogglePlateCorner = 4.0f, kToggleBorderWidth = 0.8f;

float distance (juce::Point<float> a, juce::Point<float> b) noexcept { return a.getDistanceFrom (b); }
} // namespace

WaveformCanvas::WaveformCanvas()
    : points (makeSineShapePoints()),
      curveColour (ThemeManager::instance().getAccentColour())
{
}

float WaveformCanvas::scale() const { return currentUiScaleFactor(); }

// The callback runs synchronously after the repaint request, so the point list must be in its
// final state before this is called. An unset callback is skipped.
void WaveformCanvas::changed()
{
    repaint();
    if (onChange)
        onChange();
}

void WaveformCanvas::setPoints (std::vector<PitchPoint> newPoints)
{
    // Taken as given: a file read back exports what it held, in its order.
    points = std::move (newPoints);
    // An index into the old list means nothing in the new one. With dragging off as well, a drag
    // still in progress does nothing until the next press.
    selectedIndex = -1;
    dragging = false;
    changed();
}

void WaveformCanvas::setRange (double newMinimum, double newMaximum)
{
    // The minimum may exceed the maximum, which turns the axis upside down; the code that clamps
    // values sorts the two limits first. Points keep their values, and onChange is not called
    // because the curve itself has not changed.
    minimum = newMinimum;
    maximum = newMaximum;
    repaint();
}

void WaveformCanvas::setLabels (const juce::String& top, const juce::String& bottom)
{
    topLabel = top;
    bottomLabel = bottom;
    repaint();
}

void WaveformCanvas::setCurveColour (juce::Colour colour)
{
    curveColour = colour;
    repaint();
}

void WaveformCanvas::setEndsLinked (bool linked)
{
    // Sets only the flag. The end values are made equal when the toggle is clicked on or an end
    // point is dragged, not here.
    endsLinked = linked;
    repaint();
}

void WaveformCanvas::setDivisions (int vertical, int horizontal)
{
    // At least 1, because the grid and the snapping in dragPoint divide by these counts.
    verticalDivisions = std::max (1, vertical);
    horizontalDivisions = std::max (1, horizontal);
    repaint();
}

// ---------------------------------------------------------------------------------------------
// Mapping. An empty value range has no scale: every value sits on the middle line and the mouse
// reads the minimum, instead of dividing by zero.

float WaveformCanvas::xForTime (double t) const noexcept { return (float) (getWidth() * t); }

// Pixel y grows downwards, so larger values get smaller results. At height 200 and range -1..1,
// value 1 gives 200 - 180 - 10 = 10, value 0 gives 100 and value -1 gives 190. Values beyond the
// range are not clamped and land in the margins or off the canvas.
float WaveformCanvas::yForValue (double v) const noexcept
{
    const double h = getHeight();
    const double range = maximum - minimum;
    const double norm = range != 0.0 ? (v - minimum) / range : 0.5;
    return (float) (h - norm * h * kSpanOfHeight - h * kMarginOfHeight);
}

// Not clamped: a mouse left of the canvas reads below 0 and right of it above 1, so callers limit
// the result themselves.
double WaveformCanvas::timeAtX (float x) const noexcept
{
    return getWidth() > 0 ? (double) x / getWidth() : 0.0;
}

double WaveformCanvas::valueAtY (float y) const noexcept
{
    const double h = getHeight();
    if (h <= 0.0 || maximum == minimum)
        return minimum;
    // Solves yForValue for the value: at height 200 and range -1..1, y 55 gives (200 - 10 - 55) /
    // 180 = 0.75, which is value 0.5.
    const double v = (h - kMarginOfHeight * h - y) / (kSpanOfHeight * h) * (maximum - minimum) + minimum;
    // A mouse in the margins reads as the nearer limit. std::clamp needs its lower bound first,
    // hence the min and max for an inverted range.
    return std::clamp (v, std::min (minimum, maximum), std::max (minimum, maximum));
}

juce::Point<float> WaveformCanvas::handleEnd (const PitchPoint& p, bool out) const noexcept
{
    // Handles are stored as offsets from their point in time and value, so they follow the point
    // when it moves.
    return out ? juce::Point<float> (xForTime (p.time + p.handleOutX), yForValue (p.value + p.handleOutY))
               : juce::Point<float> (xForTime (p.time + p.handleInX), yForValue (p.value + p.handleInY));
}

int WaveformCanvas::pointNear (juce::Point<float> where, float radius) const
{
    // Walks backwards because points are painted in ascending order: where two overlap, the one on
    // top is picked. Returns -1 when none is within the radius.
    for (int i = (int) points.size(); --i >= 0;)
        if (distance (where, { xForTime (points[(size_t) i].time), yForValue (points[(size_t) i].value) }) <= radius)
            return i;
    return -1;
}

// ---------------------------------------------------------------------------------------------
// Painting.

void WaveformCanvas::paint (juce::Graphics& g)
{
    const float s = scale();
    const int wi = getWidth(), hi = getHeight();
    const float w = (float) wi, h = (float) hi;

    // The order is the stacking order: the grid lies under the curve, the curve under the points,
    // and the toggle covers everything else.
    g.fillAll (kBackground);
    paintGrid (g, w, h, s);
    paintLabels (g, w, h, s);
    paintCurve (g, wi, s);
    paintHandlesAndPoints (g, s);
    g.setColour (kFrame);
    g.drawRect (getLocalBounds(), 1);
    paintLinkToggle (g, w, s);
}

void WaveformCanvas::paintGrid (juce::Graphics& g, float w, float h, float s) const
{
    const int v = verticalDivisions;
    const int vQuarter = v / 4;
    for (int i = 1; i < v; ++i)
    {
        const float alpha = i == v / 2                             ? kMiddleLineAlpha
                            : (vQuarter >= 1 && i % vQuarter == 0) ? kQuarterLineAlpha
                            : (i % 2 != 0)                         ? kOddTimeLineAlpha
                                                                   : kEvenLineAlpha;
        g.setColour (juce::Colours::white.withAlpha (alpha));
        g.fillRect ((float) i * w / (float) v, 0.0f, 1.0f, h);
    }

    const int d = horizontalDivisions;
    const int dQuarter = d / 4;
    for (int j = 1; j < d; ++j)
    {
        const float alpha = j == d / 2                             ? kMiddleLineAlpha
                            : (dQuarter >= 2 && j % dQuarter == 0) ? kQuarterLineAlpha
                            : (j % 2 != 0)                         ? kOddValueLineAlpha
                                                                   : kEvenLineAlpha;
        g.setColour (juce::Colours::white.withAlpha (alpha));
        // Goes through yForValue so that the lines keep to the same margins as the curve and match
        // the values that Shift snaps to.
        g.fillRect (0.0f, yForValue (minimum + j * (maximum - minimum) / d), w, 1.0f);
    }

    const float dashes[] = { kDashOn * s, kDashOff * s };
    g.setColour (kRangeLine);
    for (const double edge : { maximum, minimum })
    {
        const float y = yForValue (edge);
        g.drawDashedLine ({ 0.0f, y, w, y }, dashes, 2, 1.0f);
    }
}

void WaveformCanvas::paintLabels (juce::Graphics& g, float w, float h, float s) const
{
    if (topLabel.isEmpty() && bottomLabel.isEmpty())
        return;
    const auto font = makeUiFontSemiBold (kLabelHeight);
    const float left = kLabelInsetX * s;
    // With points present the toggle is painted, and its plate begins 22 + 4 scaled pixels from
    // the right edge. The captions end there; an empty canvas has no toggle and gives them the
    // full width.
    const float right = points.empty() ? w : w - (kToggleRightInset + kTogglePlateMargin) * s;
    const float width = std::max (0.0f, right - left);
    const float textHeight = font.getHeight();
    g.setFont (font);
    g.setColour (kLabelColour);
    g.drawText (topLabel, juce::Rectangle<float> (left, kLabelInsetY * s, width, textHeight),
                juce::Justification::topLeft, false);
    g.drawText (bottomLabel, juce::Rectangle<float> (left, h - kLabelInsetY * s - textHeight, width, textHeight),
                juce::Justification::bottomLeft, false);
}

void WaveformCanvas::paintCurve (juce::Graphics& g, int w, float s) const
{
    // The width check also protects the division below: at width 2 the last column is 1, so the
    // time of each column is well defined.
    if (w < kMinCurveWidth || points.empty())
        return;
    juce::Path curve;
    // Three numbers for each column: a segment marker, x and y.
    curve.preallocateSpace (3 * w + 3);
    const double last = (double) (w - 1);
    for (int c = 0; c < w; ++c)
    {
        // One sample per pixel column, with the first column at time 0 and the last at exactly 1.
        // At width 101, column 50 samples time 0.5.
        const float y = yForValue (evaluateCurveHeld (points, c / last));
        if (c == 0)
            curve.startNewSubPath ((float) c, y);
        else
            curve.lineTo ((float) c, y);
    }
    g.setColour (curveColour);
    g.strokePath (curve, juce::PathStrokeType (kCurveWidth * s, juce::PathStrokeType::curved,
                                               juce::PathStrokeType::rounded));
}

void WaveformCanvas::paintHandlesAndPoints (juce::Graphics& g, float s) const
{
    const int count = (int) points.size();
    // Selecting either end shows the handles of both ends, so that the join of a repeating curve
    // can be judged as a whole.
    const bool endSelected = count > 0 && (selectedIndex == 0 || selectedIndex == count - 1);
    for (int i = 0; i < count; ++i)
    {
        const auto& p = points[(size_t) i];
        const bool showHandles = i == selectedIndex || (endSelected && (i == 0 || i == count - 1));
        if (! showHandles || ! p.hasHandles())
            continue;
        const juce::Point<float> at (xForTime (p.time), yForValue (p.value));
        g.setColour (kHandleLine);
        for (const bool out : { false, true })
        {
            const auto end = handleEnd (p, out);
            g.drawLine ({ at, end }, kHandleLineWidth * s);
            const float dot = kHandleDotDiameter * s;
            g.fillEllipse (end.x - dot * 0.5f, end.y - dot * 0.5f, dot, dot);
        }
    }

    // A second pass, so that points cover the handle lines of their neighbours as well as their
    // own.
    for (int i = 0; i < count; ++i)
    {
        const auto& p = points[(size_t) i];
        const bool selected = i == selectedIndex;
        const float radius = (selected ? kSelectedPointDiameter : kPointDiameter) * s * 0.5f;
        const juce::Point<float> at (xForTime (p.time), yForValue (p.value));
        g.setColour (selected ? juce::Colours::white : curveColour);
        g.drawEllipse (at.x - radius, at.y - radius, radius * 2.0f, radius * 2.0f, kPointStroke * s);
        const float centre = kPointCentreOfRadius * radius;
        g.fillEllipse (at.x - centre * 0.5f, at.y - centre * 0.5f, centre, centre);
    }
}

void WaveformCanvas::paintLinkToggle (juce::Graphics& g, float w, float s)
{
    // Cleared first so that a canvas without points keeps no clickable area from an earlier paint.
    // mouseDown tests this rectangle, which is why this paint step is not const.
    linkToggleBounds = {};
    if (points.empty())
        return;
    linkToggleBounds = { w - kToggleRightInset * s, kToggleTop * s, kToggleSize * s, kToggleSize * s };
    // The plate is only decoration: clicks count on the 14 pixel square, not on the 4 pixel rim
    // around it.
    const auto plate = linkToggleBounds.expanded (kTogglePlateMargin * s);
    g.setColour (kTogglePlate);
    g.fillRoundedRectangle (plate, kTogglePlateCorner * s);
    g.setColour (kToggleBorder);
    g.drawRoundedRectangle (plate, kTogglePlateCorner * s, kToggleBorderWidth * s);
    drawPathIcon24 (g, linkToggleBounds, endsLinked ? kLinkedIcon : kUnlinkedIcon);
}

// ---------------------------------------------------------------------------------------------
// Mouse.

void WaveformCanvas::mouseDown (const juce::MouseEvent& event)
{
    const float s = scale();
    const auto where = event.position;
    const auto& mods = event.mods;
    // Starts the gesture record afresh. The press position is the origin for the axis lock, and
    // moved tells mouseUp a click from a drag.
    pressPosition = where;
    moved = false;
    axisLockDecided = false;
    handleGesture = false;

    // Must come before the plain left-button branches, since Alt with the left button satisfies
    // those too. A miss returns at once and so inserts no point.
    if (mods.isMiddleButtonDown() || (mods.isAltDown() && mods.isLeftButtonDown()))
    {
        const int hit = pointNear (where, kPointHitRadius * s);
        if (hit < 0)
            return;
        auto& p = points[(size_t) hit];
        // A point without handles gets a minimal mirrored pair to pull on; existing handles are
        // kept. No change is reported yet: the drag does that, or mouseUp after it has cleared the
        // handles of an unmoved press.
        if (! p.hasHandles())
        {
            p.handleInX = -kTinyHandleTime;
            p.handleOutX = kTinyHandleTime;
        }
        selectedIndex = hit;
        dragging = true;
        dragTarget = outHandle;
        handleGesture = true;
        repaint();
        return;
    }

    if (mods.isRightButtonDown())
    {
        if (points.size() <= 2)
            return;
        int nearest = -1;
        float best = kDeleteHitRadius * s;
        // The loop leaves out the first and last index, so the ends cannot be deleted. The limit
        // shrinks with each hit, which leaves the nearest point within the radius.
        for (int i = 1; i + 1 < (int) points.size(); ++i)
        {
            const float d = distance (where, { xForTime (points[(size_t) i].time), yForValue (points[(size_t) i].value) });
            if (d <= best)
            {
                best = d;
                nearest = i;
            }
        }
        if (nearest < 0)
            return;
        points.erase (points.begin() + nearest);
        // Keeps the selection on the same point: with point 4 selected, erasing point 2 makes it
        // point 3. Erasing the selected point clears the selection.
        if (selectedIndex == nearest)
            selectedIndex = -1;
        else if (selectedIndex > nearest)
            --selectedIndex;
        dragging = false;
        changed();
        return;
    }

    if (! mods.isLeftButtonDown())
        return;

    // A handle with zero offset sits on its point: only a pulled-out handle is a target, so that
    // the point itself stays grabbable.
    if (selectedIndex >= 0 && selectedIndex < (int) points.size())
    {
        const auto& p = points[(size_t) selectedIndex];
        // Handles are tested before the toggle and the points, so a short handle close to its
        // point can still be caught. Where both ends are in reach, the outgoing one wins.
        for (const bool out : { true, false })
        {
            const bool pulled = out ? (p.handleOutX != 0.0 || p.handleOutY != 0.0)
                                    : (p.handleInX != 0.0 || p.handleInY != 0.0);
            if (pulled && distance (where, handleEnd (p, out)) <= kHandleHitRadius * s)
            {
                dragging = true;
                dragTarget = out ? outHandle : inHandle;
                repaint();
                return;
            }
        }
    }

    if (linkToggleBounds.contains (where))
    {
        endsLinked = ! endsLinked;
        // Linking copies the first value to the last point. Unlinking leaves both values as they
        // are.
        if (endsLinked && points.size() >= 2)
            points.back().value = points.front().value;
        changed();
        return;
    }

    if (const int hit = pointNear (where, kPointHitRadius * s); hit >= 0)
    {
        selectedIndex = hit;
        dragging = true;
        dragTarget = point;
        repaint();
        return;
    }

    const double t = std::clamp (timeAtX (where.x), kInsertTimeMin, kInsertTimeMax);
    // Appended and then sorted: the stable sort puts the new point after existing ones at the same
    // time. It also orders a list that setPoints received unsorted.
    points.emplace_back (t, valueAtY (where.y));
    std::stable_sort (points.begin(), points.end(),
                      [] (const PitchPoint& a, const PitchPoint& b) { return a.time < b.time; });
    selectedIndex = -1;
    // Sorting has moved the new point, so it is found again by its time. If several points lie
    // within the tolerance, the last one is selected.
    for (int i = 0; i < (int) points.size(); ++i)
        if (std::abs (points[(size_t) i].time - t) <= kInsertMatchTolerance)
            selectedIndex = i;
    // The press that inserts a point does not drag it; moving it takes another press.
    dragging = false;
    changed();
}

void WaveformCanvas::mouseDrag (const juce::MouseEvent& event)
{
    if (! dragging || selectedIndex < 0 || selectedIndex >= (int) points.size())
        return;
    // Stays set until the release, so returning to the press position still counts as a drag.
    if (event.position != pressPosition)
        moved = true;
    if (dragTarget == point)
        dragPoint (event);
    else
        dragHandle (event);

    // The owner first hears onChange, then onPointMoved. Handle drags send both too, with the
    // unchanged time and value of their point.
    changed();
    if (onPointMoved)
    {
        const auto& p = points[(size_t) selectedIndex];
        onPointMoved (selectedIndex, p.time, p.value);
    }
}

void WaveformCanvas::dragPoint (const juce::MouseEvent& event)
{
    double t = timeAtX (event.position.x);
    double v = valueAtY (event.position.y);
    const double lo = std::min (minimum, maximum), hi = std::max (minimum, maximum);
    if (event.mods.isShiftDown())
    {
        // Shift snaps to the drawn grid. With range -1..1 and 8 divisions the step is 0.25: value
        // 0.3 rounds to 5 steps above -1, which is 0.25, and time 0.3 becomes 2 / 8 = 0.25. A zero
        // step, from an empty range, is skipped to avoid a division by zero.
        const double step = (maximum - minimum) / std::max (1, horizontalDivisions);
        if (step != 0.0)
            v = std::clamp (minimum + std::round ((v - minimum) / step) * step, lo, hi);
        t = std::clamp (std::round (t * verticalDivisions) / verticalDivisions, 0.0, 1.0);
    }

    const int last = (int) points.size() - 1;
    auto& p = points[(size_t) selectedIndex];
    p.value = v;
    // End points move in value only. When linked, the opposite end takes the same value; a lone
    // point has no opposite end. Returning here also keeps the neighbour lookups below within the
    // list.
    if (selectedIndex == 0 || selectedIndex == last)
    {
        if (endsLinked && last > 0)
            points[(size_t) (selectedIndex == 0 ? last : 0)].value = v;
        return;
    }
    // Neighbours closer than two gaps leave no legal interval: the point takes their middle.
    const double earliest = points[(size_t) selectedIndex - 1].time + kNeighbourGap;
    // The gap has the last word over Shift snapping. Neighbours at 0.25 and 0.5 allow 0.255 to
    // 0.495; neighbours at 0.5 and 0.506 allow nothing, and the point goes to 0.503. Order is kept
    // either way, so selectedIndex stays valid without sorting.
    const double latest = points[(size_t) selectedIndex + 1].time - kNeighbourGap;
    p.time = earliest <= latest ? std::clamp (t, earliest, latest) : 0.5 * (earliest + latest);
}

void WaveformCanvas::dragHandle (const juce::MouseEvent& event)
{
    const float s = scale();
    auto& p = points[(size_t) selectedIndex];
    const bool out = dragTarget == outHandle;
    double dt = timeAtX (event.position.x) - p.time;
    double dv = valueAtY (event.position.y) - p.value;
    // The outgoing handle cannot point back in time nor the incoming one forward, and neither
    // reaches further than 0.25.
    dt = out ? std::clamp (dt, 0.0, kMaxHandleTime) : std::clamp (dt, -kMaxHandleTime, 0.0);

    if (event.mods.isShiftDown())
    {
        const auto offset = event.position - pressPosition;
        // The axis is chosen once, when the mouse is more than 4 scaled pixels from the press, and
        // then holds until the release. Before that the handle moves freely. Equal offsets count
        // as horizontal.
        if (! axisLockDecided && offset.getDistanceFromOrigin() > kAxisLockDistance * s)
        {
            axisLockDecided = true;
            lockedHorizontal = std::abs (offset.x) >= std::abs (offset.y);
        }
        if (axisLockDecided)
        {
            if (lockedHorizontal)
                dv = 0.0;
            else
                dt = out ? kTinyHandleTime : -kTinyHandleTime;
        }
    }
    // Alt during a drag separates the two sides for good: the release does not reset the flag, so
    // later drags move one side only. A gesture that began as a handle pull is exempt, because Alt
    // may be held merely to start it.
    if (event.mods.isAltDown() && ! handleGesture)
        p.handlesBroken = true;

    if (out)
    {
        p.handleOutX = dt;
        p.handleOutY = dv;
    }
    else
    {
        p.handleInX = dt;
        p.handleInY = dv;
    }
    // An unbroken pair stays on one straight line through the point: pulling the outgoing side to
    // (0.1, 0.2) sets the incoming side to (-0.1, -0.2).
    if (! p.handlesBroken)
    {
        if (out)
        {
            p.handleInX = -dt;
            p.handleInY = -dv;
        }
        else
        {
            p.handleOutX = -dt;
            p.handleOutY = -dv;
        }
    }
}

void WaveformCanvas::mouseUp (const juce::MouseEvent&)
{
    // Worked out before the flags it reads are reset. A handle gesture without movement is a click
    // that removes the handles, including the tiny pair mouseDown may have added.
    const bool clearHandles = handleGesture && ! moved && selectedIndex >= 0 && selectedIndex < (int) points.size();
    dragging = false;
    axisLockDecided = false;
    lockedHorizontal = false;
    handleGesture = false;
    moved = false;
    if (clearHandles)
    {
        auto& p = points[(size_t) selectedIndex];
        p.handleInX = p.handleInY = p.handleOutX = p.handleOutY = 0.0;
        changed();
    }
}

void WaveformCanvas::mouseDoubleClick (const juce::MouseEvent& event)
{
    if (selectedIndex < 0 || selectedIndex >= (int) points.size())
        return;
    auto& p = points[(size_t) selectedIndex];
    // The selection may lie elsewhere, for example after a double click on the link toggle, so the
    // click must also be near the selected point.
    if (distance (event.position, { xForTime (p.time), yForValue (p.value) }) > kPointHitRadius * scale())
        return;
    if (p.hasHandles())
    {
        p.handleInX = p.handleInY = p.handleOutX = p.handleOutY = 0.0;
    }
    else
    {
        // The new pair is level and symmetric, reaching 0.08 to each side in time with no value
        // offset.
        p.handleInX = -kDoubleClickHandleTime;
        p.handleOutX = kDoubleClickHandleTime;
        p.handleInY = p.handleOutY = 0.0;
    }
    changed();
}
