// Painting: the controls of the LFO span open for editing: its speed bar (the speed envelope and a
// tick where each cycle ends), its shape and phase buttons, and its depth envelope's points with
// their Bezier handles and the dragged point's value. Each stores the rectangle it drew.
#include "pianoroll/core/PianoRollEditor.h"

#include "model/CurveEvaluation.h"
#include "modulation/LfoPresetShapes.h"
#include "theme/ThemeManager.h"
#include "theme/UiFonts.h"
#include "pianoroll/mouse/RollLfoOverlay.h"
#include "pianoroll/mouse/RollHoverHints.h"
#include "pianoroll/mouse/RollGesture.h"

#include <algorithm>
#include <cmath>
#include "pianoroll/core/RollCoordinateSteps.h"
#include "pianoroll/mouse/RollLfoGeometry.h"

namespace
{
const juce::Colour kPanelFill (0xD8060A12), kPillFill (0xE0080C14), kHandleColour (0xFFF97316);
constexpr int kSpeedSamples = 64, kTickSteps = 96, kShapeSamples = 40;
constexpr float kTickHeight = 8.0f, kTickThickness = 1.6f;
// The lower limit keeps the running cycle sum rising even where the envelope touches zero; the
// upper one bounds how many cycles one step can add.
constexpr double kMinSpeed = 0.01, kMaxSpeed = 4.0;
constexpr double kTickSlack = 1.0e-9;          // the running sum's rounding must not push a tick one step late
constexpr float kHoverGrow = 3.0f;

// The speed bar and the two buttons keep these sizes at every UI scale (px).
constexpr float kSpeedBarHeight = 44.0f, kSpeedBarLift = 48.0f, kSpeedBarHeaderGap = 2.0f;
constexpr float kShapeButtonMaxWidth = 56.0f, kButtonSide = 20.0f, kButtonLift = 26.0f, kButtonEdgeGap = 4.0f;
constexpr float kWaveInset = 3.0f, kWaveBottom = 17.0f, kWaveHeight = 14.0f;
constexpr float kPhaseArm = 6.0f, kPhaseHeadX = 3.6f, kPhaseHeadY = 2.4f;

// Draws in whatever colour the caller set last, as dot does. The side is measured to the middle of
// the stroke, so the ring reaches half its thickness further out.
void ring (juce::Graphics& g, juce::Point<float> centre, float side, float thickness)
{
    g.drawEllipse (juce::Rectangle<float> (side, side).withCentre (centre), thickness);
}

void dot (juce::Graphics& g, juce::Point<float> centre, float side)
{
    g.fillEllipse (juce::Rectangle<float> (side, side).withCentre (centre));
}

/** The button frame shared by the shape and phase buttons: panel fill and an outline that brightens on hover. */
void buttonFrame (juce::Graphics& g, juce::Rectangle<float> r, juce::Colour colour, bool hovered)
{
    g.setColour (kPanelFill);
    g.fillRoundedRectangle (r, 3.0f);
    g.setColour (colour.withAlpha (hovered ? 0.95f : 0.45f));
    g.drawRoundedRectangle (r, 3.0f, hovered ? 1.6f : 1.0f);
}

/** The buttons answer the mouse a little outside their frame. The pointer is read as they are
    painted: the position of the last mouse move stands still while a drag goes on. The hover still
    names them lit, so a move onto or off them repaints them. */
bool hoveredOver (juce::Rectangle<float> button, const juce::Component& roll)
{
    // Both buttons use this one test, so they light up at the same 3 px distance from their
    // frames.
    return button.expanded (kHoverGrow).contains (roll.getMouseXYRelative().toFloat());
}

juce::Colour lfoButtonColour (const NoteData& note)
{
    return note.hasCustomColours ? juce::Colour (note.colourA) : ThemeManager::instance().getNoteColour();
}
} // namespace

