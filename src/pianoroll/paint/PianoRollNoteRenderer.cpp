// Painting: the note renderer. One note's shape (plain body, body shaped by an expression curve, or
// the ribbon of a curved note), its fill by theme, custom or expression colours with the ghost and
// selection alphas, its label and the plain pitch curve under its LFO spans.
#include "pianoroll/core/PianoRollEditor.h"

#include "model/CurveEvaluation.h"
#include "pianoroll/core/CanvasMath.h"
#include "pianoroll/paint/NoteFill.h"
#include "pianoroll/paint/PitchRibbon.h"
#include "pianoroll/paint/RollPaintSteps.h"
#include "pianoroll/view/RollViewSteps.h"
#include "processor/GlimmerodeAudioProcessor.h"
#include "settings/UserSettings.h"
#include "theme/ThemeManager.h"
#include "theme/UiFonts.h"
#include "pianoroll/mouse/RollLfoOverlay.h"

#include <algorithm>
#include <cmath>
#include <vector>
#include "pianoroll/core/RollCoordinateSteps.h"
#include "pianoroll/core/RollNoteQueries.h"

namespace
{
// Alphas of the note.
constexpr float kGhostAlpha = 0.3f;
constexpr float kSpectrogramDim = 0.45f;

constexpr float kBodyGlowAlpha = 0.3f;
constexpr float kShapeGlowAlpha = 0.2f;

// Plain body.
constexpr float kBodyInset = 2.0f;
constexpr float kMinEdoBodyHeight = 2.0f;
constexpr float kBodyCorner = 3.0f;
constexpr float kGlowGrow = 2.0f, kGlowCorner = 4.0f;
constexpr float kNearShadowAlpha = 0.22f, kNearShadowGrow = 3.0f, kNearShadowCorner = 4.0f;
constexpr float kFarShadowAlpha = 0.12f, kFarShadowGrow = 6.0f, kFarShadowCorner = 6.0f;
constexpr float kMinWidthForEdges = 2.5f;
constexpr float kEdgeAlpha = 0.38f;
constexpr float kTopHighlightAlpha = 0.3f;
constexpr float kBottomShadeAlpha = 0.25f;
constexpr float kLineInset = 2.0f;

// Body shaped by an expression curve.
constexpr float kMinShapedWidth = 8.0f;
constexpr int kMinShapeSamples = 8;
constexpr int kMinShapeDetail = 200, kMaxShapeDetail = 600;
constexpr float kShapeDetailPerPixel = 0.8f;
constexpr float kKeyHeightPerScale = 14.0f;
constexpr float kSmoothingSpan = 10.0f;
constexpr int kMaxSmoothingRadius = 6;
constexpr float kTallRowHeight = 30.0f, kTallRowPerRadius = 25.0f;
constexpr int kMaxTallRowRadius = 4;
constexpr float kThinnestFraction = 0.02f, kThickestScale = 1.5f;
constexpr float kShapeShadowAlpha = 0.18f, kShapeShadowOffset = 2.0f;

// Label.
constexpr float kLabelMaxFontHeight = 13.0f;
constexpr float kLabelMinPixelHeight = 7.0f;
constexpr float kLabelGhostAlpha = 0.5f, kLabelAlpha = 0.85f;
constexpr float kLabelDarkenFirst = 0.75f, kLabelDarkenSecond = 0.3f;
constexpr float kLabelKeyColumnGap = 2.0f, kLabelNoteInset = 8.0f;
constexpr float kLabelRightGap = 2.0f, kLabelPointGap = 4.0f;
constexpr float kLabelMinRoom = 18.0f;

// Plain pitch curve under LFO spans.
constexpr float kBaseCurveCull = 50.0f;
constexpr float kBaseCurveSamplesPerPixel = 0.5f;
constexpr juce::uint8 kBaseCurveAlpha = 76;
constexpr float kBaseCurveThickness = 1.5f;

// Ribbon.
constexpr float kRibbonNearShadowAlpha = 0.22f, kRibbonNearShadowOffset = 2.5f;
constexpr float kRibbonFarShadowAlpha = 0.1f, kRibbonFarShadowOffset = 4.0f;
constexpr float kRibbonHighlightAlpha = 0.2f, kRibbonShadeAlpha = 0.22f, kRibbonRimAlpha = 0.1f;
constexpr float kRibbonCentreLineAlpha = 0.15f, kRibbonCentreLineWidth = 0.8f;
constexpr size_t kMaxBadgeOverrides = 4097;   // the map is emptied when it reaches this size

constexpr int kSemitones = 12;
constexpr int kFarOffScreen = 1 << 24;   // pixel rows beyond any screen, for integer casts

/** Below this many device pixels of width or row height a note is drawn without its shadows,
    edges and ribbon detail: a straight note as one rectangle, a curved one as a line along its curve. */
constexpr float kMinDetailDevicePixels = 4.0f;
constexpr float kMinRibbonThickness = 1.5f;   // the ribbon's own least thickness
constexpr float kThinCurveMargin = 32.0f;     // px sampled beyond the grid on each side
constexpr int kMinThinCurveSamples = 4, kMaxThinCurveSamples = 4096;
constexpr float kMaxThinCurveStretch = 16.0f;   // how far a steep step stretches the band's height

/** The rectangle that stands for a straight note too small for detail (its row less the body
    inset, at least a device pixel high). */
juce::Rectangle<float> simplifiedBodyBox (const RollNoteGeometry& geo, float deviceScale)
{
    const float minimum = 1.0f / std::max (deviceScale, 1.0e-3f);
    const float height = std::max (minimum, geo.keyHeight - 2.0f * kBodyInset);
    return { geo.x, geo.rowCentre - height / 2.0f, geo.width, height };
}

/** The line that stands for a curved note too small for its ribbon: a band `thickness` thick
    around the curve's centre line from its first point to the note's end, sampled about once per
    device pixel over the part that can show, so that the bend keeps its place and swing. The band
    is built directly (no stroker): at each sample it reaches half the thickness across the curve's
    local slope, up and down. True, with `box` set instead, when the line is no wider than the
    detail threshold. */
bool buildThinCurve (const NoteData& note, const RollNoteGeometry& geo, float gridLeft, float gridRight, float deviceScale,
                     float thickness, juce::Path& band, juce::Rectangle<float>& box)
{
    static std::vector<float> xs, ys;
    band.clear();

    double tf = note.pitchPoints.front().time;
    if (! (tf >= 0.0))
        tf = 0.0;
    tf = std::min (tf, 1.0);

    const float x0 = geo.x + static_cast<float> (tf) * geo.width;
    const float a = std::max (x0, gridLeft - kThinCurveMargin);
    const float b = std::min (geo.right, gridRight + kThinCurveMargin);
    if (! (b >= a) || ! (geo.width > 0.0f))
        return false;

    // The samples lie where the whole line's would, about a device pixel apart from its first point:
    // the part that shows is drawn the same wherever the view lies.
    int n = clampedIntCast (std::ceil ((b - a) * std::max (deviceScale, 1.0f)), kMinThinCurveSamples, kMaxThinCurveSamples);
    float from = a, spacing = (b - a) / static_cast<float> (n);
    if (const double whole = std::max (static_cast<double> (kMinThinCurveSamples), std::ceil (static_cast<double> (geo.right - x0) * std::max (deviceScale, 1.0f)));
        geo.right > x0 && whole <= kMaxThinCurveSamples * 64.0)
    {
        const double step = (geo.right - x0) / whole;
        const double first = std::clamp (std::floor ((a - x0) / step), 0.0, whole - 1.0);
        const double last = std::clamp (std::ceil ((b - x0) / step), first + 1.0, whole);
        if (last - first <= kMaxThinCurveSamples)
        {
            n = static_cast<int> (last - first);
            from = x0 + static_cast<float> (first * step);
            spacing = static_cast<float> (step);
        }
    }

    xs.resize ((size_t) n + 1);
    ys.resize ((size_t) n + 1);
    for (int i = 0; i <= n; ++i)
    {
        const float x = from + spacing * static_cast<float> (i);
        const double tn = static_cast<double> ((x - geo.x) / geo.width);
        xs[(size_t) i] = x;
        ys[(size_t) i] = geo.rowCentre - static_cast<float> (note.pitchAtBeat (note.startBeat + tn * note.lengthBeats)) * geo.keyHeight;

        // A damaged curve whose values are not numbers has no line to draw.
        if (! std::isfinite (ys[(size_t) i]))
            return false;
    }

    // No wider than the detail threshold, the line is the span of the curve's values over it: one
    // rectangle from its lowest to its highest sample, as thick as the line.
    if ((b - a) * deviceScale <= kMinDetailDevicePixels)
    {
        const auto [low, high] = std::minmax_element (ys.begin(), ys.end());
        box = { a, *low - 0.5f * thickness, std::max (b - a, 1.0f / std::max (deviceScale, 1.0e-3f)), *high - *low + thickness };
        return true;
    }

    const auto reach = [&] (int i)
    {
        const int lo = std::max (0, i - 1), hi = std::min (n, i + 1);
        const float dx = xs[(size_t) hi] - xs[(size_t) lo];
        const float slope = dx > 0.0f ? (ys[(size_t) hi] - ys[(size_t) lo]) / dx : 0.0f;
        return 0.5f * thickness * std::min (kMaxThinCurveStretch, std::sqrt (1.0f + slope * slope));
    };

    band.startNewSubPath (xs[0], ys[0] - reach (0));
    for (int i = 1; i <= n; ++i)
        band.lineTo (xs[(size_t) i], ys[(size_t) i] - reach (i));
    for (int i = n; i >= 0; --i)
        band.lineTo (xs[(size_t) i], ys[(size_t) i] + reach (i));
    band.closeSubPath();
    return false;
}

/** The label font, rebuilt only when its height or the UI scale changes. */
const juce::Font& labelFont (float height, float uiScale)
{
    static juce::Font font;
    static float builtHeight = -1.0f, builtScale = -1.0f;

    if (height != builtHeight || uiScale != builtScale)
    {
        font = makeDisplayFontBold (height);
        builtHeight = height;
        builtScale = uiScale;
    }

    return font;
}
} // namespace

