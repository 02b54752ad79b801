// The performance overlay and its report, and the stand-alone window's fullscreen geometry.
#include "EditorTestSupport.h"
#include "editor/EditorStandaloneWindow.h"
#include "pianoroll/core/PianoRollEditor.h"
#include "support/PicturesForPeople.h"

using namespace editortest;
using Editor = GlimmerodeAudioProcessorEditor;

// Adds nothing to the base fixture; it gives these tests a suite name of their own.
class PerfOverlay : public EditorFixture {};

TEST_F (PerfOverlay, theReportStartsWithItsHeaderAndNamesTheWrapperAndTheBuffer)
{
    auto& shell = openEditor();
    processor->prepareToPlay (48000.0, 256);
    // The figure is stored directly and no audio block runs, so the report line has a known value.
    processor->loadFigures.blockPeakMs.store (1.25f);

    const auto lines = juce::StringArray::fromLines (shell.buildPerfReport());
    ASSERT_EQ (lines.size(), 25) << "24 lines, each ended by a line feed";
    EXPECT_EQ (lines[0], "=== Glimmerode perf report ===");
    // The test creates the processor without a plug-in wrapper, a case JUCE calls "Undefined".
    EXPECT_EQ (lines[1], "version 0.9.9.4  wrapper Undefined");
    // 256 samples at 48000 Hz last 256 / 48000 = 5.33 ms, the time one block may take.
    EXPECT_EQ (lines[2], "buffer 256 smp @ 48000 Hz  (budget 5.33 ms)");
    EXPECT_EQ (lines[3], "audio.block   1.250 ms");
    // The measured time differs from run to run, so just the label is compared.
    EXPECT_TRUE (lines[21].startsWith ("ui.tick       ")) << lines[21];
    EXPECT_EQ (lines[23], "synth: ");
    processor->releaseResources();
}

TEST_F (PerfOverlay, theFrameIsGreenUpToHalfTheBudgetAmberAboveAndRedAboveNinetyPercentOrWhileOverrunning)
{
    // Loads are percentages of the budget. Each limit is tried at its exact value and just past
    // it: 50 is still green and 50.01 amber, 90 still amber and 90.01 red. An overrun of 0.6 turns
    // the frame red even at a load of 10, while 0.5 does not.
    const struct
    {
        double load;
        float overrun;
        juce::uint32 colour;
    } cases[] = {
        { 0.0, 0.0f, 0xFF22C55Eu }, { 50.0, 0.0f, 0xFF22C55Eu }, { 50.01, 0.0f, 0xFFF59E0Bu }, { 90.0, 0.0f, 0xFFF59E0Bu },
        { 90.01, 0.0f, 0xFFEF4444u }, { 10.0, 0.6f, 0xFFEF4444u }, { 10.0, 0.5f, 0xFF22C55Eu },
    };

    for (const auto& c : cases)
        EXPECT_EQ (Editor::perfFrameColour (c.load, c.overrun).getARGB(), c.colour) << c.load << " " << c.overrun;
}

TEST_F (PerfOverlay, theOverlaySitsAtTheRollsBottomRightInItsFrameColour)
{
    auto& shell = openEditor();
    // A fixed size, so the roll is large enough to hold the overlay at the offsets used below.
    shell.setSize (1400, 850);
    EXPECT_TRUE (shell.keyPressed (juce::KeyPress (juce::KeyPress::F10Key)));
    ASSERT_TRUE (shell.isPerfOverlayOn());

    const auto image = shell.createComponentSnapshot (shell.getLocalBounds());
    testpictures::keep (image, "editor_perf_overlay");
    const auto roll = shell.getPianoRoll()->getBounds();
    // The frame's bottom edge: 260 px wide, its right end 10 px left of the roll's right edge,
    // 52 px above the roll's bottom; green while the block uses no more than half its budget.
    const auto frame = image.getPixelAt (roll.getRight() - 10 - 130, roll.getBottom() - 52 - 1);
    // The alpha byte is masked off, so the colour alone is compared.
    EXPECT_EQ (frame.getARGB() & 0x00FFFFFFu, 0x0022C55Eu);
    // A second sample just under the edge shows that the green belongs to the frame and not to
    // whatever lies behind it.
    const auto below = image.getPixelAt (roll.getRight() - 10 - 130, roll.getBottom() - 52 + 2);
    EXPECT_NE (below.getARGB() & 0x00FFFFFFu, 0x0022C55Eu);
}

