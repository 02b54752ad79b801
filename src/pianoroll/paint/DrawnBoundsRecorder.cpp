// Painting: the bounds-recording graphics context (see the header). With a target, every call is
// passed on unchanged and the target answers every question about its clip, so the drawing is the
// target's own; the recorder only follows the transform and the clip to place what is drawn.
#include "pianoroll/paint/DrawnBoundsRecorder.h"
#include "pianoroll/paint/WholePixelImage.h"

#include <cmath>

namespace
{
// A glyph's outline, in units of the font height from its origin on the baseline, lies within this
// box for any font the roll uses (advance under an em, ascent and descent under the height).
constexpr float kGlyphLeft = -0.5f, kGlyphRight = 1.5f, kGlyphTop = -1.25f, kGlyphBottom = 0.5f;
} // namespace

// With no target, nothing is drawn and clip questions are answered from current.clip, which starts
// as the whole device area. The transform starts as the device scale, so later logical coordinates
// land directly in device pixels: at scale 2 a rectangle from 10 to 15 is recorded from 20 to 30.
DrawnBoundsRecorder::DrawnBoundsRecorder (juce::Rectangle<int> deviceArea, float deviceScale)
    : area (deviceArea), scaleFactor (deviceScale), recorded (deviceArea)
{
    current.transform = juce::AffineTransform::scale (deviceScale);
    current.clip = deviceArea;
}

// The target answers the clip questions here, while current.clip starts as the whole device area
// and not as the target's present clip. If the target is already clipped tighter, the recorded
// bounds may be larger than what reaches its pixels.
DrawnBoundsRecorder::DrawnBoundsRecorder (juce::LowLevelGraphicsContext& targetContext, juce::Rectangle<int> deviceArea, float deviceScale)
    : target (&targetContext), area (deviceArea), scaleFactor (deviceScale), recorded (deviceArea)
{
    current.transform = juce::AffineTransform::scale (deviceScale);
    current.clip = deviceArea;
    // drawGlyph measures with current.font, so it has to match the target's font even if the
    // painter draws text before its first setFont.
    current.font = targetContext.getFont();
}

// Sets ownClip, which makes the recorder answer clip questions itself and also collect drawnParts.
DrawnBoundsRecorder::DrawnBoundsRecorder (juce::LowLevelGraphicsContext& targetContext, juce::Rectangle<int> deviceArea, float deviceScale,
                                          juce::Rectangle<int> recordedArea)
    : target (&targetContext), area (deviceArea), scaleFactor (deviceScale), recorded (recordedArea.getIntersection (deviceArea)), ownClip (true)
{
    current.transform = juce::AffineTransform::scale (deviceScale);
    // The target's clip is taken as one bounding rectangle, so a hole left inside it does not
    // show. toDevice reads current.transform, so the scale must be set before this line.
    current.clip = deviceArea.getIntersection (toDevice (targetContext.getClipBounds().toFloat()));
    current.font = targetContext.getFont();
}

float DrawnBoundsRecorder::getPhysicalPixelScaleFactor()
{
    return target != nullptr ? target->getPhysicalPixelScaleFactor() : scaleFactor;
}

juce::Rectangle<int> DrawnBoundsRecorder::takeBounds()
{
    if (! anyDrawn)
        return {};

    anyDrawn = false;
    // Antialiased edges touch the pixel around the geometric outline.
    const auto bounds = drawn.getSmallestIntegerContainer().expanded (1);
    drawn = {};
    return bounds.getIntersection (recorded);
}

// Adds to what the caller's list already holds and does not clear it. Both records are reset, so a
// takeBounds straight after this returns an empty rectangle.
bool DrawnBoundsRecorder::takeParts (juce::RectangleList<int>& parts)
{
    const bool any = ! drawnParts.isEmpty();
    parts.add (drawnParts);
    drawnParts.clear();
    anyDrawn = false;
    drawn = {};
    return any;
}

void DrawnBoundsRecorder::setOrigin (juce::Point<int> origin)
{
    if (target != nullptr)
        target->setOrigin (origin);

    // The translation is applied before the existing transform, so the origin counts in the
    // painter's units: at scale 2 an origin of 10 moves later drawing by 20 device pixels.
    current.transform = juce::AffineTransform::translation (static_cast<float> (origin.x), static_cast<float> (origin.y))
                            .followedBy (current.transform);
}

void DrawnBoundsRecorder::addTransform (const juce::AffineTransform& t)
{
    if (target != nullptr)
        target->addTransform (t);

    current.transform = t.followedBy (current.transform);
}

