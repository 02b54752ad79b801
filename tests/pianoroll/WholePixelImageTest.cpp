// Images laid pixel for pixel into a software-rendered frame: whatever the image's and the frame's
// pixel formats, the image's width (the row copy works four pixels at a time), the clip and the
// transform, the frame holds exactly the pixels juce::Graphics::drawImageTransformed gives, and the
// rows are written directly only where that is a whole-pixel, unfaded copy under a list of rectangles.
#include "RollTestSupport.h"
#include "pianoroll/paint/WholePixelImage.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using RollTestSupport::firstDifference;

namespace
{
constexpr int kFrameWidth = 64, kFrameHeight = 40;

/** Pixels that differ everywhere, ARGB ones premultiplied and of every opacity. */
juce::Image noise (juce::Image::PixelFormat format, int width, int height, int seed)
{
    juce::Image image (format, width, height, false);
    juce::Random random (seed);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixelAt (x, y, juce::Colour (static_cast<juce::uint32> (random.nextInt())));
    return image;
}

struct LayCase
{
    const char* what;
    juce::Image::PixelFormat imageFormat, frameFormat;
    int imageWidth, imageHeight;
    float frameScale;                          // the frame's own transform, as a display scale sets it
    juce::AffineTransform toDevice;            // from the image to the frame's logical pixels
    std::function<void (juce::Graphics&)> clip;
    float opacity;
    bool direct;                               // written row by row, not by the renderer
};

const auto noClip = [] (juce::Graphics&) {};

std::vector<LayCase> layCases()
{
    const auto rectangles = [] (juce::Graphics& g)
    {
        juce::RectangleList<int> parts;
        parts.add ({ 2, 1, 30, 9 });
        parts.add ({ 40, 3, 7, 30 });
        parts.add ({ 5, 20, 50, 4 });
        g.reduceClipRegion (parts);
    };
    const auto holed = [] (juce::Graphics& g) { g.excludeClipRegion ({ 10, 8, 20, 14 }); };
    const auto ellipse = [] (juce::Graphics& g)
    {
        juce::Path p;
        p.addEllipse (4.0f, 3.0f, 50.0f, 30.0f);
        g.reduceClipRegion (p);
    };
    const auto nothing = [] (juce::Graphics& g) { g.reduceClipRegion (juce::Rectangle<int>()); };
    const auto half = juce::AffineTransform::scale (0.5f);

    return {
        { "opaque into ARGB, in place", juce::Image::RGB, juce::Image::ARGB, kFrameWidth, kFrameHeight, 1.0f, {}, noClip, 1.0f, true },
        { "opaque into RGB, in place", juce::Image::RGB, juce::Image::RGB, kFrameWidth, kFrameHeight, 1.0f, {}, noClip, 1.0f, true },
        { "ARGB blended into ARGB", juce::Image::ARGB, juce::Image::ARGB, 37, 21, 1.0f, juce::AffineTransform::translation (3.0f, 5.0f), noClip, 1.0f, true },
        { "ARGB blended into RGB", juce::Image::ARGB, juce::Image::RGB, 37, 21, 1.0f, juce::AffineTransform::translation (3.0f, 5.0f), noClip, 1.0f, true },
        { "one pixel wide", juce::Image::RGB, juce::Image::ARGB, 1, 9, 1.0f, juce::AffineTransform::translation (7.0f, 2.0f), noClip, 1.0f, true },
        { "five wide, the shuffle's tail only", juce::Image::RGB, juce::Image::ARGB, 5, 9, 1.0f, juce::AffineTransform::translation (7.0f, 2.0f), noClip, 1.0f, true },
        { "six wide", juce::Image::RGB, juce::Image::ARGB, 6, 9, 1.0f, juce::AffineTransform::translation (7.0f, 2.0f), noClip, 1.0f, true },
        { "seven wide", juce::Image::RGB, juce::Image::ARGB, 7, 9, 1.0f, juce::AffineTransform::translation (7.0f, 2.0f), noClip, 1.0f, true },
        { "reaching past the frame on every side", juce::Image::RGB, juce::Image::ARGB, 90, 70, 1.0f, juce::AffineTransform::translation (-9.0f, -13.0f), noClip, 1.0f, true },
        { "under a list of rectangles", juce::Image::RGB, juce::Image::ARGB, kFrameWidth, kFrameHeight, 1.0f, {}, rectangles, 1.0f, true },
        { "ARGB under a list of rectangles", juce::Image::ARGB, juce::Image::ARGB, kFrameWidth, kFrameHeight, 1.0f, {}, rectangles, 1.0f, true },
        { "around a hole", juce::Image::RGB, juce::Image::RGB, kFrameWidth, kFrameHeight, 1.0f, {}, holed, 1.0f, true },
        { "device pixels at 200 %", juce::Image::RGB, juce::Image::ARGB, kFrameWidth, kFrameHeight, 2.0f, half, rectangles, 1.0f, true },
        { "device pixels at 200 %, moved by whole device pixels", juce::Image::RGB, juce::Image::ARGB, 41, 23, 2.0f,
          half.translated (3.5f, 1.5f), holed, 1.0f, true },
        { "within a thirty-second of a pixel", juce::Image::RGB, juce::Image::ARGB, 41, 23, 1.0f, juce::AffineTransform::translation (4.02f, 2.03f), noClip, 1.0f, true },
        { "an empty clip", juce::Image::RGB, juce::Image::ARGB, kFrameWidth, kFrameHeight, 1.0f, {}, nothing, 1.0f, true },
        { "a fraction of a pixel over: the renderer's", juce::Image::RGB, juce::Image::ARGB, 41, 23, 1.0f, juce::AffineTransform::translation (4.4f, 2.0f), noClip, 1.0f, false },
        { "scaled: the renderer's", juce::Image::RGB, juce::Image::ARGB, 41, 23, 1.0f, juce::AffineTransform::scale (1.5f), noClip, 1.0f, false },
        { "device pixels drawn at 100 %: the renderer's", juce::Image::RGB, juce::Image::ARGB, kFrameWidth, kFrameHeight, 1.0f, half, noClip, 1.0f, false },
        { "faded: the renderer's", juce::Image::RGB, juce::Image::ARGB, kFrameWidth, kFrameHeight, 1.0f, {}, noClip, 0.5f, false },
        { "under a curved clip: the renderer's", juce::Image::RGB, juce::Image::ARGB, kFrameWidth, kFrameHeight, 1.0f, {}, ellipse, 1.0f, false },
        { "a single-channel image: the renderer's", juce::Image::SingleChannel, juce::Image::ARGB, 30, 20, 1.0f, {}, noClip, 1.0f, false },
    };
}

/** The frame after laying the case's image over the same noise, one way or the other. */
juce::Image laid (const LayCase& c, const juce::Image& image, bool throughTheRenderer, bool* direct = nullptr)
{
    const int w = juce::roundToInt (kFrameWidth * c.frameScale), h = juce::roundToInt (kFrameHeight * c.frameScale);
    auto frame = noise (c.frameFormat, w, h, 7).createCopy();
    juce::Graphics g (frame);
    g.addTransform (juce::AffineTransform::scale (c.frameScale));
    c.clip (g);
    g.setOpacity (c.opacity);
    if (direct != nullptr)
        *direct = canDrawImageOnWholePixels (g.getInternalContext(), image, c.toDevice);
    if (throughTheRenderer)
        g.drawImageTransformed (image, c.toDevice);
    else
        drawImageOnWholePixels (g, image, c.toDevice);
    return frame;
}
} // namespace

TEST (WholePixelImage, LaysExactlyTheRenderersPixelsAndWritesRowsOnlyForWholePixelCopiesUnderRectangles)
{
    int seed = 100;
    for (const auto& c : layCases())
    {
        SCOPED_TRACE (c.what);
        const auto image = noise (c.imageFormat, c.imageWidth, c.imageHeight, ++seed);
        bool direct = false;
        const auto ours = laid (c, image, false, &direct);
        const auto renderers = laid (c, image, true);
        EXPECT_EQ (direct, c.direct);
        EXPECT_EQ (firstDifference (ours, renderers), "");
    }
}
