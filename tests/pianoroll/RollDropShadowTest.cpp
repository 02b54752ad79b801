// The toolbars' drop shadows keep their blurred images between paints: every shadow, drawn again
// or after its path, colour, radius or offset changed, at any display scale and under a clip that
// cuts into it, looks pixel for pixel like the same shadow drawn afresh by juce::DropShadow within
// its own area (the clip reduced to the shadow's bounds, two pixels out).
#include "RollTestSupport.h"
#include "pianoroll/paint/ClippedDropShadow.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

using RollTestSupport::firstDifference;

namespace
{
constexpr int kSide = 120;   // roll pixels

struct ShadowCase
{
    const char* what;
    juce::Rectangle<float> body;   // the rounded rectangle that casts it
    juce::uint32 colour;
    int radius;
    juce::Point<int> offset;
    juce::Rectangle<int> clip;     // empty: the whole image
};

/** The shadow as juce::DropShadow draws it afresh, with the clip reduced to its own area. */
void drawnAfresh (juce::Graphics& g, const juce::DropShadow& shadow, const juce::Path& path)
{
    juce::Graphics::ScopedSaveState saved (g);
    if (g.reduceClipRegion ((path.getBounds().getSmallestIntegerContainer() + shadow.offset).expanded (shadow.radius + 2)))
        shadow.drawForPath (g, path);
}

juce::Path roundedBody (juce::Rectangle<float> r)
{
    juce::Path p;
    p.addRoundedRectangle (r, 2.5f);
    return p;
}

/** An image at `scale` with an opaque gradient under the shadow, so that its blend shows. */
juce::Image canvas (float scale)
{
    const int side = juce::roundToInt (kSide * scale);
    juce::Image image (juce::Image::ARGB, side, side, true);
    juce::Graphics g (image);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff2040a0), 0.0f, 0.0f, juce::Colour (0xffe0c080),
                                             static_cast<float> (side), static_cast<float> (side), false));
    g.fillAll();
    return image;
}

/** The shadow drawn by `draw` over the canvas at `scale`, under the case's clip. */
template <typename Draw>
juce::Image drawn (const ShadowCase& c, float scale, Draw&& draw)
{
    auto image = canvas (scale);
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (scale));
    if (! c.clip.isEmpty())
        g.reduceClipRegion (c.clip);
    draw (g, juce::DropShadow (juce::Colour (c.colour), c.radius, c.offset), roundedBody (c.body));
    return image;
}

} // namespace

TEST (RollDropShadow, AKeptShadowLooksLikeTheShadowDrawnAfreshAfterEachChange)
{
    const juce::Rectangle<float> button (30.2f, 40.2f, 35.5f, 23.5f);
    const std::vector<ShadowCase> cases {
        { "first drawing", button, 0x60000000, 4, { 0, 3 }, {} },
        { "the same again", button, 0x60000000, 4, { 0, 3 }, {} },
        { "another colour", button, 0xc0102030, 4, { 0, 3 }, {} },
        { "the path a fraction over, on the same pixels", button.translated (0.25f, 0.25f), 0x60000000, 4, { 0, 3 }, {} },
        { "the path a fraction over, onto more pixels", button.translated (0.3f, 0.55f), 0x60000000, 4, { 0, 3 }, {} },
        { "the path a whole pixel over", button.translated (1.0f, 0.0f), 0x60000000, 4, { 0, 3 }, {} },
        { "a longer path", button.withWidth (50.0f), 0x60000000, 4, { 0, 3 }, {} },
        { "another radius", button, 0x60000000, 3, { 0, 3 }, {} },
        { "another offset", button, 0x60000000, 4, { 2, 1 }, {} },
        { "the first again", button, 0x60000000, 4, { 0, 3 }, {} },
        { "a clip cutting into it", button, 0x60000000, 4, { 0, 3 }, { 0, 0, kSide, 62 } },
        { "the whole shadow after the cut", button, 0x60000000, 4, { 0, 3 }, {} },
    };

    for (const float scale : { 1.0f, 1.25f, 2.0f })
        for (const auto& c : cases)
        {
            const auto fresh = drawn (c, scale, drawnAfresh);
            const auto kept = drawn (c, scale, [] (juce::Graphics& g, const juce::DropShadow& s, const juce::Path& p) { drawDropShadowForPath (g, s, p); });
            EXPECT_EQ (firstDifference (kept, fresh), "") << c.what << " at scale " << scale;
        }
}

TEST (RollDropShadow, ShadowsBeyondWhatIsKeptAreStillDrawnAsTheirOwn)
{
    // More shadows than are kept, then the first again: each still its own shadow.
    std::vector<ShadowCase> cases;
    for (int i = 0; i < 40; ++i)
        cases.push_back ({ "one of many", { 10.0f + static_cast<float> (i), 20.0f, 30.0f, 20.0f + static_cast<float> (i % 5) },
                           0x80000000, 3 + i % 3, { 0, i % 4 }, {} });
    cases.push_back (cases.front());

    for (const auto& c : cases)
    {
        const auto fresh = drawn (c, 2.0f, drawnAfresh);
        const auto kept = drawn (c, 2.0f, [] (juce::Graphics& g, const juce::DropShadow& s, const juce::Path& p) { drawDropShadowForPath (g, s, p); });
        EXPECT_EQ (firstDifference (kept, fresh), "") << c.body.toString() << " radius " << c.radius;
    }
}
