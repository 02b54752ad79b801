// Images laid pixel for pixel into a software-rendered frame: whatever the image's and the frame's
// pixel formats, the image's width (the row copy works four pixels at a time), the clip, the
// transform, the fill, a transparency layer and pixels shared with larger images, the frame holds
// exactly the pixels juce::Graphics::drawImageTransformed gives, and the rows are written directly
// only where that is a whole-pixel, unfaded copy under a list of rectangles.
#include "RollTestSupport.h"
#include "pianoroll/paint/DrawnBoundsRecorder.h"
#include "pianoroll/paint/WholePixelImage.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <string>

using RollTestSupport::firstDifference;

namespace
{
// At a frame scale of 2 the frame has 128 x 80 device pixels, while clips and positions stay in
// these logical units.
constexpr int kFrameWidth = 64, kFrameHeight = 40;

/** Pixels that differ everywhere, ARGB ones premultiplied and of every opacity. */
juce::Image noise (juce::Image::PixelFormat format, int width, int height, int seed)
{
    // Left uncleared, since the loops write every pixel.
    juce::Image image (format, width, height, false);
    // A fixed seed makes the picture repeatable. laid() relies on this: it fills the frame from
    // the same seed for both ways of drawing, so a difference can only come from the drawing.
    juce::Random random (seed);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixelAt (x, y, juce::Colour (static_cast<juce::uint32> (random.nextInt())));
    return image;
}

/** Where the image and the frame live: in images of their own, or as parts of larger ones that
    share their pixels (rows longer than the part), or drawn through a recorder that passes every
    call on to the frame and answers clip questions itself; or a frame whose renderer starts from a
    clip of rectangles that overlap (a list built without merging). */
enum class Placing { own, imageInALargerOne, frameInALargerOne, throughARecorder, underOverlappingParts };

// One row of the table: an image, a frame, the state set up before the draw, and the answer
// expected from canDrawImageOnWholePixels. Rows fill the fields in this order, so a new field
// belongs at the end with a default, or the values of the existing rows would shift.
struct LayCase
{
    const char* what;
    juce::Image::PixelFormat imageFormat, frameFormat;
    int imageWidth, imageHeight;
    float frameScale;                          // the frame's own transform, as a display scale sets it
    juce::AffineTransform toDevice;            // from the image to the frame's logical pixels
    // Runs after setOpacity, so a colour or fill set here replaces the one that carried the
    // opacity, and the opacity with it.
    std::function<void (juce::Graphics&)> prepare;  // clip, fill, quality, origin set after the opacity
    float opacity;
    bool direct;                               // written row by row, not by the renderer
    float layerOpacity = 0.0f;                 // drawn within a transparency layer of this opacity
    Placing placing = Placing::own;
};

const auto noClip = [] (juce::Graphics&) {};

std::vector<LayCase> layCases()
{
    // The second and third rectangles cross at x 40 to 46 and y 20 to 23. RectangleList::add cuts
    // such overlaps away, so the clip still holds each pixel once and ARGB rows can be blended
    // directly.
    const auto rectangles = [] (juce::Graphics& g)
    {
        juce::RectangleList<int> parts;
        parts.add ({ 2, 1, 30, 9 });
        parts.add ({ 40, 3, 7, 30 });
        parts.add ({ 5, 20, 50, 4 });
        g.reduceClipRegion (parts);
    };
    // Cutting a rectangle out of a rectangle leaves rectangles around it, so the clip remains a
    // list of them and the copy stays direct.
    const auto holed = [] (juce::Graphics& g) { g.excludeClipRegion ({ 10, 8, 20, 14 }); };
    // A curved path gives edge pixels partial coverage, which a list of whole-pixel rectangles
    // cannot express.
    const auto ellipse = [] (juce::Graphics& g)
    {
        juce::Path p;
        p.addEllipse (4.0f, 3.0f, 50.0f, 30.0f);
        g.reduceClipRegion (p);
    };
    // Nothing is left to draw, yet the draw still counts as a whole-pixel copy, so the row that
    // uses this expects direct.
    const auto nothing = [] (juce::Graphics& g) { g.reduceClipRegion (juce::Rectangle<int>()); };
    // Pieces 1 to 9 pixels wide and 1 to 5 high, scattered over the frame by the remainders, make
    // many spans shorter than the four pixels the row copy takes at once.
    const auto manyParts = [] (juce::Graphics& g)
    {
        juce::RectangleList<int> parts;
        for (int i = 0; i < 40; ++i)
            parts.add ({ (i * 7) % 61, (i * 5) % 37, 1 + i % 9, 1 + (i * 3) % 5 });
        g.reduceClipRegion (parts);
        g.excludeClipRegion ({ 20, 10, 3, 3 });
    };
    // The mask is solid within whole-pixel edges, so the result looks like that of a rectangle
    // clip. The clip is given as alpha values all the same, and the row expects the renderer to do
    // the work.
    const auto imageMask = [] (juce::Graphics& g)
    {
        juce::Image mask (juce::Image::SingleChannel, kFrameWidth, kFrameHeight, true);
        juce::Graphics (mask).fillRect (3, 2, 40, 30);
        g.reduceClipRegion (mask, {});
    };
    const auto lowQuality = [] (juce::Graphics& g) { g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality); };
    const auto highQuality = [] (juce::Graphics& g) { g.setImageResamplingQuality (juce::Graphics::highResamplingQuality); };
    // The clip counts from the new origin and lies at x -5 to 24, y 4 to 23 of the frame. With its
    // translation of (3, -4) the image starts at (-2, 3), so the frame cuts off two columns on the
    // left and the clip one row at the top.
    const auto movedOrigin = [] (juce::Graphics& g) { g.setOrigin ({ -5, 7 }); g.reduceClipRegion ({ 0, -3, 30, 20 }); };
    // JUCE takes the opacity of an image from the current fill, so a half transparent colour fades
    // the image although setOpacity was given 1.
    const auto halfAlphaColour = [] (juce::Graphics& g) { g.setColour (juce::Colours::red.withAlpha (0.5f)); };
    const auto opaqueColour = [] (juce::Graphics& g) { g.setColour (juce::Colours::red); };
    // Only the opacity of the fill as a whole bears on an image. The transparent end of this
    // gradient leaves that at 1, so the rows can be copied.
    const auto gradient = [] (juce::Graphics& g)
    {
        g.setGradientFill (juce::ColourGradient (juce::Colours::red, 0.0f, 0.0f, juce::Colours::transparentBlack, 50.0f, 30.0f, false));
    };
    const auto tiledImageFill = [] (juce::Graphics& g)
    {
        g.setFillType (juce::FillType (noise (juce::Image::ARGB, 5, 5, 3), juce::AffineTransform::translation (1.0f, 2.0f)));
    };
    const auto fadedGradient = [] (juce::Graphics& g)
    {
        g.setGradientFill (juce::ColourGradient (juce::Colours::red, 0.0f, 0.0f, juce::Colours::blue, 50.0f, 30.0f, false));
        // Set after the gradient, since a new fill brings its own opacity and would undo the fade.
        g.setOpacity (0.5f);
    };
    // At a frame scale of 2 this makes one image pixel one device pixel. A translation is doubled
    // as well: (3.5, 1.5) moves by (7, 3) device pixels, which is whole. At a scale of 1 the same
    // transform halves the image, so it needs resampling.
    const auto half = juce::AffineTransform::scale (0.5f);
    // Shifts each row sideways by amount times its y. At 0.002 the last of 23 rows moves by just
    // 0.044 of a pixel, yet these rows expect the renderer: the tolerance excludes its own limit,
    // while the 0.0015 of the scaled and turned rows is within it.
    const auto sheared = [] (float amount) { return juce::AffineTransform (1.0f, amount, 3.0f, 0.0f, 1.0f, 2.0f); };