// Rounds outwards, and a rotated rectangle becomes its bounding box, so the tracked clip may be
// larger than the true one but does not cut off pixels that belong to it.
juce::Rectangle<int> DrawnBoundsRecorder::toDevice (juce::Rectangle<float> logical) const
{
    return logical.transformedBy (current.transform).getSmallestIntegerContainer();
}

bool DrawnBoundsRecorder::clipToRectangle (const juce::Rectangle<int>& r)
{
    current.clip = current.clip.getIntersection (toDevice (r.toFloat()));
    // The target is clipped even when its answer is not used. With ownClip the painter hears only
    // whether current.clip has anything left, and so goes on drawing where the target shows
    // nothing.
    const bool targetAnswer = target != nullptr && target->clipToRectangle (r);
    return target != nullptr && ! ownClip ? targetAnswer : ! current.clip.isEmpty();
}

bool DrawnBoundsRecorder::clipToRectangleList (const juce::RectangleList<int>& list)
{
    // Only the box around the list is kept: rectangles from 0 to 10 and from 90 to 100 leave a
    // clip from 0 to 100. An empty list empties the clip.
    current.clip = current.clip.getIntersection (toDevice (list.getBounds().toFloat()));
    const bool targetAnswer = target != nullptr && target->clipToRectangleList (list);
    return target != nullptr && ! ownClip ? targetAnswer : ! current.clip.isEmpty();
}

// A single rectangle cannot hold a hole, so current.clip stays as it was and drawing inside the
// excluded part still counts as drawn.
void DrawnBoundsRecorder::excludeClipRectangle (const juce::Rectangle<int>& r)
{
    if (target != nullptr)
        target->excludeClipRectangle (r);
}

void DrawnBoundsRecorder::clipToPath (const juce::Path& path, const juce::AffineTransform& t)
{
    current.clip = current.clip.getIntersection (toDevice (path.getBoundsTransformed (t)));
    if (target != nullptr)
        target->clipToPath (path, t);
}

void DrawnBoundsRecorder::clipToImageAlpha (const juce::Image& image, const juce::AffineTransform& t)
{
    current.clip = current.clip.getIntersection (toDevice (image.getBounds().toFloat().transformedBy (t)));
    if (target != nullptr)
        target->clipToImageAlpha (image, t);
}

bool DrawnBoundsRecorder::clipRegionIntersects (const juce::Rectangle<int>& r)
{
    return target != nullptr && ! ownClip ? target->clipRegionIntersects (r) : current.clip.intersects (toDevice (r.toFloat()));
}

juce::Rectangle<int> DrawnBoundsRecorder::getClipBounds() const
{
    if (target != nullptr && ! ownClip)
        return target->getClipBounds();
    // The clip is kept in device pixels, so it goes back through the inverse transform to the
    // painter's units and is rounded outwards: a right edge at 101 becomes 50.5 at scale 2, then
    // 51.
    return current.clip.toFloat().transformedBy (current.transform.inverted()).getSmallestIntegerContainer();
}

bool DrawnBoundsRecorder::isClipEmpty() const
{
    return target != nullptr && ! ownClip ? target->isClipEmpty() : current.clip.isEmpty();
}

void DrawnBoundsRecorder::saveState()
{
    saved.push_back (current);
    if (target != nullptr)
        target->saveState();
}

void DrawnBoundsRecorder::restoreState()
{
    if (target != nullptr)
        target->restoreState();

    // A restore without a matching save still reaches the target, but must not read from the empty
    // stack; the recorder's own state then stays as it is.
    if (saved.empty())
        return;

    current = saved.back();
    saved.pop_back();
}

// Shares the stack with saveState, because ending a layer also brings back the transform and clip
// from before it. Layers and saved states must therefore be closed in the reverse order of their
// opening.
void DrawnBoundsRecorder::beginTransparencyLayer (float opacity)
{
    saved.push_back (current);
    if (target != nullptr)
        target->beginTransparencyLayer (opacity);
}

void DrawnBoundsRecorder::endTransparencyLayer()
{
    if (target != nullptr)
        target->endTransparencyLayer();

    if (! saved.empty())
    {
        current = saved.back();
        saved.pop_back();
    }
}

// The fill is not looked at when bounds are recorded, so a shape drawn in a fully transparent
// colour still counts as drawn.
void DrawnBoundsRecorder::setFill (const juce::FillType& fill)
{
    if (target != nullptr)
        target->setFill (fill);
}

void DrawnBoundsRecorder::setOpacity (float opacity)
{
    if (target != nullptr)
        target->setOpacity (opacity);
}

void DrawnBoundsRecorder::setInterpolationQuality (juce::Graphics::ResamplingQuality quality)
{
    if (target != nullptr)
        target->setInterpolationQuality (quality);
}

