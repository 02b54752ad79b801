// Painting: the LFO overlay drawn over the note bodies: stack badges and segment brackets first,
// then, for the notes being worked on, each LFO span's modulation band, depth curve with its bound
// handles, speed badge and value labels, with the speed bar and the shape and phase buttons above
// the span open for editing. It records the rectangles the mouse handlers test.
#include "pianoroll/core/PianoRollEditor.h"

#include "model/CurveEvaluation.h"
#include "modulation/LfoPresetShapes.h"
#include "pianoroll/core/ScopedPaintTimer.h"
#include "pianoroll/paint/RollPaintSteps.h"
#include "theme/ThemeManager.h"
#include "theme/UiFonts.h"
#include "pianoroll/mouse/RollLfoOverlay.h"
#include "pianoroll/mouse/RollGesture.h"

#include <algorithm>
#include <cmath>
#include "pianoroll/core/RollCoordinateSteps.h"
#include "pianoroll/core/RollNoteQueries.h"
#include "pianoroll/mouse/RollLfoGeometry.h"
#include "pianoroll/paint/RollPaintCommands.h"

namespace
{
// Painting starts in paintPitchCurves, which empties the recorded rectangles, walks the active and
// the selected notes and hands their spans to the other painters in a fixed order: band, depth
// curve, badge, envelope points. Envelope positions run from 0 to 1 across a span, pitch positions
// from 0 to 1 across the note, and pitch offsets become pixels through the key height, with y
// growing downwards. The gesture state decides which spans get the detail, the emphasis and the
// labels. The overlay keeps the rectangles and one badge row per edited span between paints.
constexpr float kMinOverlayZoom = 8.0f;        // px per beat below which the overlay is not drawn
constexpr int kBandSamples = 48;               // 49 samples per band and per depth curve
constexpr float kBandFillAlpha = 0.06f, kLowerEdgeAlpha = 0.3f;
constexpr float kDashOn = 5.0f, kDashOff = 4.0f;
constexpr float kThin = 1.6f, kThick = 2.4f, kGlow = 6.0f, kGlowAlpha = 0.22f;
constexpr float kShadowOffset = 1.2f, kShadowAlpha = 0.4f;
constexpr float kCrossBar = 5.0f;
constexpr float kReferenceLift = 32.0f;       // px from the band's top up to the controls' reference
constexpr float kHandleDrop = 6.0f, kHandleReachBelow = 12.0f, kHandleGap = 8.0f, kBoundWidth = 8.0f;
const juce::Colour kPillFill (0xE0080C14);

float spanX (const RollNoteGeometry& geo, double t) noexcept
{
    return geo.x + geo.width * static_cast<float> (t);
}

// u runs across the span, not across the note. A span without envelope points has full depth
// throughout, and point values outside 0 to 1 are limited so the band cannot grow beyond the
// span's depth.
double envelopeAt (const LfoSpan& span, double u) noexcept
{
    return span.depthEnv.empty() ? 1.0 : std::clamp (pitchCurveValueAt (span.depthEnv, u), 0.0, 1.0);
}

// x is where the text starts; the pill begins inset pixels before it. With x = 100, w = 60 and
// inset = 4 the pill covers 96 to 156 and the text 100 to 156, so a caller has to include the
// padding in w.
void drawPill (juce::Graphics& g, const juce::String& text, juce::Font font, juce::Colour textColour,
               float x, float y, float w, float h, float inset, float corner)
{
    g.setColour (kPillFill);
    g.fillRoundedRectangle (x - inset, y, w, h, corner);
    g.setColour (textColour);
    g.setFont (font);
    g.drawText (text, juce::Rectangle<float> ((float) (int) x, (float) (int) y, (float) (int) (w - inset), (float) (int) h),
                juce::Justification::centredLeft, true);
}

/** A label's x: right of its anchor, kept between the key column and the right edge. */
float placeLabel (float x, float w, float keyColumn, float width) noexcept
{
    // The key column is tested first, so a label starting left of it is moved there without a look
    // at the right edge. Otherwise the label is pushed left until it fits: at width 800 a label 60
    // wide wanted at 770 lands at 740.
    return x < keyColumn ? keyColumn : std::min (width - w, x);
}
} // namespace

