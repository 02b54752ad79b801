// The editor's smallest size follows the UI scale, 600 x 400 times the scale, whatever set the
// limits last: the opening, a scale change in either direction, "Reset Size". A smaller editor
// lets its controls cover each other.
#include "EditorTestSupport.h"
#include "fx/panels/ParamMappingStrip.h"
#include "pianoroll/core/PianoRollEditor.h"
#include "pianoroll/mouse/RollMouseHandlers.h"
#include "pianoroll/panels/RollPanelCommands.h"
#include "platform/NativeWindows.h"
#include "processor/SavedViewSettings.h"
#include "support/StandaloneWrapper.h"
#include "support/VirtualDisplay.h"

#include <functional>
#include <optional>

using namespace editortest;

namespace
{
class EditorScaledLimits : public EditorFixture
{
protected:
    static void expectMinimum (GlimmerodeAudioProcessorEditor& shell, int width, int height, const char* after)
    {
        const auto* limits = shell.getConstrainer();
        ASSERT_NE (limits, nullptr) << after;
        EXPECT_EQ (limits->getMinimumWidth(), width) << after;
        EXPECT_EQ (limits->getMinimumHeight(), height) << after;
        EXPECT_GE (shell.getWidth(), width) << after;
        EXPECT_GE (shell.getHeight(), height) << after;
    }
};
} // namespace

TEST_F (EditorScaledLimits, theSmallestSizeIsTheScalesAfterOpeningAScaleChangeAndResetSize)
{
    // A run at 100 % left the smallest size it allowed; this one opens at 200 %.
    UserSettings::instance().uiScale = 200;
    processor->savedView->editorW = 600;
    processor->savedView->editorH = 400;
    auto& shell = openEditor();
    expectMinimum (shell, 1200, 800, "opening at 200 %");

    RollMouseHandlers { *shell.getPianoRoll() }.applyUiScale (100);
    expectMinimum (shell, 600, 400, "a change to 100 %");

    RollMouseHandlers { *shell.getPianoRoll() }.applyUiScale (150);
    expectMinimum (shell, 900, 600, "a change to 150 %");

    auto& strip = child<ParamMappingStrip>();
    ASSERT_TRUE (strip.onResetSize != nullptr);
    strip.onResetSize();
    expectMinimum (shell, 900, 600, "Reset Size at 150 %");
    EXPECT_EQ (shell.getWidth(), 900) << "Reset Size";
    EXPECT_EQ (shell.getHeight(), 700) << "Reset Size";

    RollMouseHandlers { *shell.getPianoRoll() }.applyUiScale (200);
    expectMinimum (shell, 1200, 800, "a change to 200 %");
}

//==================================================================================================
// The stand-alone window on a display of its own (1280 x 1024), driven as a user does: scale
// changes one after another, the same scale twice, "Reset Size" at each scale, and a scale change
// while the window is full screen. After each step the editor's limits are the scale's (600 s x
// 400 s up to max (2000, 1200 s) x max (1200, 800 s)), the editor is no smaller than its minimum
// and the window stays on the display.
namespace
{
class StandaloneTestWindow : public juce::DocumentWindow
{
public:
    StandaloneTestWindow() : juce::DocumentWindow ("Glimmerode", juce::Colours::black, juce::DocumentWindow::allButtons, true) {}
    void closeButtonPressed() override {}
};

void pumpMessages (int ms)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (ms);
}

class StandaloneScaledLimits : public EditorScaledLimits
{
protected:
    void SetUp() override
    {
        if (const auto missing = privateDisplayMissing())
            GTEST_SKIP() << *missing;

        ASSERT_TRUE (glimmerode::testing::prepareXlibAsAHostDoes());
        wrapper = std::make_unique<glimmerode::testing::StandaloneWrapper>();
        EditorScaledLimits::SetUp();
    }

    void TearDown() override
    {
        if (window != nullptr)
            window->clearContentComponent();
        window.reset();
        EditorScaledLimits::TearDown();
        wrapper.reset();
    }

