// The toolbar band kept as an image: frames laid from it look pixel for pixel like the band drawn
// directly, and a change to anything the band shows (the tool, the snapping glyph, the theme) is
// on the next frame, never a stale image; with the software renderer nothing is kept.
#include "RollTestSupport.h"

#include "pianoroll/paint/RollToolbarState.h"
#include "settings/UserSettings.h"
#include "theme/ThemeManager.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace RollTestSupport;

namespace
{
/** Pixels of the band (the top `height` rows) that differ between two frames. */
int differingPixels (const juce::Image& a, const juce::Image& b, int height)
{
    int differing = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            differing += a.getPixelAt (x, y).getARGB() != b.getPixelAt (x, y).getARGB() ? 1 : 0;
    return differing;
}

struct RollToolbarBand : ::testing::Test, RollFixture<>
{
    ~RollToolbarBand() override
    {
        ThemeManager::instance().setCurrentTheme (theme);
        UserSettings::instance().useSoftwareRenderer = software;
    }

    /** The second frame of a new roll in the state `configure` sets (the first stores the
        rectangles the band places by the others). */
    juce::Image freshFrame (const std::function<void (ProbeRoll&)>& configure)
    {
        ProbeRoll fresh (sequence);
        fresh.setSize (roll->getWidth(), roll->getHeight());
        configure (fresh);
        juce::Image image (juce::Image::ARGB, fresh.getWidth(), fresh.getHeight(), true);
        juce::Graphics g (image);
        fresh.paint (g);
        fresh.paint (g);
        return image;
    }

    int theme = ThemeManager::instance().getCurrentThemeIndex();
    bool software = UserSettings::instance().getUseSoftwareRenderer();
};
} // namespace

TEST_F (RollToolbarBand, FramesLaidFromTheImageMatchTheBandDrawnDirectly)
{
    sequence.addNoteAt (60, 1.0, 2.0);
    const auto direct = paintFrame();
    EXPECT_FALSE (roll->toolbarState->band.image.isValid()) << "a first frame draws the band directly";

    const auto rendered = paintFrame();
    ASSERT_TRUE (roll->toolbarState->band.image.isValid()) << "the second frame with the same drawing keeps it";
    const auto laid = paintFrame();

    EXPECT_EQ (differingPixels (rendered, direct, roll->viewModel.toolbarHeight), 0);
    EXPECT_EQ (differingPixels (laid, direct, roll->viewModel.toolbarHeight), 0);
}

TEST_F (RollToolbarBand, AChangeToWhatTheBandShowsIsOnTheNextFrame)
{
    const std::pair<const char*, std::function<void (ProbeRoll&)>> changes[] {
        { "tool", [] (ProbeRoll& r) { r.tool = PianoRollTool::select; } },
        { "snapping off", [] (ProbeRoll& r) { r.gridState.timeSnap = r.gridState.pitchSnap = r.tuningState.tuneSnapOn = false; } },
        { "theme", [] (ProbeRoll&) { ThemeManager::instance().setCurrentTheme (2); } },
    };

    // Each row keeps the rows before it; the fresh roll takes them all.
    std::vector<std::function<void (ProbeRoll&)>> applied;

    for (const auto& [name, change] : changes)
    {
        paintFrame();
        paintFrame();
        ASSERT_TRUE (roll->toolbarState->band.image.isValid()) << name;
        const auto before = paintFrame();

        change (*roll);
        const auto next = paintFrame();
        applied.push_back (change);
        const auto expected = freshFrame ([&applied] (ProbeRoll& r)
                                          {
                                              for (const auto& each : applied)
                                                  each (r);
                                          });
        EXPECT_GT (differingPixels (next, before, roll->viewModel.toolbarHeight), 0) << name << ": the change shows";
        EXPECT_EQ (differingPixels (next, expected, roll->viewModel.toolbarHeight), 0) << name;

        paintFrame();
        EXPECT_EQ (differingPixels (paintFrame(), expected, roll->viewModel.toolbarHeight), 0) << name << ": laid from the new image";
    }
}

TEST_F (RollToolbarBand, TheSoftwareRendererDrawsTheBandEveryTime)
{
    UserSettings::instance().useSoftwareRenderer = true;
    paintFrame();
    paintFrame();
    EXPECT_FALSE (roll->toolbarState->band.image.isValid());
}