    // The translations pin down where whole ends. A hair above a whole number is whole (4.02,
    // 3.01, and -6.98 above -7). A hair below is not (3.98, -7.02), nor is an eighth above
    // (3.125). At low quality even 3.5 and -3.5 are copied directly.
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
        { "a single-channel frame: the renderer's", juce::Image::RGB, juce::Image::SingleChannel, 30, 20, 1.0f, {}, noClip, 1.0f, false },

        // Translations near the renderer's rounding: a move within an eighth of a pixel of a whole one
        // is whole at any quality; at low quality any move rounds to the nearest whole pixel.
        { "moved back by whole pixels", juce::Image::RGB, juce::Image::ARGB, 41, 23, 1.0f, juce::AffineTransform::translation (-7.0f, -3.0f), noClip, 1.0f, true },
        { "moved back to a hair past whole pixels", juce::Image::ARGB, juce::Image::ARGB, 41, 23, 1.0f, juce::AffineTransform::translation (-6.98f, -2.97f), noClip, 1.0f, true },
        { "moved back to a hair short of whole pixels: the renderer's", juce::Image::RGB, juce::Image::ARGB, 41, 23, 1.0f, juce::AffineTransform::translation (-7.02f, -3.03f), noClip, 1.0f, false },
        { "moved to a hair short of whole pixels: the renderer's", juce::Image::RGB, juce::Image::ARGB, 41, 23, 1.0f, juce::AffineTransform::translation (3.98f, 2.0f), noClip, 1.0f, false },
        { "moved back by half a pixel: the renderer's", juce::Image::RGB, juce::Image::ARGB, 41, 23, 1.0f, juce::AffineTransform::translation (-3.5f, 2.0f), noClip, 1.0f, false },
        { "moved back by half a pixel at low quality", juce::Image::RGB, juce::Image::ARGB, 41, 23, 1.0f, juce::AffineTransform::translation (-3.5f, -2.5f), lowQuality, 1.0f, true },
        { "moved by half a pixel at low quality", juce::Image::ARGB, juce::Image::RGB, 41, 23, 1.0f, juce::AffineTransform::translation (3.5f, 2.5f), lowQuality, 1.0f, true },
        { "moved by just under half a pixel at low quality", juce::Image::RGB, juce::Image::ARGB, 41, 23, 1.0f, juce::AffineTransform::translation (3.498f, -2.502f), lowQuality, 1.0f, true },
        { "moved by an eighth of a pixel: the renderer's", juce::Image::RGB, juce::Image::ARGB, 41, 23, 1.0f, juce::AffineTransform::translation (3.125f, 2.0f), noClip, 1.0f, false },
        { "a fraction over at high quality: the renderer's", juce::Image::RGB, juce::Image::ARGB, 41, 23, 1.0f, juce::AffineTransform::translation (3.3f, 2.0f), highQuality, 1.0f, false },
        { "within a thirty-second of a pixel at high quality", juce::Image::RGB, juce::Image::ARGB, 41, 23, 1.0f, juce::AffineTransform::translation (3.01f, 2.0f), highQuality, 1.0f, true },

