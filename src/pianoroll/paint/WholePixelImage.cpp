// Painting: images held in device pixels laid pixel for pixel into a software-rendered frame.
#include "pianoroll/paint/WholePixelImage.h"

#include <cmath>
#include <cstring>
#include <typeinfo>

#if defined(__x86_64__) || defined(__i386__)
 #include <immintrin.h>
#endif

namespace
{
using SavedState = juce::RenderingHelpers::SoftwareRendererSavedState;
using StateStack = juce::RenderingHelpers::SavedStateStack<SavedState>;
using StackContext = juce::RenderingHelpers::StackBasedLowLevelGraphicsContext<SavedState>;
using RectangleListClip = juce::RenderingHelpers::ClipRegions<SavedState>::RectangleListRegion;

/** The software renderer keeps its current state (target image, transform, clip, fill) in a
    protected member; a pointer to that member, taken within a class derived from the renderer,
    reads it. */
struct SoftwareRendererState : juce::LowLevelGraphicsSoftwareRenderer
{
    static StateStack StackContext::* stackMember() noexcept { return &SoftwareRendererState::stack; }
};

// The fast row copy takes JUCE's pixel layouts on little-endian machines: RGB as b, g, r and ARGB
// as b, g, r, a.
static_assert (juce::PixelRGB::indexB == 0 && juce::PixelRGB::indexG == 1 && juce::PixelRGB::indexR == 2);
static_assert (juce::PixelARGB::indexB == 0 && juce::PixelARGB::indexG == 1 && juce::PixelARGB::indexR == 2
               && juce::PixelARGB::indexA == 3);

/** An RGB row (3 bytes a pixel) into an ARGB row, alpha full, a pixel at a time. */
void copyRgbPixelsToArgb (juce::uint8* dest, const juce::uint8* src, int width) noexcept
{
    for (int x = 0; x < width; ++x, src += 3, dest += 4)
    {
        dest[0] = src[0];
        dest[1] = src[1];
        dest[2] = src[2];
        dest[3] = 0xff;
    }
}

#if defined(__x86_64__) || defined(__i386__)
/** An RGB row into an ARGB row, four pixels per byte shuffle: as quick as copying ARGB rows, four
    times quicker than a pixel at a time. Every 64-bit x86 processor since 2006 has the shuffle; the
    build's baseline does not assume it, so the caller asks the processor first. */
__attribute__ ((target ("ssse3"))) void copyRgbRowToArgbByShuffle (juce::uint8* dest, const juce::uint8* src, int width) noexcept
{
    const auto spread = _mm_setr_epi8 (0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
    const auto alpha = _mm_set1_epi32 (static_cast<int> (0xff000000u));
    int x = 0;
    // Each load reads 16 bytes for the 12 it uses: the loop stops while 16 remain in the row.
    for (; x + 6 <= width; x += 4, src += 12, dest += 16)
    {
        const auto rgb = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (src));
        _mm_storeu_si128 (reinterpret_cast<__m128i*> (dest), _mm_or_si128 (_mm_shuffle_epi8 (rgb, spread), alpha));
    }
    copyRgbPixelsToArgb (dest, src, width - x);
}

/** The same, eight pixels a step: each half of the 32-byte register takes four pixels of its own
    16-byte load, as the shuffle works within halves. A third quicker than four at a time on a
    whole frame; laying the grid each frame is memory-bound otherwise. */
__attribute__ ((target ("avx2"))) void copyRgbRowToArgbByWideShuffle (juce::uint8* dest, const juce::uint8* src, int width) noexcept
{
    const auto spread = _mm256_setr_epi8 (0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1,
                                          0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
    const auto alpha = _mm256_set1_epi32 (static_cast<int> (0xff000000u));
    int x = 0;
    // The second load reads bytes 12 to 27 of the step: the loop stops while 28 remain in the row.
    for (; x + 10 <= width; x += 8, src += 24, dest += 32)
    {
        const auto low = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (src));
        const auto high = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (src + 12));
        const auto rgb = _mm256_inserti128_si256 (_mm256_castsi128_si256 (low), high, 1);
        _mm256_storeu_si256 (reinterpret_cast<__m256i*> (dest), _mm256_or_si256 (_mm256_shuffle_epi8 (rgb, spread), alpha));
    }
    copyRgbPixelsToArgb (dest, src, width - x);
}

bool hasByteShuffle() noexcept
{
    static const bool has = [] { __builtin_cpu_init(); return __builtin_cpu_supports ("ssse3") != 0; }();
    return has;
}

bool hasWideByteShuffle() noexcept
{
    static const bool has = [] { __builtin_cpu_init(); return __builtin_cpu_supports ("avx2") != 0; }();
    return has;
}
#endif

void copyRgbRowToArgb (juce::uint8* dest, const juce::uint8* src, int width) noexcept
{
#if defined(__x86_64__) || defined(__i386__)
    if (hasWideByteShuffle())
        return copyRgbRowToArgbByWideShuffle (dest, src, width);
    if (hasByteShuffle())
        return copyRgbRowToArgbByShuffle (dest, src, width);
#endif
    copyRgbPixelsToArgb (dest, src, width);
}

/** One row the renderer's way: each destination pixel blended with its source pixel at full
    opacity (a copy for an opaque source). */
template <class DestPixel, class SrcPixel>
void blendRow (juce::uint8* dest, int destStride, const juce::uint8* src, int srcStride, int width) noexcept
{
    for (int x = 0; x < width; ++x, dest += destStride, src += srcStride)
        reinterpret_cast<DestPixel*> (dest)->blend (*reinterpret_cast<const SrcPixel*> (src));
}

