// Painting: the fingerprinted layer (see the header) and its hashing context.
#include "pianoroll/paint/FingerprintedLayer.h"
#include "pianoroll/paint/WholePixelImage.h"

#include "pianoroll/paint/DrawnBoundsRecorder.h"
#include "pianoroll/paint/PaintKeyHash.h"

#include <new>

namespace
{
// Paints part of a frame from a kept image as long as its drawing stays the same. The draw
// callback first runs into DrawingFingerprint, which puts nothing on screen but yields a key and
// the bounds drawn; if these match the kept image, it is laid down as it is. Otherwise paint draws
// directly until the same key comes twice running and then renders an opaque image, while
// paintOver renders a transparent one at once. drawIntoImage sets the image, its key and its
// device area together. The callback may run twice in one paint, so it must issue the same calls
// each time.
constexpr int kReach = 1 << 14;   // device pixels around the area the fingerprint still sees

/** Hashes every call in order; the bounds recorder beneath keeps the transform and clip the
    painter may ask for, and where its drawing lands. */
class DrawingFingerprint : public DrawnBoundsRecorder
{
public:
    using DrawnBoundsRecorder::DrawnBoundsRecorder;

    // A hash of 0 is returned as 1, since drawIntoImage uses 0 as the image key while the image
    // holds no finished drawing.
    std::uint64_t value() const noexcept { return hash.state != 0 ? hash.state : 1; }

    // The overrides hash a number for the kind of call, then its arguments, so that a clip and a
    // fill of the same rectangle differ. Calls that move the transform, change the clip or draw
    // are also passed to the base class; without that the recorded bounds would be wrong.
    void setOrigin (juce::Point<int> o) override { step (1, o.x, o.y); DrawnBoundsRecorder::setOrigin (o); }
    void addTransform (const juce::AffineTransform& t) override { step (2); add (t); DrawnBoundsRecorder::addTransform (t); }

    bool clipToRectangle (const juce::Rectangle<int>& r) override { step (3); add (r.toFloat()); return DrawnBoundsRecorder::clipToRectangle (r); }
    bool clipToRectangleList (const juce::RectangleList<int>& list) override
    {
        // The count goes in before the rectangles, so the hash marks where the list ends. The
        // order counts too: the same region listed in another order gives another key, which costs
        // only a new drawing.
        step (4, list.getNumRectangles());
        for (const auto& r : list)
            add (r.toFloat());
        return DrawnBoundsRecorder::clipToRectangleList (list);
    }
    void excludeClipRectangle (const juce::Rectangle<int>& r) override { step (5); add (r.toFloat()); DrawnBoundsRecorder::excludeClipRectangle (r); }
    void clipToPath (const juce::Path& p, const juce::AffineTransform& t) override { step (6); add (p); add (t); DrawnBoundsRecorder::clipToPath (p, t); }
    void clipToImageAlpha (const juce::Image& i, const juce::AffineTransform& t) override { step (7); add (i); add (t); DrawnBoundsRecorder::clipToImageAlpha (i, t); }

    void saveState() override { step (8); DrawnBoundsRecorder::saveState(); }
    void restoreState() override { step (9); DrawnBoundsRecorder::restoreState(); }
    void beginTransparencyLayer (float opacity) override { step (10); hash.add (opacity); DrawnBoundsRecorder::beginTransparencyLayer (opacity); }
    void endTransparencyLayer() override { step (11); DrawnBoundsRecorder::endTransparencyLayer(); }