        // Scale, shear and rotation small enough that the renderer copies without resampling, and
        // the least that it resamples.
        { "scaled a little within the renderer's tolerance", juce::Image::RGB, juce::Image::ARGB, kFrameWidth, kFrameHeight, 1.0f, juce::AffineTransform::scale (1.0015f, 0.9985f), noClip, 1.0f, true },
        { "turned a little within the renderer's tolerance", juce::Image::ARGB, juce::Image::ARGB, 41, 23, 1.0f, juce::AffineTransform::rotation (0.0015f).translated (3.0f, 2.0f), noClip, 1.0f, true },
        { "sheared by exactly the renderer's tolerance: the renderer's", juce::Image::RGB, juce::Image::ARGB, 41, 23, 1.0f, sheared (0.002f), noClip, 1.0f, false },
        { "sheared back by exactly the renderer's tolerance: the renderer's", juce::Image::ARGB, juce::Image::ARGB, 41, 23, 1.0f, sheared (-0.002f), noClip, 1.0f, false },
        { "scaled by a hundredth: the renderer's", juce::Image::RGB, juce::Image::ARGB, 41, 23, 1.0f, juce::AffineTransform::scale (1.01f), noClip, 1.0f, false },
        { "turned half a turn: the renderer's", juce::Image::RGB, juce::Image::ARGB, 41, 23, 1.0f, juce::AffineTransform::rotation (juce::MathConstants<float>::pi).translated (50.0f, 30.0f), noClip, 1.0f, false },
        { "turned a quarter: the renderer's", juce::Image::RGB, juce::Image::ARGB, 41, 23, 1.0f, juce::AffineTransform::rotation (juce::MathConstants<float>::halfPi).translated (30.0f, 0.0f), noClip, 1.0f, false },