// Shows the greatest depth the envelope reaches, not the span's nominal depth: depth 2.0 with
// points at 0.25 and 0.5 gives 1.00 st.
juce::String RollLfoOverlay::lfoDepthLabel (const LfoSpan& span)
{
    // The loop adds nothing for an empty envelope, so the full depth has to be set here, matching
    // envelopeAt.
    double peak = span.depthEnv.empty() ? 1.0 : 0.0;
    for (const auto& point : span.depthEnv)
        peak = std::max (peak, std::clamp (point.value, 0.0, 1.0));

    return juce::String::fromUTF8 ("\xc2\xb1") + juce::String (span.depth * peak, 2) + " st";
}

void PianoRollEditor::paintPitchCurves (juce::Graphics& g)
{
    ScopedPaintTimer timer (&paintSectionMs[sectionLfo], RollPaintCommands { *this }.isPaintTimingEnabled());

    // The rectangles are emptied before the early return for low zoom. Whatever is not painted
    // this time then leaves an empty rectangle instead of one from an earlier paint.
    lfoOverlay->lfoSpeedBarBounds = {};
    lfoOverlay->lfoPhaseButtonBounds = {};
    lfoOverlay->lfoShapeButtonBounds = {};
    lfoOverlay->lfoStartBoundBounds = {};
    lfoOverlay->lfoEndBoundBounds = {};

    // The speed bar stays open only on the span open for editing, and only while that span exists.
    auto& barSpan = lfoOverlay->lfoSpeedBarSpan;
    // barSpan refers to the stored member, so the reset below closes the bar for later paints too.
    // Both the note and the span index are checked, because the stored pair may outlive either of
    // them.
    const NoteData* barNote = barSpan == gesture->activeLfoSpan ? RollNoteQueries { *this }.findLocalNote (barSpan.first) : nullptr;
    if (barNote == nullptr || barSpan.second < 0 || barSpan.second >= static_cast<int> (barNote->lfoSpans.size()))
        barSpan = { -1, -1 };

    if (RollCoordinateSteps { *this }.getPixelsPerBeat() < kMinOverlayZoom)
        return;

    // The badges are painted before the clip is narrowed; the brackets and the span painting below
    // are confined to the revealed area until the function returns.
    RollPaintSteps { *this }.paintStackBadges (g);

    juce::Graphics::ScopedSaveState saved (g);
    RollPaintSteps { *this }.clipToRevealedArea (g);
    RollPaintSteps { *this }.paintSegmentBrackets (g);

    const float keyColumn = static_cast<float> (viewModel.keyColumnWidth), width = static_cast<float> (getWidth());
    const float header = static_cast<float> (viewModel.headerHeight);

    for (const auto& note : localNotes)
    {
        // The active note is painted even when it is not selected; a ghosted note is left out in
        // either case.
        if (note.ghosted || ! (note.id == gesture->activeLfoSpan.first || RollNoteQueries { *this }.isNoteSelected (note.id)))
            continue;

        for (int j = 0; j < static_cast<int> (note.lfoSpans.size()); ++j)
        {
            float ax = 0.0f, ay = 0.0f;
            double at = 0.0;
            // The anchor is filled by the first call, so that test has to stay in front. A span
            // whose anchor lies outside the grid is skipped whole, with one pixel of tolerance at
            // the key column.
            if (! RollLfoGeometry { *this }.getLfoRegionLabelAnchor (note, j, ax, ay, at) || ax < keyColumn - 1.0f || ax > width || ay < header)
                continue;

            const std::pair<int, int> key { note.id, j };
            // Spans are identified by note id and index within the note, so removing or reordering
            // spans changes what a stored key refers to.
            const bool detail = key == gesture->draggedLfoSpan || key == gesture->activeLfoSpan;
            // The band goes first so that the depth curve and the badge lie on top of it.
            if (detail)
                lfoOverlay->paintLfoRegionDetail (g, note, j, ax, ay);

            float x0, x1, depthY;
            // The extent is asked for only to learn whether there is one; paintLfoDepthCurve
            // fetches the values again for itself.
            if (RollLfoGeometry { *this }.isLfoRegionShown (note, j) && RollLfoGeometry { *this }.getLfoRegionExtent (note, j, x0, x1, depthY))
            {
                lfoOverlay->paintLfoDepthCurve (g, note, j, detail);
                lfoOverlay->paintLfoSpeedBadge (g, note, j);
            }

            // The envelope points come last, above the curve they shape, and only on the span open
            // for editing.
            if (key == gesture->activeLfoSpan)
                lfoOverlay->paintLfoEnvelopePoints (g, note, j);
        }
    }
}

