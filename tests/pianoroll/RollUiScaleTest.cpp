// A UI-scale change resizes the editor that holds the roll by the ratio of the new scale to the
// old one, within the editor's limits, and a change to the current scale does nothing.
#include "RollWithProcessor.h"
#include "pianoroll/mouse/RollMouseHandlers.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

using namespace RollTestSupport;

namespace
{
struct EditorShell : juce::AudioProcessorEditor
{
    explicit EditorShell (juce::AudioProcessor& p) : juce::AudioProcessorEditor (p) {}
    void paint (juce::Graphics&) override {}
};

struct RollUiScale : RollWithProcessor
{
    void SetUp() override
    {
        RollWithProcessor::SetUp();
        shell = std::make_unique<EditorShell> (*processor);
        shell->addAndMakeVisible (roll());
    }

    void TearDown() override
    {
        shell->removeChildComponent (&roll());
        shell.reset();
        RollWithProcessor::TearDown();
    }

    std::unique_ptr<EditorShell> shell;
};
} // namespace

TEST_F (RollUiScale, theEditorGrowsByTheScaleRatioUpToItsCap)
{
    struct Case { int from, to; juce::Point<int> before, after; };
    const Case cases[] {
        { 100, 150, { 1000, 700 }, { 1500, 1050 } },
        { 100, 200, { 1200, 800 }, { 2000, 1200 } },   // 2400 x 1600 meets the cap
        { 150, 100, { 1500, 1050 }, { 1000, 700 } },
        { 125, 125, { 1000, 700 }, { 1000, 700 } },    // the same scale changes nothing
    };
    for (const auto& c : cases)
    {
        UserSettings::instance().uiScale = c.from;
        UserSettings::instance().uiScalePlugin = -1;
        shell->setSize (c.before.x, c.before.y);
        RollMouseHandlers { roll() }.applyUiScale (c.to);
        EXPECT_EQ (shell->getWidth(), c.after.x) << c.from << " -> " << c.to;
        EXPECT_EQ (shell->getHeight(), c.after.y) << c.from << " -> " << c.to;
        EXPECT_EQ (UserSettings::instance().getUiScalePercent(), c.to);
    }
}

TEST_F (RollUiScale, theWindowAroundTheEditorTakesLimitsScaledFromItsSmallestSize)
{
    // A window that is never put on the screen: only its size limits are read.
    juce::ResizableWindow window ("roll", false);
    window.setContentNonOwned (shell.get(), false);

    struct Case { int to; int minW, minH, maxW, maxH; };
    for (const auto& c : { Case { 150, 900, 600, 2000, 1200 }, Case { 200, 1200, 800, 2400, 1600 } })
    {
        UserSettings::instance().uiScale = 100;
        UserSettings::instance().uiScalePlugin = -1;
        RollMouseHandlers { roll() }.applyUiScale (c.to);
        const auto* limits = window.getConstrainer();
        ASSERT_NE (limits, nullptr);
        EXPECT_EQ (limits->getMinimumWidth(), c.minW) << c.to;
        EXPECT_EQ (limits->getMinimumHeight(), c.minH) << c.to;
        EXPECT_EQ (limits->getMaximumWidth(), c.maxW) << c.to;
        EXPECT_EQ (limits->getMaximumHeight(), c.maxH) << c.to;
    }

    window.clearContentComponent();
}

TEST_F (RollUiScale, aFullScreenViewKeepsItsSize)
{
    struct Case { bool query, fullScreen; juce::Point<int> after; };
    const Case cases[] {
        { true, true, { 1000, 700 } },     // the shell's full-screen view keeps the display's size
        { true, false, { 1500, 1050 } },   // windowed: the editor grows by the scale ratio
        { false, false, { 1500, 1050 } },  // no query given: the editor grows too
    };
    for (const auto& c : cases)
    {
        UserSettings::instance().uiScale = 100;
        UserSettings::instance().uiScalePlugin = -1;
        roll().isFullscreenActive = nullptr;
        if (c.query)
            roll().isFullscreenActive = [fullScreen = c.fullScreen] { return fullScreen; };
        shell->setSize (1000, 700);
        RollMouseHandlers { roll() }.applyUiScale (150);
        EXPECT_EQ (shell->getWidth(), c.after.x) << c.query << c.fullScreen;
        EXPECT_EQ (shell->getHeight(), c.after.y) << c.query << c.fullScreen;
        EXPECT_EQ (UserSettings::instance().getUiScalePercent(), 150);
    }
    roll().isFullscreenActive = nullptr;
}
