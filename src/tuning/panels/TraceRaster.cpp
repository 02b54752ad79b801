// Pixel-level fade and line drawing of the Visualizer's persistence image.
#include "tuning/panels/TraceRaster.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace
{
/** Length of the overlap of the pixel span [t - 0.5, t + 0.5] with [from, to]. */
inline float overlap (float t, float from, float to) noexcept
{
    // Outside the range the difference turns negative, so the outer max makes it 0. With t = 0.2,
    // from = 0 and to = 10 the span is -0.3 to 0.7 and the result is 0.7.
    return std::max (0.0f, std::min (t + 0.5f, to) - std::max (t - 0.5f, from));
}

// Scales two channels per multiplication. With a multiplier of at most 256 a product is at most
// 255 * 256 = 65280, which fits in 16 bits, so no channel carries into its neighbour.
inline std::uint32_t faded (std::uint32_t pixel, std::uint32_t multiplier) noexcept
{
    return ((multiplier * ((pixel >> 8) & 0x00ff00ffu)) & 0xff00ff00u)
         | (((multiplier * (pixel & 0x00ff00ffu)) >> 8) & 0x00ff00ffu);
}

// Maps 0..1 to 1..256: 1.0 gives 256, which leaves a pixel unchanged, and 0.5 gives 128. Amounts
// above 1 would break the 16-bit limit that faded relies on.
inline std::uint32_t multiplierFor (float amount) noexcept
{
    return (std::uint32_t) ((int) (amount * 255.0f) + 1);
}
} // namespace

namespace TraceRaster
{
void fade (juce::Image::BitmapData& pixels, juce::Rectangle<int> area, float amount) noexcept
{
    // Clipping to the bitmap keeps the raw pointer writes below inside its memory.
    area = area.getIntersection ({ pixels.width, pixels.height });
    if (area.isEmpty() || pixels.pixelFormat != juce::Image::ARGB)
        return;
    const auto multiplier = multiplierFor (amount);
    for (int y = area.getY(); y < area.getBottom(); ++y)
    {
        auto* line = reinterpret_cast<std::uint32_t*> (pixels.getPixelPointer (area.getX(), y));
        for (int x = 0; x < area.getWidth(); ++x)
            line[x] = faded (line[x], multiplier);
    }
}

int framesUntilClear (float amount) noexcept
{
    const auto multiplier = multiplierFor (amount);
    std::uint32_t pixel = 0xffffffffu;
    int frames = 0;
    while (pixel != 0 && frames < 256)
    {
        pixel = faded (pixel, multiplier);
        ++frames;
    }
    return frames;
}

juce::Rectangle<int> drawLine (juce::Image::BitmapData& pixels, juce::Line<float> line, float width,
                               juce::Colour colour) noexcept
{
    const float length = line.getLength();
    const auto alpha = colour.getFloatAlpha();
    // A line without length has no direction, and the division by length below would fail.
    if (length <= 0.0f || width <= 0.0f || alpha <= 0.0f || pixels.pixelFormat != juce::Image::ARGB)
        return {};

    const float ux = (line.getEndX() - line.getStartX()) / length, uy = (line.getEndY() - line.getStartY()) / length;
    const float half = width * 0.5f;
    // Half the width projected on each axis, plus one pixel for the soft edge. A horizontal line
    // spreads 1 sideways and half + 1 up and down.
    const float spreadX = std::abs (uy) * half + 1.0f, spreadY = std::abs (ux) * half + 1.0f;
    const int left = std::max (0, (int) std::floor (std::min (line.getStartX(), line.getEndX()) - spreadX));
    const int right = std::min (pixels.width, (int) std::ceil (std::max (line.getStartX(), line.getEndX()) + spreadX));
    const int top = std::max (0, (int) std::floor (std::min (line.getStartY(), line.getEndY()) - spreadY));
    const int bottom = std::min (pixels.height, (int) std::ceil (std::max (line.getStartY(), line.getEndY()) + spreadY));
    if (left >= right || top >= bottom)
        return {};

    const auto red = colour.getRed(), green = colour.getGreen(), blue = colour.getBlue();
    const float scale = alpha * 255.0f;
    for (int y = top; y < bottom; ++y)
    {
        auto* row = reinterpret_cast<juce::PixelARGB*> (pixels.getLinePointer (y));
        const float py = (float) y + 0.5f - line.getStartY();
        for (int x = left; x < right; ++x)
        {
            const float px = (float) x + 0.5f - line.getStartX();
            // The pixel centre in the line's own axes: distance along it from the start, and
            // signed distance from its middle.
            const float along = px * ux + py * uy, across = py * ux - px * uy;
            // Treats the pixel as a unit square turned with the line. At width 1, a centre 0.25
            // off the middle is covered by 0.75.
            const float cover = std::min (1.0f, overlap (along, 0.0f, length)) * std::min (1.0f, overlap (across, -half, half));
            const int level = (int) (cover * scale + 0.5f);
            if (level <= 0)
                continue;
            juce::PixelARGB source ((juce::uint8) std::min (level, 255), red, green, blue);
            source.premultiply();
            row[x].blend (source);
        }
    }
    // The whole clipped box is returned, even where no pixel in it was covered.
    return { left, top, right - left, bottom - top };
}
} // namespace TraceRaster