std::optional<float> RollLfoOverlay::findBadgeY (std::pair<int, int> span) const
{
    const auto entry = lfoBadgeYOverrides.find (span);
    if (entry == lfoBadgeYOverrides.end())
        return std::nullopt;
    // The entry holds a row, not a pixel, so it is converted with the present coordinates on each
    // call and follows the view when it scrolls or zooms.
    return RollCoordinateSteps { roll }.rowToY (entry->second);
}

void RollLfoOverlay::recordBadgeY (std::pair<int, int> span, float y)
{
    // Overwrites any earlier row for the span. The caller has to take the minimum with the old
    // value first, as paintLfoRegionDetail does.
    lfoBadgeYOverrides[span] = RollCoordinateSteps { roll }.yToRow (y);
}

// Samples the pitch curve plus and minus the enveloped depth for the band, then stacks the
// controls above it and adds the depth label during a depth drag. anchorX and anchorY serve only
// as the label's fallback position.
void RollLfoOverlay::paintLfoRegionDetail (juce::Graphics& g, const NoteData& note, int spanIndex, float anchorX, float anchorY)
{
    const auto& span = note.lfoSpans[(size_t) spanIndex];
    const auto geo = RollNoteQueries { roll }.getNoteGeometry (note);
    const float kh = geo.keyHeight, s = currentUiScaleFactor();
    const float keyColumn = static_cast<float> (roll.viewModel.keyColumnWidth), width = static_cast<float> (roll.getWidth());
    const auto amber = lfoColour();

    juce::Path band, lower;
    std::array<juce::Point<float>, kBandSamples + 1> upperPoints, lowerPoints;
    // The smallest y is the highest point on screen, so the search starts from a value far below
    // any real position.
    float top = 1.0e9f;

    for (int k = 0; k <= kBandSamples; ++k)
    {
        const double u = static_cast<double> (k) / kBandSamples;
        // u is the place in the span and t the same place in the note: with t0 = 0.25 and t1 =
        // 0.75, sample 24 has u = 0.5 and t = 0.5. The envelope is read at u, the pitch curve at
        // t.
        const double t = span.t0 + (span.t1 - span.t0) * u;
        const double e = envelopeAt (span, u), p = pitchCurveValueAt (note.pitchPoints, t);
        const float x = spanX (geo, t);
        // Pitch and depth are both in rows. With a key height of 16, no bend, full envelope and
        // depth 0.5, the edges lie 8 px above and 8 px below the row's centre.
        upperPoints[(size_t) k] = { x, geo.rowCentre - kh * static_cast<float> (p + e * span.depth) };
        lowerPoints[(size_t) k] = { x, geo.rowCentre - kh * static_cast<float> (p - e * span.depth) };
        top = std::min (top, upperPoints[(size_t) k].y);
    }

    band.startNewSubPath (upperPoints[0]);
    for (int k = 1; k <= kBandSamples; ++k)
        band.lineTo (upperPoints[(size_t) k]);
    // The lower edge is added from right to left so the outline runs round the band; from left to
    // right it would cross itself.
    for (int k = kBandSamples; k >= 0; --k)
        band.lineTo (lowerPoints[(size_t) k]);
    band.closeSubPath();
    g.setColour (amber.withAlpha (kBandFillAlpha));
    g.fillPath (band);

    lower.startNewSubPath (lowerPoints[0]);
    for (int k = 1; k <= kBandSamples; ++k)
        lower.lineTo (lowerPoints[(size_t) k]);
    juce::Path dashed;
    const float dashes[] = { kDashOn, kDashOff };
    // The dashed stroke comes out as an outline of the dashes, which is why it is filled
    // afterwards and not stroked.
    juce::PathStrokeType (1.2f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt).createDashedStroke (dashed, lower, dashes, 2);
    g.setColour (amber.withAlpha (kLowerEdgeAlpha));
    g.fillPath (dashed);

    // Kept apart because top may next be replaced by an earlier, higher value, while the controls
    // follow the band as it is now.
    const float bandTop = top;

    // The badge keeps the highest band top seen while the span is edited, so it never jumps down.
    const std::pair<int, int> key { note.id, spanIndex };
    // With 120 recorded, a band top of 140 leaves the record at 120 and one of 100 moves it up to
    // 100.
    if (const auto recorded = findBadgeY (key))
        top = std::min (*recorded, top);
    // Keeps the search's starting value from being stored as a row when no sample replaced it.
    if (top < 1.0e8f)
        recordBadgeY (key, top);

    // The speed bar and the buttons stand above the band, never over the header.
    const float reference = std::max (bandTop - kReferenceLift, static_cast<float> (roll.viewModel.headerHeight) + 1.0f);
    const float left = spanX (geo, span.t0), right = spanX (geo, span.t1);
    // The middle of the span and the reference remain in use when there is neither a speed bar nor
    // a badge position. The badge variables hold values only after getLfoBadgePosition has
    // succeeded.
    float centreX = (left + right) / 2.0f, baseY = reference, badgeX, badgeTop, badgeBottom;

    if (key == lfoSpeedBarSpan)
    {
        // The bar has to be painted before its bounds are read below, since paintPitchCurves
        // emptied them at the start.
        paintLfoSpeedBar (g, note, spanIndex, left, right, reference);
        centreX = roll.lfoOverlay->lfoSpeedBarBounds.getCentreX();
        baseY = roll.lfoOverlay->lfoSpeedBarBounds.getY();
    }
    else if (RollLfoGeometry { roll }.getLfoBadgePosition (note, spanIndex, badgeX, badgeTop, badgeBottom))
    {
        centreX = badgeX;
        baseY = badgeTop;
    }

    // The phase button is placed from the shape button's rectangle, so without a shape button
    // there is none.
    if (const auto shapeButton = paintLfoShapeButton (g, note, spanIndex, centreX, baseY, right - left); ! shapeButton.isEmpty())
        paintLfoPhaseButton (g, shapeButton, note.hasCustomColours ? juce::Colour (note.colourA) : ThemeManager::instance().getNoteColour());

    // Phase 2 is the drag of the speed badge, which shows its cycles through paintLfoSpeedBadge
    // instead. The other phases, and a drag of a depth or speed point, show the depth label.
    const bool depthDrag = (roll.gesture->draggedLfoSpan.first == note.id && roll.gesture->lfoRegionDragPhase != 2) || roll.gesture->lfoDepthPointDragged >= 0
                           || roll.gesture->lfoSpeedPointDragged >= 0;
    if (! depthDrag)
        return;

    const auto text = lfoDepthLabel (span);
    const auto font = makeUiFontSemiBold (11.0f);
    const float w = static_cast<float> (font.getStringWidthFloat (text)) + 10.0f * s;
    float lx = anchorX, ly = anchorY, x0, x1, depthY;
    // The label prefers the right end of the depth curve and falls back to the anchor when the
    // span has no extent.
    if (RollLfoGeometry { roll }.getLfoRegionExtent (note, spanIndex, x0, x1, depthY))
    {
        lx = x1;
        ly = depthY;
    }

    const float x = placeLabel (lx + 10.0f * s, w, keyColumn, width);
    // The pill is 16 units tall and starts 8 above ly, so it is centred on the curve's end.
    drawPill (g, text, font, amber, x, ly - 8.0f * s, w, 16.0f * s, 4.0f * s, 3.0f * s);
}

