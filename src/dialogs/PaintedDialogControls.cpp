// The self-painted controls of the centred edit dialogs: frame, choices, buttons, knobs.
#include "dialogs/PaintedDialogControls.h"

#include "dialogs/ToolDialogFrame.h"
#include "theme/UiFonts.h"

#include <cmath>
#include <utility>

namespace PaintedDialogControls
{
namespace
{
// Stateless painting helpers draw the dialogs' parts into a Graphics the caller supplies, and a
// small hover tracker decides when a repaint is worthwhile. Callers pass finished rectangles plus
// a scale s, which multiplies corners, gaps and font heights, while many hairlines stay one pixel
// at any scale. Segment rows carry their own cells, so a dialog can hit-test the very rectangles
// that are painted. Each helper paints back to front, so the order of fills, strokes and text
// matters.
constexpr float kCorner = 5.0f;
const juce::Colour kTop { 0xF20E1220 }, kBottom { 0xF2060A12 }, kBorder { 0xFF334155 }, kHighlight { 0x12FFFFFF };
const juce::Colour kMuted { 0xFF94A3B8 }, kSecondaryBorder { 0xFF475569 };
const juce::Colour kDisabledFill { 0xE0080C14 }, kDisabledBorder { 0xFF252530 }, kDisabledText { 0xFF3A4152 };
const juce::Colour kKnobDark { 0xFF060A12 }, kKnobLight { 0xFF0E1220 }, kTrack { 0xFF1E293B };
// Angles run clockwise from twelve o'clock. The track starts at 216 degrees, lower left, and
// sweeps 288 to end at 504, which is 144, lower right; this leaves a 72 degree gap at the bottom
// and puts a fraction of 0.5 straight up.
constexpr float kArcStart = juce::MathConstants<float>::pi * 216.0f / 180.0f;
constexpr float kArcSweep = juce::MathConstants<float>::pi * 288.0f / 180.0f;
constexpr float kLabelHeight = 12.5f;
} // namespace

void paintFrame (juce::Graphics& g, juce::Rectangle<float> bounds)
{
    g.setGradientFill (juce::ColourGradient (kTop, 0.0f, bounds.getY(), kBottom, 0.0f, bounds.getBottom(), false));
    g.fillRoundedRectangle (bounds, kCorner);
    g.setColour (kBorder);
    // Pulling the rectangle in by half the line width keeps the whole one-pixel border inside the
    // bounds, where it is not clipped.
    g.drawRoundedRectangle (bounds.reduced (0.5f), kCorner, 1.0f);
    g.setColour (kHighlight);
    // The highlight sits just below the border and is inset by the corner radius at both ends, so
    // it does not cross the rounded corners.
    g.fillRect (bounds.getX() + 5.0f, bounds.getY() + 1.0f, bounds.getWidth() - 10.0f, 1.0f);
}

void paintGrip (juce::Graphics& g, float centreX, float s)
{
    g.setColour (juce::Colour (0x40FFFFFF));
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c)
            g.fillRect (centreX + (8.0f * static_cast<float> (c) - 11.0f) * s, (6.0f * static_cast<float> (r) + 7.0f) * s,
                        3.0f * s, 3.0f * s);
}

// y is used as given, already in pixels, while the side margins are scaled here. The two lines
// stay one pixel thick at any scale.
void paintDivider (juce::Graphics& g, float y, float width, float s)
{
    g.setColour (ToolDialogFrame::accent().withAlpha (0.2f));
    g.fillRect (14.0f * s, y, width - 28.0f * s, 1.0f);
    g.fillRect (14.0f * s, y + 2.0f, width - 28.0f * s, 1.0f);
}

// Splits a row into equal touching cells: a row at x = 14, 392 wide, with 4 choices gives 98 each,
// so index 2 starts at 210. A count below 1 acts as 1, which avoids dividing by zero; the index is
// not checked.
juce::Rectangle<float> choiceBounds (juce::Rectangle<float> row, int count, int index)
{
    const float w = row.getWidth() / static_cast<float> (juce::jmax (1, count));
    return { row.getX() + w * static_cast<float> (index), row.getY(), w, row.getHeight() };
}

