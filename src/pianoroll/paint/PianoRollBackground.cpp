// Painting: the static background layer (pitch rows of the 12-tone or an equal-division grid, scale
// highlight and predictor, bar, beat, subdivision and groove lines, start-bar shading), the image
// that caches it between paints whose view, grid, scale, groove and theme are unchanged, and the
// vertical scroll step over the rows.
#include "pianoroll/core/PianoRollEditor.h"
#include "pianoroll/paint/RollPaintCaches.h"
#include "pianoroll/paint/WholePixelImage.h"

#include "pianoroll/core/ScopedPaintTimer.h"
#include "pianoroll/paint/PaintKeyHash.h"
#include "pianoroll/paint/RollLayerShift.h"
#include "pianoroll/paint/ToolbarStripBackdrop.h"
#include "settings/UserSettings.h"
#include "theme/ThemeManager.h"
#include "theme/UiFonts.h"
#include "tuning/PitchText.h"
#include "pianoroll/tools/RollNoteToolPreviews.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include "pianoroll/paint/RollPaintCommands.h"
#include "pianoroll/paint/RollPaintSteps.h"
#include "pianoroll/core/RollCoordinateSteps.h"
#include "pianoroll/core/CanvasMath.h"
#include "pianoroll/core/RollSnapSteps.h"
#include "pianoroll/core/RollNoteQueries.h"

namespace
{
using KeyHash = PaintKeyHash;

constexpr int kSemitones = 12;
constexpr int kBarsPerBlock = 4;
constexpr float kRowCullMargin = 4.0f;
constexpr bool kBlackKeys[kSemitones] = { false, true, false, true, false, false, true, false, true, false, true, false };

// Four-bar tint.
constexpr float kBlockTintLight = 0.05f;
constexpr float kBlockTintDark = 0.025f;

// Bar and beat lines: fade-in zooms (px per beat), widths and the emphasis of every fourth bar.
constexpr float kBarFadeStart = 5.0f, kBarFadeSpan = 5.0f;
constexpr float kBeatFadeStart = 14.0f, kBeatFadeSpan = 10.0f;
constexpr float kMinLineFade = 0.01f;
constexpr float kBarLineOffset = 0.3f, kBarLineWidth = 1.6f;
constexpr float kBlockLineOffset = 0.5f, kBlockLineWidth = 2.5f, kBlockLineLift = 0.25f;
constexpr float kBeatLineOffset = 0.2f, kBeatLineWidth = 1.4f, kBeatLineAlpha = 0.62f;

const juce::Colour kBeforeStartShade { 0x50000000 };

// Equal-division rows: the octave's first degree tinted, the line into the next octave stronger,
// labels where a row is tall enough.
constexpr double kEdoAnchorPitch = 60.0;
constexpr double kEdoPitchMargin = 0.6;
constexpr float kOctaveDegreeTint = 0.07f;
constexpr float kOctaveLineEmphasis = 2.2f;
constexpr float kEdoLabelMinRow = 9.0f, kEdoLabelBrightRow = 13.0f;   // px at UI scale 1
constexpr float kEdoLabelFontShare = 0.62f, kEdoLabelMinFont = 7.5f, kEdoLabelMaxFont = 11.0f;
constexpr float kEdoLabelInset = 5.0f, kEdoLabelPadding = 6.0f;
constexpr float kEdoLabelAlpha = 0.85f, kEdoLabelDimAlpha = 0.55f;
const juce::Colour kEdoLabelColour { 0xFF64748B };
constexpr long long kMaxEdoRows = 1 << 16;

// Scale highlight and predictor.
constexpr float kInScaleAlpha = 0.04f;
constexpr float kRootLift = 0.35f, kRootAlpha = 0.115f;
constexpr float kConsonanceWeights[kSemitones] = { 1.0f, 0.1f, 0.35f, 0.65f, 0.7f, 0.8f, 0.08f, 0.9f, 0.4f, 0.5f, 0.3f, 0.15f };
constexpr float kPredictorRowAlpha = 0.15f, kPredictorBarAlpha = 0.5f, kPredictorBarWidth = 3.0f;

/** One level of subdivision lines: its divisions per beat, from which zoom it shows, and its alpha
    ramp between two zooms (px per beat). */
struct SubdivisionLevel
{
    int divisions;
    float minPixelsPerBeat;
    float lo, hi;
    float rampStart, rampEnd;
};

constexpr SubdivisionLevel kStraightLevels[] = {
    { 2, 8.0f, 0.05f, 0.2f, 40.0f, 110.0f },     { 4, 16.0f, 0.025f, 0.1f, 96.0f, 220.0f },
    { 8, 32.0f, 0.014f, 0.05f, 220.0f, 480.0f }, { 16, 64.0f, 0.008f, 0.028f, 500.0f, 1000.0f },
    { 32, 128.0f, 0.005f, 0.015f, 1100.0f, 2000.0f },
};
constexpr SubdivisionLevel kTripletLevels[] = {
    { 3, 12.0f, 0.05f, 0.2f, 60.0f, 150.0f },     { 6, 24.0f, 0.025f, 0.1f, 140.0f, 320.0f },
    { 12, 48.0f, 0.014f, 0.05f, 320.0f, 700.0f }, { 24, 96.0f, 0.008f, 0.028f, 720.0f, 1400.0f },
};

// Groove lines mark where the odd steps move.
constexpr float kGrooveLineAlpha = 0.3f, kGrooveLineOpenAlpha = 0.55f;
constexpr float kGrooveLineWidth = 1.1f, kGrooveLineOpenWidth = 1.4f;
constexpr double kGrooveMoved = 1.0e-9;
constexpr double kStepEnd = 1.000000001;

// Lines cut off where the grid begins and ends reach this far into it (logical pixels): the scale
// predictor's bar at the left edge and the widest bar line's half width, with room to spare.
constexpr float kBackgroundEdgeReach = 4.0f;

// Vertical scroll: one step is a tenth of the visible rows.
constexpr float kRowScrollStep = 0.1f;

int floorToInt (double v) noexcept { return static_cast<int> (std::floor (v)); }
} // namespace