        // The fill and the state the image is drawn under.
        { "under an opaque colour", juce::Image::ARGB, juce::Image::ARGB, 41, 23, 1.0f, juce::AffineTransform::translation (3.0f, 2.0f), opaqueColour, 1.0f, true },
        { "under a colour with alpha: the renderer's", juce::Image::RGB, juce::Image::ARGB, 41, 23, 1.0f, juce::AffineTransform::translation (3.0f, 2.0f), halfAlphaColour, 1.0f, false },
        { "under a gradient fill", juce::Image::ARGB, juce::Image::ARGB, 41, 23, 1.0f, juce::AffineTransform::translation (3.0f, 2.0f), gradient, 1.0f, true },
        { "under an image fill", juce::Image::RGB, juce::Image::RGB, 41, 23, 1.0f, juce::AffineTransform::translation (3.0f, 2.0f), tiledImageFill, 1.0f, true },
        { "under a faded gradient: the renderer's", juce::Image::ARGB, juce::Image::ARGB, 41, 23, 1.0f, juce::AffineTransform::translation (3.0f, 2.0f), fadedGradient, 1.0f, false },
        { "nearly opaque: the renderer's", juce::Image::ARGB, juce::Image::ARGB, 41, 23, 1.0f, juce::AffineTransform::translation (3.0f, 2.0f), noClip, 0.998f, false },
        { "wholly transparent: nothing", juce::Image::ARGB, juce::Image::ARGB, 41, 23, 1.0f, juce::AffineTransform::translation (3.0f, 2.0f), noClip, 0.0f, false },
        { "from a moved origin under a clip", juce::Image::RGB, juce::Image::ARGB, 41, 23, 1.0f, juce::AffineTransform::translation (3.0f, -4.0f), movedOrigin, 1.0f, true },
        { "under forty rectangles and a hole", juce::Image::ARGB, juce::Image::RGB, kFrameWidth, kFrameHeight, 1.0f, {}, manyParts, 1.0f, true },
        { "opaque under forty rectangles and a hole", juce::Image::RGB, juce::Image::ARGB, 45, 30, 1.0f, juce::AffineTransform::translation (6.0f, 4.0f), manyParts, 1.0f, true },
        { "under an image's alpha: the renderer's", juce::Image::RGB, juce::Image::ARGB, kFrameWidth, kFrameHeight, 1.0f, {}, imageMask, 1.0f, false },
        { "within a transparency layer", juce::Image::RGB, juce::Image::ARGB, 41, 23, 1.0f, juce::AffineTransform::translation (3.0f, 2.0f), rectangles, 1.0f, true, 0.6f },
        { "ARGB within a transparency layer over RGB", juce::Image::ARGB, juce::Image::RGB, 41, 23, 2.0f, half.translated (3.0f, 2.5f), holed, 1.0f, true, 0.3f },
        { "within an opaque transparency layer", juce::Image::RGB, juce::Image::ARGB, 41, 23, 1.0f, juce::AffineTransform::translation (-3.0f, 2.0f), noClip, 1.0f, true, 1.0f },

        // Where the image lies.
        { "wholly left of the frame", juce::Image::RGB, juce::Image::ARGB, 20, 10, 1.0f, juce::AffineTransform::translation (-20.0f, 3.0f), noClip, 1.0f, true },
        { "wholly below the frame", juce::Image::ARGB, juce::Image::ARGB, 20, 10, 1.0f, juce::AffineTransform::translation (3.0f, 40.0f), noClip, 1.0f, true },
        { "a pixel into the frame's corner", juce::Image::RGB, juce::Image::ARGB, 20, 10, 1.0f, juce::AffineTransform::translation (-19.0f, -9.0f), noClip, 1.0f, true },
        { "past the frame's right edge", juce::Image::RGB, juce::Image::ARGB, 20, 10, 1.0f, juce::AffineTransform::translation (50.0f, 35.0f), noClip, 1.0f, true },