void paintSegmentRow (juce::Graphics& g, const SegmentRow& row, float s)
{
    const int count = static_cast<int> (row.cells.size());
    // front() on an empty vector is undefined, so a row without cells has to leave here.
    if (count == 0)
        return;

    const auto accent = ToolDialogFrame::accent();
    const float corner = 3.0f * s;
    // The opacity list may be shorter than the cells, or empty; cells without an entry are fully
    // opaque.
    const auto opacityOf = [&row] (int i) { return i < static_cast<int> (row.opacities.size()) ? row.opacities[(size_t) i] : 1.0f; };

    // One shadow is drawn under the union of the cells, before any of them, so it shows below the
    // row as a whole and not between cells.
    auto whole = row.cells.front();
    for (const auto& cell : row.cells)
        whole = whole.getUnion (cell);
    g.setColour (juce::Colour (0x40000000));
    g.fillRoundedRectangle (whole.translated (0.0f, 2.0f * s), 4.0f * s);

    for (int i = 0; i < count; ++i)
    {
        const auto r = row.cells[(size_t) i];
        const bool first = i == 0, last = i == count - 1, on = i == row.selected;
        // Selection wins over the ring: a cell that is both is painted as selected.
        const bool ringed = ! on && i == row.ringed;
        const float opacity = opacityOf (i);
        juce::Path body;
        // The four flags are top left, top right, bottom left and bottom right. Only the outer
        // ends of the row are rounded, and a single cell, being both first and last, is rounded
        // all round.
        body.addRoundedRectangle (r.getX(), r.getY(), r.getWidth(), r.getHeight(), corner, corner, first, last, first, last);

        if (on)
            g.setGradientFill (juce::ColourGradient::vertical (ToolDialogFrame::darkenedBy (row.lit, 1.1f).withMultipliedAlpha (opacity),
                                                               r.getY(),
                                                               ToolDialogFrame::darkenedBy (row.lit, 1.4f).withMultipliedAlpha (opacity),
                                                               r.getBottom()));
        else
            g.setGradientFill (juce::ColourGradient::vertical (row.idleTop.withMultipliedAlpha (opacity), r.getY(),
                                                               row.idleBottom.withMultipliedAlpha (opacity), r.getBottom()));
        g.fillPath (body);
        if (! on && i == row.hovered)
        {
            g.setColour (juce::Colours::white.withAlpha (0.06f * opacity));
            g.fillPath (body);
        }

        // The top highlight is shortened only at a rounded end; inner cells carry it across their
        // full width so it looks continuous.
        const float inL = first ? corner : 0.0f, inR = last ? corner : 0.0f;
        // The cast picks the 0..255 overload of withAlpha; the float overload expects 0..1.
        g.setColour (on ? juce::Colours::white.withAlpha (static_cast<juce::uint8> (0x2e)).withMultipliedAlpha (opacity)
                        : juce::Colour (0x15FFFFFF).withMultipliedAlpha (opacity));
        g.fillRect (r.getX() + inL, r.getY(), r.getWidth() - inL - inR, on ? 1.2f * s : 1.0f);

        g.setColour ((on ? ToolDialogFrame::darkenedBy (row.lit, 1.5f)
                         : ringed ? accent.withAlpha (static_cast<juce::uint8> (140)) : kSecondaryBorder)
                         .withMultipliedAlpha (opacity));
        g.strokePath (body, juce::PathStrokeType (ringed ? 1.0f : 0.8f));

        // The separator lies inside this cell's right edge, so the next cell's fill, which starts
        // at that edge, does not cover it. The last cell has no neighbour and gets none.
        if (! last)
        {
            g.setColour (juce::Colours::black.withAlpha (static_cast<juce::uint8> (0x80)).withMultipliedAlpha (opacity));
            g.fillRect (r.getRight() - 1.0f, r.getY() + 2.0f * s, 1.0f, r.getHeight() - 4.0f * s);
        }

        // Missing heights fall back to the default, and a missing label comes back from
        // StringArray as an empty string, so both lists may be short.
        const float height = i < static_cast<int> (row.labelHeights.size()) ? row.labelHeights[(size_t) i] : kLabelHeight;
        g.setFont (uiFont (height, s, on));
        const auto text = row.labels[i];
        g.setColour (juce::Colours::black.withAlpha (static_cast<juce::uint8> (0x59)).withMultipliedAlpha (opacity));
        // The dark copy one pixel lower goes first, so the label itself lands on top of its
        // shadow.
        g.drawFittedText (text, r.translated (0.0f, 1.0f).toNearestInt(), juce::Justification::centred, 1);
        g.setColour ((on ? juce::Colours::white : ringed ? accent.withAlpha (static_cast<juce::uint8> (0xD9)) : kMuted)
                         .withMultipliedAlpha (opacity));
        g.drawFittedText (text, r.toNearestInt(), juce::Justification::centred, 1);
    }
}

