// Painting: moving a kept layer image with the view's scroll (see RollLayerShift.h).
#include "pianoroll/paint/RollLayerShift.h"

#include <cmath>

namespace
{
// A distance within this of a whole number of pixels moves the picture exactly.
constexpr float kWholePixelTolerance = 1.0e-3f;

bool isWhole (float v) noexcept { return std::abs (v - std::round (v)) <= kWholePixelTolerance; }
} // namespace

bool RollLayerShift::plan (juce::Point<float> origin, float deviceScale, juce::Rectangle<int> imageArea,
                           juce::Rectangle<int> moving, int margin, Plan& result) const
{
    if (fixedKey == 0 || ! (deviceScale > 0.0f))
        return false;

    const auto logical = origin - heldOrigin;
    const auto device = logical * deviceScale;
    if (! std::isfinite (device.x) || ! std::isfinite (device.y)
        || std::abs (device.x) >= static_cast<float> (imageArea.getWidth())
        || std::abs (device.y) >= static_cast<float> (imageArea.getHeight()))
        return false;

    result.distance = { juce::roundToInt (device.x), juce::roundToInt (device.y) };

    // The layers place their lines on device pixels, so a move by whole device pixels is exact. A
    // picture that is already approximate stays so whatever moves it.
    result.whole = isWhole (device.x) && isWhole (device.y);
    result.exact = ! approximate && result.whole;

    auto kept = moving.getIntersection (moving + result.distance);
    if (result.distance.x != 0)
        kept = kept.withTrimmedLeft (margin).withTrimmedRight (margin);
    if (result.distance.y != 0)
        kept = kept.withTrimmedTop (margin).withTrimmedBottom (margin);
    if (kept.isEmpty())
        return false;

    result.kept = kept;
    result.redrawn.clear();
    result.redrawn.add (imageArea);
    result.redrawn.subtract (kept);
    return true;
}

void RollLayerShift::move (juce::Image& image, const Plan& plan)
{
    if (plan.distance.isOrigin())
        return;

    const auto& kept = plan.kept;
    const auto source = kept - plan.distance;
    image.moveImageSection (kept.getX(), kept.getY(), source.getX(), source.getY(), kept.getWidth(), kept.getHeight());
}

void RollLayerShift::holdPicture (std::uint64_t key, juce::Point<float> origin, bool exact) noexcept
{
    fixedKey = key;
    heldOrigin = origin;
    approximate = ! exact;
    if (! exact)
        ++approximateFrames;
}

bool RollLayerShift::restedSinceLastTick() noexcept
{
    if (! approximate)
        return false;

    const bool rested = approximateFrames == framesSeenByTick;
    framesSeenByTick = approximateFrames;
    return rested;
}
