// Spectrogram scanner: the picture: smoothing and choke on a work copy of the magnitudes, the
// display floor with its soft knee, and the five-segment colour ramp.
#include "voice/SpectrogramScanner.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float kMinBlur = 0.05f;
constexpr float kMinChoke = 0.01f;
constexpr float kMinVisible = 0.003f;
constexpr float kSegment = 0.2f;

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
}

void SpectrogramScanner::renderImage (const std::vector<float>& magnitudes, int columns, const Settings& settings,
                                      std::vector<float>& work, juce::Image& image)
{
    if (magnitudes.empty() || columns <= 0 || magnitudes.size() < (size_t) columns * kRows)
        return;

    // A painter may still hold the last image: its pixels stay as they are and a new one is made.
    const bool shared = image.isValid() && image.getPixelData()->getReferenceCount() > 1;
    if (! image.isValid() || shared || image.getWidth() != columns || image.getHeight() != kRows)
        image = juce::Image (juce::Image::ARGB, columns, kRows, true, juce::SoftwareImageType());

    const std::vector<float>* source = &magnitudes;
    if (settings.blur > kMinBlur)
    {
        work.assign (magnitudes.begin(), magnitudes.begin() + (std::ptrdiff_t) columns * kRows);
        std::vector<float> scratch;
        const int passes = settings.blur <= 1.0f ? 1 : 2;
        const float a = std::min (settings.blur, 1.0f) * 0.25f;
        for (int p = 0; p < passes; ++p)
            smooth (work, columns, a, scratch);
        if (settings.choke > kMinChoke)
            choke (work, columns, juce::jlimit (0.0f, 1.0f, settings.choke));
        source = &work;
    }

    const float floor = juce::jlimit (0.0f, 1.0f, (settings.thresholdDb + 90.0f) / 90.0f);
    const float range = 1.0f - floor;
    const float knee = std::max (range * settings.focus, 0.0001f);
    const float gamma = 1.0f / std::max (settings.brightness, 0.1f);
    const int shift = kRowsPerOctave * settings.octaveShift;

    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);
    for (int x = 0; x < columns; ++x)
    {
        const float* col = source->data() + (size_t) x * kRows;
        for (int y = 0; y < kRows; ++y)
        {
            const int j = kRows - 1 - y - shift;
            const float g = j >= 0 && j < kRows ? col[j] : 0.0f;
            auto* pixel = reinterpret_cast<juce::PixelARGB*> (pixels.getPixelPointer (x, y));
            float o = 0.0f;
            if (g >= floor)
            {
                const float lin = juce::jlimit (0.0f, 1.0f, (g - floor) / std::max (range, 0.001f));
                const float t = juce::jlimit (0.0f, 1.0f, (g - floor) / knee);
                o = t * t * (3.0f - 2.0f * t) * lin;
            }
            if (o <= kMinVisible)
                pixel->setARGB (0, 0, 0, 0);
            else
                *pixel = rampColour (std::pow (o, gamma));
        }
    }
}
