// Painting: the static background layer (pitch rows, grid lines, start-bar shading) and the image
// that caches it between paints whose view, grid, scale, groove and theme are unchanged.
#include "pianoroll/core/PianoRollEditor.h"

#include "pianoroll/core/ScopedPaintTimer.h"
#include "settings/UserSettings.h"
#include "theme/ThemeManager.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace
{
constexpr std::uint64_t kKeySeed = 0x14650fb0739d0383ull;
constexpr std::uint64_t kKeyPrime = 0x100000001b3ull;

/** One step of the background key's hash. */
struct KeyHash
{
    std::uint64_t state = kKeySeed;

    void add (std::uint64_t bits) noexcept { state = (state ^ bits) * kKeyPrime; }
    void add (double v) noexcept
    {
        std::uint64_t bits;
        std::memcpy (&bits, &v, sizeof bits);
        add (bits);
    }
    void add (float v) noexcept { add (static_cast<double> (v)); }
    void add (std::int64_t v) noexcept { add (static_cast<std::uint64_t> (v)); }
    void add (int v) noexcept { add (static_cast<std::int64_t> (v)); }
    void add (juce::Colour c) noexcept { add (static_cast<std::uint64_t> (c.getARGB())); }
};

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

int floorToInt (double v) noexcept { return static_cast<int> (std::floor (v)); }
} // namespace

//==================================================================================================
void PianoRollEditor::paintCachedBackground (juce::Graphics& g)
{
    ScopedPaintTimer timer (&paintSectionMs[sectionGrid], isPaintTimingEnabled());

    const auto key = backgroundCacheKey();

    // The image holds device pixels: on a display that scales the roll it is neither blurred nor
    // resampled when it is drawn.
    const float scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const int w = std::max (1, juce::roundToInt (static_cast<float> (getWidth()) * scale));
    const int h = std::max (1, juce::roundToInt (static_cast<float> (getHeight()) * scale));
    const auto drawCache = [&] { g.drawImageTransformed (backgroundCache, juce::AffineTransform::scale (1.0f / scale)); };

    if (UserSettings::instance().getUseSoftwareRenderer())
    {
        lastBackgroundKey = key;
        renderBackground (g);
        return;
    }

    const bool sizeMatches = backgroundCache.isValid() && backgroundCache.getWidth() == w && backgroundCache.getHeight() == h;

    if (sizeMatches && key == backgroundCacheImageKey)
    {
        drawCache();
        return;
    }

    // A view that changes from paint to paint (scrolling, zooming, resizing) is drawn directly and
    // never costs an image render; the image is rendered on the second paint with the same key.
    if (key != lastBackgroundKey)
    {
        lastBackgroundKey = key;
        renderBackground (g);
        return;
    }

    if (sizeMatches)
    {
        backgroundCache.clear (backgroundCache.getBounds());
    }
    else
    {
        try
        {
            backgroundCache = juce::Image (juce::Image::ARGB, w, h, true, juce::NativeImageType());
        }
        catch (const std::bad_alloc&)
        {
            backgroundCache = {};
        }
    }

    if (! backgroundCache.isValid())
    {
        backgroundCacheImageKey = 0;
        renderBackground (g);
        return;
    }

    {
        juce::Graphics imageGraphics (backgroundCache);
        imageGraphics.addTransform (juce::AffineTransform::scale (scale));
        renderBackground (imageGraphics);
    }

    backgroundCacheImageKey = key;

    if (! g.getClipBounds().isEmpty())
        drawCache();
}