// detailDrawn affects only the colour, which is a little lighter over a band that has been
// painted.
void RollLfoOverlay::paintLfoDepthCurve (juce::Graphics& g, const NoteData& note, int spanIndex, bool detailDrawn)
{
    float x0, x1, dy;
    if (! RollLfoGeometry { roll }.getLfoRegionExtent (note, spanIndex, x0, x1, dy))
        return;

    const auto& span = note.lfoSpans[(size_t) spanIndex];
    const auto geo = RollNoteQueries { roll }.getNoteGeometry (note);
    const bool emphasis = (roll.gesture->draggedLfoSpan.first == note.id && roll.gesture->lfoRegionDragPhase != 2) || hoveredLfoDepthCurveNote == note.id;
    const float thickness = emphasis ? kThick : kThin;
    const auto colour = (detailDrawn ? juce::Colour (251, 203, 79) : juce::Colour (251, 191, 36)).withAlpha (emphasis ? 1.0f : 0.8f);
    // The part on screen, 2 px inside the key column and the right edge. x0 and x1 remain the full
    // extent, because samples and handles are placed by their share of the whole span.
    const float l0 = std::max (static_cast<float> (roll.viewModel.keyColumnWidth) + 2.0f, x0);
    const float l1 = std::min (static_cast<float> (roll.getWidth()) - 2.0f, x1);
    if (! (l1 > l0 + 2.0f))
        return;

    std::array<float, kBandSamples + 1> ys;
    // A span without an envelope has a level curve, and the handles below read their height from
    // this array in both cases.
    ys.fill (dy);

    if (span.depthEnv.empty())
    {
        if (emphasis)
        {
            g.setColour (colour.withAlpha (kGlowAlpha));
            g.drawLine (l0, dy, l1, dy, kGlow);
        }
        const float dashes[] = { kDashOn, kDashOff };
        g.setColour (juce::Colours::black.withAlpha (kShadowAlpha));
        g.drawDashedLine ({ l0, dy + kShadowOffset, l1, dy + kShadowOffset }, dashes, 2, thickness);
        g.setColour (colour);
        g.drawDashedLine ({ l0, dy, l1, dy }, dashes, 2, thickness);
    }
    else
    {
        float highest = 1.0e9f;
        for (int k = 0; k <= kBandSamples; ++k)
        {
            const double u = static_cast<double> (k) / kBandSamples;
            // The same sum as the band's upper edge in paintLfoRegionDetail; the two have to
            // change together.
            ys[(size_t) k] = geo.rowCentre - geo.keyHeight * static_cast<float> (envelopeAt (span, u) * span.depth
                                                                                 + pitchCurveValueAt (note.pitchPoints, span.t0 + (span.t1 - span.t0) * u));
            highest = std::min (highest, ys[(size_t) k]);
        }

        // Only ever moves the curve up, until its highest point reaches dy: with dy = 140, a
        // highest point of 150 gives -10, while one of 130 gives 0.
        const float lift = std::min (dy - highest, 0.0f);
        juce::Path curve;
        for (int k = 0; k <= kBandSamples; ++k)
        {
            // Applied before samples outside the visible part are skipped, because a handle may
            // read the nearest sample just beyond the edge.
            ys[(size_t) k] += lift;
            const float x = x0 + (x1 - x0) * static_cast<float> (k) / kBandSamples;
            if (x < l0 || x > l1)
                continue;
            if (curve.isEmpty())
                curve.startNewSubPath (x, ys[(size_t) k]);
            else
                curve.lineTo (x, ys[(size_t) k]);
        }

        if (! curve.isEmpty())
        {
            if (emphasis)
            {
                g.setColour (colour.withAlpha (kGlowAlpha));
                g.strokePath (curve, juce::PathStrokeType (kGlow));
            }
            juce::Path outline;
            juce::PathStrokeType (thickness, juce::PathStrokeType::mitered, juce::PathStrokeType::butt).createStrokedPath (outline, curve);
            g.setColour (juce::Colours::black.withAlpha (kShadowAlpha));
            g.fillPath (outline, juce::AffineTransform::translation (0.0f, kShadowOffset));
            g.setColour (colour);
            g.fillPath (outline);
        }
    }

    // The bound handles drop from the curve towards the envelope's end points when those lie lower.
    g.setColour (colour);
    const auto boundHandle = [&] (float bx, int pointIndex)
    {
        // Turns a screen x into a share of the span. A span with almost no width uses its first
        // sample, which avoids dividing by zero.
        const float f = x1 <= x0 + 0.001f ? 0.0f : std::clamp ((bx - x0) / (x1 - x0), 0.0f, 1.0f);
        // The share is limited to 1, so the index never exceeds 48, the last sample; 0.5 picks
        // sample 24.
        const float top = ys[(size_t) std::lround (f * kBandSamples)];
        float bottom = top + kHandleDrop, px, py;
        // With the curve at 100, an end point at 130 stretches the handle to 122, 8 px short of
        // it; one at 110 is too near and the handle ends at 106. The envelope test comes first,
        // since the last index is -1 when there are no points.
        if (! span.depthEnv.empty() && RollLfoGeometry { roll }.getSegmentPointScreenPos (note, spanIndex, pointIndex, px, py) && py > top + kHandleReachBelow)
            bottom = py - kHandleGap;
        g.drawLine (bx, top, bx, bottom, thickness);
        // The rectangle is at least 8 px tall, although the shortest handle is drawn with only 6.
        return juce::Rectangle<float> (bx - kBoundWidth / 2.0f, top, kBoundWidth, std::max (bottom - top, kBoundWidth));
    };

    // Moved inwards by half the line's thickness, so the whole handle stays within the visible
    // part.
    const auto left = boundHandle (l0 + thickness / 2.0f, 0);
    const auto right = boundHandle (l1 - thickness / 2.0f, static_cast<int> (span.depthEnv.size()) - 1);

    // There is one pair of rectangles for the whole overlay, so only the span open for editing may
    // fill it, though handles are drawn on others too.
    if (roll.gesture->activeLfoSpan == std::pair<int, int> { note.id, spanIndex })
    {
        lfoStartBoundBounds = left;
        lfoEndBoundBounds = right;
    }
}

