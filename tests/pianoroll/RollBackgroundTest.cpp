// The static background layer: its image cache (rendered once, reused, moved with a scroll, never
// rendered while the zoom moves) and the key whose change re-renders it.
#include "RollTestSupport.h"

#include "theme/ThemeManager.h"
#include "pianoroll/tools/RollNoteToolPreviews.h"

#include <gtest/gtest.h>

#include <functional>
#include "pianoroll/core/RollCoordinateSteps.h"
#include "pianoroll/paint/RollPaintSteps.h"

using namespace RollTestSupport;

namespace
{
/** Counts the background renders and whether each went into the cache image. */
class CountingRoll : public ProbeRoll
{
public:
    using ProbeRoll::ProbeRoll;

    // Counts the call, then lets the real method draw, so the frames still hold the true
    // background. Direct drawing and rendering into the image both pass through here; a blit of
    // the kept image does not.
    void renderBackground (juce::Graphics& g) override
    {
        ++renders;
        ProbeRoll::renderBackground (g);
    }

    // Tests compare this with absolute totals, which works because every test gets a new roll.
    int renders = 0;
};

/** Puts the process-wide theme selection and grid tone back. */
struct ScopedTheme
{
    // Runs also when a failed ASSERT leaves the test early, so a changed theme does not leak into
    // later tests.
    ~ScopedTheme()
    {
        ThemeManager::instance().setCurrentTheme (index);
        ThemeManager::instance().setGridTone (tone);
    }

    // The initialisers read the current values on construction, so the object has to exist before
    // a test changes either of them.
    int index = ThemeManager::instance().getCurrentThemeIndex();
    float tone = ThemeManager::instance().getGridTone();
};

struct RollBackground : ::testing::Test, RollFixture<CountingRoll>
{
    // As a member it is built after the roll in the base class and destroyed before it, so the
    // theme is put back while the roll still exists.
    ScopedTheme theme;
};
} // namespace

TEST_F (RollBackground, ANewKeyIsDrawnDirectlyThenCachedOnTheSecondPaintAndBlittedAfter)
{
    // The first paint of a key leaves no image, and an image key of 0 goes with that state.
    const auto direct = paintFrame();
    EXPECT_EQ (roll->renders, 1);
    EXPECT_TRUE (roll->paintCaches->backgroundCache.isNull());
    EXPECT_EQ (roll->paintCaches->backgroundCacheImageKey, 0u);

    // The same key a second time costs one more render, this time into the image; from the third
    // paint on the count stands still.
    const auto cached = paintFrame();
    EXPECT_EQ (roll->renders, 2);
    ASSERT_TRUE (roll->paintCaches->backgroundCache.isValid());
    EXPECT_EQ (roll->paintCaches->backgroundCache.getBounds(), roll->getLocalBounds());
    EXPECT_EQ (roll->paintCaches->backgroundCacheImageKey, RollPaintSteps { *roll }.backgroundCacheKey());

    const auto blitted = paintFrame();
    EXPECT_EQ (roll->renders, 2);

    // The whole frame, the toolbar band included, is the same however the layer came.
    int cachedDiffers = 0, blittedDiffers = 0;
    for (int y = 0; y < direct.getHeight(); ++y)
        for (int x = 0; x < direct.getWidth(); ++x)
        {
            cachedDiffers += cached.getPixelAt (x, y) != direct.getPixelAt (x, y) ? 1 : 0;
            blittedDiffers += blitted.getPixelAt (x, y) != direct.getPixelAt (x, y) ? 1 : 0;
        }

    EXPECT_EQ (cachedDiffers, 0);
    EXPECT_EQ (blittedDiffers, 0);
}

