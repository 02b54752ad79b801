// Spectrogram scanner: the picture: smoothing and choke on a work copy of the magnitudes, the
// display floor with its soft knee, and the five-segment colour ramp; the render cache that keeps
// the smoothed copy and the ramp between re-renders.
#include "voice/SpectrogramRenderCache.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float kMinBlur = 0.05f;
constexpr float kMinChoke = 0.01f;
constexpr float kMinVisible = 0.003f;
constexpr float kSegment = 0.2f;
// Levels of the ramp table: fine enough that no colour byte differs by more than one from the
// exact power curve, even at the steepest brightness.
constexpr int kRampSteps = 16384;

juce::uint8 toByte (float v) noexcept
{
    return (juce::uint8) juce::jlimit (0, 255, juce::roundToInt (v * 255.0f));
}

juce::PixelARGB rampColour (float o) noexcept
{
    const int segment = std::min (4, (int) (o / kSegment));
    const float u = (o - (float) segment * kSegment) / kSegment;
    float r = 0, g = 0, b = 0;
    switch (segment)
    {
        case 0: r = 0.22f * u; b = 0.3f * u; break;
        case 1: r = 0.22f + 0.55f * u; b = 0.3f + 0.3f * u; break;
        case 2: r = 0.77f + 0.15f * u; g = 0.22f * u; b = 0.6f - 0.6f * u; break;
        case 3: r = 0.92f + 0.05f * u; g = 0.22f + 0.5f * u; break;
        default: r = 0.97f; g = 0.72f + 0.26f * u; b = 0.4f * u; break;
    }
    return juce::PixelARGB (255, toByte (r), toByte (g), toByte (b));
}

/** Runs `step` (left before this pass, here, right) over rows 1..346 of every column. */
template <typename Step>
void alongPitch (std::vector<float>& v, int columns, Step step)
{
    const int rows = SpectrogramScanner::kRows;
    for (int c = 0; c < columns; ++c)
    {
        float* col = v.data() + (size_t) c * rows;
        float previous = col[0];
        for (int k = 1; k < rows - 1; ++k)
        {
            const float here = col[k];
            col[k] = step (previous, here, col[k + 1]);
            previous = here;
        }
    }
}

/** One smoothing step along pitch and then along time, each from the values before the step. */
void smooth (std::vector<float>& v, int columns, float a, std::vector<float>& scratch)
{
    alongPitch (v, columns, [a] (float left, float here, float right) { return (1.0f - 2.0f * a) * here + a * (left + right); });
    if (columns < 3)
        return;
    const int rows = SpectrogramScanner::kRows;
    const float b = a * 0.5f;
    scratch.assign (v.begin(), v.begin() + rows);   // column c - 1 before this step
    for (int c = 1; c < columns - 1; ++c)
    {
        float* col = v.data() + (size_t) c * rows;
        const float* next = col + rows;
        for (int k = 0; k < rows; ++k)
        {
            const float here = col[k];
            col[k] = (1.0f - 2.0f * b) * here + b * (scratch[(size_t) k] + next[k]);
            scratch[(size_t) k] = here;
        }
    }
}

/** Deepens the valleys between pitch peaks. */
void choke (std::vector<float>& v, int columns, float amount)
{
    alongPitch (v, columns, [amount] (float left, float here, float right)
                { return here + (std::min ({ left, here, right }) - here) * amount; });
}

/** Smooths and chokes a copy of the magnitudes into `work`; false when the settings ask for no
    smoothing (the magnitudes are drawn as they are). */
bool smoothInto (const std::vector<float>& magnitudes, int columns, const SpectrogramScanner::Settings& settings,
                 std::vector<float>& work)
{
    if (! (settings.blur > kMinBlur))
        return false;
    work.assign (magnitudes.begin(), magnitudes.begin() + (std::ptrdiff_t) columns * SpectrogramScanner::kRows);
    std::vector<float> scratch;
    const int passes = settings.blur <= 1.0f ? 1 : 2;
    const float a = std::min (settings.blur, 1.0f) * 0.25f;
    for (int p = 0; p < passes; ++p)
        smooth (work, columns, a, scratch);
    if (settings.choke > kMinChoke)
        choke (work, columns, juce::jlimit (0.0f, 1.0f, settings.choke));
    return true;
}

/** The ramp colour of every visible level o (index o x (kRampSteps - 1), rounded) after the
    brightness curve. */
void fillRamp (std::vector<juce::PixelARGB>& ramp, float brightness)
{
    const float gamma = 1.0f / std::max (brightness, 0.1f);
    ramp.resize ((size_t) kRampSteps);
    for (int i = 0; i < kRampSteps; ++i)
        ramp[(size_t) i] = rampColour (std::pow ((float) i / (float) (kRampSteps - 1), gamma));
}

