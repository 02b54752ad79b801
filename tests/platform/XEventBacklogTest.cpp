// A click that reaches the app while its message thread waits for the X server's answer to a
// question of its own (the pointer position, which the tooltip and hover timers ask for several
// times a second): Xlib reads the click into its queue together with the answer, and the socket the
// message loop watches stays quiet afterwards. A real window on a private X server, a real pointer
// (XTest) from a connection of the test's own, and a window that gets no other event after the click.
#include "platform/XEventBacklog.h"

#include "support/VirtualDisplay.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <chrono>
#include <functional>

namespace
{
class XEventBacklogOnX : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (! server().ok())
            GTEST_SKIP() << server().failure;
        ASSERT_TRUE (glimmerode::testing::prepareXlibAsAHostDoes());

        hand = XOpenDisplay (nullptr);
        ASSERT_NE (hand, nullptr);
        int eventBase = 0, errorBase = 0, major = 0, minor = 0;
        if (! XTestQueryExtension (hand, &eventBase, &errorBase, &major, &minor))
            GTEST_SKIP() << "the X server has no XTest extension";
    }

    void TearDown() override
    {
        if (hand != nullptr)
            XCloseDisplay (hand);
    }

    static glimmerode::testing::ProcessDisplay& server() { return glimmerode::testing::sharedProcessDisplay(); }

    /** Runs the message loop until the condition holds or the time is up. */
    static bool runMessagesUntil (const std::function<bool()>& condition, std::chrono::milliseconds limit)
    {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (! condition() && std::chrono::steady_clock::now() < deadline)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
        return condition();
    }

    bool isViewable (juce::Component& c) const
    {
        auto* peer = c.getPeer();
        XWindowAttributes attributes {};
        return peer != nullptr && XGetWindowAttributes (hand, (Window) (std::uintptr_t) peer->getNativeHandle(), &attributes) != 0
               && attributes.map_state == IsViewable;
    }

    Display* hand = nullptr;
};
} // namespace

TEST_F (XEventBacklogOnX, AClickReadInDuringARoundTripReachesTheButtonUnderThePointer)
{
    XEventBacklogDrain drain;

    int clicks = 0;
    juce::TextButton button ("Press");
    button.onClick = [&] { ++clicks; };
    button.setBounds (120, 140, 200, 100);
    button.addToDesktop (0);
    button.setVisible (true);

    ASSERT_TRUE (runMessagesUntil ([&] { return isViewable (button); }, std::chrono::seconds (10))) << "the window never showed";
    // Its first paints and the server's answers to them are over before the pointer comes.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (300);

    const auto centre = button.getScreenBounds().getCentre();
    XTestFakeMotionEvent (hand, -1, centre.x, centre.y, CurrentTime);
    XTestFakeButtonEvent (hand, 1, True, CurrentTime);
    XTestFakeButtonEvent (hand, 1, False, CurrentTime);
    XSync (hand, False);

    // What a timer of the framework's does between two passes of the loop: it asks the server
    // where the pointer is, and the move, press and release come in ahead of the answer.
    const auto pointer = juce::Desktop::getMousePosition();
    EXPECT_EQ (pointer, centre);

    EXPECT_TRUE (runMessagesUntil ([&] { return clicks > 0; }, std::chrono::seconds (5))) << "the click never reached the button";
    EXPECT_EQ (clicks, 1);
    button.removeFromDesktop();
}