    /** `beforeTheLoopRuns` acts on the shown window before any message or tick is handled. */
    GlimmerodeAudioProcessorEditor& openInWindow (int percent, int editorW, int editorH, const std::function<void()>& beforeTheLoopRuns = {})
    {
        UserSettings::instance().uiScale = percent;
        processor->savedView->editorW = editorW;
        processor->savedView->editorH = editorH;
        auto& shell = openEditor();
        window = std::make_unique<StandaloneTestWindow>();
        window->setUsingNativeTitleBar (true);
        window->setResizable (true, false);
        window->setContentNonOwned (&shell, true);
        window->setTopLeftPosition (20, 20);
        window->setVisible (true);
        if (beforeTheLoopRuns)
            beforeTheLoopRuns();
        pumpMessages (200);
        return shell;
    }

    void chooseScale (int percent)
    {
        RollMouseHandlers { *editor->getPianoRoll() }.applyUiScale (percent);
        pumpMessages (100);
    }

    /** The limits and the size the scale allows, and the window on the display. */
    void expectScaleLimits (int percent, const juce::String& after)
    {
        const float s = (float) percent / 100.0f;
        const auto* limits = editor->getConstrainer();
        ASSERT_NE (limits, nullptr);
        const int minW = (int) (600.0f * s), minH = (int) (400.0f * s);
        EXPECT_EQ (limits->getMinimumWidth(), minW) << after;
        EXPECT_EQ (limits->getMinimumHeight(), minH) << after;
        EXPECT_EQ (limits->getMaximumWidth(), std::max (2000, (int) (1200.0f * s))) << after;
        EXPECT_EQ (limits->getMaximumHeight(), std::max (1200, (int) (800.0f * s))) << after;
        EXPECT_GE (editor->getWidth(), minW) << after;
        EXPECT_GE (editor->getHeight(), minH) << after;
        EXPECT_TRUE (juce::Rectangle<int> (0, 0, 1280, 1024).contains (window->getBounds()))
            << after << ": the window " << window->getBounds().toString() << " reaches past the display";
        expectWindowManagerToldTheLimits (after);
    }

    /** The size hints on the server now, after every request the framework has queued for the
        window: a request that waits for the server's answer sends those first. */
    std::optional<NativeWindows::SizeHints> hintsNow()
    {
        juce::Desktop::getMousePosition();
        NativeWindows::SizeHints told {};
        if (! NativeWindows::getSizeHints ((std::uintptr_t) window->getPeer()->getNativeHandle(), told))
            return std::nullopt;
        return told;
    }

    /** The window manager's size hints name the editor's limits (the window has no frame of its
        own around the editor here), so that the frame's grip stops where the editor does; `atOnce`
        reads them without letting the message loop run first. */
    void expectWindowManagerToldTheLimits (const juce::String& after, bool atOnce = false)
    {
        const auto* limits = editor->getConstrainer();
        const NativeWindows::SizeHints wanted { limits->getMinimumWidth(), limits->getMinimumHeight(), limits->getMaximumWidth(),
                                                limits->getMaximumHeight() };
        auto named = hintsNow();
        for (int waited = 0; ! atOnce && waited < 1000 && ! (named.has_value() && *named == wanted); waited += 50)
        {
            pumpMessages (50);
            named = hintsNow();
        }
        ASSERT_TRUE (named.has_value()) << after << ": the window manager is told no minimum or maximum";
        const auto told = *named;
        EXPECT_EQ (told.minWidth, wanted.minWidth) << after;
        EXPECT_EQ (told.minHeight, wanted.minHeight) << after;
        EXPECT_EQ (told.maxWidth, wanted.maxWidth) << after;
        EXPECT_EQ (told.maxHeight, wanted.maxHeight) << after;
    }

    std::unique_ptr<glimmerode::testing::StandaloneWrapper> wrapper;
    std::unique_ptr<StandaloneTestWindow> window;
};
} // namespace