void RollLfoOverlay::paintLfoSpeedBadge (juce::Graphics& g, const NoteData& note, int spanIndex)
{
    float cx, top, bottom;
    if (! RollLfoGeometry { roll }.getLfoBadgePosition (note, spanIndex, cx, top, bottom))
        return;

    // Phase 2 emphasises the badge and the remaining phases emphasise the depth curve, so a drag
    // does not light up both.
    const bool emphasis = (roll.gesture->draggedLfoSpan.first == note.id && roll.gesture->lfoRegionDragPhase == 2) || hoveredLfoBadgeNote == note.id;
    const float thickness = emphasis ? kThick : kThin;
    const auto accent2 = ThemeManager::instance().getAccent2Colour();

    if (emphasis)
    {
        g.setColour (accent2.withAlpha (kGlowAlpha));
        g.drawLine (cx, top, cx, bottom, kGlow);
    }
    g.setColour (juce::Colours::black.withAlpha (kShadowAlpha));
    // The shadow is shifted sideways, because one shifted down would be hidden behind the vertical
    // line.
    g.drawLine (cx + kShadowOffset, top, cx + kShadowOffset, bottom, thickness);
    g.setColour (accent2.withAlpha (emphasis ? 1.0f : 0.8f));
    g.drawLine (cx, top, cx, bottom, thickness);
    // Lowered by half its thickness so that its upper edge is level with the top of the badge.
    g.drawLine (cx - kCrossBar, top + thickness / 2.0f, cx + kCrossBar, top + thickness / 2.0f, thickness);

    // The cycles read out beside the badge while it is dragged.
    if (roll.gesture->draggedLfoSpan.first != note.id || roll.gesture->lfoRegionDragPhase != 2)
        return;

    const float s = currentUiScaleFactor();
    const auto text = juce::String (note.lfoSpans[(size_t) spanIndex].cycles, 1) + " cyc";
    const auto font = makeUiFontSemiBold (13.0f);
    const float w = font.getStringWidthFloat (text) + 14.0f * s;
    const float x = placeLabel (cx + 9.0f * s, w, static_cast<float> (roll.viewModel.keyColumnWidth), static_cast<float> (roll.getWidth()));
    drawPill (g, text, font, accent2, x, top - 4.0f * s, w, 20.0f * s, 5.0f * s, 4.0f * s);
}
