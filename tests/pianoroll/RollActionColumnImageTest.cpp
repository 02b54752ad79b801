// The action column kept as an image of its own drawing over the notes: frames laid from it look
// like the column drawn directly, at 100 % and 200 %, whole or in part, and a change to what the
// column shows is on the next frame, as on the frame of a new roll in that state, never a stale
// image. Blending the kept drawing at once rounds
// apart from blending its shapes one by one: a level or two, and more on the few edge pixels where
// an antialiased edge lies over a faint shadow (premultiplied 8-bit colour keeps little of a
// faint pixel's hue). A stale image is off by a hundred levels on hundreds of pixels.
#include "RollTestSupport.h"

#include "pianoroll/paint/RollToolbarState.h"
#include "pianoroll/paint/FingerprintedLayer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>

using namespace RollTestSupport;

namespace
{
constexpr int kRoundingLevels = 2;
constexpr int kFaintOverlapLevels = 24, kFaintOverlapPixels = 32;

/** The largest difference of one channel between two frames, and how many pixels differ more
    than rounding explains. */
struct FrameDifference
{
    int largest = 0;
    int beyondRounding = 0;
};

FrameDifference compareFrames (const juce::Image& a, const juce::Image& b)
{
    FrameDifference d;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);
            const int most = std::max ({ std::abs (p.getRed() - q.getRed()), std::abs (p.getGreen() - q.getGreen()),
                                         std::abs (p.getBlue() - q.getBlue()), std::abs (p.getAlpha() - q.getAlpha()) });
            d.largest = std::max (d.largest, most);
            d.beyondRounding += most > kRoundingLevels ? 1 : 0;
        }
    return d;
}

struct RollActionColumn : ::testing::Test, RollFixture<>
{
    RollActionColumn()
    {
        firstNote = sequence.addNoteAt (60, 1.0, 2.0);
        sequence.addNoteAt (64, 2.0, 1.0);
        sequence.addNoteAt (67, 0.5, 4.0);
    }

    std::int32_t firstNote = -1;

    /** A frame at `scale` into `image` (device pixels), of all of the roll or of `part` only. */
    void paintInto (juce::Image& image, float scale, const juce::Rectangle<int>* part = nullptr)
    {
        juce::Graphics g (image);
        if (part != nullptr)
            g.reduceClipRegion ((part->toFloat() * scale).getSmallestIntegerContainer());
        g.addTransform (juce::AffineTransform::scale (scale));
        roll->paint (g);
    }

    juce::Image frame (float scale, const juce::Rectangle<int>* part = nullptr)
    {
        juce::Image image (juce::Image::ARGB, juce::roundToInt (static_cast<float> (roll->getWidth()) * scale),
                           juce::roundToInt (static_cast<float> (roll->getHeight()) * scale), true);
        paintInto (image, scale, part);
        return image;
    }

    /** The second frame of a new roll in the state `configure` sets. */
    juce::Image freshFrame (float scale, const std::function<void (ProbeRoll&)>& configure)
    {
        ProbeRoll fresh (sequence);
        fresh.setSize (roll->getWidth(), roll->getHeight());
        configure (fresh);
        juce::Image image (juce::Image::ARGB, juce::roundToInt (static_cast<float> (fresh.getWidth()) * scale),
                           juce::roundToInt (static_cast<float> (fresh.getHeight()) * scale), true);
        for (int i = 0; i < 2; ++i)
        {
            juce::Graphics g (image);
            g.addTransform (juce::AffineTransform::scale (scale));
            fresh.paint (g);
        }
        return image;
    }
};
} // namespace