    void setFill (const juce::FillType& fill) override
    {
        step (12);
        hash.add (fill.colour);
        hash.add (fill.getOpacity());
        add (fill.transform);
        // The gradient is hashed by its contents and not by its address, so a painter that builds
        // an equal gradient anew for each paint still gets the same key.
        if (fill.gradient != nullptr)
        {
            const auto& gradient = *fill.gradient;
            step (13, gradient.isRadial ? 1 : 0);
            add (juce::Rectangle<float> (gradient.point1, gradient.point2));
            for (int i = 0; i < gradient.getNumColours(); ++i)
            {
                hash.add (gradient.getColourPosition (i));
                hash.add (gradient.getColour (i));
            }
        }
        if (fill.image.isValid())
            add (fill.image);
    }
    // Only hashed: the base class would merely pass it to a target, and the fingerprint is made
    // without one.
    void setOpacity (float opacity) override { step (14); hash.add (opacity); }
    void setInterpolationQuality (juce::Graphics::ResamplingQuality q) override { step (15, static_cast<int> (q)); }

    void fillRect (const juce::Rectangle<int>& r, bool replace) override { step (16, replace ? 1 : 0); add (r.toFloat()); DrawnBoundsRecorder::fillRect (r, replace); }
    void fillRect (const juce::Rectangle<float>& r) override { step (17); add (r); DrawnBoundsRecorder::fillRect (r); }
    void fillRectList (const juce::RectangleList<float>& list) override
    {
        step (18, list.getNumRectangles());
        for (const auto& r : list)
            add (r);
        DrawnBoundsRecorder::fillRectList (list);
    }
    void fillPath (const juce::Path& p, const juce::AffineTransform& t) override { step (19); add (p); add (t); DrawnBoundsRecorder::fillPath (p, t); }
    void drawImage (const juce::Image& i, const juce::AffineTransform& t) override { step (20); add (i); add (t); DrawnBoundsRecorder::drawImage (i, t); }
    void drawLine (const juce::Line<float>& l) override { step (21); add (juce::Rectangle<float> (l.getStart(), l.getEnd())); DrawnBoundsRecorder::drawLine (l); }

    void setFont (const juce::Font& f) override
    {
        step (22, f.getStyleFlags());
        hash.add (f.getTypefaceName());
        hash.add (f.getTypefaceStyle());
        hash.add (f.getHeight());
        hash.add (f.getHorizontalScale());
        hash.add (f.getExtraKerningFactor());
        // The typeface's address tells apart two faces that share a name and style. It also means
        // that a key has meaning only while the program runs and must not be stored.
        hash.add (static_cast<std::uint64_t> (reinterpret_cast<std::uintptr_t> (f.getTypefacePtr().get())));
        DrawnBoundsRecorder::setFont (f);
    }
    void drawGlyph (int glyph, const juce::AffineTransform& t) override { step (23, glyph); add (t); DrawnBoundsRecorder::drawGlyph (glyph, t); }

private:
    // Packs the kind and up to two integers into one word: step (1, 10, 5) adds (1 << 48) ^ (10 <<
    // 20) ^ 5. The casts through 32 bits keep a negative argument from spreading its sign up to
    // the top bit.
    void step (int kind, int a = 0, int b = 0) noexcept
    {
        hash.add ((static_cast<std::uint64_t> (static_cast<std::uint32_t> (kind)) << 48)
                  ^ (static_cast<std::uint64_t> (static_cast<std::uint32_t> (a)) << 20) ^ static_cast<std::uint32_t> (b));
    }

    void add (juce::Rectangle<float> r) noexcept
    {
        for (const float v : { r.getX(), r.getY(), r.getWidth(), r.getHeight() })
            hash.add (v);
    }

    void add (const juce::AffineTransform& t) noexcept
    {
        for (const float v : { t.mat00, t.mat01, t.mat02, t.mat10, t.mat11, t.mat12 })
            hash.add (v);
    }

    void add (const juce::Path& p)
    {
        // The winding rule decides which overlaps are filled, so two paths with equal outlines can
        // still look different.
        hash.add (static_cast<int> (p.isUsingNonZeroWinding()));
        for (juce::Path::Iterator it (p); it.next();)
        {
            hash.add (static_cast<int> (it.elementType));
            for (const float v : { it.x1, it.y1, it.x2, it.y2, it.x3, it.y3 })
                hash.add (v);
        }
    }

