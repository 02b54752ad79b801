// The size limits a resizable window gives the window manager (WM_NORMAL_HINTS), read back from
// the X server at once after each way the window moves or takes a size: the app's own moves and
// sizes, and the framework's repaint that puts the window's bounds again with no change any
// listener sees (before the first paint and after three seconds without one). A real window on a
// private X server; the hints are read on a connection of the test's own.
#include "platform/FrameworkSizeHints.h"

#include "support/VirtualDisplay.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <functional>
#include <optional>

namespace
{
struct Told
{
    int minWidth = 0, minHeight = 0, maxWidth = 0, maxHeight = 0;
};

class FrameworkSizeHintsOnX : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (! server().ok())
            GTEST_SKIP() << server().failure;
        ASSERT_TRUE (glimmerode::testing::prepareXlibAsAHostDoes());
        reader = XOpenDisplay (nullptr);
        ASSERT_NE (reader, nullptr);

        window = std::make_unique<juce::DocumentWindow> ("Limits", juce::Colours::black, juce::DocumentWindow::allButtons, true);
        window->setUsingNativeTitleBar (true);
        window->setResizable (true, false);
        window->setResizeLimits (600, 400, 2000, 1200);
        window->setBounds (40, 40, 900, 700);
        window->setVisible (true);
        ASSERT_TRUE (FrameworkSizeHints::keepLimitsAcrossMovesAndSizes());
        pump (300);
    }

    void TearDown() override
    {
        window.reset();
        if (reader != nullptr)
            XCloseDisplay (reader);
    }

    static glimmerode::testing::ProcessDisplay& server() { return glimmerode::testing::sharedProcessDisplay(); }

    static void pump (int ms) { juce::MessageManager::getInstance()->runDispatchLoopUntil (ms); }

    /** The hints on the server now, after every request the framework has sent or queued: the
        pointer position is a question the framework's connection waits on, so what it queued
        before reaches the server first. */
    std::optional<Told> toldNow()
    {
        juce::Desktop::getMousePosition();
        XSizeHints hints {};
        long supplied = 0;
        if (XGetWMNormalHints (reader, (Window) (std::uintptr_t) window->getPeer()->getNativeHandle(), &hints, &supplied) == 0
            || (hints.flags & (PMinSize | PMaxSize)) != (PMinSize | PMaxSize))
            return std::nullopt;
        return Told { hints.min_width, hints.min_height, hints.max_width, hints.max_height };
    }

    /** The window's limits as the window manager must have them: the whole window's, less the
        frame the window manager draws around it. */
    Told wanted() const
    {
        const auto* limits = window->getConstrainer();
        const auto present = window->getPeer()->getFrameSizeIfPresent();
        const auto frame = present ? *present : juce::BorderSize<int>();
        return { limits->getMinimumWidth() - frame.getLeftAndRight(), limits->getMinimumHeight() - frame.getTopAndBottom(),
                 limits->getMaximumWidth() - frame.getLeftAndRight(), limits->getMaximumHeight() - frame.getTopAndBottom() };
    }

    void expectLimitsTold (const std::string& after)
    {
        const auto told = toldNow();
        ASSERT_TRUE (told.has_value()) << after << ": the window manager is told no minimum or maximum";
        const auto want = wanted();
        EXPECT_EQ (told->minWidth, want.minWidth) << after;
        EXPECT_EQ (told->minHeight, want.minHeight) << after;
        EXPECT_EQ (told->maxWidth, want.maxWidth) << after;
        EXPECT_EQ (told->maxHeight, want.maxHeight) << after;
    }

    Display* reader = nullptr;
    std::unique_ptr<juce::DocumentWindow> window;
};
} // namespace

TEST_F (FrameworkSizeHintsOnX, eachMoveAndSizeKeepsTheLimitsTheMomentItIsMade)
{
    struct Step
    {
        const char* what;
        std::function<void (juce::DocumentWindow&)> act;
    };
    const Step steps[] = {
        { "a new size", [] (auto& w) { w.setSize (1000, 760); } },
        { "a move", [] (auto& w) { w.setTopLeftPosition (80, 60); } },
        { "a move and a new size", [] (auto& w) { w.setBounds (20, 30, 700, 500); } },
        { "the smallest size", [] (auto& w) { w.setSize (600, 400); } },
        { "new limits, then a new size", [] (auto& w)
          {
              w.setResizeLimits (900, 600, 1800, 1100);
              w.setSize (950, 650);
          } },
        { "the same size again through the window's native peer", [] (auto& w)
          {
              auto* peer = w.getPeer();
              peer->setBounds (peer->getBounds().translated (10, 0), false);
          } },
    };

    for (const auto& step : steps)
    {
        step.act (*window);
        expectLimitsTold (step.what);
        pump (100);
        expectLimitsTold (std::string (step.what) + ", after the message loop ran");
    }
}