//==================================================================================================
void PianoRollEditor::renderNote (juce::Graphics& g, const NoteData& note, bool highlighted)
{
    const auto geo = RollNoteQueries { *this }.getNoteGeometry (note);
    const auto grid = RollCoordinateSteps { *this }.getGridArea().toFloat();

    // A damaged note whose place is not a number has nothing to draw.
    if (! geo.isFinite() || grid.getX() > geo.right || geo.x > grid.getRight())
        return;

    if (note.hasChop && RollPaintSteps { *this }.renderChopPieces (g, note, highlighted))
        return;

    const bool playing = isPlaying.load (std::memory_order_acquire);
    const auto& settings = UserSettings::instance();

    if (note.ghosted && playing && settings.getHideGhostsDuringPlayback())
        return;

    const float kh = geo.keyHeight;
    const float rowHeight = RollCoordinateSteps { *this }.usesPitchDivision() ? std::min (kh, static_cast<float> (kSemitones) / gridState.edoDivision * kh) : kh;

    float e = note.opacity * (note.ghosted ? kGhostAlpha : 1.0f);
    if (! note.ghosted && note.id != noteSelection.primaryNoteId && noteSelection.selectedNoteIds.count (note.id) == 0 && processor != nullptr
        && processor->getSpectrogramScanner().hasImage())
        e *= kSpectrogramDim;

    auto fill = makeNoteFill (note, highlighted, e);
    juce::ColourGradient expressionGradient;
    const juce::Rectangle<float> rowArea (geo.x, geo.rowTop, geo.width, kh);

    // A note only a few device pixels wide or high shows none of its shadows, edges or ribbon
    // detail (the whole sketch in view at any UI scale): a straight note is one rectangle in its
    // fill, a curved one a line of the ribbon's base thickness along its curve. Both go on to the
    // label, base curves and handles like any note.
    const float deviceScale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const bool simplified = std::min (geo.width, kh) * deviceScale < kMinDetailDevicePixels;
    const int widthSource = settings.getAssignWidthSource();

    if (simplified && note.pitchPoints.empty())
    {
        const auto box = simplifiedBodyBox (geo, deviceScale);

        if (note.expressionColourMode != 0)
        {
            expressionGradient = RollViewSteps { *this }.buildNoteExpressionGradient (note, box);
            fill.expression = &expressionGradient;
        }

        const auto fillBox = [&] { g.fillRect (box); };
        fillByColourRules (g, fill, kBodyGlowAlpha, box.getX(), box.getY(), box.getBottom(), fillBox, fillBox);
    }
    else if (simplified)
    {
        static juce::Path outline;
        const float lineWidth = note.lineWidth >= 0.0f ? note.lineWidth : displaySettings.noteWidthFactor;
        const float thickness = std::max ({ kMinRibbonThickness, rowHeight * lineWidth, 1.0f / std::max (deviceScale, 1.0e-3f) });
        juce::Rectangle<float> box;
        const bool boxed = buildThinCurve (note, geo, grid.getX(), grid.getRight(), deviceScale, thickness, outline, box);

        // Coloured over the note's row, as its ribbon is.
        if (note.expressionColourMode != 0)
        {
            expressionGradient = RollViewSteps { *this }.buildNoteExpressionGradient (note, rowArea);
            fill.expression = &expressionGradient;
        }

        const auto fillOutline = [&]
        {
            if (boxed)
                g.fillRect (box);
            else
                g.fillPath (outline);
        };
        fillByColourRules (g, fill, kShapeGlowAlpha, geo.x, geo.rowTop, geo.rowTop + kh, fillOutline, fillOutline);
    }
    else if (! note.pitchPoints.empty())
    {
        if (note.expressionColourMode != 0)
        {
            expressionGradient = RollViewSteps { *this }.buildNoteExpressionGradient (note, rowArea);
            fill.expression = &expressionGradient;
        }

        RollPaintSteps { *this }.renderPitchRibbon (g, note, geo, rowHeight, widthSource, fill);
    }
    else if (isWidthSourceActive (note, widthSource) && geo.width > kMinShapedWidth)
    {
        const float s = std::max (1.0f, kh / kKeyHeightPerScale);
        const int detail = clampedIntCast (geo.width * kShapeDetailPerPixel, kMinShapeDetail, kMaxShapeDetail);
        const int u = clampedIntCast (geo.width * s / 3.0f, 0, kMaxShapeDetail + 1);
        const int n = u < kMinShapeSamples ? kMinShapeSamples : std::min (detail, u);

        static std::vector<double> values, kernel, smoothed;
        values.resize ((size_t) n + 1);
        for (int i = 0; i <= n; ++i)
            values[(size_t) i] = widthValueAt (note, widthSource, note.startBeat + note.lengthBeats * i / n);

        const float z = geo.width / static_cast<float> (n);
        int r = z < kSmoothingSpan ? clampedIntCast (kSmoothingSpan / z, 1, kMaxSmoothingRadius) : 0;
        if (kh > kTallRowHeight)
            r = std::max (r, clampedIntCast (kh / kTallRowPerRadius, 1, kMaxTallRowRadius));

        smoothed = values;
        if (r >= 1)
        {
            kernel.resize ((size_t) (2 * r + 1));
            double sum = 0.0;
            for (int j = 0; j <= 2 * r; ++j)
            {
                const double d = static_cast<double> (j - r) / r;
                kernel[(size_t) j] = std::exp (-0.5 * d * d);
                sum += kernel[(size_t) j];
            }

            for (int i = 0; i <= n; ++i)
            {
                double v = 0.0;
                for (int j = 0; j <= 2 * r; ++j)
                    v += kernel[(size_t) j] / sum * values[(size_t) std::clamp (i + j - r, 0, n)];
                smoothed[(size_t) i] = v;
            }
        }

        const float tmin = kh * kThinnestFraction;
        const float tmax = (kh - 2.0f * kBodyInset) * kThickestScale;
        const auto px = [&] (int i) { return geo.x + geo.width * static_cast<float> (i) / static_cast<float> (n); };
        const auto half = [&] (int i) { return 0.5f * (tmin + (tmax - tmin) * static_cast<float> (smoothed[(size_t) i])); };
        const auto top = [&] (int i) { return juce::Point<float> (px (i), geo.rowCentre - half (i)); };
        const auto bottom = [&] (int i) { return juce::Point<float> (px (i), geo.rowCentre + half (i)); };

        static juce::Path outline;
        outline.clear();
        outline.startNewSubPath (top (0));

        if (n <= 2)
        {
            for (int i = 1; i <= n; ++i)
                outline.lineTo (top (i));
        }
        else
        {
            outline.lineTo ((top (0) + top (1)) / 2.0f);
            for (int i = 1; i <= n - 1; ++i)
                outline.quadraticTo (top (i), (top (i) + top (i + 1)) / 2.0f);
            outline.lineTo (top (n));
        }

        outline.lineTo (bottom (n));

        if (n >= 3)
        {
            outline.lineTo ((bottom (n - 1) + bottom (n)) / 2.0f);
            for (int i = n - 1; i >= 1; --i)
                outline.quadraticTo (bottom (i), (bottom (i) + bottom (i - 1)) / 2.0f);
            outline.lineTo (bottom (0));
        }
        else
        {
            for (int i = n; i >= 0; --i)
                outline.lineTo (bottom (i));
        }

        outline.closeSubPath();

        g.setColour (juce::Colours::black.withAlpha (kShapeShadowAlpha * e));
        g.fillPath (outline, juce::AffineTransform::translation (kShapeShadowOffset, kShapeShadowOffset));

        if (note.expressionColourMode != 0)
        {
            expressionGradient = RollViewSteps { *this }.buildNoteExpressionGradient (note, rowArea);
            fill.expression = &expressionGradient;
        }

        const auto box = outline.getBounds();
        const auto fillOutline = [&] { g.fillPath (outline); };
        fillByColourRules (g, fill, kShapeGlowAlpha, box.getX(), box.getY(), box.getBottom(), fillOutline, fillOutline);
    }
    else
    {
        float bodyTop = geo.rowTop + kBodyInset;
        float bodyH = kh - 2.0f * kBodyInset;

        if (RollCoordinateSteps { *this }.usesPitchDivision())
        {
            const float q = std::max (kMinEdoBodyHeight, static_cast<float> (kSemitones) / gridState.edoDivision * kh - kBodyInset);
            if (bodyH > q)
            {
                bodyH = q;
                bodyTop = geo.rowTop + kh / 2.0f - q / 2.0f;
            }
        }

        const float w = geo.width;
        g.setColour (juce::Colours::black.withAlpha (kNearShadowAlpha * e));
        g.fillRoundedRectangle (geo.x + 1.0f, bodyTop + 1.0f, std::max (0.0f, w + kNearShadowGrow),
                                std::max (0.0f, bodyH + kNearShadowGrow), kNearShadowCorner);
        g.setColour (juce::Colours::black.withAlpha (kFarShadowAlpha * e));
        g.fillRoundedRectangle (geo.x + 1.0f, bodyTop + 1.0f, std::max (0.0f, w + kFarShadowGrow),
                                std::max (0.0f, bodyH + kFarShadowGrow), kFarShadowCorner);

        const juce::Rectangle<float> body (geo.x, bodyTop, w, bodyH);

        if (note.expressionColourMode != 0)
        {
            expressionGradient = RollViewSteps { *this }.buildNoteExpressionGradient (note, body);
            fill.expression = &expressionGradient;
        }

        fillByColourRules (
            g, fill, kBodyGlowAlpha, geo.x, bodyTop, bodyTop + bodyH,
            [&] { g.fillRoundedRectangle (body, kBodyCorner); },
            [&] {
                g.fillRoundedRectangle (geo.x - kGlowGrow, bodyTop - kGlowGrow, std::max (0.0f, w + 2.0f * kGlowGrow),
                                        std::max (0.0f, bodyH + 2.0f * kGlowGrow), kGlowCorner);
            });

        if (w > kMinWidthForEdges)
        {
            g.setColour (juce::Colours::black.withAlpha (kEdgeAlpha * e));
            g.fillRect (geo.x, bodyTop, 1.0f, bodyH);
            g.fillRect (geo.right - 1.0f, bodyTop, 1.0f, bodyH);
        }

        // On device pixels, so that a view moved by whole device pixels moves the lines with it.
        const auto edgeLine = [&] (float y)
        {
            const float top = juce::jlimit (static_cast<float> (-kFarOffScreen), static_cast<float> (kFarOffScreen), floorToDevicePixel (y, deviceScale));
            if (geo.x + kLineInset < geo.right - kLineInset)
                g.fillRect (juce::Rectangle<float> (geo.x + kLineInset, top, geo.right - geo.x - 2.0f * kLineInset, 1.0f));
        };
        g.setColour (juce::Colours::white.withAlpha (kTopHighlightAlpha * e));
        edgeLine (bodyTop);
        g.setColour (juce::Colours::black.withAlpha (kBottomShadeAlpha * e));
        edgeLine (bodyTop + bodyH - 1.0f);
    }

    if (const auto label = RollPaintSteps { *this }.getNoteLabelBox (note, geo); ! label.isEmpty())
    {
        const float s = currentUiScaleFactor();
        const float fh = std::min ((kh - 2.0f) / s, kLabelMaxFontHeight);
        const auto colour = ThemeManager::instance().getAccentColour().darker (kLabelDarkenFirst).darker (kLabelDarkenSecond);
        g.setColour (colour.withAlpha (note.ghosted ? kLabelGhostAlpha : kLabelAlpha));
        g.setFont (labelFont (fh, s));
        const auto onDevice = [&] (float v)
        {
            return juce::jlimit (static_cast<float> (-kFarOffScreen), static_cast<float> (kFarOffScreen), floorToDevicePixel (v, deviceScale));
        };
        g.drawText (getKeyLabel (note.noteNumber),
                    juce::Rectangle<float> (onDevice (label.getX()), onDevice (label.getY()),
                                            static_cast<float> (clampedIntCast (label.getWidth(), 0, kFarOffScreen)),
                                            static_cast<float> (clampedIntCast (label.getHeight(), 0, kFarOffScreen))),
                    juce::Justification::centredLeft, false);
    }

    if (! note.lfoSpans.empty() && ! playing)
    {
        const auto base = note.hasCustomColours ? juce::Colour (note.colourA) : ThemeManager::instance().getNoteColour();
        const float limitRight = static_cast<float> (getWidth()) + kBaseCurveCull;
        static juce::Path curve;

        for (size_t i = 0; i < note.lfoSpans.size(); ++i)
        {
            if (note.id == lfoOverlay->lfoEditNoteId && static_cast<int> (i) == lfoOverlay->lfoEditSpanIndex)
                continue;

            const auto& span = note.lfoSpans[i];
            const float x0 = geo.x + geo.width * static_cast<float> (span.t0);
            const float x1 = geo.x + geo.width * static_cast<float> (span.t1);

            if (x1 < -kBaseCurveCull || x0 > limitRight || ! (x1 > x0))
                continue;

            // Sampled over the part that can show, so that a zoomed-in span costs no more than the screen.
            const float from = std::max (x0, -kBaseCurveCull);
            const float to = std::min (x1, limitRight);
            const int n = std::max (2, clampedIntCast ((to - from) * kBaseCurveSamplesPerPixel, 0, 1 << 16));

            curve.clear();
            for (int j = 0; j <= n; ++j)
            {
                const float x = from + (to - from) * static_cast<float> (j) / static_cast<float> (n);
                const double t = span.t0 + (span.t1 - span.t0) * (x - x0) / (x1 - x0);
                const juce::Point<float> p (x, geo.rowCentre - kh * static_cast<float> (pitchCurveValueAt (note.pitchPoints, t)));
                if (j == 0)
                    curve.startNewSubPath (p);
                else
                    curve.lineTo (p);
            }

            g.setColour (base.withAlpha (kBaseCurveAlpha));
            g.strokePath (curve, juce::PathStrokeType (kBaseCurveThickness, juce::PathStrokeType::mitered,
                                                       juce::PathStrokeType::butt));
        }
    }

    RollPaintSteps { *this }.paintSelectedPointHandles (g, note, highlighted);
}