        // Pixels shared with a larger image, rows longer than the part.
        { "a part of a larger image", juce::Image::RGB, juce::Image::ARGB, 23, 11, 1.0f, juce::AffineTransform::translation (3.0f, 2.0f), noClip, 1.0f, true, 0.0f, Placing::imageInALargerOne },
        { "an ARGB part of a larger image", juce::Image::ARGB, juce::Image::RGB, 23, 11, 1.0f, juce::AffineTransform::translation (3.0f, 2.0f), rectangles, 1.0f, true, 0.0f, Placing::imageInALargerOne },
        { "a seven-wide part of a larger image", juce::Image::RGB, juce::Image::ARGB, 7, 5, 1.0f, juce::AffineTransform::translation (3.0f, 2.0f), noClip, 1.0f, true, 0.0f, Placing::imageInALargerOne },
        { "into a part of a larger frame", juce::Image::RGB, juce::Image::ARGB, 41, 23, 1.0f, juce::AffineTransform::translation (-3.0f, 20.0f), noClip, 1.0f, true, 0.0f, Placing::frameInALargerOne },
        { "ARGB into a part of a larger RGB frame", juce::Image::ARGB, juce::Image::RGB, 80, 23, 1.0f, juce::AffineTransform::translation (-3.0f, 2.0f), holed, 1.0f, true, 0.0f, Placing::frameInALargerOne },

        // Under rectangles that overlap: each pixel blended once, as the renderer does.
        { "ARGB under overlapping rectangles: the renderer's", juce::Image::ARGB, juce::Image::ARGB, 41, 23, 1.0f, juce::AffineTransform::translation (3.0f, 2.0f), noClip, 1.0f, false, 0.0f, Placing::underOverlappingParts },
        { "ARGB under overlapping rectangles into RGB: the renderer's", juce::Image::ARGB, juce::Image::RGB, 41, 23, 1.0f, juce::AffineTransform::translation (3.0f, 2.0f), noClip, 1.0f, false, 0.0f, Placing::underOverlappingParts },
        { "ARGB beside overlapping rectangles", juce::Image::ARGB, juce::Image::ARGB, 8, 5, 1.0f, juce::AffineTransform::translation (2.0f, 3.0f), noClip, 1.0f, true, 0.0f, Placing::underOverlappingParts },
        { "opaque under overlapping rectangles", juce::Image::RGB, juce::Image::ARGB, 41, 23, 1.0f, juce::AffineTransform::translation (3.0f, 2.0f), noClip, 1.0f, true, 0.0f, Placing::underOverlappingParts },

        // Through a recorder that answers clip questions itself and passes the drawing on.
        { "through a recorder", juce::Image::RGB, juce::Image::ARGB, 41, 23, 1.0f, juce::AffineTransform::translation (3.0f, 2.0f), rectangles, 1.0f, true, 0.0f, Placing::throughARecorder },
        { "through a recorder at 200 %", juce::Image::ARGB, juce::Image::ARGB, 41, 23, 2.0f, half.translated (1.5f, 2.0f), holed, 1.0f, true, 0.0f, Placing::throughARecorder },
        { "through a recorder, faded: the renderer's", juce::Image::RGB, juce::Image::ARGB, 41, 23, 1.0f, juce::AffineTransform::translation (3.0f, 2.0f), noClip, 0.5f, false, 0.0f, Placing::throughARecorder },
        { "through a recorder, under a curved clip: the renderer's", juce::Image::RGB, juce::Image::ARGB, 41, 23, 1.0f, {}, ellipse, 1.0f, false, 0.0f, Placing::throughARecorder },
    };
}

/** The frame after laying the case's image over the same noise, one way or the other; the whole
    larger frame where the case draws into a part of one. */