    // Hashes the pixels themselves, so an image that was redrawn in place changes the key and an
    // equal copy does not. This reads the whole image on every fingerprint, so large images in a
    // draw callback cost time on each paint.
    void add (const juce::Image& image)
    {
        hash.add (image.getWidth());
        hash.add (image.getHeight());
        hash.add (static_cast<int> (image.getFormat()));
        // An invalid image has no pixels to open; its size and format are already in the hash.
        if (! image.isValid())
            return;

        const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
        for (int y = 0; y < pixels.height; ++y)
        {
            const auto* line = pixels.getLinePointer (y);
            // Counts only the bytes the pixels use, which leaves out any padding at the end of a
            // row, whose contents could differ between equal images.
            const auto bytes = static_cast<size_t> (pixels.width * pixels.pixelStride);
            std::uint64_t word = 0;
            for (size_t i = 0; i < bytes; ++i)
            {
                word = (word << 8) | line[i];
                if ((i & 7) == 7)
                {
                    hash.add (word);
                    word = 0;
                }
            }
            // Adds what is left after the last full group of eight: a row of 10 bytes gives one
            // word from bytes 0 to 7 and one from bytes 8 and 9. A row that divides evenly adds a
            // zero here.
            hash.add (word);
        }
    }

    PaintKeyHash hash;
};
/** Draws into the layer's image (of `format`, over `device`; an ARGB one starts transparent), which
    then holds the drawing of `key`; false when no image could be had. */
bool drawIntoImage (FingerprintedLayer& layer, juce::Image::PixelFormat format, juce::Rectangle<int> device, float scale, std::uint64_t key,
                    const std::function<void (juce::Graphics&)>& drawAll)
{
    auto& image = layer.image;
    // Cleared before anything is touched, so that a failed allocation or a drawing broken off by
    // an exception is not later taken for a finished image.
    layer.imageKey = 0;
    try
    {
        // An image of the same format and size is used again. An ARGB one is cleared first, but an
        // RGB one keeps its old pixels, so its drawing must cover the whole image.
        if (! image.isValid() || image.getFormat() != format || image.getWidth() != device.getWidth() || image.getHeight() != device.getHeight())
            image = juce::Image (format, device.getWidth(), device.getHeight(), format == juce::Image::ARGB, juce::NativeImageType());
        else if (format == juce::Image::ARGB)
            image.clear (image.getBounds());
    }
    catch (const std::bad_alloc&)
    {
        image = {};
    }

    if (! image.isValid())
        return false;

    {
        juce::Graphics ig (image);
        // Scales first and then moves the device area's corner to the image's origin: at scale 2
        // with the area at device x 20, logical x 15 goes to 30 and lands in column 10.
        ig.addTransform (juce::AffineTransform::scale (scale).translated (static_cast<float> (-device.getX()), static_cast<float> (-device.getY())));
        drawAll (ig);
    }
    layer.imageKey = key;
    layer.deviceArea = device;
    return true;
}

} // namespace