void DrawnBoundsRecorder::setFont (const juce::Font& font)
{
    current.font = font;
    if (target != nullptr)
        target->setFont (font);
}

const juce::Font& DrawnBoundsRecorder::getFont()
{
    return target != nullptr ? target->getFont() : current.font;
}

bool DrawnBoundsRecorder::drawTextLayout (const juce::AttributedString&, const juce::Rectangle<float>&)
{
    // Declined: the caller then lays the text out as glyphs, which are recorded one by one.
    return false;
}

// Every recorded drawing ends up here. The shape goes through `extra` first and then the current
// transform, is cut to the clip and the recorded area, and joins the running union. A shape with
// no width or height has no visible area and is dropped, so callers must give thin shapes some
// thickness.
void DrawnBoundsRecorder::addLogical (juce::Rectangle<float> logical, const juce::AffineTransform& extra)
{
    // A shape that is not a number draws nothing in the renderer either.
    const auto device = logical.transformedBy (extra.followedBy (current.transform));
    if (! std::isfinite (device.getX()) || ! std::isfinite (device.getY()) || ! std::isfinite (device.getRight())
        || ! std::isfinite (device.getBottom()))
        return;

    // What falls outside the clip is not drawn, so it does not count.
    const auto visible = device.getIntersection (current.clip.toFloat()).getIntersection (recorded.toFloat());
    if (visible.isEmpty())
        return;

    drawn = anyDrawn ? drawn.getUnion (visible) : visible;
    anyDrawn = true;
    // Each shape is kept as its own part, so two small drawings at opposite ends do not claim the
    // gap between them as the union in `drawn` does. The antialiasing pixel is added here because
    // takeParts hands the parts over as they are.
    if (ownClip)
        drawnParts.add (visible.getSmallestIntegerContainer().expanded (1).getIntersection (recorded));
}

void DrawnBoundsRecorder::fillAll()
{
    // The clip is already in device pixels, while addLogical applies the current transform.
    // Passing the inverse cancels it; without that, a clip of 200 pixels at scale 2 would be taken
    // as 400.
    addLogical (current.clip.toFloat(), current.transform.inverted());
    if (target != nullptr)
        target->fillAll();
}

void DrawnBoundsRecorder::fillRect (const juce::Rectangle<int>& r, bool replaceExistingContents)
{
    addLogical (r.toFloat());
    if (target != nullptr)
        target->fillRect (r, replaceExistingContents);
}

void DrawnBoundsRecorder::fillRect (const juce::Rectangle<float>& r)
{
    addLogical (r);
    if (target != nullptr)
        target->fillRect (r);
}

void DrawnBoundsRecorder::fillRectList (const juce::RectangleList<float>& list)
{
    // The whole list is recorded as one box, gaps included, and makes a single part.
    addLogical (list.getBounds());
    if (target != nullptr)
        target->fillRectList (list);
}

void DrawnBoundsRecorder::fillPath (const juce::Path& path, const juce::AffineTransform& t)
{
    addLogical (path.getBoundsTransformed (t));
    if (target != nullptr)
        target->fillPath (path, t);
}

// The image does not go straight to target->drawImage but through drawImageOnWholePixels. The
// bounds come from the transform as it was given.
void DrawnBoundsRecorder::drawImage (const juce::Image& image, const juce::AffineTransform& t)
{
    addLogical (image.getBounds().toFloat(), t);
    if (target != nullptr)
        drawImageOnWholePixels (*target, image, t);
}

void DrawnBoundsRecorder::drawLine (const juce::Line<float>& line)
{
    // A horizontal or vertical line has a box without area, which addLogical would drop. Growing
    // it by one unit gives it some: a line from (10, 5) to (30, 5) is recorded as 9 to 31 across
    // and 4 to 6 down.
    addLogical (juce::Rectangle<float> (line.getStart(), line.getEnd()).expanded (1.0f));
    if (target != nullptr)
        target->drawLine (line);
}

// The outline itself is not measured: the same generous box serves for any glyph number. At height
// 12 and horizontal scale 1 it runs from -6 to 18 across and from -15 to 6 down around the glyph's
// origin, and `t` then puts it in place.
void DrawnBoundsRecorder::drawGlyph (int glyphNumber, const juce::AffineTransform& t)
{
    if (target != nullptr)
        target->drawGlyph (glyphNumber, t);

    const float h = current.font.getHeight();
    const float w = h * current.font.getHorizontalScale();
    addLogical (juce::Rectangle<float>::leftTopRightBottom (kGlyphLeft * w, kGlyphTop * h, kGlyphRight * w, kGlyphBottom * h), t);
}