void paintButton (juce::Graphics& g, juce::Rectangle<float> bounds, const juce::String& text, ButtonKind kind,
                  bool hovered, float s)
{
    const float corner = 2.5f * s;
    const auto accent = ToolDialogFrame::accent();
    juce::Colour border, ink;

    // Each case sets the fill on g and picks border and ink; the shared code below then draws with
    // them. The fill has to be used before setColour replaces it with the border.
    switch (kind)
    {
        case ButtonKind::primary:
        {
            const auto fill = hovered ? ToolDialogFrame::lightenedBy (accent, 1.2f) : accent;
            g.setColour (fill);
            border = fill;
            ink = juce::Colours::white;
            break;
        }
        case ButtonKind::primaryShaded:
        {
            const auto top = hovered ? ToolDialogFrame::lightenedBy (accent, 1.2f) : ToolDialogFrame::darkenedBy (accent, 1.1f);
            // The lower colour is derived from the upper one, so hovering lightens the whole
            // gradient while the border stays tied to the plain accent.
            g.setGradientFill (juce::ColourGradient::vertical (top, bounds.getY(), ToolDialogFrame::darkenedBy (top, 1.3f),
                                                               bounds.getBottom()));
            border = ToolDialogFrame::darkenedBy (accent, 1.5f);
            ink = juce::Colours::white;
            break;
        }
        case ButtonKind::secondary:
            g.setColour (juce::Colour (0xFF0A0E18));
            border = kSecondaryBorder;
            ink = hovered ? juce::Colours::white : kMuted;
            break;
        // Ignores hovered, so a disabled button gives no response to the pointer.
        case ButtonKind::disabled:
            g.setColour (kDisabledFill);
            border = kDisabledBorder;
            ink = kDisabledText;
            break;
    }

    g.fillRoundedRectangle (bounds, corner);
    g.setColour (border);
    g.drawRoundedRectangle (bounds.reduced (0.4f), corner, 0.8f);
    g.setColour (ink);
    g.setFont (uiFont (kLabelHeight, s, kind == ButtonKind::primary || kind == ButtonKind::primaryShaded));
    g.drawFittedText (text, bounds.toNearestInt(), juce::Justification::centred, 1);
}

// Lights the arc from the resting fraction z to the value f, in either direction, with a dot at f.
// The glow, arc and dot grow stronger the further f is from z.
void paintKnob (juce::Graphics& g, juce::Rectangle<float> bounds, float f, float z, float s)
{
    const auto accent = ToolDialogFrame::accent();
    // Distance from z relative to the room above it, capped at 1: f = 0.75 with z = 0.5 gives 0.25
    // / 0.5 = 0.5. The floor of 0.05 prevents division by zero when z is 1.
    const float o = juce::jmin (1.0f, std::abs (f - z) / juce::jmax (1.0f - z, 0.05f));
    const auto centre = bounds.getCentre();
    const float radius = bounds.getWidth() * 0.5f;

    g.setColour (accent.withAlpha (0.03f + 0.09f * o));
    g.fillEllipse (bounds.expanded (4.0f * s));

    const auto body = bounds.reduced (7.0f * s);
    g.setGradientFill (juce::ColourGradient (kKnobLight, 0.0f, body.getY(), kKnobDark, 0.0f, body.getBottom(), false));
    g.fillEllipse (body);
    g.setColour (kBorder);
    g.drawEllipse (body, 1.0f);

    // The stroke is 4 wide around radius - 3, so it covers radius - 5 to radius - 1 and leaves a
    // gap of 2 to the body, which is inset by 7 (all times s).
    const float arcRadius = radius - 3.0f * s;
    // Clamping here keeps the arc and dot on the track even when a fraction lies outside 0..1.
    const auto angleOf = [] (float fraction) { return kArcStart + kArcSweep * juce::jlimit (0.0f, 1.0f, fraction); };
    const juce::PathStrokeType stroke (4.0f * s, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);

    juce::Path track;
    track.addCentredArc (centre.x, centre.y, arcRadius, arcRadius, 0.0f, kArcStart, kArcStart + kArcSweep, true);
    g.setColour (kTrack);
    g.strokePath (track, stroke);

    const float a0 = angleOf (z), a1 = angleOf (f);
    // About 0.2 percent of the sweep; below that the value counts as resting and no arc is drawn.
    // When f is below z, a1 is smaller than a0 and the arc runs backwards from z.
    if (std::abs (a1 - a0) > 0.01f)
    {
        juce::Path lit;
        lit.addCentredArc (centre.x, centre.y, arcRadius, arcRadius, 0.0f, a0, a1, true);
        g.setColour (ToolDialogFrame::lightenedBy (accent, 1.0f + 0.5f * o));
        g.strokePath (lit, stroke);
    }

    const auto dot = centre.getPointOnCircumference (arcRadius, a1);
    // The dot grows from 7 to 9 (times s) as o goes from 0 to 1. The halo is twice and the white
    // core 0.4 times that size, painted largest first so each stays visible.
    const float diameter = 2.0f * (o + 3.5f) * s;
    g.setColour (accent.withAlpha (0.2f + 0.35f * o));
    g.fillEllipse (juce::Rectangle<float> (diameter * 2.0f, diameter * 2.0f).withCentre (dot));
    g.setColour (accent);
    g.fillEllipse (juce::Rectangle<float> (diameter, diameter).withCentre (dot));
    g.setColour (juce::Colours::white.withAlpha (0.45f + 0.35f * o));
    g.fillEllipse (juce::Rectangle<float> (diameter * 0.4f, diameter * 0.4f).withCentre (dot));
}