/** Whether two of the clip's rectangles share a pixel within `area`. The renderer's own clipping
    keeps a list's rectangles apart, but a renderer can start from a list built without merging;
    it still blends each pixel once, where blending rectangle by rectangle would blend twice. */
bool partsOverlapWithin (const juce::RectangleList<int>& clip, juce::Rectangle<int> area) noexcept
{
    for (auto* a = clip.begin(); a != clip.end(); ++a)
        if (const auto inArea = a->getIntersection (area); ! inArea.isEmpty())
            for (auto* b = a + 1; b != clip.end(); ++b)
                if (b->intersects (inArea))
                    return true;
    return false;
}

bool isPixelFormat (juce::Image::PixelFormat format) noexcept
{
    return format == juce::Image::ARGB || format == juce::Image::RGB;
}

/** The state to write into, and where the image's top left lands; null when the renderer's own pass
    has to draw it (another renderer or one derived from the software renderer, a transform that is
    not a whole-pixel move, a faded fill, an edge-table clip, an ARGB image under rectangles that
    overlap, an image or target that is neither ARGB nor RGB). */
SavedState* directTarget (juce::LowLevelGraphicsContext& context, const juce::Image& image, const juce::AffineTransform& toDevice,
                          juce::Point<int>& origin)
{
    if (! image.isValid() || ! isPixelFormat (image.getFormat()))
        return nullptr;

    // The renderer itself only: one derived from it may draw images its own way.
    auto* renderer = dynamic_cast<juce::LowLevelGraphicsSoftwareRenderer*> (&context);
    if (renderer == nullptr || typeid (context) != typeid (juce::LowLevelGraphicsSoftwareRenderer))
        return nullptr;

    auto& state = *(renderer->*SoftwareRendererState::stackMember());
    if (state.fillType.colour.getAlpha() != 0xff || ! isPixelFormat (state.image.getFormat()))
        return nullptr;

    // The renderer's own test for a plain copy (strictly within the tolerance; a NaN fails it), and
    // its rounding to whole pixels.
    const auto t = state.transform.getTransformWith (toDevice);
    constexpr float tolerance = 0.002f;
    if (! (std::abs (t.mat01) < tolerance && std::abs (t.mat10) < tolerance
           && std::abs (t.mat00 - 1.0f) < tolerance && std::abs (t.mat11 - 1.0f) < tolerance))
        return nullptr;

    const auto tx = static_cast<int> (t.getTranslationX() * 256.0f);
    const auto ty = static_cast<int> (t.getTranslationY() * 256.0f);
    if (state.interpolationQuality != juce::Graphics::lowResamplingQuality && ((tx | ty) & 224) != 0)
        return nullptr;

    const auto* rectangles = dynamic_cast<const RectangleListClip*> (state.clip.get());
    if (state.clip != nullptr && rectangles == nullptr)
        return nullptr;

    origin = { (tx + 128) >> 8, (ty + 128) >> 8 };
    // A copy written twice is the same copy; a blend is not.
    if (rectangles != nullptr && image.getFormat() == juce::Image::ARGB
        && partsOverlapWithin (rectangles->clip, image.getBounds().withPosition (origin).getIntersection (state.image.getBounds())))
        return nullptr;

    return &state;
}
} // namespace

bool canDrawImageOnWholePixels (juce::LowLevelGraphicsContext& context, const juce::Image& image, const juce::AffineTransform& toDevice)
{
    juce::Point<int> origin;
    return directTarget (context, image, toDevice, origin) != nullptr;
}

void drawImageOnWholePixels (juce::LowLevelGraphicsContext& context, const juce::Image& image, const juce::AffineTransform& toDevice)
{
    juce::Point<int> origin;
    auto* state = directTarget (context, image, toDevice, origin);
    if (state == nullptr)
    {
        if (image.isValid() && ! context.isClipEmpty())
            context.drawImage (image, toDevice);
        return;
    }

    if (state->clip == nullptr)
        return;

    const auto area = image.getBounds().withPosition (origin).getIntersection (state->image.getBounds());
    if (area.isEmpty())
        return;

    const auto& clip = static_cast<const RectangleListClip&> (*state->clip).clip;
    if (! clip.intersectsRectangle (area))
        return;

    const juce::Image::BitmapData src (image, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData dest (state->image, area.getX(), area.getY(), area.getWidth(), area.getHeight(),
                                        juce::Image::BitmapData::readWrite);
    const bool opaque = src.pixelFormat == juce::Image::RGB;
    const bool toArgb = dest.pixelFormat == juce::Image::ARGB;

    for (const auto& clipped : clip)
    {
        const auto r = clipped.getIntersection (area);
        for (int y = r.getY(); y < r.getBottom(); ++y)
        {
            auto* d = dest.getPixelPointer (r.getX() - area.getX(), y - area.getY());
            const auto* s = src.getPixelPointer (r.getX() - origin.x, y - origin.y);
            const int width = r.getWidth();

            if (opaque && toArgb && dest.pixelStride == 4 && src.pixelStride == 3)
                copyRgbRowToArgb (d, s, width);
            else if (opaque && ! toArgb && dest.pixelStride == src.pixelStride)
                std::memcpy (d, s, static_cast<size_t> (width * src.pixelStride));
            else if (opaque)
                toArgb ? blendRow<juce::PixelARGB, juce::PixelRGB> (d, dest.pixelStride, s, src.pixelStride, width)
                       : blendRow<juce::PixelRGB, juce::PixelRGB> (d, dest.pixelStride, s, src.pixelStride, width);
            else
                toArgb ? blendRow<juce::PixelARGB, juce::PixelARGB> (d, dest.pixelStride, s, src.pixelStride, width)
                       : blendRow<juce::PixelRGB, juce::PixelARGB> (d, dest.pixelStride, s, src.pixelStride, width);
        }
    }
}
