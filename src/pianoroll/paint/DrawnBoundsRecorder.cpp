// Painting: the bounds-recording graphics context (see the header).
#include "pianoroll/paint/DrawnBoundsRecorder.h"

#include <cmath>

namespace
{
// A glyph's outline, in units of the font height from its origin on the baseline, lies within this
// box for any font the roll uses (advance under an em, ascent and descent under the height).
constexpr float kGlyphLeft = -0.5f, kGlyphRight = 1.5f, kGlyphTop = -1.25f, kGlyphBottom = 0.5f;
} // namespace

DrawnBoundsRecorder::DrawnBoundsRecorder (juce::Rectangle<int> deviceArea, float deviceScale)
    : area (deviceArea), scaleFactor (deviceScale)
{
    current.transform = juce::AffineTransform::scale (deviceScale);
    current.clip = deviceArea;
}

juce::Rectangle<int> DrawnBoundsRecorder::takeBounds()
{
    if (! anyDrawn)
        return {};

    anyDrawn = false;
    // Antialiased edges touch the pixel around the geometric outline.
    const auto bounds = drawn.getSmallestIntegerContainer().expanded (1);
    drawn = {};
    return bounds.getIntersection (area);
}

void DrawnBoundsRecorder::setOrigin (juce::Point<int> origin)
{
    current.transform = juce::AffineTransform::translation (static_cast<float> (origin.x), static_cast<float> (origin.y))
                            .followedBy (current.transform);
}

void DrawnBoundsRecorder::addTransform (const juce::AffineTransform& t)
{
    current.transform = t.followedBy (current.transform);
}

juce::Rectangle<int> DrawnBoundsRecorder::toDevice (juce::Rectangle<float> logical) const
{
    return logical.transformedBy (current.transform).getSmallestIntegerContainer();
}

bool DrawnBoundsRecorder::clipToRectangle (const juce::Rectangle<int>& r)
{
    current.clip = current.clip.getIntersection (toDevice (r.toFloat()));
    return ! current.clip.isEmpty();
}

bool DrawnBoundsRecorder::clipToRectangleList (const juce::RectangleList<int>& list)
{
    return clipToRectangle (list.getBounds());
}

void DrawnBoundsRecorder::clipToPath (const juce::Path& path, const juce::AffineTransform& t)
{
    current.clip = current.clip.getIntersection (toDevice (path.getBoundsTransformed (t)));
}

void DrawnBoundsRecorder::clipToImageAlpha (const juce::Image& image, const juce::AffineTransform& t)
{
    current.clip = current.clip.getIntersection (toDevice (image.getBounds().toFloat().transformedBy (t)));
}

bool DrawnBoundsRecorder::clipRegionIntersects (const juce::Rectangle<int>& r)
{
    return current.clip.intersects (toDevice (r.toFloat()));
}

juce::Rectangle<int> DrawnBoundsRecorder::getClipBounds() const
{
    return current.clip.toFloat().transformedBy (current.transform.inverted()).getSmallestIntegerContainer();
}

void DrawnBoundsRecorder::restoreState()
{
    if (saved.empty())
        return;

    current = saved.back();
    saved.pop_back();
}

void DrawnBoundsRecorder::addLogical (juce::Rectangle<float> logical, const juce::AffineTransform& extra)
{
    // A shape that is not a number draws nothing in the renderer either.
    const auto device = logical.transformedBy (extra.followedBy (current.transform));
    if (! std::isfinite (device.getX()) || ! std::isfinite (device.getY()) || ! std::isfinite (device.getRight())
        || ! std::isfinite (device.getBottom()))
        return;

    // What falls outside the clip is not drawn, so it does not count.
    const auto visible = device.getIntersection (current.clip.toFloat());
    if (visible.isEmpty())
        return;

    drawn = anyDrawn ? drawn.getUnion (visible) : visible;
    anyDrawn = true;
}

void DrawnBoundsRecorder::fillRect (const juce::Rectangle<int>& r, bool)
{
    addLogical (r.toFloat());
}

void DrawnBoundsRecorder::fillRect (const juce::Rectangle<float>& r)
{
    addLogical (r);
}

void DrawnBoundsRecorder::fillRectList (const juce::RectangleList<float>& list)
{
    addLogical (list.getBounds());
}

void DrawnBoundsRecorder::fillPath (const juce::Path& path, const juce::AffineTransform& t)
{
    addLogical (path.getBoundsTransformed (t));
}

void DrawnBoundsRecorder::drawImage (const juce::Image& image, const juce::AffineTransform& t)
{
    addLogical (image.getBounds().toFloat(), t);
}

void DrawnBoundsRecorder::drawLine (const juce::Line<float>& line)
{
    addLogical (juce::Rectangle<float> (line.getStart(), line.getEnd()).expanded (1.0f));
}

void DrawnBoundsRecorder::drawGlyph (int, const juce::AffineTransform& t)
{
    const float h = current.font.getHeight();
    const float w = h * current.font.getHorizontalScale();
    addLogical (juce::Rectangle<float>::leftTopRightBottom (kGlyphLeft * w, kGlyphTop * h, kGlyphRight * w, kGlyphBottom * h), t);
}