juce::Rectangle<float> RollPaintSteps::getNoteLabelBox (const NoteData& note, const RollNoteGeometry& geo) const
{
    if (roll.displaySettings.cleanView)
        return {};

    // Kept in view at the grid's left end while the note starts before it, and left of its first point.
    const float kh = geo.keyHeight;
    const float s = currentUiScaleFactor();
    const float fh = std::min ((kh - 2.0f) / s, kLabelMaxFontHeight);
    if (! (fh * s >= kLabelMinPixelHeight))
        return {};

    const float lx = std::max (static_cast<float> (roll.viewModel.keyColumnWidth) + kLabelKeyColumnGap, geo.x + kLabelNoteInset);
    const float fx = note.pitchPoints.empty() ? geo.right : geo.x + geo.width * static_cast<float> (note.pitchPoints.front().time);
    const float avail = std::min (geo.right - kLabelRightGap, fx - kLabelPointGap) - lx;
    if (! (avail > kLabelMinRoom * s))
        return {};

    return { lx, geo.rowTop + 1.0f, avail, kh - 2.0f };
}

void RollPaintSteps::renderPitchRibbon (juce::Graphics& g, const NoteData& note, const RollNoteGeometry& geo, float rowHeight,
                                         int widthSource, NoteFill& fill)
{
    // One ribbon's storage serves every curved note: it grows to the largest ribbon and is reused.
    static PitchRibbon ribbon;

    const auto grid = RollCoordinateSteps { roll }.getGridArea().toFloat();
    PitchRibbon::Placement place;
    place.noteX = geo.x;
    place.noteWidth = geo.width;
    place.rowCentre = geo.rowCentre;
    place.keyHeight = geo.keyHeight;
    place.rowHeight = rowHeight;
    place.lineWidth = note.lineWidth >= 0.0f ? note.lineWidth : roll.displaySettings.noteWidthFactor;
    place.gridLeft = grid.getX();
    place.gridRight = grid.getRight();
    place.widthSource = widthSource;
    place.widthSourceActive = isWidthSourceActive (note, widthSource);
    ribbon.build (note, place);

    for (const auto& [spanIndex, y] : ribbon.getBadgeTops())
    {
        roll.lfoOverlay->recordBadgeY ({ note.id, spanIndex }, y);
        if (roll.lfoOverlay->lfoBadgeYOverrides.size() >= kMaxBadgeOverrides)
            roll.lfoOverlay->lfoBadgeYOverrides.clear();
    }

    const float e = fill.e;
    const auto& outline = ribbon.getOutline();
    g.setColour (juce::Colours::black.withAlpha (kRibbonNearShadowAlpha * e));
    g.fillPath (outline, juce::AffineTransform::translation (kRibbonNearShadowOffset, kRibbonNearShadowOffset));
    g.setColour (juce::Colours::black.withAlpha (kRibbonFarShadowAlpha * e));
    g.fillPath (outline, juce::AffineTransform::translation (kRibbonFarShadowOffset, kRibbonFarShadowOffset));

    const auto fillOutline = [&] { g.fillPath (outline); };
    fillByColourRules (g, fill, kShapeGlowAlpha, geo.x, geo.rowTop, geo.rowTop + geo.keyHeight, fillOutline, fillOutline);

    if (ribbon.isEnvelope())
    {
        g.setColour (juce::Colours::white.withAlpha (kRibbonHighlightAlpha * e));
        g.fillPath (ribbon.getEdgeBand (PitchRibbon::topHighlight));
        g.setColour (juce::Colours::black.withAlpha (kRibbonShadeAlpha * e));
        g.fillPath (ribbon.getEdgeBand (PitchRibbon::bottomShade));
        g.setColour (juce::Colours::white.withAlpha (kRibbonRimAlpha * e));
        g.fillPath (ribbon.getEdgeBand (PitchRibbon::topRim));
        g.fillPath (ribbon.getEdgeBand (PitchRibbon::bottomRim));
    }
    else
    {
        g.setColour (juce::Colours::white.withAlpha (kRibbonCentreLineAlpha * e));
        g.strokePath (ribbon.getCentreLine(), juce::PathStrokeType (kRibbonCentreLineWidth, juce::PathStrokeType::mitered,
                                                                    juce::PathStrokeType::butt));
    }
}