//==================================================================================================
void PianoRollEditor::paintCachedBackground (juce::Graphics& g)
{
    ScopedPaintTimer timer (&paintSectionMs[sectionGrid], RollPaintCommands { *this }.isPaintTimingEnabled());

    const auto key = RollPaintSteps { *this }.backgroundCacheKey();
    auto& caches = *paintCaches;

    // The image holds device pixels: on a display that scales the roll it is neither blurred nor
    // resampled when it is drawn.
    const float scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const int w = std::max (1, juce::roundToInt (static_cast<float> (getWidth()) * scale));
    const int h = std::max (1, juce::roundToInt (static_cast<float> (getHeight()) * scale));
    // In a frame that composes the grid, the image is laid around the grid only (its edge row
    // included, so that no rounding of the clip leaves a pixel unlaid): the grid is laid from the
    // composed image once the note layer's image is ready.
    const auto drawCache = [&]
    {
        juce::Graphics::ScopedSaveState saved (g);
        if (caches.grid.allowed)
        {
            g.excludeClipRegion (RollCoordinateSteps { *this }.getGridArea().reduced (1));
            caches.grid.pending = true;
        }
        drawImageOnWholePixels (g, caches.backgroundCache, juce::AffineTransform::scale (1.0f / scale));
    };
    const auto background = ThemeManager::instance().getBackgroundColour();

    // The layer, drawn into its image or directly: the theme's background, the rows and lines, and the
    // toolbar band's backdrop.
    const auto drawLayer = [&] (juce::Graphics& target)
    {
        // An opaque background replaces what lies under it: written over the pixels instead of
        // blended into them, the same pixels at a fraction of the cost of a whole frame's blend.
        if (background.isOpaque())
        {
            auto& context = target.getInternalContext();
            context.saveState();
            context.setFill (background);
            context.fillRect (context.getClipBounds(), true);
            context.restoreState();
        }
        else
        {
            target.fillAll (background);
        }
        renderBackground (target);
        ToolbarStripLook::drawBackdrop (target, static_cast<float> (getWidth()), static_cast<float> (viewModel.toolbarHeight), background);
    };
    const auto drawDirectly = [&] { drawLayer (g); };

    if (layerShifts == nullptr)
        layerShifts = std::make_unique<RollLayerShifts>();
    auto& shift = layerShifts->background;

    if (UserSettings::instance().getUseSoftwareRenderer())
    {
        caches.lastBackgroundKey = key;
        shift.forget();
        drawDirectly();
        return;
    }

    const bool sizeMatches = caches.backgroundCache.isValid() && caches.backgroundCache.getWidth() == w && caches.backgroundCache.getHeight() == h;

    if (sizeMatches && key == caches.backgroundCacheImageKey)
    {
        drawCache();
        return;
    }

    // Where beat 0 and the top row lie: the whole layer's content in the grid moves with them.
    const juce::Point<float> origin (beatToX (0.0), RollCoordinateSteps { *this }.fractionalPitchToY (static_cast<double> (kNumKeys - 1)));

    // A picture kept for the same everything but the scroll is moved by the scrolled distance and
    // only the strips it uncovers are drawn, unless this paint is the one after an approximate move
    // with the view unchanged: that one draws the exact picture.
    const auto fixedKey = [&]
    {
        // Which of a row's two ways of tinting is taken depends on whether the four-bar blocks
        // cover the grid, so that is part of it too.
        const double barLength = gridState.timeSigNumerator * 4.0 / gridState.timeSigDenominator;
        const double block = kBarsPerBlock * barLength;
        const int e = std::min (static_cast<int> (static_cast<float> (viewModel.timelineBeats) / viewModel.horizontalZoom + viewModel.scrollBeat) + 1, viewModel.timelineBeats);
        const bool blocksCoverGrid = beatToX (floorToInt (std::floor (viewModel.scrollBeat) / block) * block) <= static_cast<float> (viewModel.keyColumnWidth)
                                     && beatToX ((floorToInt (e / block) + 1) * block) >= static_cast<float> (getWidth());

        const juce::ScopedValueSetter<float> beat (viewModel.scrollBeat, 0.0f);
        const juce::ScopedValueSetter<float> row (viewModel.scrollKey, 0.0f);
        KeyHash hash;
        hash.add (RollPaintSteps { *this }.backgroundCacheKey());
        hash.add (scale);
        hash.add (static_cast<int> (blocksCoverGrid));
        return hash.state;
    }();

    // The rows and lines of the grid move with the scroll; the toolbar band, the ruler, the key
    // column and the strip under the grid do not, and are drawn again at every move. Row labels of
    // an equal-division grid sit at the grid's left edge whatever the horizontal scroll.
    const auto movingArea = [&] (juce::Point<float> distance)
    {
        if (RollCoordinateSteps { *this }.usesPitchDivision() && distance.x != 0.0f)
            return juce::Rectangle<int>();

        const auto grid = RollCoordinateSteps { *this }.getGridArea().toFloat() * scale;
        const int left = static_cast<int> (std::ceil (grid.getX()));
        const int top = static_cast<int> (std::ceil (grid.getY()));
        const int right = static_cast<int> (std::floor (static_cast<float> (getWidth()) * scale));
        const int bottom = static_cast<int> (std::floor (grid.getBottom()));
        return juce::Rectangle<int> (left, top, std::max (0, right - left), std::max (0, bottom - top));
    };

    // What the scroll can change in the image: the grid and the rows reaching out of it, a row above
    // its top at most, down to the image's bottom. Left of the grid and above that the layer holds
    // only the background colour and the toolbar band's backdrop, which a move leaves as they are.
    // Equal-division rows may be taller than a row and draw their lines across the key column: there
    // everything is drawn again.
    const auto scrollDependentArea = [&]
    {
        const auto imageArea = caches.backgroundCache.getBounds();
        if (RollCoordinateSteps { *this }.usesPitchDivision())
            return imageArea;

        const float rowsTop = (static_cast<float> (viewModel.headerHeight) - RollCoordinateSteps { *this }.getKeyHeight()) * scale;
        const float left = static_cast<float> (viewModel.keyColumnWidth) * scale;
        if (! std::isfinite (rowsTop) || ! std::isfinite (left))
            return imageArea;
        return juce::Rectangle<int>::leftTopRightBottom (static_cast<int> (std::floor (left)) - 1, static_cast<int> (std::floor (std::max (rowsTop, -1.0f))) - 1,
                                                         imageArea.getRight(), imageArea.getBottom())
            .getIntersection (imageArea);
    };

    static RollLayerShift::Plan plan;   // message thread only; its region keeps its storage
    if (sizeMatches && shift.fixedKey == fixedKey && ! (shift.approximate && key == caches.lastBackgroundKey)
        && shift.plan (origin, scale, scrollDependentArea(), movingArea (origin - shift.heldOrigin),
                       static_cast<int> (std::ceil (kBackgroundEdgeReach * scale)) + 1, plan))
    {
        RollLayerShift::move (caches.backgroundCache, plan);
        caches.grid.background.moved (plan.distance, plan.kept);
        caches.grid.background.drawn (plan.redrawn);
        {
            juce::Graphics imageGraphics (caches.backgroundCache);
            imageGraphics.reduceClipRegion (plan.redrawn);
            imageGraphics.addTransform (juce::AffineTransform::scale (scale));
            drawLayer (imageGraphics);
        }

        shift.moved (plan, origin, scale);
        caches.backgroundCacheImageKey = plan.exact ? key : 0;
        caches.lastBackgroundKey = key;
        if (! plan.exact && ! isTimerRunning())
            startTimer (kTimerPeriodMs);   // the tick asks for the exact picture once the view rests

        drawCache();
        return;
    }

    // A view that changes from paint to paint (zooming, resizing) is drawn directly and never
    // costs an image render; the image is rendered on the second paint with the same key.
    if (key != caches.lastBackgroundKey)
    {
        caches.lastBackgroundKey = key;
        drawDirectly();
        return;
    }

    // The image is opaque (the background colour under everything), so laying it is a plain copy
    // of its pixels and nothing needs filling under it.
    if (! sizeMatches)
    {
        try
        {
            caches.backgroundCache = juce::Image (juce::Image::RGB, w, h, false, juce::NativeImageType());
        }
        catch (const std::bad_alloc&)
        {
            caches.backgroundCache = {};
        }
    }

    if (! caches.backgroundCache.isValid())
    {
        caches.backgroundCacheImageKey = 0;
        shift.forget();
        drawDirectly();
        return;
    }

    {
        juce::Graphics imageGraphics (caches.backgroundCache);
        imageGraphics.addTransform (juce::AffineTransform::scale (scale));
        drawLayer (imageGraphics);
    }

    caches.grid.background.all();
    caches.backgroundCacheImageKey = key;
    shift.holdPicture (fixedKey, origin, true);

    if (! g.getClipBounds().isEmpty())
        drawCache();
}