std::uint64_t PianoRollEditor::backgroundCacheKey() const
{
    const auto& theme = ThemeManager::instance();
    const double barLength = timeSigNumerator * 4.0 / timeSigDenominator;
    const auto grid = getGridArea();

    KeyHash hash;
    hash.add (scrollBeat);
    hash.add (scrollKey);
    hash.add (horizontalZoom);
    hash.add (verticalZoom);
    hash.add (gridOpacity);
    hash.add (theme.getGridTone());

    hash.add (barLength * (loopStartBar - 1.0));
    hash.add (barLength);
    hash.add (4.0 / timeSigDenominator);
    hash.add (timelineBeats);

    hash.add ((static_cast<std::uint64_t> (static_cast<std::uint32_t> (getWidth())) << 32)
              | static_cast<std::uint32_t> (getHeight()));
    hash.add ((static_cast<std::uint64_t> (static_cast<std::uint32_t> (keyColumnWidth)) << 32)
              | static_cast<std::uint32_t> (headerHeight));
    hash.add (grid.getY() + grid.getHeight());

    const std::uint64_t scale = static_cast<std::uint64_t> (static_cast<std::uint32_t> (scaleRoot))
                                | (static_cast<std::uint64_t> (static_cast<std::uint32_t> (scaleMode)) << 8);
    const std::uint64_t grids = static_cast<std::uint64_t> (static_cast<std::uint32_t> (gridDivision + 1))
                                | ((static_cast<std::uint64_t> (static_cast<std::uint32_t> (edoDivision)) | (scale << 12)) << 12);
    hash.add ((grids << 8) | (std::uint64_t (scaleHighlight) << 3) | (std::uint64_t (flatBackground) << 2)
              | (std::uint64_t (tripletGrid) << 1) | std::uint64_t (gridVisible));

    for (const auto colour : { theme.tonedGridColour(), theme.gridLineColour(), theme.gridLineColourMedium(),
                               theme.gridLineColourStrong(), theme.keyShadeA(), theme.keyShadeC(), theme.keyShadeB(),
                               theme.keyShadeD(), theme.getAccentColour() })
        hash.add (colour);

    const auto& groove = liveGrooveSettings;
    hash.add (groove.swing);
    hash.add (groove.amount);
    hash.add (groove.tighten);
    hash.add (static_cast<int> (groove.stepsPerBeat));
    hash.add ((std::uint64_t (grooveDialogOpen) << 1) | std::uint64_t (groove.enabled));
    hash.add (theme.getCurrentThemeIndex());

    // Inputs the layer follows beyond the view: the groove's step template and the scale
    // predictor's note, so that a cached image never shows a stale groove or predictor tint.
    hash.add (groove.accent);
    hash.add (groove.templateBeats);
    for (const float step : groove.stepTemplate)
        hash.add (step);

    hash.add (std::uint64_t (scalePredictor));
    if (scalePredictor && primaryNoteId >= 0)
        for (const auto& note : localNotes)
            if (note.id == primaryNoteId)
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
    if (! std::isfinite (scrollBeat) || ! std::isfinite (scrollKey) || ! (horizontalZoom > 0.0f) || ! (verticalZoom > 0.0f)
        || ! std::isfinite (horizontalZoom) || ! std::isfinite (verticalZoom))
        return;

    const auto& theme = ThemeManager::instance();
    const auto clip = g.getClipBounds().toFloat();
    const auto gridArea = getGridArea().toFloat();
    const float width = static_cast<float> (getWidth());
    const float height = static_cast<float> (getHeight());
    const float header = static_cast<float> (headerHeight);
    const float left = static_cast<float> (keyColumnWidth);
    const float kh = getKeyHeight();
    const float ppb = getPixelsPerBeat();
    const bool twelveTone = ! usesPitchDivision();

    const double barLength = timeSigNumerator * 4.0 / timeSigDenominator;
    const double beatLength = 4.0 / timeSigDenominator;
    const double block = kBarsPerBlock * barLength;
    const int b0 = floorToInt (scrollBeat);
    const int e = std::min (static_cast<int> (static_cast<float> (timelineBeats) / horizontalZoom + scrollBeat) + 1,
                            timelineBeats);

    const int r0 = std::max (0, static_cast<int> (scrollKey));
    const int r1 = std::min (kNumKeys - 1, static_cast<int> (static_cast<float> (kNumKeys) / verticalZoom + scrollKey) + 1);
    const auto rowTop = [&] (int r) { return header + (static_cast<float> (r) - scrollKey) * kh; };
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

    // Pitch rows of the 12-tone grid, alternating their shades every four bars.
    if (twelveTone)
    {
        const auto shadeA = theme.keyShadeA(), shadeB = theme.keyShadeB();
        const auto shadeC = theme.keyShadeC(), shadeD = theme.keyShadeD();
        const int k0 = floorToInt (std::floor (scrollBeat) / block);
        const int k1 = floorToInt (e / block);

        for (int r = r0; r <= r1; ++r)
        {
            const float y = rowTop (r);
            if (rowCulled (y))
                continue;

            const bool black = ! flatBackground && kBlackKeys[(kNumKeys - 1 - r) % kSemitones];

            for (int k = k0; k <= k1; ++k)
            {
                float x0, x1;
                if (! blockSpan (k, x0, x1))
                    continue;

                if (isOdd (k))
                    g.setColour (black ? shadeD : shadeC);
                else
                    g.setColour (black ? shadeB : shadeA);

                g.fillRect (x0, y, x1 - x0, kh);
            }
        }
    }

    if (gridVisible)
    {
        if (twelveTone)
        {
            g.setColour (theme.tonedGridColour().withMultipliedAlpha (gridOpacity));
            const int m = static_cast<int> (static_cast<float> (kNumKeys) / verticalZoom + scrollKey);
            const int last = m + 1 < kNumKeys - 1 ? m + 2 : kNumKeys;

            for (int r = r0; r <= last; ++r)
            {
                const float y = rowTop (r);
                if (header <= y && y <= height)
                    g.fillRect (gridArea.getX(), static_cast<float> (static_cast<int> (y)), gridArea.getWidth(), 1.0f);
            }
        }

        g.setColour (theme.isLightTheme() ? juce::Colours::black.withAlpha (kBlockTintLight * gridOpacity)
                                          : juce::Colours::white.withAlpha (kBlockTintDark * gridOpacity));
        for (int k = floorToInt (b0 / block); k <= floorToInt (e / block); ++k)
        {
            float x0, x1;
            if (isOdd (k) && blockSpan (k, x0, x1))
                g.fillRect (x0, gridArea.getY(), x1 - x0, gridArea.getHeight());
        }

        const float barFade = std::clamp ((ppb - kBarFadeStart) / kBarFadeSpan, 0.0f, 1.0f);
        const float beatFade = std::clamp ((ppb - kBeatFadeStart) / kBeatFadeSpan, 0.0f, 1.0f);
        const bool beatsShown = getGridDivisionsPerBeat() > 0 && beatFade > kMinLineFade;
        const auto barColour = theme.gridLineColour();
        const auto beatColour = theme.gridLineColourMedium().withMultipliedAlpha (gridOpacity * kBeatLineAlpha * beatFade);
        const auto inside = [&] (float x) { return left <= x && x <= width; };

        for (int q = floorToInt (b0 / barLength); q <= floorToInt (e / barLength); ++q)
        {
            const float x = beatToX (q * barLength);

            if (inside (x))
            {
                if (q % kBarsPerBlock == 0)
                {
                    g.setColour (barColour.brighter (kBlockLineLift).withMultipliedAlpha (gridOpacity));
                    g.fillRect (x - kBlockLineOffset, gridArea.getY(), kBlockLineWidth, gridArea.getHeight());
                }
                else if (barFade > kMinLineFade)
                {
                    g.setColour (barColour.withMultipliedAlpha (barFade * gridOpacity));
                    g.fillRect (x - kBarLineOffset, gridArea.getY(), kBarLineWidth, gridArea.getHeight());
                }
            }

            if (! beatsShown)
                continue;

            g.setColour (beatColour);
            for (int j = 1; j < timeSigNumerator; ++j)
            {
                const float bx = beatToX (q * barLength + j * beatLength);
                if (inside (bx))
                    g.fillRect (bx - kBeatLineOffset, gridArea.getY(), kBeatLineWidth, gridArea.getHeight());
            }
        }
    }

    const double startShade = barLength * (loopStartBar - 1.0);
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