juce::Image laid (const LayCase& c, const juce::Image& image, bool throughTheRenderer, bool* direct = nullptr)
{
    const int w = juce::roundToInt (kFrameWidth * c.frameScale), h = juce::roundToInt (kFrameHeight * c.frameScale);
    const bool partOfLarger = c.placing == Placing::frameInALargerOne;
    // The margins are 5 columns on the left, 6 on the right, 4 rows above and 2 below the part
    // drawn into. The whole is returned, so a pixel written outside the part shows up as a
    // difference.
    auto whole = noise (c.frameFormat, partOfLarger ? w + 11 : w, partOfLarger ? h + 6 : h, 7).createCopy();
    // getClippedImage shares the pixels, so what is drawn into frame appears in whole.
    auto frame = partOfLarger ? whole.getClippedImage ({ 5, 4, w, h }) : whole;

    // The third rectangle lies inside both others, so (12, 10) is covered three times. Blending
    // ARGB once per rectangle would apply it three times there, while copying an opaque pixel
    // again changes nothing, which is why the opaque row is direct. The 8 x 5 image at (2, 3)
    // touches the first rectangle alone and is direct too.
    juce::RectangleList<int> overlapping;
    overlapping.addWithoutMerging ({ 2, 3, 30, 20 });
    overlapping.addWithoutMerging ({ 10, 8, 40, 25 });
    overlapping.addWithoutMerging ({ 12, 10, 5, 5 });
    juce::LowLevelGraphicsSoftwareRenderer renderer (frame, {}, c.placing == Placing::underOverlappingParts ? overlapping
                                                                                                         : juce::RectangleList<int> (frame.getBounds()));
    // The recorder follows the frame's scale as the Graphics below adds it.
    DrawnBoundsRecorder recorder (renderer, frame.getBounds(), 1.0f, { 0, 0, w / 2, h / 2 });
    // Only our side goes through the recorder. The frame it is compared with comes straight from
    // the renderer, so a recorder that altered the drawing would show up.
    const bool recorded = c.placing == Placing::throughARecorder && ! throughTheRenderer;
    juce::Graphics g (recorded ? static_cast<juce::LowLevelGraphicsContext&> (recorder) : renderer);
    // Comes before prepare, so that clips and origins are taken in logical units and scaled with
    // the rest.
    g.addTransform (juce::AffineTransform::scale (c.frameScale));
    g.setOpacity (c.opacity);
    c.prepare (g);
    // Opened once the clip is in place. The image goes into the layer, and only
    // endTransparencyLayer brings it into the frame at the layer's opacity.
    if (c.layerOpacity > 0.0f)
        g.beginTransparencyLayer (c.layerOpacity);
    // Asked with the whole state in force and before anything is drawn, since clip, transform and
    // opacity bear on the answer. The question goes to the renderer even in a recorded case, so it
    // tells how the context beneath the recorder stands.
    if (direct != nullptr)
        *direct = canDrawImageOnWholePixels (renderer, image, c.toDevice);
    // A recorded case calls plain drawImageTransformed on both sides: what it tests is the
    // recorder's own handling of the image, where the other cases test drawImageOnWholePixels.
    if (throughTheRenderer || recorded)
        g.drawImageTransformed (image, c.toDevice);
    else
        drawImageOnWholePixels (g, image, c.toDevice);
    if (c.layerOpacity > 0.0f)
        g.endTransparencyLayer();
    return whole;
}

/** The case's image: noise, or a part of a larger noise image whose rows run on past it. */
juce::Image caseImage (const LayCase& c, int seed)
{
    // The larger image has nine columns and four rows more than the part, so at least nine foreign
    // pixels lie between the end of one row and the start of the next. Stepping by the width
    // instead of the line stride would pick them up.
    if (c.placing != Placing::imageInALargerOne)
        return noise (c.imageFormat, c.imageWidth, c.imageHeight, seed);
    // The part lies at the larger image's bottom right, so its last row is the allocation's last.
    return noise (c.imageFormat, c.imageWidth + 9, c.imageHeight + 4, seed).getClippedImage ({ 9, 4, c.imageWidth, c.imageHeight });
}

/** RGB pixels whose last row ends exactly where an unreadable page begins, rows exactly as long as
    their pixels: a read past the last pixel stops the program. */