std::uint64_t RollPaintSteps::backgroundCacheKey() const
{
    const auto& theme = ThemeManager::instance();
    const double barLength = roll.gridState.timeSigNumerator * 4.0 / roll.gridState.timeSigDenominator;
    const auto grid = RollCoordinateSteps { roll }.getGridArea();

    KeyHash hash;
    hash.add (roll.viewModel.scrollBeat);
    hash.add (roll.viewModel.scrollKey);
    hash.add (roll.viewModel.horizontalZoom);
    hash.add (roll.viewModel.verticalZoom);
    hash.add (roll.gridState.gridOpacity);
    hash.add (theme.getGridTone());

    hash.add (barLength * (roll.playbackState.loopStartBar - 1.0));
    hash.add (barLength);
    hash.add (4.0 / roll.gridState.timeSigDenominator);
    hash.add (roll.viewModel.timelineBeats);

    hash.add ((static_cast<std::uint64_t> (static_cast<std::uint32_t> (roll.getWidth())) << 32)
              | static_cast<std::uint32_t> (roll.getHeight()));
    hash.add ((static_cast<std::uint64_t> (static_cast<std::uint32_t> (roll.viewModel.keyColumnWidth)) << 32)
              | static_cast<std::uint32_t> (roll.viewModel.headerHeight));
    hash.add (roll.viewModel.toolbarHeight);
    hash.add (grid.getY() + grid.getHeight());

    const std::uint64_t scale = static_cast<std::uint64_t> (static_cast<std::uint32_t> (roll.gridState.scaleRoot))
                                | (static_cast<std::uint64_t> (static_cast<std::uint32_t> (roll.gridState.scaleMode)) << 8);
    const std::uint64_t grids = static_cast<std::uint64_t> (static_cast<std::uint32_t> (roll.gridState.gridDivision + 1))
                                | ((static_cast<std::uint64_t> (static_cast<std::uint32_t> (roll.gridState.edoDivision)) | (scale << 12)) << 12);
    hash.add ((grids << 8) | (std::uint64_t (roll.gridState.scaleHighlight) << 3) | (std::uint64_t (roll.displaySettings.flatBackground) << 2)
              | (std::uint64_t (roll.gridState.tripletGrid) << 1) | std::uint64_t (roll.gridState.gridVisible));

    for (const auto colour : { theme.tonedGridColour(), theme.gridLineColour(), theme.gridLineColourMedium(),
                               theme.gridLineColourStrong(), theme.keyShadeA(), theme.keyShadeC(), theme.keyShadeB(),
                               theme.keyShadeD(), theme.getAccentColour(), theme.getBackgroundColour() })
        hash.add (colour);

    const auto& groove = roll.toolPreviews->liveGrooveSettings;
    hash.add (groove.swing);
    hash.add (groove.amount);
    hash.add (groove.tighten);
    hash.add (static_cast<int> (groove.stepsPerBeat));
    hash.add ((std::uint64_t (roll.toolPreviews->grooveDialogOpen) << 1) | std::uint64_t (groove.enabled));
    hash.add (theme.getCurrentThemeIndex());

    // Inputs the layer follows beyond the view: the groove's step template and the scale
    // predictor's note, so that a cached image never shows a stale groove or predictor tint.
    hash.add (groove.accent);
    hash.add (groove.templateBeats);
    for (const float step : groove.stepTemplate)
        hash.add (step);

    hash.add (std::uint64_t (roll.gridState.scalePredictor));
    if (roll.gridState.scalePredictor && roll.noteSelection.primaryNoteId >= 0)
        for (const auto& note : roll.localNotes)
            if (note.id == roll.noteSelection.primaryNoteId)
            {
                hash.add (note.noteNumber);
                hash.add (std::uint64_t (note.hasCustomColours));
                hash.add (static_cast<std::uint64_t> (note.colourA));
                break;
            }

    return hash.state;
}