// Finds where each cycle ends by adding up the speed over 96 steps and noting the step at which
// the sum reaches the next whole cycle. Fractions run from just above 0 to 1 across the span. The
// return value says how many were written; entries past it are left untouched.
int RollLfoOverlay::lfoSpeedTickFractions (const LfoSpan& span, std::array<float, kMaxLfoSpeedTicks>& fractions)
{
    // The running sum is not normalised: a fast envelope ends its cycles early, a slow one leaves
    // its last cycles unmarked.
    std::array<double, kTickSteps + 1> acc {};
    for (int l = 1; l <= kTickSteps; ++l)
    {
        // Each step is sampled at its middle, which averages a changing speed better than either
        // end. Without an envelope the speed is 1 and the sum reaches 1 at the end of the span.
        const double r = span.speedEnv.empty() ? 1.0
                                               : std::clamp (evaluateCurveHeld (span.speedEnv, (l - 0.5) / kTickSteps), kMinSpeed, kMaxSpeed);
        acc[(size_t) l] = acc[(size_t) l - 1] + r / kTickSteps;
    }

    // m is the number of the cycle whose end is sought next. With 4 cycles at speed 1 the ends
    // fall on steps 24, 48, 72 and 96. At speed 2 they fall on 12, 24, 36 and 48, and at speed 0.5
    // just two are found, on 48 and 96.
    int count = 0, m = 1;
    // The inner loop is a while because several cycles can end within one step: 192 cycles at
    // speed 1 finish two per step. Its limits repeat the outer ones since m and count change
    // inside it, and the count test protects the array.
    for (int l = 1; l <= kTickSteps && m <= span.cycles && count < kMaxLfoSpeedTicks; ++l)
        while (span.cycles * acc[(size_t) l] + kTickSlack >= m && m <= span.cycles && count < kMaxLfoSpeedTicks)
        {
            fractions[(size_t) count++] = static_cast<float> (l) / kTickSteps;
            ++m;
        }

    return count;
}

