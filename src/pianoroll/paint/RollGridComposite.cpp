// Painting: the grid's composed image (see the header).
#include "pianoroll/paint/RollGridComposite.h"
#include "pianoroll/paint/WholePixelImage.h"

#include <cstring>
#include <new>

// Keeps one image of the grid current by composing again just the parts that changed. Each layer
// notes its redraws and moves in its Changes; compose merges both records into a list of parts,
// empties them, then copies the background, draws the shadow and blends the notes in those parts.
// lay puts the image in the window, so a compose that returned true has to come first. A
// builtLayout of 0 stands for no usable pixels and makes the next compose cover the whole grid.
void RollGridComposite::Changes::moved (juce::Point<int> by, juce::Rectangle<int> keptPart)
{
    // What was redrawn before the move moved with the pixels; a second move is not followed.
    if (++moves > 1)
    {
        whole = true;
        return;
    }

    juce::RectangleList<int> carried;
    for (const auto& r : redrawn)
        carried.add (r + by);
    // Pixels carried outside the kept part are gone from the layer's image, so their records go
    // too.
    carried.clipTo (keptPart);
    redrawn.swapWith (carried);
    distance = by;
    kept = keptPart;
}

void RollGridComposite::Changes::clear() noexcept
{
    whole = false;
    moves = 0;
    distance = {};
    kept = {};
    redrawn.clear();
}

bool RollGridComposite::compose (std::uint64_t layoutKey, const juce::Image& backgroundImage, const juce::Image& noteImage,
                                 const juce::RectangleList<int>& noteContent, juce::Rectangle<int> gridDevice, juce::Rectangle<int> shadowDevice,
                                 const std::function<void (juce::Graphics&)>& drawShadow)
{
    const auto area = backgroundImage.getBounds();
    const auto grid = gridDevice.getIntersection (area);
    // The formats matter because rows are copied as raw bytes and pixels are cast to PixelARGB and
    // PixelRGB below. The layers' records stay uncleared on this path.
    if (! backgroundImage.isValid() || backgroundImage.getFormat() != juce::Image::RGB || ! noteImage.isValid()
        || noteImage.getFormat() != juce::Image::ARGB || noteImage.getBounds() != area || grid.isEmpty())
    {
        builtLayout = 0;
        return false;
    }

    if (! image.isValid() || image.getBounds() != area)
    {
        builtLayout = 0;
        try
        {
            // The new image is not cleared; the zero builtLayout has the whole grid written first,
            // which relies on layoutKey never being 0.
            image = juce::Image (juce::Image::RGB, area.getWidth(), area.getHeight(), false, juce::SoftwareImageType());
        }
        catch (const std::bad_alloc&)
        {
            image = {};
            return false;
        }
    }

    // The parts to compose again: all of the grid, or what either layer changed. Both layers moved
    // by the same distance move the composed pixels too; the shadow stays where it is, so where it
    // lies and where the move carried it are composed again.
    static juce::RectangleList<int> parts;
    parts.clear();
    // A shift of the composed pixels is right for both layers only if neither moved or both moved
    // once by the same distance.
    const bool sameMove = background.moves == notes.moves
                          && (background.moves == 0 || background.distance == notes.distance);
    if (builtLayout != layoutKey || background.whole || notes.whole || ! sameMove)
    {
        parts.add (grid);
    }
    else
    {
        if (background.moves == 1)
        {
            const auto kept = background.kept.getIntersection (notes.kept).getIntersection (grid);
            // For a move of -30 in x and a kept part from 60 to 770, the source runs from 90 to
            // 800, and the strip from 770 to 800 is composed again.
            const auto source = kept - background.distance;
            if (! kept.isEmpty())
                image.moveImageSection (kept.getX(), kept.getY(), source.getX(), source.getY(), kept.getWidth(), kept.getHeight());
            parts.add (grid);
            parts.subtract (kept);
            // The shifted pixels took a copy of the shadow with them, which has to be replaced by
            // plain background.
            parts.add (shadowDevice + background.distance);
        }

        parts.add (background.redrawn);
        parts.add (notes.redrawn);
        parts.add (shadowDevice.isEmpty() || background.moves == 0 ? juce::Rectangle<int>() : shadowDevice);
        parts.clipTo (grid);
    }

    background.clear();
    notes.clear();
    builtLayout = layoutKey;
    if (parts.isEmpty())
        return true;

    {
        // Copying the background first wipes the old shadow and notes, so neither is blended
        // twice. The block releases both pixel accesses before a Graphics draws into the image.
        const juce::Image::BitmapData from (backgroundImage, juce::Image::BitmapData::readOnly);
        juce::Image::BitmapData to (image, juce::Image::BitmapData::writeOnly);
        for (const auto& r : parts)
        {
            const auto bytes = static_cast<size_t> (r.getWidth() * from.pixelStride);
            for (int y = r.getY(); y < r.getBottom(); ++y)
                std::memcpy (to.getPixelPointer (r.getX(), y), from.getPixelPointer (r.getX(), y), bytes);
        }
    }

    if (parts.intersectsRectangle (shadowDevice))
    {
        juce::Graphics cg (image);
        // Outside the parts the shadow is already in the pixels, and drawing it again would darken
        // it.
        cg.reduceClipRegion (parts);
        drawShadow (cg);
    }

    // A premultiplied pixel of nothing leaves what lies under it as it is: most of the note layer
    // is skipped at the cost of one compare.
    static juce::RectangleList<int> blended;
    // Note pixels outside noteContent are not blended, so it has to cover all that the note layer
    // shows.
    blended = noteContent;
    blended.clipTo (parts);
    const juce::Image::BitmapData from (noteImage, juce::Image::BitmapData::readOnly);
    juce::Image::BitmapData to (image, juce::Image::BitmapData::readWrite);
    for (const auto& r : blended)
        for (int y = r.getY(); y < r.getBottom(); ++y)
        {
            const auto* src = reinterpret_cast<const juce::PixelARGB*> (from.getPixelPointer (r.getX(), y));
            auto* dst = reinterpret_cast<juce::PixelRGB*> (to.getPixelPointer (r.getX(), y));
            for (int x = 0; x < r.getWidth(); ++x)
                if (src[x].getNativeARGB() != 0)
                    dst[x].blend (src[x]);
        }

    return true;
}

void RollGridComposite::lay (juce::Graphics& g, juce::Rectangle<int> grid, const juce::RectangleList<int>& leftOut, float deviceScale) const
{
    juce::Graphics::ScopedSaveState saved (g);
    g.reduceClipRegion (grid);
    for (const auto& r : leftOut)
        g.excludeClipRegion (r);
    drawImageOnWholePixels (g, image, juce::AffineTransform::scale (1.0f / deviceScale));
}

void RollGridComposite::toLogical (const juce::RectangleList<int>& device, float deviceScale, juce::Rectangle<int> within,
                                   juce::RectangleList<int>& logical)
{
    logical.clear();
    // Rounds outwards so that no touched pixel is lost: at scale 1.5, device x 10 to 20 becomes
    // logical 6 to 14.
    for (const auto& r : device)
        logical.add ((r.toFloat() / deviceScale).getSmallestIntegerContainer());
    logical.clipTo (within);
}