TEST (FingerprintedLayerOver, ATranslucentDrawingThroughItsImageLooksLikeTheDrawingItself)
{
    // Shadowed translucent buttons over a striped backdrop, at 100 % and 200 %.
    const auto backdrop = [] (juce::Graphics& g)
    {
        for (int x = 0; x < 160; x += 8)
        {
            g.setColour (juce::Colour (0xff203040).withRotatedHue (static_cast<float> (x) / 160.0f));
            g.fillRect (x, 0, 8, 120);
        }
    };
    const auto buttons = [] (juce::Graphics& g)
    {
        for (int i = 0; i < 3; ++i)
        {
            const juce::Rectangle<float> r (100.0f, 10.0f + static_cast<float> (i) * 34.0f, 40.0f, 28.0f);
            juce::DropShadow (juce::Colours::black.withAlpha (0.4f), 6, { 0, 2 }).drawForRectangle (g, r.toNearestInt());
            g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha (0.25f), r.getTopLeft(), juce::Colours::white.withAlpha (0.05f), r.getBottomLeft(), false));
            g.fillRoundedRectangle (r, 6.0f);
            g.setColour (juce::Colours::white.withAlpha (0.6f));
            g.drawRoundedRectangle (r.reduced (0.5f), 6.0f, 1.0f);
        }
    };

    for (const float scale : { 1.0f, 2.0f })
    {
        SCOPED_TRACE ("scale " + std::to_string (scale));
        const auto paint = [&] (FingerprintedLayer* layer)
        {
            juce::Image image (juce::Image::ARGB, juce::roundToInt (160 * scale), juce::roundToInt (120 * scale), true);
            juce::Graphics g (image);
            g.addTransform (juce::AffineTransform::scale (scale));
            backdrop (g);
            if (layer != nullptr)
                layer->paintOver (g, { 0, 0, 160, 120 }, buttons);
            else
                buttons (g);
            return image;
        };

        FingerprintedLayer layer;
        const auto direct = paint (nullptr);
        const auto rendered = paint (&layer);
        ASSERT_TRUE (layer.image.isValid());
        EXPECT_LT (layer.image.getWidth(), juce::roundToInt (160 * scale) / 2) << "the image holds the drawing's bounds only";
        const auto laid = paint (&layer);

        EXPECT_EQ (compareFrames (laid, rendered).largest, 0) << "a kept image lays what it drew";
        const auto d = compareFrames (rendered, direct);
        EXPECT_LE (d.largest, kFaintOverlapLevels);
        EXPECT_LE (d.beyondRounding, kFaintOverlapPixels);
    }
}

TEST_F (RollActionColumn, EveryFrameLaysTheColumnFromItsImageKeptOrNew)
{
    for (const float scale : { 1.0f, 2.0f })
    {
        SCOPED_TRACE ("scale " + std::to_string (scale));
        roll = std::make_unique<ProbeRoll> (sequence);
        roll->setSize (kDefaultRollWidth, kDefaultRollHeight);

        frame (scale);
        ASSERT_TRUE (roll->toolbarState->actionColumn.image.isValid()) << "a first frame keeps the column";
        const auto key = roll->toolbarState->actionColumn.imageKey;
        const auto second = frame (scale);
        const auto laid = frame (scale);
        EXPECT_EQ (roll->toolbarState->actionColumn.imageKey, key) << "an unchanged column is not drawn again";
        EXPECT_FALSE (roll->toolbarState->actionButtonBounds[0].isEmpty()) << "the kept column still places its buttons";
        EXPECT_EQ (compareFrames (laid, second).largest, 0);
    }
}

TEST_F (RollActionColumn, APartialRepaintLaysTheKeptColumnOnlyWithinItsParts)
{
    frame (2.0f);
    frame (2.0f);
    ASSERT_TRUE (roll->toolbarState->actionColumn.image.isValid());
    const auto whole = frame (2.0f);
    const auto firstButton = roll->toolbarState->actionButtonBounds[0].toNearestInt();
    ASSERT_FALSE (firstButton.isEmpty());

    // Half of the first button over a frame of nothing: the other half stays empty.
    const auto half = firstButton.withWidth (firstButton.getWidth() / 2);
    juce::Image partial (juce::Image::ARGB, whole.getWidth(), whole.getHeight(), true);
    paintInto (partial, 2.0f, &half);

    const auto inside = (half.getCentre().toFloat() * 2.0f).roundToInt();
    const auto outside = (firstButton.getCentre().translated (firstButton.getWidth() / 4 + 1, 0).toFloat() * 2.0f).roundToInt();
    EXPECT_EQ (partial.getPixelAt (inside.x, inside.y).getARGB(), whole.getPixelAt (inside.x, inside.y).getARGB());
    EXPECT_EQ (partial.getPixelAt (outside.x, outside.y).getARGB(), 0u) << "nothing is laid outside the repainted part";
}

TEST_F (RollActionColumn, AChangeToWhatTheColumnShowsIsOnTheNextFrame)
{
    const std::pair<const char*, std::function<void (ProbeRoll&)>> changes[] {
        { "a hovered button", [] (ProbeRoll& r) { r.toolbarState->hoveredActionButton = 2; } },
        { "a selected note", [this] (ProbeRoll& r) { r.noteSelection.primaryNoteId = firstNote; } },
        { "the column collapsed", [] (ProbeRoll& r) { r.toolbarState->actionToolbarCollapsed = true; } },
        { "a short window", [] (ProbeRoll& r) { r.setSize (r.getWidth(), 300); } },
    };

    for (const auto& [what, change] : changes)
    {
        SCOPED_TRACE (what);
        roll = std::make_unique<ProbeRoll> (sequence);
        roll->setSize (kDefaultRollWidth, kDefaultRollHeight);
        frame (2.0f);
        frame (2.0f);
        ASSERT_TRUE (roll->toolbarState->actionColumn.image.isValid());

        change (*roll);
        const auto next = frame (2.0f);
        const auto d = compareFrames (next, freshFrame (2.0f, change));
        EXPECT_LE (d.largest, kRoundingLevels);
    }
}