// Draws from back to front: the panel, the filled speed curve, the cycle ticks, then the
// envelope's points, so the points stay visible over the line. The caller must pass a valid span
// index, as it is used unchecked.
void RollLfoOverlay::paintLfoSpeedBar (juce::Graphics& g, const NoteData& note, int spanIndex, float x0, float x1, float referenceY)
{
    const auto& span = note.lfoSpans[(size_t) spanIndex];
    const auto accent2 = ThemeManager::instance().getAccent2Colour();
    const float header = static_cast<float> (roll.viewModel.headerHeight);
    // The bar normally ends 4 px above referenceY: 300 gives 252 to 296. Near the top it stops 2
    // px under the header instead and may then reach below referenceY. A reversed span gets zero
    // width.
    const juce::Rectangle<float> bar (x0, std::max (header + kSpeedBarHeaderGap, referenceY - kSpeedBarLift),
                                      std::max (0.0f, x1 - x0), kSpeedBarHeight);
    // Stores the bar itself, not the frame, which is drawn 2 px larger on each side. Times and
    // values map onto this inner rectangle.
    roll.lfoOverlay->lfoSpeedBarBounds = bar;

    const auto frame = bar.expanded (2.0f);
    g.setColour (kPanelFill);
    g.fillRoundedRectangle (frame, 3.0f);
    g.setColour (accent2.withAlpha (0.5f));
    g.drawRoundedRectangle (frame, 3.0f, 1.0f);

    const float bx = bar.getX(), bw = bar.getWidth(), bottom = bar.getBottom(), bh = bar.getHeight();
    juce::Path line, area;
    // The area path starts on the baseline before the samples and returns to it after them, so it
    // closes into a fillable shape. The line path holds the samples alone, which keeps the stroke
    // off the sides and bottom.
    area.startNewSubPath (bx, bottom);
    for (int l = 0; l <= kSpeedSamples; ++l)
    {
        const double t = static_cast<double> (l) / kSpeedSamples;
        // The drawn height is limited to 0 to 1, while the ticks accept speeds up to 4: a value of
        // 2 draws at the top of the bar but still brings the cycle ends twice as close.
        const double v = span.speedEnv.empty() ? 1.0 : std::clamp (evaluateCurveHeld (span.speedEnv, t), 0.0, 1.0);
        const juce::Point<float> at (bx + static_cast<float> (t) * bw, bottom - bh * static_cast<float> (v));
        l == 0 ? line.startNewSubPath (at) : line.lineTo (at);
        area.lineTo (at);
    }
    area.lineTo (bx + bw, bottom);
    area.closeSubPath();
    g.setColour (accent2.withAlpha (0.1f));
    g.fillPath (area);
    g.setColour (accent2.withAlpha (0.95f));
    g.strokePath (line, juce::PathStrokeType (2.0f, juce::PathStrokeType::curved, juce::PathStrokeType::butt));

    // The array is not initialised; just the first count entries may be read.
    std::array<float, kMaxLfoSpeedTicks> ticks;
    const int count = lfoSpeedTickFractions (span, ticks);
    g.setColour (accent2.withAlpha (0.85f));
    for (int i = 0; i < count; ++i)
    {
        const float x = bx + ticks[(size_t) i] * bw;
        g.drawLine (x, bottom - kTickHeight, x, bottom, kTickThickness);
    }

    for (int i = 0; i < static_cast<int> (span.speedEnv.size()); ++i)
    {
        const auto& point = span.speedEnv[(size_t) i];
        // Uses the same 0 to 1 limit as the curve, so a point beyond it sits on the bar's edge
        // with the line instead of outside the bar.
        const juce::Point<float> at (bx + static_cast<float> (point.time) * bw,
                                     bottom - static_cast<float> (std::clamp (point.value, 0.0, 1.0)) * bh);
        const bool dragged = i == roll.gesture->lfoSpeedPointDragged;
        g.setColour (juce::Colours::black.withAlpha (0.65f));
        // The wider dark ring goes first and shows around the coloured one, keeping the point
        // readable over both the curve and the panel.
        ring (g, at, 12.0f, 2.4f);
        g.setColour (accent2.brighter (dragged ? 0.5f : 0.2f));
        ring (g, at, 10.4f, dragged ? 2.4f : 1.8f);
        g.setColour (juce::Colours::white);
        dot (g, at, 3.6f);
    }
}