TEST_F (RollBackground, ScrollingByWholePixelsMovesTheImageInPlaceAndKeepsItForEachNewView)
{
    paintFrame();
    paintFrame();
    // The address serves as the identity of the pixel memory. It is only compared later, never
    // read through, since the BitmapData is gone after this statement.
    const auto* pixels = juce::Image::BitmapData (roll->paintCaches->backgroundCache, juce::Image::BitmapData::readOnly).data;

    for (int step = 1; step <= 5; ++step)
    {
        // One pixel is 1 / pixelsPerBeat beats; at 40 pixels per beat, for example, 0.025.
        roll->viewModel.scrollBeat += 1.0f / RollCoordinateSteps { *roll }.getPixelsPerBeat();   // one pixel per paint
        paintFrame();
        // Every step brings a new key, yet the image takes that key at once, without the direct
        // first paint a new key otherwise gets.
        EXPECT_EQ (roll->renders, 2 + step);   // the uncovered strips only
        EXPECT_EQ (roll->paintCaches->backgroundCacheImageKey, RollPaintSteps { *roll }.backgroundCacheKey());
    }

    EXPECT_EQ (juce::Image::BitmapData (roll->paintCaches->backgroundCache, juce::Image::BitmapData::readOnly).data, pixels);
    paintFrame();
    // Two paints to fill the image and five scroll steps make 7; the repeated view adds none.
    EXPECT_EQ (roll->renders, 7);
}

TEST_F (RollBackground, ZoomingDrawsDirectlyWithoutTouchingTheImageAndStoppingCachesOnce)
{
    paintFrame();
    paintFrame();
    const auto imageKey = roll->paintCaches->backgroundCacheImageKey;
    const auto* pixels = juce::Image::BitmapData (roll->paintCaches->backgroundCache, juce::Image::BitmapData::readOnly).data;

    for (int step = 1; step <= 5; ++step)
    {
        // A change of scale cannot be made by shifting pixels, so each step draws directly and the
        // image keeps the key of the view before the zoom.
        roll->viewModel.horizontalZoom *= 1.1f;
        paintFrame();
        EXPECT_EQ (roll->renders, 2 + step);
        EXPECT_EQ (roll->paintCaches->backgroundCacheImageKey, imageKey);
    }

    paintFrame();   // the same view twice: rendered into the image, in place
    // Two renders before the zoom, five during it and one into the image make 8. The roll's size
    // has not changed, so the same pixel memory serves again.
    EXPECT_EQ (roll->renders, 8);
    EXPECT_EQ (roll->paintCaches->backgroundCacheImageKey, RollPaintSteps { *roll }.backgroundCacheKey());
    EXPECT_EQ (juce::Image::BitmapData (roll->paintCaches->backgroundCache, juce::Image::BitmapData::readOnly).data, pixels);

    paintFrame();
    EXPECT_EQ (roll->renders, 8);
}

TEST_F (RollBackground, TheSoftwareRendererPaintsDirectlyEveryTimeAndNeverMakesAnImage)
{
    // Set before the first paint, so no image exists from an earlier frame. The count then grows
    // with each paint, even though the view stays the same.
    pinned.settings.useSoftwareRenderer = true;
    for (int i = 1; i <= 3; ++i)
    {
        paintFrame();
        EXPECT_EQ (roll->renders, i);
    }
    EXPECT_TRUE (roll->paintCaches->backgroundCache.isNull());
}

TEST_F (RollBackground, AnEmptyRollIsCachedAsOnePixel)
{
    roll->setSize (0, 0);
    // The roll has no area to size a frame by, so the test supplies a one-pixel target. It paints
    // twice because the image is made on the second paint of a key.
    juce::Image image (juce::Image::ARGB, 1, 1, true);
    for (int i = 0; i < 2; ++i)
    {
        juce::Graphics g (image);
        roll->paint (g);
    }
    ASSERT_TRUE (roll->paintCaches->backgroundCache.isValid());
    EXPECT_EQ (roll->paintCaches->backgroundCache.getWidth(), 1);
    EXPECT_EQ (roll->paintCaches->backgroundCache.getHeight(), 1);
}