class PixelsBeforeAGuardPage : public juce::ImagePixelData
{
public:
    // With 4096-byte pages, a width of 5 and 3 rows need 45 bytes: one readable page, one guard
    // page, and pixels that start at byte 4051. Byte 4096 is then both the first past the image
    // and the first that cannot be read.
    PixelsBeforeAGuardPage (int w, int h)
        : juce::ImagePixelData (juce::Image::RGB, w, h), lineStride (3 * w), bytes (static_cast<size_t> (3 * w * h))
    {
        const auto page = static_cast<size_t> (sysconf (_SC_PAGESIZE));
        // Rounded up to whole pages, because protection works by the page.
        readable = (bytes + page - 1) / page * page;
        mapped = readable + page;
        auto* base = mmap (nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        // mmap reports failure with MAP_FAILED, not null. Throwing here leaves the object unbuilt,
        // so the destructor does not run and unmaps nothing.
        if (base == MAP_FAILED)
            throw std::bad_alloc();
        region = static_cast<juce::uint8*> (base);
        mprotect (region + readable, page, PROT_NONE);
        // Counted back from the guard page, so the slack of the readable pages lies in front of
        // the pixels, where a read past the end cannot land.
        pixels = region + readable - bytes;
    }

    // The mapped size includes the guard page, so one call releases both parts.
    ~PixelsBeforeAGuardPage() override { munmap (region, mapped); }

    // juce::Image counts references to its pixel data, so wrapping this adds an owner, and the
    // renderer keeps the pixels alive.
    std::unique_ptr<juce::LowLevelGraphicsContext> createLowLevelContext() override
    {
        return std::make_unique<juce::LowLevelGraphicsSoftwareRenderer> (juce::Image (this));
    }

    // The copy has the same size and so the same row length, which lets a single memcpy of all the
    // bytes do. It ends at a guard page of its own.
    Ptr clone() override
    {
        auto* copy = new PixelsBeforeAGuardPage (width, height);
        std::memcpy (copy->pixels, pixels, bytes);
        return Ptr (copy);
    }

    std::unique_ptr<juce::ImageType> createType() const override { return std::make_unique<juce::SoftwareImageType>(); }

    // Hands out the memory itself, so the mode needs no handling and nothing has to be written
    // back. With width 5 and 3 rows, pixel (2, 1) lies at 2 * 3 + 15 = 21, and 24 of the 45 bytes
    // remain from there.
    void initialiseBitmapData (juce::Image::BitmapData& bitmap, int x, int y, juce::Image::BitmapData::ReadWriteMode) override
    {
        const auto offset = static_cast<size_t> (x * 3 + y * lineStride);
        bitmap.data = pixels + offset;
        bitmap.size = bytes - offset;
        bitmap.pixelFormat = pixelFormat;
        bitmap.lineStride = lineStride;
        bitmap.pixelStride = 3;
    }

private:
    const int lineStride;
    const size_t bytes;
    size_t readable = 0, mapped = 0;
    juce::uint8* region = nullptr;
    juce::uint8* pixels = nullptr;
};
/** Where ours and the renderer's frame first differ after `image` is drawn at `toDevice` into a
    frame made afresh each way, through the context `contextFor` gives for it; ours is checked to
    write the rows itself or not, as `direct` says. */
std::string oursAgainstTheRenderers (const std::function<juce::Image()>& freshFrame,
                                     const std::function<std::unique_ptr<juce::LowLevelGraphicsContext> (juce::Image&)>& contextFor,
                                     const juce::Image& image, const juce::AffineTransform& toDevice, bool direct)
{
    // Each way gets a fresh frame and a fresh context, so neither sees pixels or state that the
    // other left behind. freshFrame must return the same picture every time, or the comparison
    // says nothing.
    const auto frameWith = [&] (bool throughTheRenderer)
    {
        auto frame = freshFrame();
        const auto context = contextFor (frame);
        // Checked before the draw, as drawing can change the context: FadingRenderer below lowers
        // its own opacity while it draws.
        EXPECT_EQ (canDrawImageOnWholePixels (*context, image, toDevice), direct);
        juce::Graphics g (*context);
        if (throughTheRenderer)
            g.drawImageTransformed (image, toDevice);
        else
            drawImageOnWholePixels (g, image, toDevice);
        return frame;
    };
    return firstDifference (frameWith (false), frameWith (true));
}
} // namespace

