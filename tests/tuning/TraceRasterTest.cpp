// The Visualizer's pixel-level fade and lines against the framework's own image fade and line
// drawing: the same bytes for the fade, the same coverage (within antialiasing rounding) for lines.
#include "tuning/panels/TraceRaster.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// The fixed seed gives the same pixels on each run, so a failure can be repeated. The random 32
// bits include the alpha, which spreads the pixels over many transparencies.
juce::Image noiseImage (int w, int h)
{
    juce::Image image (juce::Image::ARGB, w, h, true);
    juce::Random random (7);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixelAt (x, y, juce::Colour ((juce::uint32) random.nextInt()));
    return image;
}

// Reads the stored, premultiplied bytes. getPixelAt would undo the premultiplication, and two
// different stored values could then come out as the same colour.
std::uint32_t pixelAt (const juce::Image& image, int x, int y)
{
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
    return *reinterpret_cast<const std::uint32_t*> (pixels.getPixelPointer (x, y));
}

// For a line in one colour this total grows with the area covered, so it measures the line's
// weight wherever the single pixels fall.
double alphaSum (const juce::Image& image)
{
    double sum = 0.0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            sum += image.getPixelAt (x, y).getAlpha();
    return sum;
}
} // namespace

TEST (TraceRaster, aFadeGivesTheFrameworksBytesInsideTheAreaAndTouchesNothingElse)
{
    for (const auto amount : { 0.0f, 0.5f, 0.92f, 0.98f })
    {
        auto ours = noiseImage (37, 21);
        // A plain copy of a juce::Image shares its pixels, so createCopy is needed to keep the
        // three images apart.
        auto framework = ours.createCopy();
        const auto untouched = ours.createCopy();
        {
            juce::Image::BitmapData pixels (ours, juce::Image::BitmapData::readWrite);
            TraceRaster::fade (pixels, { 5, 3, 40, 10 }, amount);   // clipped to the image
        }
        framework.multiplyAllAlphas (amount);
        for (int y = 0; y < ours.getHeight(); ++y)
            for (int x = 0; x < ours.getWidth(); ++x)
            {
                // The area runs from x 5 to 45 in an image 37 wide, so it needs no right-hand test
                // here. Its ten rows are 3 to 12.
                const bool inside = x >= 5 && y >= 3 && y < 13;
                ASSERT_EQ (pixelAt (ours, x, y), pixelAt (inside ? framework : untouched, x, y))
                    << "amount " << amount << " at " << x << ", " << y;
            }
    }
}

TEST (TraceRaster, anOpaquePixelClearsAfterTheCountedFades)
{
    for (const auto amount : { 0.0f, 0.5f, 0.92f, 0.98f })
    {
        const int frames = TraceRaster::framesUntilClear (amount);
        ASSERT_GE (frames, 1);
        // An 8-bit alpha that loses at least one step per fade is gone within 255 fades, so a
        // larger count would be wrong. The bound also keeps the loop below short.
        ASSERT_LE (frames, 256);
        juce::Image image (juce::Image::ARGB, 1, 1, true);
        image.setPixelAt (0, 0, juce::Colours::white);
        for (int i = 0; i < frames; ++i)
        {
            // Checked before each fade, this makes the count exact: one fade too many fails here,
            // one too few fails after the loop. For amount 0 the count must therefore be 1.
            EXPECT_NE (image.getPixelAt (0, 0).getAlpha(), 0) << "amount " << amount << " fade " << i;
            image.multiplyAllAlphas (amount);
        }
        EXPECT_EQ (image.getPixelAt (0, 0).getARGB(), 0u) << "amount " << amount;
    }
}

TEST (TraceRaster, linesCoverWhatTheFrameworksLinesCover)
{
    struct Case { juce::Line<float> line; float width; };
    // The first line fills rows 19 and 20 over 40 columns, so its alpha sum should be near 80 *
    // 217 = 17360.
    const Case cases[] {
        { { 4.0f, 20.0f, 44.0f, 20.0f }, 2.0f },      // horizontal, on pixel edges
        { { 5.3f, 5.7f, 40.2f, 33.9f }, 3.75f },      // diagonal glow
        { { 30.0f, 2.0f, 31.0f, 38.0f }, 0.9f },      // steep and thin
        { { 10.0f, 10.0f, 13.0f, 12.0f }, 1.05f },    // one short segment of a trace
    };
    const auto colour = juce::Colour (0xFF4ADE80).withAlpha ((juce::uint8) 217);
    for (const auto& c : cases)
    {
        juce::Image ours (juce::Image::ARGB, 48, 40, true), framework (juce::Image::ARGB, 48, 40, true);
        juce::Rectangle<int> touched;
        {
            juce::Image::BitmapData pixels (ours, juce::Image::BitmapData::readWrite);
            touched = TraceRaster::drawLine (pixels, c.line, c.width, colour);
        }
        {
            juce::Graphics g (framework);
            g.setColour (colour);
            g.drawLine (c.line, c.width);
        }

        const auto expected = alphaSum (framework);
        // The total catches a line that is too heavy or too light overall; the per-pixel limit
        // after the loops catches coverage that has the right sum in the wrong place.
        EXPECT_NEAR (alphaSum (ours), expected, expected * 0.02) << "width " << c.width;
        int worst = 0;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 48; ++x)
            {
                const auto mine = ours.getPixelAt (x, y), theirs = framework.getPixelAt (x, y);
                worst = std::max (worst, std::abs ((int) mine.getAlpha() - (int) theirs.getAlpha()));
                if (mine.getAlpha() > 0)
                {
                    EXPECT_TRUE (touched.contains (x, y)) << "drawn outside the reported rectangle at " << x << ", " << y;
                }
                // Fainter pixels are left out because undoing the premultiplication enlarges
                // rounding: at alpha 10 one stored step of green is about 25 levels, at alpha 65
                // about 4.
                if (mine.getAlpha() > 64)
                {
                    EXPECT_NEAR (mine.getGreen(), colour.getGreen(), 3);
                }
            }
        EXPECT_LE (worst, 24) << "width " << c.width;
    }

    juce::Image image (juce::Image::ARGB, 8, 8, true);
    juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readWrite);
    EXPECT_TRUE (TraceRaster::drawLine (pixels, { 3.0f, 3.0f, 3.0f, 3.0f }, 2.0f, colour).isEmpty()) << "no length";
    // Two pixels wide around y = -3, this line covers only y -4 to -2 and ends at x = -10, so no
    // part of it reaches the image.
    EXPECT_TRUE (TraceRaster::drawLine (pixels, { -30.0f, -3.0f, -10.0f, -3.0f }, 2.0f, colour).isEmpty()) << "off the image";
}