TEST_F (RollBackground, TheKeyFollowsTheViewGridScaleGrooveAndThemeButNotTheNotes)
{
    const int id = sequence.addNoteAt (60, 0.0, 1.0);
    paintFrame();

    // The changes pile up, as none is taken back. Toggles differ from whatever value was there,
    // but a fixed value such as 3, 5 or 19 must differ from the one in force, or its case fails.
    const std::pair<const char*, std::function<void()>> changes[] {
        { "grid tone", [] { ThemeManager::instance().setGridTone (0.3f); } },
        { "theme", [] { ThemeManager::instance().setCurrentTheme (2); } },
        { "groove dialog", [this] { roll->toolPreviews->grooveDialogOpen = ! roll->toolPreviews->grooveDialogOpen; } },
        { "grid setting", [this] { roll->gridState.gridDivision = 3; } },
        { "triplets", [this] { roll->gridState.tripletGrid = ! roll->gridState.tripletGrid; } },
        { "grid shown", [this] { roll->gridState.gridVisible = ! roll->gridState.gridVisible; } },
        { "flat rows", [this] { roll->displaySettings.flatBackground = ! roll->displaySettings.flatBackground; } },
        { "scale root", [this] { roll->gridState.scaleRoot = 5; } },
        { "equal divisions", [this] { roll->gridState.edoDivision = 19; } },
        { "vertical scroll", [this] { roll->viewModel.scrollKey += 0.5f; } },
        { "time signature", [this] { roll->gridState.timeSigNumerator = 3; } },
        { "groove swing", [this] { roll->toolPreviews->liveGrooveSettings.swing = 0.4f; } },
        { "size", [this] { roll->setSize (roll->getWidth() + 1, roll->getHeight()); } },
        { "toolbar height", [this] { roll->viewModel.toolbarHeight += 4; } },
    };

    for (const auto& [name, change] : changes)
    {
        // Read anew for each change, so a setting missing from the key fails under its own name
        // and is not hidden by an earlier one.
        const auto before = RollPaintSteps { *roll }.backgroundCacheKey();
        change();
        EXPECT_NE (RollPaintSteps { *roll }.backgroundCacheKey(), before) << name;
    }

    const auto before = RollPaintSteps { *roll }.backgroundCacheKey();
    // Moves the note in both pitch and time. The key must stay, or every note edit would render
    // the background again.
    sequence.moveNote (id, 72, 8.0);
    paintFrame();
    EXPECT_EQ (RollPaintSteps { *roll }.backgroundCacheKey(), before);
}

TEST_F (RollBackground, RowsAreShadedLikeAKeyboardAndAlternateEveryFourBars)
{
    // Without grid lines, the sampled pixels show the plain row shade.
    roll->gridState.gridVisible = false;
    const auto image = paintFrame();
    const auto& colours = ThemeManager::instance();
    // Samples five pixels below the y of the note, inside the row and not on its edge.
    const auto rowY = [this] (int note) { return (int) RollCoordinateSteps { *roll }.pitchToY (note) + 5; };
    // At four beats to the bar a block of four bars is 16 beats, so beats 8 and 24 lie in the
    // middle of the first and second blocks.
    const int firstBlock = (int) roll->beatToX (8.0);
    const int secondBlock = (int) roll->beatToX (24.0);

    EXPECT_EQ (image.getPixelAt (firstBlock, rowY (60)), colours.keyShadeA());   // C: white key
    EXPECT_EQ (image.getPixelAt (firstBlock, rowY (61)), colours.keyShadeB());   // C#: black key
    EXPECT_EQ (image.getPixelAt (secondBlock, rowY (60)), colours.keyShadeC());
    EXPECT_EQ (image.getPixelAt (secondBlock, rowY (61)), colours.keyShadeD());

    // Flat rows give a black key the white key's shade, but the blocks still alternate: A in the
    // first, C in the second.
    roll->displaySettings.flatBackground = true;
    const auto flat = paintFrame();
    EXPECT_EQ (flat.getPixelAt (firstBlock, rowY (61)), colours.keyShadeA());
    EXPECT_EQ (flat.getPixelAt (secondBlock, rowY (61)), colours.keyShadeC());
}