/** Maps the levels of `source` through the floor, the knee and the ramp into the pixels. */
void paintLevels (const float* source, int columns, const SpectrogramScanner::Settings& settings,
                  const std::vector<juce::PixelARGB>& ramp, juce::Image& image)
{
    constexpr int rows = SpectrogramScanner::kRows;
    const float floor = juce::jlimit (0.0f, 1.0f, (settings.thresholdDb + 90.0f) / 90.0f);
    const float range = 1.0f - floor;
    const float invRange = 1.0f / std::max (range, 0.001f);
    const float invKnee = 1.0f / std::max (range * settings.focus, 0.0001f);
    const int shift = SpectrogramScanner::kRowsPerOctave * settings.octaveShift;
    const float scale = (float) (kRampSteps - 1);
    const juce::PixelARGB clear (0, 0, 0, 0);

    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);
    // Rows outer: the pixels are written in the order they lie in memory, and a band of columns
    // is read a row at a time while it stays in the cache.
    constexpr int band = 64;
    for (int x0 = 0; x0 < columns; x0 += band)
    {
        const int x1 = std::min (columns, x0 + band);
        for (int y = 0; y < rows; ++y)
        {
            auto* line = reinterpret_cast<juce::PixelARGB*> (pixels.getLinePointer (y));
            const int j = rows - 1 - y - shift;
            if (j < 0 || j >= rows)
            {
                std::fill (line + x0, line + x1, clear);
                continue;
            }
            for (int x = x0; x < x1; ++x)
            {
                const float g = source[(size_t) x * rows + (size_t) j];
                float o = 0.0f;
                if (g >= floor)
                {
                    const float lin = juce::jlimit (0.0f, 1.0f, (g - floor) * invRange);
                    const float t = juce::jlimit (0.0f, 1.0f, (g - floor) * invKnee);
                    o = t * t * (3.0f - 2.0f * t) * lin;
                }
                line[x] = o <= kMinVisible ? clear : ramp[(size_t) (o * scale + 0.5f)];
            }
        }
    }
}

/** Makes `image` a picture of `columns` x kRows that nobody else holds; true when it is new. */
bool ensureOwnImage (juce::Image& image, int columns)
{
    // A painter may still hold the last image: its pixels stay as they are and a new one is made.
    const bool shared = image.isValid() && image.getPixelData()->getReferenceCount() > 1;
    if (image.isValid() && ! shared && image.getWidth() == columns && image.getHeight() == SpectrogramScanner::kRows)
        return false;
    image = juce::Image (juce::Image::ARGB, columns, SpectrogramScanner::kRows, true, juce::SoftwareImageType());
    return true;
}

bool fits (const std::vector<float>& magnitudes, int columns) noexcept
{
    return ! magnitudes.empty() && columns > 0 && magnitudes.size() >= (size_t) columns * SpectrogramScanner::kRows;
}
} // namespace

void SpectrogramScanner::renderImage (const std::vector<float>& magnitudes, int columns, const Settings& settings,
                                      std::vector<float>& work, juce::Image& image)
{
    if (! fits (magnitudes, columns))
        return;
    ensureOwnImage (image, columns);
    const bool smoothed = smoothInto (magnitudes, columns, settings, work);
    std::vector<juce::PixelARGB> ramp;
    fillRamp (ramp, settings.brightness);
    paintLevels (smoothed ? work.data() : magnitudes.data(), columns, settings, ramp, image);
}

//==================================================================================================
void SpectrogramRenderCache::magnitudesChanged() noexcept
{
    smoothedValid = false;
    pictureValid = false;
}

bool SpectrogramRenderCache::render (const std::vector<float>& magnitudes, int columns, const SpectrogramScanner::Settings& settings,
                                     std::vector<float>& work, juce::Image& image)
{
    if (! fits (magnitudes, columns))
        return false;

    const Smoothing smoothing { settings.blur > kMinBlur, settings.blur, settings.choke };
    const Mapping mapping { settings.thresholdDb, settings.brightness, settings.focus, settings.octaveShift };
    const bool sameSmoothing = smoothedValid && smoothing == smoothed;
    if (pictureValid && sameSmoothing && mapping == pictured && picturedColumns == columns && image.isValid()
        && image.getPixelData() == picturedPixels && image.getWidth() == columns)
        return false;

    ensureOwnImage (image, columns);
    if (! sameSmoothing)
    {
        smoothInto (magnitudes, columns, settings, work);
        smoothed = smoothing;
        smoothedValid = true;
    }
    if (rampBrightness != settings.brightness || ramp.empty())
    {
        fillRamp (ramp, settings.brightness);
        rampBrightness = settings.brightness;
    }
    paintLevels (smoothing.on ? work.data() : magnitudes.data(), columns, settings, ramp, image);

    pictureValid = true;
    pictured = mapping;
    picturedColumns = columns;
    picturedPixels = image.getPixelData();
    return true;
}