TEST (WholePixelImage, LaysExactlyTheRenderersPixelsAndWritesRowsOnlyForWholePixelCopiesUnderRectangles)
{
    // Each case gets a picture of its own, with seeds from 101 on, apart from the 7 that fills the
    // frame. An image equal to the frame could hide a copy that did not happen.
    int seed = 100;
    for (const auto& c : layCases())
    {
        SCOPED_TRACE (c.what);
        const auto image = caseImage (c, ++seed);
        bool direct = false;
        const auto ours = laid (c, image, false, &direct);
        const auto renderers = laid (c, image, true);
        // The pixels would agree even if the renderer did all the work, so the path taken is
        // checked apart from them.
        EXPECT_EQ (direct, c.direct);
        EXPECT_EQ (firstDifference (ours, renderers), "");
    }
}

TEST (WholePixelImage, CopiesOpaqueRowsOfEveryWidthWithoutReadingPastTheImagesLastPixel)
{
    // Widths 1 to 20 cover every remainder of four after none to five full groups, and so every
    // way a row can end.
    for (int width = 1; width <= 20; ++width)
    {
        SCOPED_TRACE ("width " + std::to_string (width));
        // The Image shares ownership of the raw pointer, and the last reference deletes it.
        juce::Image image (new PixelsBeforeAGuardPage (width, 3));
        juce::Random random (width);
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < width; ++x)
                image.setPixelAt (x, y, juce::Colour (static_cast<juce::uint32> (random.nextInt())));

        // Whole rows, and rows cut on the left by the clip: both end at the image's last pixel.
        for (const auto frameFormat : { juce::Image::ARGB, juce::Image::RGB })
        for (const int clipLeft : { 0, 1, 2 })
        {
            SCOPED_TRACE ("clipped from " + std::to_string (clipLeft) + (frameFormat == juce::Image::RGB ? " into RGB" : " into ARGB"));
            const auto clipped = [&] (juce::Image& frame)
            {
                auto context = std::make_unique<juce::LowLevelGraphicsSoftwareRenderer> (frame);
                // The image starts at x 4, so the clip takes 0, 1 or 2 columns off its left side.
                // On the right it ends at x 23 at most, within both the frame and the clip, so a
                // row that is drawn is read to its last pixel. At widths 1 and 2 the clip can
                // leave nothing to draw.
                context->clipToRectangle ({ 4 + clipLeft, 0, 30, 8 });
                return std::unique_ptr<juce::LowLevelGraphicsContext> (std::move (context));
            };
            EXPECT_EQ (oursAgainstTheRenderers ([&] { return noise (frameFormat, 30, 8, 5).createCopy(); }, clipped, image,
                                                juce::AffineTransform::translation (4.0f, 2.0f), true), "");
        }
    }
}

TEST (WholePixelImage, LeavesTheImageToARendererThatDrawsImagesItsOwnWay)
{
    // This is still a software renderer by inheritance, so going by the base type alone would let
    // the direct copy through. That copy would skip the drawImage override and leave the image
    // unfaded.
    struct FadingRenderer : juce::LowLevelGraphicsSoftwareRenderer
    {
        using juce::LowLevelGraphicsSoftwareRenderer::LowLevelGraphicsSoftwareRenderer;
        void drawImage (const juce::Image& image, const juce::AffineTransform& t) override
        {
            setOpacity (0.5f);
            juce::LowLevelGraphicsSoftwareRenderer::drawImage (image, t);
        }
    };

    const auto image = noise (juce::Image::RGB, 20, 10, 11);
    const auto toDevice = juce::AffineTransform::translation (3.0f, 2.0f);
    const auto fading = [] (juce::Image& frame) { return std::unique_ptr<juce::LowLevelGraphicsContext> (std::make_unique<FadingRenderer> (frame)); };
    // The false says that this renderer must be refused, and the empty result that the image then
    // came out through its own drawImage, at half opacity.
    EXPECT_EQ (oursAgainstTheRenderers ([] { return noise (juce::Image::ARGB, 30, 16, 5).createCopy(); }, fading, image, toDevice, false), "");
}
