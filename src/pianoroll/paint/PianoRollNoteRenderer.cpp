// Painting: the note renderer. One note's shape (plain body, body shaped by an expression curve, or
// the ribbon of a curved note), its fill by theme, custom or expression colours with the ghost and
// selection alphas, its label and the plain pitch curve under its LFO spans.
#include "pianoroll/core/PianoRollEditor.h"

#include "model/CurveEvaluation.h"
#include "pianoroll/core/CanvasMath.h"
#include "processor/GlimmerodeAudioProcessor.h"
#include "settings/UserSettings.h"
#include "theme/ThemeManager.h"
#include "theme/UiFonts.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
// Alphas of the note.
constexpr float kGhostAlpha = 0.3f;
constexpr float kSpectrogramDim = 0.45f;

// Glow of a selected custom-coloured note.
constexpr float kCustomGlowLift = 0.55f;
constexpr float kCustomGlowSaturation = 0.6f;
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
constexpr float kRibbonMinThickness = 1.5f;
constexpr float kRibbonVisibleMargin = 32.0f, kRibbonMostlyVisible = 0.98f;
constexpr int kMaxRibbonSamples = 6000;
constexpr float kRibbonNearShadowAlpha = 0.22f, kRibbonNearShadowOffset = 2.5f;
constexpr float kRibbonFarShadowAlpha = 0.1f, kRibbonFarShadowOffset = 4.0f;

constexpr int kSemitones = 12;
constexpr int kFarOffScreen = 1 << 24;   // pixel rows beyond any screen, for integer casts

/** The colours a note is filled with, before the passes choose among them. */
struct NoteFill
{
    bool highlighted = false;
    bool custom = false;
    float e = 1.0f;
    juce::Colour glow, colourA, colourB, themeTop, themeBottom;
    const juce::ColourGradient* expression = nullptr;   // set when the note is coloured by expression
};

NoteFill makeNoteFill (const NoteData& note, bool highlighted, float e)
{
    const auto& theme = ThemeManager::instance();
    NoteFill fill;
    fill.highlighted = highlighted;
    fill.custom = note.hasCustomColours;
    fill.e = e;
    fill.colourA = juce::Colour (note.colourA);
    fill.colourB = juce::Colour (note.colourB);
    fill.glow = note.hasCustomColours ? fill.colourA.brighter (kCustomGlowLift).withSaturation (kCustomGlowSaturation)
                                      : theme.getSelectedNoteGlowColour();
    fill.themeTop = theme.getNoteHighlightColour();
    fill.themeBottom = theme.getNoteColour();
    return fill;
}

juce::ColourGradient verticalGradient (juce::Colour top, juce::Colour bottom, float x, float y0, float y1)
{
    // A gradient of no length would divide by zero when it is drawn.
    if (! (y1 - y0 >= 0.001f))
        y1 = y0 + 1.0f;
    return juce::ColourGradient (top, x, y0, bottom, x, y1, false);
}

/** Fills a note's shape by the colour rules: a selected note glows (glowShape) and then takes its
    expression gradient or the glow colour; any other note its expression gradient, its custom
    colours or the theme's note gradient, top to bottom between y0 and y1. */
template <typename FillShape, typename FillGlow>
void fillByColourRules (juce::Graphics& g, const NoteFill& f, float glowAlpha, float x, float y0, float y1,
                        FillShape&& fillShape, FillGlow&& glowShape)
{
    if (f.highlighted)
    {
        g.setColour (f.glow.withAlpha (glowAlpha * f.e));
        glowShape();

        if (f.expression != nullptr)
            g.setGradientFill (*f.expression);
        else
            g.setColour (f.glow.withAlpha (f.e));
    }
    else if (f.expression != nullptr)
    {
        g.setGradientFill (*f.expression);
    }
    else if (f.custom)
    {
        if (f.colourA != f.colourB)
            g.setGradientFill (verticalGradient (f.colourA.withAlpha (f.e), f.colourB.withAlpha (f.e), x, y0, y1));
        else
            g.setColour (f.colourA.withAlpha (f.e));
    }
    else
    {
        g.setGradientFill (verticalGradient (f.themeTop.withAlpha (f.e), f.themeBottom.withAlpha (f.e), x, y0, y1));
    }

    fillShape();
}