TEST (StandaloneWindow, leavingFullscreenRestoresSavedBoundsUnlessTheyNearlyFillTheDisplay)
{
    // The cases follow from this area. Saved bounds 20 px narrower and 40 px lower than it are
    // kept, but 5 px short in width or 7 px short in height, either one alone, gives the default
    // window. That window is 1280 x 860 and centred: (1920 - 1280) / 2 = 320 and (1040 - 860) / 2
    // = 90. Empty bounds take the default as well.
    const juce::Rectangle<int> userArea (0, 0, 1920, 1040);
    const struct
    {
        juce::Rectangle<int> saved, expected;
    } cases[] = {
        { { 10, 20, 1900, 1000 }, { 10, 20, 1900, 1000 } },
        { { 10, 20, 1915, 1000 }, { 320, 90, 1280, 860 } },
        { { 10, 20, 1200, 1033 }, { 320, 90, 1280, 860 } },
        { {}, { 320, 90, 1280, 860 } },
        { { -300, 900, 800, 600 }, { 0, 440, 800, 600 } },   // pulled back inside the area
        { { 1800, 10, 800, 600 }, { 1120, 10, 800, 600 } },
    };

    for (const auto& c : cases)
        EXPECT_EQ (EditorFullscreenRestore::windowedBoundsAfterFullscreen (c.saved, userArea), c.expected) << c.saved.toString();

    // The default shrinks to 120 px less than the area both ways, which leaves a margin of 60 px
    // on each side.
    EXPECT_EQ (EditorFullscreenRestore::windowedBoundsAfterFullscreen ({}, { 0, 0, 1000, 700 }), juce::Rectangle<int> (60, 60, 880, 580))
        << "smaller on a small display";
    // Fullscreen reaches one pixel past the display on each side, hence two more in width and
    // height.
    EXPECT_EQ (EditorFullscreenRestore::fullscreenBoundsFor ({ 0, 0, 1920, 1080 }), juce::Rectangle<int> (-1, -1, 1922, 1082));
}

TEST_F (PerfOverlay, inAHostF11AndTheFullscreenRequestChangeNothing)
{
    auto& shell = openEditor();
    const auto bounds = shell.getBounds();
    // The key counts as handled even though the window stays as it is.
    EXPECT_TRUE (shell.keyPressed (juce::KeyPress (juce::KeyPress::F11Key)));
    shell.toggleFullscreen();
    EXPECT_FALSE (shell.isFullscreenNow());
    EXPECT_EQ (shell.getBounds(), bounds);
}

//==================================================================================================
class HostedEditorFit : public EditorFixture {};

TEST_F (HostedEditorFit, dockingAPluginEditorGrowsTheWindowRoundItOnceThePageHasIt)
{
    UserSettings::instance().pluginHostingMode = 1;   // embedded: the editor is a child of the page
    auto& shell = openEditor();
    auto& page = child<HostedPluginEditor>();
    ASSERT_TRUE (page.onDetachedChanged != nullptr);

    // At 1400 x 850 the page is 1388 x 756: the window grows by what the editor and the page's
    // chrome (26 across, 53 down) need beyond it, and never below 900 x 400.
    const struct
    {
        // Worked through, the first case gives 1538 x 947 and the third 1428 x 907. In the second,
        // 1300 + 26 and 600 + 53 both fit into the page, so the window stays at its starting size.
        int pluginWidth, pluginHeight, width, height;
    } cases[] = { { 1500, 800, 1400 + 1500 - 1388 + 26, 850 + 800 - 756 + 53 },
                  { 1300, 600, 1400, 850 },
                  { 1390, 760, 1400 + 1390 - 1388 + 26, 850 + 760 - 756 + 53 } };

    for (const auto& c : cases)
    {
        // Back to the starting size each round, since the growth is reckoned from the current
        // window.
        shell.setSize (1400, 850);
        ASSERT_EQ (page.getBounds().getHeight(), 756);
        auto* standIn = new juce::Component();
        standIn->setSize (c.pluginWidth, c.pluginHeight);
        page.setPluginEditor (standIn, "Stand-in Synth");

        // The callback is called directly, in place of a real detaching of the page.
        page.onDetachedChanged (true);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
        EXPECT_EQ (shell.getBounds().getWidth(), 1400) << "floating: the window keeps its size";

        page.onDetachedChanged (false);
        // Checked before the message loop runs; the growth shows once the loop has run.
        EXPECT_EQ (shell.getWidth(), 1400) << "the fit waits until the docking has finished";
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
        EXPECT_EQ (shell.getWidth(), c.width) << c.pluginWidth;
        EXPECT_EQ (shell.getHeight(), c.height) << c.pluginHeight;
        ASSERT_NE (shell.getConstrainer(), nullptr);
        // The upper limits leave 200 px of room beyond the fitted size but do not drop under 2000
        // x 1200. The three cases stay below that, the largest being 1538 + 200 = 1738.
        EXPECT_EQ (shell.getConstrainer()->getMaximumWidth(), juce::jmax (2000, c.width + 200));
        EXPECT_EQ (shell.getConstrainer()->getMaximumHeight(), juce::jmax (1200, c.height + 200));
    }

    page.clearPluginEditor();
    shell.setSize (1400, 850);
    // Called directly, so there is no posted message to wait for.
    shell.fitToHostedPluginEditor();
    EXPECT_EQ (shell.getBounds().getWidth(), 1400) << "without a plug-in editor nothing changes";
}