// The framework lets a window's paint buffer go after three seconds without a paint; the next
// paint first puts the window's bounds again, which rewrites the hints, with nothing moved.
TEST_F (FrameworkSizeHintsOnX, aPaintAfterThreeQuietSecondsKeepsTheLimits)
{
    expectLimitsTold ("the first paint");
    pump (3600);
    window->repaint();
    pump (200);
    expectLimitsTold ("a paint after three seconds without one");
}

// A window that stops being resizable gets the framework's own fixed hints (its size, both ways);
// a later move keeps those, not the limits it had before.
TEST_F (FrameworkSizeHintsOnX, aWindowMadeFixedKeepsItsFixedHintsThroughAMove)
{
    window->setResizable (false, false);
    window->setSize (820, 640);
    window->setTopLeftPosition (100, 100);
    const auto told = toldNow();
    ASSERT_TRUE (told.has_value()) << "the fixed window names no minimum or maximum";
    const auto size = window->getPeer()->getBounds();
    EXPECT_EQ (told->minWidth, size.getWidth());
    EXPECT_EQ (told->maxWidth, size.getWidth());
    EXPECT_EQ (told->minHeight, size.getHeight());
    EXPECT_EQ (told->maxHeight, size.getHeight());
}

// On a desktop that scales windows (a 2x display), the framework names a fixed window's size in
// its own unscaled units, then gives the window its scaled size: the window manager must be told
// the size the window has, or it holds the window at half its size.
TEST_F (FrameworkSizeHintsOnX, aFixedWindowOnAScaledDisplayIsToldTheSizeItIsGiven)
{
    auto& displays = const_cast<juce::Displays&> (juce::Desktop::getInstance().getDisplays());
    for (auto& display : displays.displays)
        display.scale = 2.0;

    juce::DocumentWindow fixed ("Fixed", juce::Colours::black, juce::DocumentWindow::closeButton, true);
    fixed.setUsingNativeTitleBar (true);
    fixed.setResizable (false, false);
    fixed.setBounds (30, 30, 400, 300);
    fixed.setVisible (true);
    pump (200);
    fixed.setTopLeftPosition (50, 40);

    juce::Desktop::getMousePosition();
    const auto handle = (Window) (std::uintptr_t) fixed.getPeer()->getNativeHandle();
    XWindowAttributes attributes {};
    XGetWindowAttributes (reader, handle, &attributes);
    XSizeHints hints {};
    long supplied = 0;
    const bool named = XGetWMNormalHints (reader, handle, &hints, &supplied) != 0 && (hints.flags & (PMinSize | PMaxSize)) == (PMinSize | PMaxSize);

    fixed.setVisible (false);
    displays.refresh();

    ASSERT_EQ (attributes.width, 800) << "the window is not on a 2x display";
    ASSERT_EQ (attributes.height, 600);
    if (named)
    {
        EXPECT_EQ (hints.min_width, 800) << "the window manager holds the fixed window at another size than it has";
        EXPECT_EQ (hints.max_width, 800);
        EXPECT_EQ (hints.min_height, 600);
        EXPECT_EQ (hints.max_height, 600);
    }
}

// A window that gives up its limits is told none from then on: no move or size brings back the
// limits it had.
TEST_F (FrameworkSizeHintsOnX, aWindowWhoseLimitsAreRemovedIsToldNoneAfterAMoveOrSize)
{
    window->setConstrainer (nullptr);
    window->setSize (640, 420);
    EXPECT_FALSE (toldNow().has_value()) << "a new size";
    window->setTopLeftPosition (70, 50);
    EXPECT_FALSE (toldNow().has_value()) << "a move";
    pump (3600);
    window->repaint();
    pump (200);
    EXPECT_FALSE (toldNow().has_value()) << "a paint after three seconds without one";
}