// A variant that lights from the start of the track and has no dot. Its body fills the bounds, so
// the track lies on top of it and only the glow reaches outside.
void paintStrengthKnob (juce::Graphics& g, juce::Rectangle<float> bounds, float f, float s)
{
    const auto accent = ToolDialogFrame::accent();
    // Clamped once at the top because glow, brightness and arc length all use f directly below.
    f = juce::jlimit (0.0f, 1.0f, f);
    const auto centre = bounds.getCentre();
    const float r = bounds.getWidth() * 0.5f;

    g.setColour (accent.withAlpha (0.03f + 0.09f * f));
    const float glow = r + (2.5f + 2.5f * f) * s;
    g.fillEllipse (juce::Rectangle<float> (2.0f * glow, 2.0f * glow).withCentre (centre));

    g.setGradientFill (juce::ColourGradient (kKnobLight, 0.0f, bounds.getY(), kKnobDark, 0.0f, bounds.getBottom(), false));
    g.fillEllipse (bounds);
    g.setColour (kBorder);
    g.drawEllipse (bounds.reduced (0.5f), 1.0f);

    const float arcRadius = r - 4.0f * s;
    const juce::PathStrokeType stroke (4.0f * s, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
    juce::Path track;
    track.addCentredArc (centre.x, centre.y, arcRadius, arcRadius, 0.0f, kArcStart, kArcStart + kArcSweep, true);
    g.setColour (kTrack);
    g.strokePath (track, stroke);

    if (f > 0.002f)
    {
        juce::Path lit;
        // The end angle scales with f: 0.5 gives 216 + 144 = 360 degrees, so half strength ends
        // straight up.
        lit.addCentredArc (centre.x, centre.y, arcRadius, arcRadius, 0.0f, kArcStart, kArcStart + kArcSweep * f, true);
        g.setColour (ToolDialogFrame::lightenedBy (accent, 1.0f + 0.5f * f));
        g.strokePath (lit, stroke);
    }
}

juce::Font uiFont (float height, float s, bool semiBold)
{
    // The face is requested at the unscaled height and then set to the final one, so 12.5 at a
    // scale of 2 becomes 25. Callers must pass unscaled heights, or the scale is applied twice.
    return (semiBold ? makeUiFontSemiBold (height) : makeUiFont (height)).withHeight (height * s);
}

void paintCloseGlyph (juce::Graphics& g, juce::Rectangle<float> bounds, juce::Colour colour, float s)
{
    // The cross has a fixed size of 9 times s around the centre, so the bounds can be a larger
    // click area without stretching it.
    const auto cross = juce::Rectangle<float> (9.0f * s, 9.0f * s).withCentre (bounds.getCentre());
    g.setColour (colour);
    g.drawLine ({ cross.getTopLeft(), cross.getBottomRight() }, 1.6f * s);
    g.drawLine ({ cross.getBottomLeft(), cross.getTopRight() }, 1.6f * s);
}

juce::String percentText (double value, bool signedText)
{
    // std::round takes halves away from zero, so 0.125 gives 13 and -0.125 gives -13. A negative
    // number brings its own minus; only the plus has to be added, as in "+25%" for 0.25.
    const auto rounded = static_cast<int> (std::round (value * 100.0));
    return (signedText && value > 0.0005 ? "+" : "") + juce::String (rounded) + "%";
}

void PointerHover::moveTo (juce::Component& dialog, juce::Point<float> p, const std::vector<juce::Rectangle<float>>& areas)
{
    point = p;
    int under = -1;
    // The search stops at the first area that contains the point, so where areas overlap the
    // earlier one wins. -1 stands for none.
    for (size_t i = 0; i < areas.size() && under < 0; ++i)
        if (areas[i].contains (p))
            under = static_cast<int> (i);

    // exchange stores the new index and returns the old one, so the dialog repaints only when the
    // pointer enters or leaves an area, not on each move. The stored point changes every time
    // without causing a repaint.
    if (std::exchange (control, under) != under)
        dialog.repaint();
}
} // namespace PaintedDialogControls
