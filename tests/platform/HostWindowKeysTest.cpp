// The space bar handed to the host's window, against a real X server: a private Xvfb, a window
// tree built the way a host embeds a plug-in editor (top-level window, host panel, our window), and
// the key events read back from the top-level window's queue.
#include "platform/HostWindowKeys.h"

#include "support/VirtualDisplay.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <chrono>
#include <thread>
#include <vector>

namespace
{
using glimmerode::testing::ProcessDisplay;

class HostWindowKeysOnX : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (! xServer().ok())
            GTEST_SKIP() << "no X server for this test: " << xServer().failure;

        display = XOpenDisplay (nullptr);
        ASSERT_NE (display, nullptr);

        const Window root = DefaultRootWindow (display);
        hostTop = XCreateSimpleWindow (display, root, 0, 0, 800, 600, 0, 0, 0);
        hostPanel = XCreateSimpleWindow (display, hostTop, 10, 10, 600, 400, 0, 0, 0);
        ourEditor = XCreateSimpleWindow (display, hostPanel, 5, 5, 400, 300, 0, 0, 0);
        XSelectInput (display, hostTop, KeyPressMask | KeyReleaseMask);
        XSelectInput (display, ourEditor, KeyPressMask | KeyReleaseMask);
        XMapSubwindows (display, hostTop);
        XMapWindow (display, hostTop);
        XSync (display, False);
    }

    void TearDown() override
    {
        if (display != nullptr)
            XCloseDisplay (display);
    }

    struct Received
    {
        Window window;
        int type;
        unsigned int keycode;
    };

    // The key events queued for our test windows, waiting up to `wait` for `expected` of them
    // (XSendEvent from another connection reaches this one asynchronously).
    std::vector<Received> drainKeys (size_t expected, std::chrono::milliseconds wait = std::chrono::seconds (5))
    {
        std::vector<Received> got;
        const auto deadline = std::chrono::steady_clock::now() + wait;

        while (got.size() < expected && std::chrono::steady_clock::now() < deadline)
        {
            XSync (display, False);

            while (XPending (display) > 0)
            {
                XEvent event;
                XNextEvent (display, &event);

                if (event.type == KeyPress || event.type == KeyRelease)
                    got.push_back ({ event.xkey.window, event.type, event.xkey.keycode });
            }

            if (got.size() < expected)
                std::this_thread::sleep_for (std::chrono::milliseconds (10));
        }

        return got;
    }

    static ProcessDisplay& xServer() { return glimmerode::testing::sharedProcessDisplay(); }

    Display* display = nullptr;
    Window hostTop = 0, hostPanel = 0, ourEditor = 0;
};
} // namespace

TEST_F (HostWindowKeysOnX, EmbeddedEditorFindsTheHostsTopLevelWindowAndPostsItOneSpacePressAndRelease)
{
    EXPECT_EQ (HostWindowKeys::findOutermostWindow ((std::uintptr_t) ourEditor), (std::uintptr_t) hostTop);
    EXPECT_EQ (HostWindowKeys::findOutermostWindow ((std::uintptr_t) hostTop), (std::uintptr_t) hostTop);

    ASSERT_TRUE (HostWindowKeys::postSpaceBarToHostWindow ((std::uintptr_t) ourEditor));

    const auto got = drainKeys (2);
    const auto space = XKeysymToKeycode (display, XK_space);
    ASSERT_EQ (got.size(), 2u);
    EXPECT_EQ (got[0].window, hostTop);
    EXPECT_EQ (got[0].type, KeyPress);
    EXPECT_EQ (got[0].keycode, space);
    EXPECT_EQ (got[1].window, hostTop);
    EXPECT_EQ (got[1].type, KeyRelease);
    EXPECT_EQ (got[1].keycode, space);
}

TEST_F (HostWindowKeysOnX, NothingIsPostedWithoutAHostWindowAbove)
{
    // A stand-alone window is its own outermost window: the key stays with it.
    EXPECT_FALSE (HostWindowKeys::postSpaceBarToHostWindow ((std::uintptr_t) hostTop));
    EXPECT_FALSE (HostWindowKeys::postSpaceBarToHostWindow (0));
    EXPECT_EQ (HostWindowKeys::findOutermostWindow (0), 0u);

    // A window that is gone fails the call instead of ending the process.
    const Window gone = XCreateSimpleWindow (display, hostPanel, 0, 0, 10, 10, 0, 0, 0);
    XDestroyWindow (display, gone);
    XSync (display, False);
    EXPECT_FALSE (HostWindowKeys::postSpaceBarToHostWindow ((std::uintptr_t) gone));
    EXPECT_EQ (HostWindowKeys::findOutermostWindow ((std::uintptr_t) gone), 0u);

    EXPECT_TRUE (drainKeys (1, std::chrono::milliseconds (300)).empty());
}