/** The expression curve that shapes a straight note's thickness: 1 pressure, 2 slide, 3 pan. */
const std::vector<PitchPoint>* widthSourceCurve (const NoteData& note, int source, bool& edited)
{
    switch (source)
    {
        case 1: edited = note.pressureEdited; return &note.pressurePoints;
        case 2: edited = note.slideEdited; return &note.slidePoints;
        case 3: edited = note.panEdited; return &note.panPoints;
        default: edited = false; return nullptr;
    }
}

bool isWidthSourceActive (const NoteData& note, int source)
{
    bool edited = false;
    const auto* curve = widthSourceCurve (note, source, edited);

    if (curve == nullptr)
        return false;

    if (edited && curve->size() >= 2)
        return true;

    const auto kind = source - 1;   // ExpressionKind values follow the source numbers
    return std::any_of (note.expressionLfoSpans.begin(), note.expressionLfoSpans.end(),
                        [kind] (const ExpressionLfoSpan& span) { return span.type == kind && ! span.renderedPoints.empty(); });
}

double widthValueAt (const NoteData& note, int source, double beat)
{
    switch (source)
    {
        case 1: return note.pressureAtBeat (beat);
        case 2: return note.slideAtBeat (beat);
        default: return note.panAtBeat (beat);
    }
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
    const auto geo = getNoteGeometry (note);
    const auto grid = getGridArea().toFloat();

    // A damaged note whose place is not a number has nothing to draw.
    if (! geo.isFinite() || grid.getX() > geo.right || geo.x > grid.getRight())
        return;

    // Chop pieces are not built yet: a chopped note is drawn whole.

    const bool playing = isPlaying.load (std::memory_order_acquire);
    const auto& settings = UserSettings::instance();

    if (note.ghosted && playing && settings.getHideGhostsDuringPlayback())
        return;

    const float kh = geo.keyHeight;
    const float rowHeight = usesPitchDivision() ? std::min (kh, static_cast<float> (kSemitones) / edoDivision * kh) : kh;

    float e = note.opacity * (note.ghosted ? kGhostAlpha : 1.0f);
    if (! note.ghosted && note.id != primaryNoteId && selectedNoteIds.count (note.id) == 0 && processor != nullptr
        && processor->getSpectrogramScanner().hasImage())
        e *= kSpectrogramDim;

    auto fill = makeNoteFill (note, highlighted, e);
    juce::ColourGradient expressionGradient;
    const juce::Rectangle<float> rowArea (geo.x, geo.rowTop, geo.width, kh);

    const int widthSource = settings.getAssignWidthSource();

    if (! note.pitchPoints.empty())
    {
        // The ribbon of a curved note: a band of the note's line width along the drawn pitch.
        const float lineWidth = note.lineWidth >= 0.0f ? note.lineWidth : noteWidthFactor;
        const float baseT = std::max (kRibbonMinThickness, rowHeight * lineWidth);
        float tf = static_cast<float> (note.pitchPoints.front().time);
        float x0 = geo.x + tf * geo.width;
        float length = geo.right - x0;
        float span = 1.0f - tf;

        if (span > 1.0e-9f && length > 4.0f)
        {
            const float a = std::max (grid.getX() - kRibbonVisibleMargin, x0);
            const float b = std::min (grid.getRight() + kRibbonVisibleMargin, x0 + length);
            if (a < b && b - a < kRibbonMostlyVisible * length)
            {
                tf += span * (a - x0) / length;
                span *= (b - a) / length;
                x0 = a;
                length = b - a;
            }
        }

        const int n = length < 20.0f ? std::max (4, clampedIntCast (length / 3.0f, 0, kMaxRibbonSamples))
                                     : clampedIntCast (length < 100.0f ? length / 6.0f : length * 0.25f, 1, kMaxRibbonSamples);
        static juce::Path ribbon;
        static std::vector<float> centres;
        ribbon.clear();
        centres.resize ((size_t) n + 1);

        for (int k = 0; k <= n; ++k)
        {
            const double tn = tf + span * k / n;
            centres[(size_t) k] = geo.rowCentre
                                  - static_cast<float> (note.pitchAtBeat (note.startBeat + tn * note.lengthBeats)) * kh;
        }

        const auto xAt = [&] (int k) { return x0 + length * static_cast<float> (k) / static_cast<float> (n); };
        ribbon.startNewSubPath (xAt (0), centres[0] - baseT / 2.0f);
        for (int k = 1; k <= n; ++k)
            ribbon.lineTo (xAt (k), centres[(size_t) k] - baseT / 2.0f);
        for (int k = n; k >= 0; --k)
            ribbon.lineTo (xAt (k), centres[(size_t) k] + baseT / 2.0f);
        ribbon.closeSubPath();

        g.setColour (juce::Colours::black.withAlpha (kRibbonNearShadowAlpha * e));
        g.fillPath (ribbon, juce::AffineTransform::translation (kRibbonNearShadowOffset, kRibbonNearShadowOffset));
        g.setColour (juce::Colours::black.withAlpha (kRibbonFarShadowAlpha * e));
        g.fillPath (ribbon, juce::AffineTransform::translation (kRibbonFarShadowOffset, kRibbonFarShadowOffset));

        if (note.expressionColourMode != 0)
        {
            expressionGradient = makeExpressionGradient (note, rowArea);
            fill.expression = &expressionGradient;
        }

        const auto fillRibbon = [&] { g.fillPath (ribbon); };
        fillByColourRules (g, fill, kShapeGlowAlpha, geo.x, geo.rowTop, geo.rowTop + kh, fillRibbon, fillRibbon);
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
            expressionGradient = makeExpressionGradient (note, rowArea);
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

        if (usesPitchDivision())
        {
            const float q = std::max (kMinEdoBodyHeight, static_cast<float> (kSemitones) / edoDivision * kh - kBodyInset);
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
            expressionGradient = makeExpressionGradient (note, body);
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

        g.setColour (juce::Colours::white.withAlpha (kTopHighlightAlpha * e));
        g.drawHorizontalLine (clampedIntCast (bodyTop, -kFarOffScreen, kFarOffScreen), geo.x + kLineInset, geo.right - kLineInset);
        g.setColour (juce::Colours::black.withAlpha (kBottomShadeAlpha * e));
        g.drawHorizontalLine (clampedIntCast (bodyTop + bodyH - 1.0f, -kFarOffScreen, kFarOffScreen), geo.x + kLineInset,
                              geo.right - kLineInset);
    }

    if (! cleanView)
    {
        const float s = currentUiScaleFactor();
        const float fh = std::min ((kh - 2.0f) / s, kLabelMaxFontHeight);

        if (fh * s >= kLabelMinPixelHeight)
        {
            const float lx = std::max (static_cast<float> (keyColumnWidth) + kLabelKeyColumnGap, geo.x + kLabelNoteInset);
            const float fx = note.pitchPoints.empty() ? geo.right
                                                      : geo.x + geo.width * static_cast<float> (note.pitchPoints.front().time);
            const float avail = std::min (geo.right - kLabelRightGap, fx - kLabelPointGap) - lx;

            if (avail > kLabelMinRoom * s)
            {
                const auto colour = ThemeManager::instance().getAccentColour().darker (kLabelDarkenFirst).darker (kLabelDarkenSecond);
                g.setColour (colour.withAlpha (note.ghosted ? kLabelGhostAlpha : kLabelAlpha));
                g.setFont (labelFont (fh, s));
                g.drawText (getKeyLabel (note.noteNumber),
                            juce::Rectangle<int> (clampedIntCast (lx, -kFarOffScreen, kFarOffScreen),
                                                  clampedIntCast (geo.rowTop + 1.0f, -kFarOffScreen, kFarOffScreen),
                                                  clampedIntCast (avail, 0, kFarOffScreen), clampedIntCast (kh - 2.0f, 0, kFarOffScreen)),
                            juce::Justification::centredLeft, false);
            }
        }
    }

    if (! note.lfoSpans.empty() && ! playing)
    {
        const auto base = note.hasCustomColours ? juce::Colour (note.colourA) : ThemeManager::instance().getNoteColour();
        const float limitRight = static_cast<float> (getWidth()) + kBaseCurveCull;
        static juce::Path curve;

        for (size_t i = 0; i < note.lfoSpans.size(); ++i)
        {
            if (note.id == lfoDialogNoteId && static_cast<int> (i) == lfoDialogSpanIndex)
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

    paintSelectedPointHandles (g, note, highlighted);
}