//==================================================================================================
void PianoRollEditor::renderBackground (juce::Graphics& g)
{
    // A view restored from a damaged document must not turn into row and bar counts.
    if (! std::isfinite (viewModel.scrollBeat) || ! std::isfinite (viewModel.scrollKey) || ! (viewModel.horizontalZoom > 0.0f) || ! (viewModel.verticalZoom > 0.0f)
        || ! std::isfinite (viewModel.horizontalZoom) || ! std::isfinite (viewModel.verticalZoom))
        return;

    const auto& theme = ThemeManager::instance();
    const auto clip = g.getClipBounds().toFloat();
    const auto gridArea = RollCoordinateSteps { *this }.getGridArea().toFloat();
    const float width = static_cast<float> (getWidth());
    const float height = static_cast<float> (getHeight());
    const float header = static_cast<float> (viewModel.headerHeight);
    const float left = static_cast<float> (viewModel.keyColumnWidth);
    const float kh = RollCoordinateSteps { *this }.getKeyHeight();
    const float ppb = RollCoordinateSteps { *this }.getPixelsPerBeat();
    const float deviceScale = std::max (g.getInternalContext().getPhysicalPixelScaleFactor(), 1.0e-3f);
    const bool twelveTone = ! RollCoordinateSteps { *this }.usesPitchDivision();

    const double barLength = gridState.timeSigNumerator * 4.0 / gridState.timeSigDenominator;
    const double beatLength = 4.0 / gridState.timeSigDenominator;
    const double block = kBarsPerBlock * barLength;
    const int b0 = floorToInt (viewModel.scrollBeat);
    const int e = std::min (static_cast<int> (static_cast<float> (viewModel.timelineBeats) / viewModel.horizontalZoom + viewModel.scrollBeat) + 1,
                            viewModel.timelineBeats);

    // A row above the scrolled-to one may reach into the grid by under a device pixel: the rows
    // lie where the view's origin does.
    const int r0 = std::max (0, static_cast<int> (viewModel.scrollKey) - 1);
    const int r1 = std::min (kNumKeys - 1, static_cast<int> (static_cast<float> (kNumKeys) / viewModel.verticalZoom + viewModel.scrollKey) + 1);
    const auto rowTop = [&] (int r) { return RollCoordinateSteps { *this }.rowToY (static_cast<double> (r)); };
    const auto rowCulled = [&] (float y)
    {
        return y + kh < header || y > height || y + kh < clip.getY() - kRowCullMargin
               || y > clip.getBottom() + kRowCullMargin;
    };
    const auto blockSpan = [&] (int k, float& x0, float& x1)
    {
        x0 = std::max (left, beatToX (k * block));
        x1 = std::min (width, beatToX ((k + 1) * block));
        return x1 > x0;
    };
    const auto isOdd = [] (int k) { return ((k % 2) + 2) % 2 == 1; };

    const auto accent = theme.getAccentColour();

    // The tints laid over a row: its scale highlight and the scale predictor's consonance.
    const auto scaleTint = [&] (int n)
    {
        if (! twelveTone || ! gridState.scaleHighlight || ! RollSnapSteps { *this }.isPitchInScale (n))
            return juce::Colour();
        return n % kSemitones == gridState.scaleRoot ? accent.brighter (kRootLift).withAlpha (kRootAlpha) : accent.withAlpha (kInScaleAlpha);
    };

    const NoteData* predicted = nullptr;
    if (gridState.scalePredictor && noteSelection.primaryNoteId >= 0)
    {
        const auto primary = std::find_if (localNotes.begin(), localNotes.end(),
                                           [this] (const NoteData& n) { return n.id == noteSelection.primaryNoteId; });
        if (primary != localNotes.end() && primary->noteNumber >= 0)
            predicted = &*primary;
    }
    const auto predictorColour = predicted == nullptr ? juce::Colour()
                                                      : (predicted->hasCustomColours ? juce::Colour (predicted->colourA) : accent);
    const auto predictorWeight = [&] (int n)
    {
        if (predicted == nullptr || (gridState.scaleHighlight && ! RollSnapSteps { *this }.isPitchInScale (n)))
            return -1.0f;
        return kConsonanceWeights[(n % kSemitones - predicted->noteNumber % kSemitones + kSemitones) % kSemitones];
    };

    // Pitch rows of the 12-tone grid, alternating their shades every four bars. When the blocks
    // cover the whole grid, a row's tints are composed into each block's colour: one fill where
    // three full-width blends would give the same pixels.
    bool tintsInRows = false;
    if (twelveTone)
    {
        const auto shadeA = theme.keyShadeA(), shadeB = theme.keyShadeB();
        const auto shadeC = theme.keyShadeC(), shadeD = theme.keyShadeD();
        const int k0 = floorToInt (std::floor (viewModel.scrollBeat) / block);
        const int k1 = floorToInt (e / block);
        tintsInRows = beatToX (k0 * block) <= left && beatToX ((k1 + 1) * block) >= width;

        for (int r = r0; r <= r1; ++r)
        {
            const float y = rowTop (r);
            if (rowCulled (y))
                continue;

            const int n = kNumKeys - 1 - r;
            const bool black = ! displaySettings.flatBackground && kBlackKeys[n % kSemitones];
            const auto tint = scaleTint (n);
            const float weight = predictorWeight (n);
            const auto over = [&] (juce::Colour shade)
            {
                if (! tintsInRows)
                    return shade;
                if (! tint.isTransparent())
                    shade = shade.overlaidWith (tint);
                if (weight >= 0.0f)
                    shade = shade.overlaidWith (predictorColour.withAlpha (weight * kPredictorRowAlpha));
                return shade;
            };

            for (int k = k0; k <= k1; ++k)
            {
                float x0, x1;
                if (! blockSpan (k, x0, x1))
                    continue;

                if (isOdd (k))
                    g.setColour (over (black ? shadeD : shadeC));
                else
                    g.setColour (over (black ? shadeB : shadeA));

                g.fillRect (x0, y, x1 - x0, kh);
            }
        }
    }
    else
    {
        RollPaintSteps { *this }.renderEquallyDividedRows (g, clip);
    }

    if (! tintsInRows)
        for (int r = r0; r <= r1; ++r)
        {
            const float y = rowTop (r);
            const auto tint = scaleTint (kNumKeys - 1 - r);
            if (rowCulled (y) || tint.isTransparent())
                continue;

            g.setColour (tint);
            g.fillRect (left, y, width - left, kh);
        }

    if (predicted != nullptr)
        for (int r = r0; r <= r1; ++r)
        {
            const float y = rowTop (r);
            const float w = predictorWeight (kNumKeys - 1 - r);
            if (rowCulled (y) || w < 0.0f)
                continue;

            if (! tintsInRows)
            {
                g.setColour (predictorColour.withAlpha (w * kPredictorRowAlpha));
                g.fillRect (left, y, width - left, kh);
            }
            g.setColour (predictorColour.withAlpha (w * kPredictorBarAlpha));
            g.fillRect (left, y, kPredictorBarWidth, kh);
        }

    if (gridState.gridVisible)
    {
        if (twelveTone)
        {
            g.setColour (theme.tonedGridColour().withMultipliedAlpha (gridState.gridOpacity));
            const int m = static_cast<int> (static_cast<float> (kNumKeys) / viewModel.verticalZoom + viewModel.scrollKey);
            const int last = m + 1 < kNumKeys - 1 ? m + 2 : kNumKeys;

            for (int r = r0; r <= last; ++r)
            {
                const float y = rowTop (r);
                if (header <= y && y <= height)
                    g.fillRect (gridArea.getX(), floorToDevicePixel (y, deviceScale), gridArea.getWidth(), 1.0f);
            }
        }

        g.setColour (theme.isLightTheme() ? juce::Colours::black.withAlpha (kBlockTintLight * gridState.gridOpacity)
                                          : juce::Colours::white.withAlpha (kBlockTintDark * gridState.gridOpacity));
        for (int k = floorToInt (b0 / block); k <= floorToInt (e / block); ++k)
        {
            float x0, x1;
            if (isOdd (k) && blockSpan (k, x0, x1))
                g.fillRect (x0, gridArea.getY(), x1 - x0, gridArea.getHeight());
        }

        const float barFade = std::clamp ((ppb - kBarFadeStart) / kBarFadeSpan, 0.0f, 1.0f);
        const float beatFade = std::clamp ((ppb - kBeatFadeStart) / kBeatFadeSpan, 0.0f, 1.0f);
        const bool beatsShown = RollSnapSteps { *this }.getGridDivisionsPerBeat() > 0 && beatFade > kMinLineFade;
        const auto barColour = theme.gridLineColour();
        const auto beatColour = theme.gridLineColourMedium().withMultipliedAlpha (gridState.gridOpacity * kBeatLineAlpha * beatFade);
        const auto inside = [&] (float x) { return left <= x && x <= width; };

        for (int q = floorToInt (b0 / barLength); q <= floorToInt (e / barLength); ++q)
        {
            const float x = beatToX (q * barLength);

            if (inside (x))
            {
                if (q % kBarsPerBlock == 0)
                {
                    g.setColour (barColour.brighter (kBlockLineLift).withMultipliedAlpha (gridState.gridOpacity));
                    g.fillRect (x - kBlockLineOffset, gridArea.getY(), kBlockLineWidth, gridArea.getHeight());
                }
                else if (barFade > kMinLineFade)
                {
                    g.setColour (barColour.withMultipliedAlpha (barFade * gridState.gridOpacity));
                    g.fillRect (x - kBarLineOffset, gridArea.getY(), kBarLineWidth, gridArea.getHeight());
                }
            }

            if (! beatsShown)
                continue;

            g.setColour (beatColour);
            for (int j = 1; j < gridState.timeSigNumerator; ++j)
            {
                const float bx = beatToX (q * barLength + j * beatLength);
                if (inside (bx))
                    g.fillRect (bx - kBeatLineOffset, gridArea.getY(), kBeatLineWidth, gridArea.getHeight());
            }
        }
    }

    if (gridState.gridVisible)
        RollPaintSteps { *this }.renderSubdivisionAndGrooveLines (g, b0, e);

    const double startShade = barLength * (playbackState.loopStartBar - 1.0);
    if (startShade > 0.0)
    {
        const float x0 = std::max (left, beatToX (0.0));
        const float x1 = beatToX (startShade);
        if (x1 > x0)
        {
            g.setColour (kBeforeStartShade);
            g.fillRect (x0, header, x1 - x0, gridArea.getHeight());
        }
    }
}