// `draw` should stay at least a pixel inside the area, or it is drawn directly on every paint.
// `under` must fill the area, because it runs only when the opaque image is rendered, to stand in
// for what g already shows there.
void FingerprintedLayer::paint (juce::Graphics& g, juce::Rectangle<int> area, const std::function<void (juce::Graphics&)>& under,
                                const std::function<void (juce::Graphics&)>& draw)
{
    const float scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    // Rounded outwards to whole pixels: at scale 1.5 an area from 3 to 8 gives 4.5 to 12, so the
    // image spans 4 to 12.
    const auto device = (area.toFloat() * scale).getSmallestIntegerContainer();

    if (device.isEmpty())
        return;

    // The fingerprint's clip reaches far past the area, so that a drawing landing outside it shows.
    std::uint64_t key = 0;
    bool inside = false;
    {
        DrawingFingerprint fingerprint (device.expanded (kReach), scale);
        {
            juce::Graphics fg (fingerprint);
            draw (fg);
        }
        // Adds the size and scale, which the drawing calls need not show; a scale of 1.25 goes in
        // as 1250. The position is not part of the key and is compared through deviceArea.
        key = fingerprint.value() ^ (static_cast<std::uint64_t> (device.getWidth()) << 40)
              ^ (static_cast<std::uint64_t> (device.getHeight()) << 20) ^ static_cast<std::uint64_t> (scale * 1000.0f);
        const auto drawn = fingerprint.takeBounds();
        // takeBounds has already added a pixel for antialiasing. In an area from 0 to 100, a shape
        // ending at 99 gives 100 and fits, while one ending at 99.5 gives 101 and does not. Such a
        // drawing would be cut off by the image.
        inside = drawn.isEmpty() || device.contains (drawn);
    }

    const auto lay = [&]
    {
        // Scaling by 1 / scale cancels the scale of g, so one image pixel covers one device pixel.
        drawImageOnWholePixels (g, image, juce::AffineTransform::translation (static_cast<float> (device.getX()), static_cast<float> (device.getY()))
                                              .scaled (1.0f / scale));
    };

    if (inside && image.isValid() && key == imageKey && device == deviceArea)
    {
        lay();
        return;
    }

    // A drawing that changes on every frame never gets this far and costs no image. A new key is
    // drawn directly on its first paint, rendered on the second and laid from the image on the
    // third. If only the position changed, lastKey still matches and the image is rendered again
    // at once.
    const bool render = inside && key == lastKey;
    lastKey = key;

    if (render)
    {
        if (drawIntoImage (*this, juce::Image::RGB, device, scale, key, [&] (juce::Graphics& ig) { under (ig); draw (ig); }))
        {
            lay();
            return;
        }
    }

    // Drawn directly, the part lies over what the layers before it drew: `under` is not needed.
    draw (g);
}

// The image covers only the pixels drawn, not the whole area, and is transparent elsewhere so that
// what g already shows stays visible.
void FingerprintedLayer::paintOver (juce::Graphics& g, juce::Rectangle<int> area, const std::function<void (juce::Graphics&)>& draw)
{
    const float scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const auto device = (area.toFloat() * scale).getSmallestIntegerContainer();

    if (device.isEmpty())
        return;

    std::uint64_t key = 0;
    juce::Rectangle<int> drawn;
    {
        // Unlike in paint, the clip here is the area itself, so what falls outside it is not
        // recorded and is left out of the image.
        DrawingFingerprint fingerprint (device, scale);
        {
            juce::Graphics fg (fingerprint);
            draw (fg);
        }
        // The size is not mixed in, because the bounds drawn are compared with deviceArea below.
        key = fingerprint.value() ^ static_cast<std::uint64_t> (scale * 1000.0f);
        drawn = fingerprint.takeBounds();
    }

    // An empty drawing leaves the kept image and its key alone, so it can be laid again if the
    // same drawing comes back.
    if (drawn.isEmpty())
        return;

    // Places the image by deviceArea, so it may be called only after a match or after
    // drawIntoImage has set that to the new bounds.
    const auto lay = [&]
    {
        drawImageOnWholePixels (g, image, juce::AffineTransform::translation (static_cast<float> (deviceArea.getX()), static_cast<float> (deviceArea.getY()))
                                              .scaled (1.0f / scale));
    };

    if (image.isValid() && key == imageKey && drawn == deviceArea)
    {
        lay();
        return;
    }

    // Drawn through the image every time, so that a frame shows the same pixels whether its column
    // was kept or just drawn (blending the drawing at once rounds apart from blending it shape by
    // shape); the image is small, and drawing it costs little more than drawing the frame.
    lastKey = key;
    if (drawIntoImage (*this, juce::Image::ARGB, drawn, scale, key, draw))
    {
        lay();
        return;
    }

    // Reached only when no image could be had; the drawing then goes straight onto g.
    draw (g);
}