// Draws a small preview of one cycle of the span's shape and returns the button's rectangle, from
// which the phase button takes its place. An empty rectangle means nothing was drawn.
juce::Rectangle<float> RollLfoOverlay::paintLfoShapeButton (juce::Graphics& g, const NoteData& note, int spanIndex,
                                                            float centreX, float baseY, float spanWidth)
{
    const float keyColumn = static_cast<float> (roll.viewModel.keyColumnWidth), width = static_cast<float> (roll.getWidth());
    const float w = std::min (kShapeButtonMaxWidth, spanWidth);
    float x = centreX - w / 2.0f;
    // The left edge is tested first. With a 60 px key column, a 56 px button centred on 70 would
    // start at 42 and is moved to 64. In an 800 px roll, one centred on 790 is moved back to 740.
    x = x < keyColumn + kButtonEdgeGap ? keyColumn + kButtonEdgeGap : std::min (width - w - kButtonEdgeGap, x);

    // A button pushed off the grid takes its phase button with it.
    if (! (x + w > keyColumn + 2.0f && x < width - 2.0f))
        return {};

    // The 20 px button lifted by 26 px leaves 6 px above baseY, unless the header pushes it down.
    const juce::Rectangle<float> button (x, std::max (static_cast<float> (roll.viewModel.headerHeight) + 2.0f, baseY - kButtonLift), w, kButtonSide);
    lfoShapeButtonBounds = button;

    const auto& span = note.lfoSpans[(size_t) spanIndex];
    const auto colour = lfoButtonColour (note);
    const bool hovered = hoveredOver (button, roll);
    buttonFrame (g, button, colour, hovered);

    // 41 values, so both ends of the cycle are included. They are all gathered before drawing
    // because the scaling needs their lowest and highest first.
    std::array<double, kShapeSamples + 1> v;
    // An empty shape stands for a sine here, one full turn over the preview.
    for (int m = 0; m <= kShapeSamples; ++m)
        v[(size_t) m] = span.shape.empty() ? std::sin (juce::MathConstants<double>::twoPi * m / kShapeSamples)
                                           : evaluateCurveHeld (span.shape, static_cast<double> (m) / kShapeSamples);

    // A flat shape has no range: it lies along the bottom of the preview.
    const auto [lo, hi] = std::minmax_element (v.begin(), v.end());
    // The small floor also keeps the division below from being by zero when all samples are equal.
    const double range = std::max (*hi - *lo, 0.0001);
    juce::Path wave;
    for (int m = 0; m <= kShapeSamples; ++m)
    {
        // The shape's own range is stretched over 14 px: the lowest value lies 17 px below the
        // button's top and the highest 3 px. For a shape from -1 to 1, a value of 0 lands at 10
        // px, the middle.
        const juce::Point<float> at (x + kWaveInset + (w - 2.0f * kWaveInset) * static_cast<float> (m) / kShapeSamples,
                                     button.getY() + kWaveBottom - static_cast<float> ((v[(size_t) m] - *lo) * kWaveHeight / range));
        m == 0 ? wave.startNewSubPath (at) : wave.lineTo (at);
    }
    g.setColour (colour.withAlpha (hovered ? 1.0f : 0.85f));
    g.strokePath (wave, juce::PathStrokeType (2.3f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
    return button;
}

// Takes its position from the rectangle that the shape button returned, and its colour from the
// caller so the two can match.
void RollLfoOverlay::paintLfoPhaseButton (juce::Graphics& g, juce::Rectangle<float> shapeButton, juce::Colour colour)
{
    const float px = shapeButton.getRight() + kButtonEdgeGap;
    // Needs the whole button plus 2 px inside the roll. In an 800 px roll a shape button ending at
    // 780 puts this one at 784 to 804, so it is not drawn.
    if (! (static_cast<float> (roll.getWidth()) - 2.0f > px + kButtonSide))
        return;

    const juce::Rectangle<float> button (px, shapeButton.getY(), kButtonSide, kButtonSide);
    lfoPhaseButtonBounds = button;
    const bool hovered = hoveredOver (button, roll);
    buttonFrame (g, button, colour, hovered);

    const auto c = button.getCentre();
    // One shaft and two open heads make a double-ended vertical arrow. Each startNewSubPath lifts
    // the pen so that the parts aren't joined by stray lines.
    juce::Path icon;
    icon.startNewSubPath (c.x, c.y - kPhaseArm);
    icon.lineTo (c.x, c.y + kPhaseArm);
    icon.startNewSubPath (c.x - kPhaseHeadX, c.y - kPhaseHeadY);
    icon.lineTo (c.x, c.y - kPhaseArm);
    icon.lineTo (c.x + kPhaseHeadX, c.y - kPhaseHeadY);
    icon.startNewSubPath (c.x - kPhaseHeadX, c.y + kPhaseHeadY);
    icon.lineTo (c.x, c.y + kPhaseArm);
    icon.lineTo (c.x + kPhaseHeadX, c.y + kPhaseHeadY);
    g.setColour (colour.withAlpha (hovered ? 1.0f : 0.8f));
    g.strokePath (icon, juce::PathStrokeType (1.6f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}

// Places each point through RollLfoGeometry, then layers its handles, the point and, while it is
// dragged, its value. Later points paint over earlier ones. The span index is used unchecked.
void RollLfoOverlay::paintLfoEnvelopePoints (juce::Graphics& g, const NoteData& note, int spanIndex)
{
    const auto& span = note.lfoSpans[(size_t) spanIndex];
    // t0 and t1 are fractions of the note: a span from 0.25 to 0.75 of a 4-beat note covers 2
    // beats, or 100 px at 50 px per beat.
    const float spanPx = RollCoordinateSteps { roll }.getPixelsPerBeat() * static_cast<float> ((span.t1 - span.t0) * note.lengthBeats);
    const float kh = RollCoordinateSteps { roll }.getKeyHeight(), s = currentUiScaleFactor();
    const float keyColumn = static_cast<float> (roll.viewModel.keyColumnWidth), width = static_cast<float> (roll.getWidth());
    const auto amber = lfoColour();
    const int count = static_cast<int> (span.depthEnv.size());

    for (int i = 0; i < count; ++i)
    {
        float px, py;
        // px and py start uninitialised and may be read only after this call returns true; a point
        // without a position is skipped.
        if (! RollLfoGeometry { roll }.getSegmentPointScreenPos (note, spanIndex, i, px, py))
            continue;

        const auto& point = span.depthEnv[(size_t) i];
        const juce::Point<float> at (px, py);

        if (point.hasHandles() && spanPx > 1.0f)
        {
            // Handle offsets are relative to the point: x as a share of the span, y as a share of
            // its depth in rows. With a 100 px span, depth 2 and 12 px rows, (0.1, 0.5) ends 10 px
            // right and 12 px up. The minus is there because screen y grows downwards.
            const auto handleEnd = [&] (double hx, double hy)
            { return juce::Point<float> (px + static_cast<float> (hx) * spanPx, py - kh * static_cast<float> (span.depth * hy)); };

            // The first point has no curve before it and the last none after it, so their outer
            // handles are not shown.
            for (const auto& [show, end] : { std::pair { i > 0, handleEnd (point.handleInX, point.handleInY) },
                                             std::pair { i < count - 1, handleEnd (point.handleOutX, point.handleOutY) } })
            {
                if (! show)
                    continue;
                g.setColour (kHandleColour.withAlpha (0.6f));
                g.drawLine ({ at, end }, 1.2f);
                g.setColour (juce::Colours::black.withAlpha (0.45f));
                ring (g, end, 10.0f, 2.6f);
                g.setColour (kHandleColour);
                ring (g, end, 9.0f, 1.8f);
            }
        }

        const bool dragged = i == roll.gesture->lfoDepthPointDragged;
        g.setColour (juce::Colours::black.withAlpha (0.6f));
        ring (g, at, 10.0f, 2.2f);
        g.setColour (amber.brighter (dragged ? 0.5f : 0.2f));
        ring (g, at, 8.0f, dragged ? 2.2f : 1.7f);
        g.setColour (juce::Colours::white);
        dot (g, at, 3.0f);

        // The value is shown for the dragged point alone, and not while lfoDepthHandleSide is
        // non-zero.
        if (! dragged || roll.gesture->lfoDepthHandleSide != 0)
            continue;

        // The envelope value scales the span's depth, so 0.5 at depth 3 reads "1.50 st".
        const auto text = juce::String (point.value * span.depth, 2) + " st";
        const auto font = makeUiFontSemiBold (13.0f);
        const float w = font.getStringWidthFloat (text) + 14.0f * s;
        float x = px + 10.0f * s;
        // Keeps the value in view near either side. x is the text's left edge; the pill starts 5
        // scaled pixels before it, so at the right limit the pill ends that much short of the
        // roll's edge.
        x = x < keyColumn ? keyColumn : std::min (width - w, x);
        const float y = py - 26.0f * s;
        g.setColour (kPillFill);
        g.fillRoundedRectangle (x - 5.0f * s, y, w, 20.0f * s, 4.0f * s);
        g.setColour (amber.brighter (0.4f));
        g.setFont (font);
        // The casts cut the text box to whole pixels, while the pill behind it keeps its
        // fractional position.
        g.drawText (text, juce::Rectangle<float> ((float) (int) x, (float) (int) y, (float) (int) (w - 5.0f * s), (float) (int) (20.0f * s)),
                    juce::Justification::centredLeft, true);
    }
}
