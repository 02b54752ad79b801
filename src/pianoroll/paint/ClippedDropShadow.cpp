// Painting: drop shadows drawn within their own area, their blurred images kept between paints.
#include "pianoroll/paint/ClippedDropShadow.h"

#include <array>
#include <cstdint>

namespace
{
/** The blurred shadow of a path (its alpha, over the shadow's whole area) and what made it. */
struct KeptShadow
{
    juce::Path path;
    juce::Point<int> offset;
    int radius = 0;
    juce::Rectangle<int> area;
    juce::Image alpha;
    std::uint64_t lastUse = 0;
};

constexpr size_t kKeptShadows = 16;   // more than one frame of the roll draws

/** juce::DropShadow's blurred image of the path over `area`: made by the shadow itself, in white
    into an image of the area alone, so the image's alpha is the blurred coverage the shadow lays
    with its colour. Kept by path, offset and radius, which fix the area too. */
const juce::Image& keptShadowAlpha (const juce::DropShadow& shadow, const juce::Path& path, juce::Rectangle<int> area)
{
    static std::array<KeptShadow, kKeptShadows> kept;
    static std::uint64_t uses = 0;
    ++uses;

    KeptShadow* oldest = &kept[0];
    for (auto& entry : kept)
    {
        if (entry.alpha.isValid() && entry.radius == shadow.radius && entry.offset == shadow.offset && entry.area == area
            && entry.path == path)
        {
            entry.lastUse = uses;
            return entry.alpha;
        }
        if (entry.lastUse < oldest->lastUse)
            oldest = &entry;
    }

    juce::Image alpha (juce::Image::SingleChannel, area.getWidth(), area.getHeight(), true);
    {
        juce::Graphics ag (alpha);
        ag.setOrigin (-area.getPosition());
        juce::DropShadow (juce::Colours::white, shadow.radius, shadow.offset).drawForPath (ag, path);
    }

    oldest->path = path;
    oldest->offset = shadow.offset;
    oldest->radius = shadow.radius;
    oldest->area = area;
    oldest->alpha = alpha;
    oldest->lastUse = uses;
    return oldest->alpha;
}
} // namespace

void drawDropShadowForPath (juce::Graphics& g, const juce::DropShadow& shadow, const juce::Path& path)
{
    const auto whole = (path.getBounds().getSmallestIntegerContainer() + shadow.offset).expanded (shadow.radius + 1);
    juce::Graphics::ScopedSaveState saved (g);

    if (! g.reduceClipRegion (whole.expanded (1)))
        return;

    // The area juce::DropShadow blurs over: the whole shadow unless the clip cuts into it, which
    // changes the blur near the cut; such a shadow is drawn as the shadow draws itself.
    const auto area = whole.getIntersection (g.getClipBounds().expanded (shadow.radius + 1));
    if (area != whole || shadow.radius <= 0 || area.getWidth() <= 2 || area.getHeight() <= 2)
    {
        shadow.drawForPath (g, path);
        return;
    }

    const auto& alpha = keptShadowAlpha (shadow, path, area);
    g.setColour (shadow.colour);
    g.drawImageAt (alpha, area.getX(), area.getY(), true);
}