TEST_F (StandaloneScaledLimits, scaleChangesOneAfterAnotherKeepTheScalesLimitsAndTheWindowOnTheDisplay)
{
    auto& shell = openInWindow (100, 1000, 700);
    expectScaleLimits (100, "opening at 100 %");
    EXPECT_EQ (shell.getWidth(), 1000);
    EXPECT_EQ (shell.getHeight(), 700);

    struct Step
    {
        int percent;
        const char* what;
    };
    int previous = 100;
    for (const auto step : { Step { 200, "up to 200 %" }, Step { 150, "down to 150 %" }, Step { 150, "150 % chosen again" },
                             Step { 100, "down to 100 %" }, Step { 175, "up to 175 %" }, Step { 125, "down to 125 %" } })
    {
        const auto before = shell.getBounds();
        const auto windowBefore = window->getBounds();
        chooseScale (step.percent);
        expectScaleLimits (step.percent, step.what);

        if (step.percent == previous)
        {
            EXPECT_EQ (shell.getBounds(), before) << step.what << " resizes nothing";
            EXPECT_EQ (window->getBounds(), windowBefore) << step.what << " resizes nothing";
        }
        else
        {
            // The size scales by the change, within the limits and the display.
            const float s = (float) step.percent / 100.0f;
            const int roomW = 1280 - (window->getWidth() - shell.getWidth());
            const int roomH = 1024 - (window->getHeight() - shell.getHeight());
            const int w = std::min (roomW, juce::jlimit ((int) (600.0f * s), 2000, before.getWidth() * step.percent / previous));
            const int h = std::min (roomH, juce::jlimit ((int) (400.0f * s), 1200, before.getHeight() * step.percent / previous));
            EXPECT_EQ (shell.getWidth(), w) << step.what;
            EXPECT_EQ (shell.getHeight(), h) << step.what;
        }
        previous = step.percent;
    }
}

TEST_F (StandaloneScaledLimits, resetSizeAtEachScaleKeepsTheScalesMinimum)
{
    openInWindow (100, 1400, 850);
    auto& strip = child<ParamMappingStrip>();
    ASSERT_TRUE (strip.onResetSize != nullptr);

    for (const int percent : { 100, 125, 150, 175, 200 })
    {
        chooseScale (percent);
        strip.onResetSize();
        pumpMessages (100);
        const float s = (float) percent / 100.0f;
        const auto after = "Reset Size at " + juce::String (percent) + " %";
        EXPECT_EQ (editor->getWidth(), std::max (900, (int) (600.0f * s))) << after;
        EXPECT_EQ (editor->getHeight(), std::max (700, (int) (400.0f * s))) << after;
        EXPECT_EQ (editor->getConstrainer()->getMinimumWidth(), (int) (600.0f * s)) << after;
        EXPECT_EQ (editor->getConstrainer()->getMinimumHeight(), (int) (400.0f * s)) << after;
        EXPECT_EQ (editor->getConstrainer()->getMaximumWidth(), 2000) << after;
        EXPECT_EQ (editor->getConstrainer()->getMaximumHeight(), 1200) << after;
        expectWindowManagerToldTheLimits (after);
    }
}

TEST_F (StandaloneScaledLimits, aScaleChangeWhileFullScreenResizesNothingAndLeavingFullScreenKeepsTheNewMinimum)
{
    auto& shell = openInWindow (100, 800, 500);
    shell.toggleFullscreen();
    pumpMessages (100);
    ASSERT_TRUE (shell.isFullscreenNow());
    const auto covered = window->getBounds();

    chooseScale (200);
    EXPECT_EQ (window->getBounds(), covered) << "the full-screen window keeps covering the display";
    EXPECT_EQ (shell.getConstrainer()->getMinimumWidth(), 1200);
    EXPECT_EQ (shell.getConstrainer()->getMinimumHeight(), 800);

    shell.toggleFullscreen();
    pumpMessages (200);
    ASSERT_FALSE (shell.isFullscreenNow());
    expectScaleLimits (200, "leaving full screen at 200 %");
}

// The window manager loses the window's limits whenever the app moves or sizes the window; the
// limits are told again by that very change, not at a later tick of the editor (stopped here): the
// start size the editor takes again after the wrapper sized its window, and the size the window
// comes back at after full screen, put back after the window manager moved it.
TEST_F (StandaloneScaledLimits, theWindowCarriesItsLimitsTheMomentItTakesANewSize)
{
    {
        SCOPED_TRACE ("the start size");
        auto& shell = openInWindow (200, 1240, 860, [this]
        {
            GlimmerodeAudioProcessorEditorTestAccess::stopTicks (*editor);
            // The wrapper gives its window the size it kept, before the editor's delayed start size.
            window->setSize (1210, 830);
        });
        ASSERT_EQ (shell.getWidth(), 1240) << "the editor did not take its start size again";
        ASSERT_EQ (shell.getHeight(), 860);
        expectWindowManagerToldTheLimits ("the start size taken again", true);
    }

    {
        SCOPED_TRACE ("leaving full screen");
        auto& shell = *editor;
        shell.toggleFullscreen();
        pumpMessages (100);
        ASSERT_TRUE (shell.isFullscreenNow());
        shell.toggleFullscreen();
        const auto restored = window->getBounds();
        // The window manager places the window that got its frame back somewhere else first.
        window->setTopLeftPosition (restored.getX() + 40, restored.getY() + 30);
        pumpMessages (200);
        ASSERT_EQ (window->getBounds(), restored) << "the window was not put back where it was";
        expectWindowManagerToldTheLimits ("leaving full screen", true);
    }
}