void RollPaintSteps::renderEquallyDividedRows (juce::Graphics& g, juce::Rectangle<float> clip)
{
    const auto& theme = ThemeManager::instance();
    const int divisions = roll.gridState.edoDivision;
    const double step = static_cast<double> (kSemitones) / divisions;
    const float kh = RollCoordinateSteps { roll }.getKeyHeight();
    const float rowHeight = kh * static_cast<float> (step);
    const float header = static_cast<float> (roll.viewModel.headerHeight);
    const float height = static_cast<float> (roll.getHeight());
    const float left = static_cast<float> (roll.viewModel.keyColumnWidth);
    const float width = static_cast<float> (roll.getWidth());
    const float s = currentUiScaleFactor();
    const float deviceScale = std::max (g.getInternalContext().getPhysicalPixelScaleFactor(), 1.0e-3f);

    const double topPitch = 127.0 - RollCoordinateSteps { roll }.yToRow (header);
    const double bottomPitch = 127.0 - RollCoordinateSteps { roll }.yToRow (height);
    const auto first = static_cast<long long> (std::floor ((bottomPitch - kEdoAnchorPitch) / step)) - 1;
    const auto last = static_cast<long long> (std::ceil ((topPitch - kEdoAnchorPitch) / step)) + 1;

    // A division so fine that its rows are far below a pixel is drawn as no rows at all.
    if (last - first > kMaxEdoRows)
        return;

    const bool labelled = rowHeight >= kEdoLabelMinRow * s;
    juce::Font labelFont;
    if (labelled)
    {
        labelFont = makeDisplayFontSemiBold (std::clamp (rowHeight * kEdoLabelFontShare / s, kEdoLabelMinFont, kEdoLabelMaxFont));
        g.setFont (labelFont);
    }

    const auto accent = theme.getAccentColour();
    const auto even = theme.keyShadeA();
    const auto odd = theme.keyShadeB();
    const auto octaveStart = even.overlaidWith (accent.withAlpha (kOctaveDegreeTint));
    const auto line = theme.tonedGridColour();

    for (auto i = first; i <= last; ++i)
    {
        const double c = kEdoAnchorPitch + static_cast<double> (i) * step;
        if (c < -kEdoPitchMargin || c > roll.kNumKeys - 1 + kEdoPitchMargin)
            continue;

        const float top = RollCoordinateSteps { roll }.fractionalPitchToY (c + step / 2.0) + kh / 2.0f;
        const float bottom = RollCoordinateSteps { roll }.fractionalPitchToY (c - step / 2.0) + kh / 2.0f;
        if (bottom < header || top > height)
            continue;

        const int degree = static_cast<int> (((i % divisions) + divisions) % divisions);
        g.setColour (degree == 0 ? octaveStart : (degree % 2 == 1 ? odd : even));
        // Whole device pixels: neighbouring rows meet without a blended seam, in the image as on
        // screen, and keep their places when the view moves by whole device pixels.
        const float y0 = floorToDevicePixel (top + 0.5f / deviceScale, deviceScale), y1 = floorToDevicePixel (bottom + 0.5f / deviceScale, deviceScale);
        g.fillRect (left, y0, width - left, y1 - y0);

        g.setColour (line.withMultipliedAlpha ((degree == divisions - 1 ? kOctaveLineEmphasis : 1.0f) * roll.gridState.gridOpacity));
        if (top >= header)
            g.fillRect (juce::Rectangle<float>::leftTopRightBottom (clip.getX(), floorToDevicePixel (top, deviceScale), clip.getRight(), floorToDevicePixel (top, deviceScale) + 1.0f));

        if (! labelled)
            continue;

        auto text = juce::String (degree) + "\\" + juce::String (divisions);
        if (degree == 0)
            text << "  " << noteNameForPitch (static_cast<int> (std::floor (c / kSemitones)) * static_cast<int> (kSemitones));

        const float alpha = rowHeight >= kEdoLabelBrightRow * s ? kEdoLabelAlpha : kEdoLabelDimAlpha;
        g.setColour ((degree == 0 ? accent : kEdoLabelColour).withAlpha (alpha));
        const float centre = RollCoordinateSteps { roll }.fractionalPitchToY (c) + kh / 2.0f;
        g.drawText (text,
                    juce::Rectangle<float> (static_cast<float> (static_cast<int> (left + kEdoLabelInset * s)), floorToDevicePixel (centre - rowHeight / 2.0f, deviceScale),
                                            std::ceil (labelFont.getStringWidthFloat (text) + kEdoLabelPadding * s),
                                            static_cast<float> (static_cast<int> (rowHeight))),
                    juce::Justification::centredLeft, true);
    }
}