// At the smallest size each scale allows, the Quick Start card reaches up over the roll's toolbar
// and at 200 % over its navigation strip: the card is painted over them, and a press on the card's
// close button closes the card instead of moving the view under it.
TEST_F (EditorScaledLimits, atTheSmallestSizeOfEachScaleTheQuickStartCardTakesThePressesOnIt)
{
    for (const int percent : { 100, 150, 200 })
    {
        SCOPED_TRACE (juce::String (percent) + " %");
        UserSettings::instance().uiScale = percent;
        processor->savedView->editorW = 6 * percent;
        processor->savedView->editorH = 4 * percent;
        auto& shell = openEditor();
        shell.setBounds (0, 0, 6 * percent, 4 * percent);
        auto& roll = *shell.getPianoRoll();
        roll.panelFlags.helpPanelOpen = true;
        juce::Image image (juce::Image::ARGB, shell.getWidth(), shell.getHeight(), true);
        {
            juce::Graphics g (image);
            shell.paintEntireComponent (g, false);
        }

        juce::Rectangle<float> close;
        for (const auto& [name, bounds] : RollPanelCommands { roll }.paintedControls())
            if (name == "card: Help close")
                close = bounds;
        ASSERT_FALSE (close.isEmpty()) << "the card shows no close button";
        const auto scrollBefore = roll.viewModel.scrollBeat;
        click (roll, close.getCentre());
        EXPECT_FALSE (roll.panelFlags.helpPanelOpen) << "the close button at " << close.toString() << " did not close the card";
        EXPECT_EQ (roll.viewModel.scrollBeat, scrollBefore) << "the press moved the view under the card";
    }
}

// Full screen takes the framework's fixed hints, the display's size both ways, from the moment it
// covers the display, through a quiet spell and a scale change; leaving it brings back the scale's
// limits at once.
TEST_F (StandaloneScaledLimits, theFullScreenWindowIsToldItsOwnSizeAndLeavingItTheScalesLimits)
{
    for (const int percent : { 100, 200 })
    {
        SCOPED_TRACE (juce::String (percent) + " %");
        auto& shell = openInWindow (percent, 1000, 700);
        GlimmerodeAudioProcessorEditorTestAccess::stopTicks (shell);
        const auto expectFixedAtItsSize = [this] (const char* after)
        {
            const auto told = hintsNow();
            ASSERT_TRUE (told.has_value()) << after;
            const auto size = window->getPeer()->getBounds();
            EXPECT_EQ (told->minWidth, size.getWidth()) << after;
            EXPECT_EQ (told->maxWidth, size.getWidth()) << after;
            EXPECT_EQ (told->minHeight, size.getHeight()) << after;
            EXPECT_EQ (told->maxHeight, size.getHeight()) << after;
        };

        shell.toggleFullscreen();
        ASSERT_EQ (window->getBounds(), juce::Rectangle<int> (-1, -1, 1282, 1026));
        expectFixedAtItsSize ("entering full screen");
        pumpMessages (3600);
        window->repaint();
        pumpMessages (200);
        expectFixedAtItsSize ("a paint after three quiet seconds");
        RollMouseHandlers { *shell.getPianoRoll() }.applyUiScale (percent == 100 ? 150 : 100);
        expectFixedAtItsSize ("a scale change");

        shell.toggleFullscreen();
        expectWindowManagerToldTheLimits ("leaving full screen", true);

        window->clearContentComponent();
        window.reset();
        editor.reset();
    }
}