void RollPaintSteps::renderSubdivisionAndGrooveLines (juce::Graphics& g, int firstBeat, int endBeat)
{
    const auto& theme = ThemeManager::instance();
    const auto area = RollCoordinateSteps { roll }.getGridArea().toFloat();
    const float ppb = RollCoordinateSteps { roll }.getPixelsPerBeat();
    const int divisionsPerBeat = RollSnapSteps { roll }.getGridDivisionsPerBeat();
    const auto strong = theme.gridLineColourStrong();

    const auto drawLevels = [&] (const auto& levels)
    {
        bool firstLevel = true;
        for (const auto& level : levels)
        {
            // Finer levels draw only their odd multiples: no position is drawn twice.
            const int kStep = firstLevel ? 1 : 2;
            firstLevel = false;

            if (divisionsPerBeat < level.divisions || ppb < level.minPixelsPerBeat)
                continue;

            float alpha = level.lo + (level.hi - level.lo) * std::clamp ((ppb - level.rampStart) / (level.rampEnd - level.rampStart), 0.0f, 1.0f);
            if (roll.gridState.gridDivision >= 0 && divisionsPerBeat == level.divisions)
                alpha = level.hi;

            const auto colour = strong.withAlpha (alpha * roll.gridState.gridOpacity);
            for (int d = firstBeat; d < endBeat; ++d)
                for (int k = 1; k < level.divisions; k += kStep)
                    RollNoteQueries { roll }.drawGrooveAwareGridLine (g, d + static_cast<double> (k) / level.divisions, colour, area);
        }
    };

    if (roll.gridState.tripletGrid)
        drawLevels (kTripletLevels);
    else
        drawLevels (kStraightLevels);

    const auto& groove = roll.toolPreviews->liveGrooveSettings;
    if (! groove.isActive())
        return;

    const float width = roll.toolPreviews->grooveDialogOpen ? kGrooveLineOpenWidth : kGrooveLineWidth;
    g.setColour (theme.getAccentColour().withAlpha ((roll.toolPreviews->grooveDialogOpen ? kGrooveLineOpenAlpha : kGrooveLineAlpha) * roll.gridState.gridOpacity));
    const int n = std::max (1, static_cast<int> (groove.stepsPerBeat));
    const float left = static_cast<float> (roll.viewModel.keyColumnWidth);
    const float right = static_cast<float> (roll.getWidth());

    for (int d = firstBeat; d < endBeat; ++d)
        for (int k = 1; static_cast<double> (k) / n < kStepEnd; k += 2)
        {
            const double b = d + static_cast<double> (k) / n;
            const double warped = grooveWarpBeat (b, groove);
            const float x = roll.beatToX (warped);
            if (std::abs (warped - b) >= kGrooveMoved && left <= x && x <= right)
                g.fillRect (x - width / 2.0f, area.getY(), width, area.getHeight());
        }
}

void RollPaintCommands::scrollByRows (float delta)
{
    if (roll.playbackState.followMode != followOff && roll.isPlaying.load (std::memory_order_acquire))
        return;

    roll.viewModel.scrollKey = RollCoordinateSteps { roll }.clampScrollKey (roll.viewModel.scrollKey + RollCoordinateSteps { roll }.getVisibleKeyCount() * kRowScrollStep * delta);
    roll.repaint();
}
