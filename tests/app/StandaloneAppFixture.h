// The stand-alone app started on a private X server (Xvfb) with a private home: a fixture that
// starts it, waits for its window and closes that window as a window manager would.
#pragma once

#include "ExitStatus.h"
#include "TemporaryHome.h"
#include "support/VirtualDisplay.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>

// Xlib last: its macros (None, Bool, Status...) must not reach the headers above.
#include "XInput.h"

namespace standalonetest
{
using namespace glimmerode::testing;

constexpr auto windowAppearTimeout = std::chrono::seconds (60);
constexpr auto exitTimeout = std::chrono::seconds (30);
constexpr auto closeRetryInterval = std::chrono::milliseconds (2000);

class StandaloneApp : public ::testing::Test
{
protected:
    void SetUp() override
    {
        xvfb = findOnPath ("Xvfb");

        if (! xvfb.has_value())
            GTEST_SKIP() << "Xvfb is not installed (Debian package xvfb), so the stand-alone app has no display to start on";

        ASSERT_FALSE (home.path.empty()) << "no temporary folder";
        ASSERT_TRUE (fs::exists (GLIMMERODE_STANDALONE_APP)) << GLIMMERODE_STANDALONE_APP;

        display = std::make_unique<VirtualDisplay> (*xvfb, home.path / "xvfb.log");
        ASSERT_TRUE (display->failure.empty()) << display->failure;

        x = std::make_unique<XInput> (display->name);
        ASSERT_TRUE (x->failure.empty()) << x->failure;
    }

    void TearDown() override
    {
        x.reset();
        display.reset();
    }

    // One session: start, wait for the window, close it as the user would, wait for the exit.
    void startShowAndClose (const std::string& session)
    {
        SCOPED_TRACE (session);
        const auto log = home.path / (session + ".log");
        ChildProcess app;

        // A private home keeps the app's settings file away from the user running the tests.
        const std::vector<std::string> environment { "DISPLAY=" + display->name, "HOME=" + home.path.string(),
                                                     "PATH=/usr/bin:/bin", "LANG=C.UTF-8" };
        ASSERT_TRUE (app.start ({ GLIMMERODE_STANDALONE_APP }, environment, log));

        std::optional<std::pair<Window, std::string>> window;
        const auto deadline = Clock::now() + windowAppearTimeout;

        while (! window.has_value() && ! app.hasEnded() && Clock::now() < deadline)
        {
            if (const auto shown = x->windowsOf (app.pid); ! shown.empty())
                window = shown.front();

            if (! window.has_value())
                std::this_thread::sleep_for (pollInterval);
        }

        ASSERT_FALSE (app.hasEnded()) << "the app " << describeStatus (*app.status) << " before showing a window\n"
                                      << readFile (log);
        ASSERT_TRUE (window.has_value()) << "no window within " << windowAppearTimeout.count() << " s\n" << readFile (log);

        EXPECT_EQ (window->second, "Glimmerode");
        EXPECT_TRUE (x->acceptsDeleteRequests (window->first)) << "the window ignores the close button of a window manager";

        // While it starts up JUCE may replace its native window (resizability, title bar), and a
        // request sent to the replaced one is lost; like an impatient user, press close again on
        // whatever window is showing until the app has gone.
        std::optional<int> status;
        const auto exitDeadline = Clock::now() + exitTimeout;

        while (! status.has_value() && Clock::now() < exitDeadline)
        {
            for (const auto& [showing, title] : x->windowsOf (app.pid))
                x->requestClose (showing);

            status = app.waitForEnd (closeRetryInterval);
        }

        ASSERT_TRUE (status.has_value()) << "still running " << exitTimeout.count() << " s after its window was closed\n"
                                         << readFile (log);
        EXPECT_TRUE (WIFEXITED (*status) && WEXITSTATUS (*status) == 0) << "the app " << describeStatus (*status) << "\n"
                                                                          << readFile (log);
    }

    std::optional<fs::path> xvfb;
    TemporaryHome home { "glimmerode-standalone" };
    std::unique_ptr<VirtualDisplay> display;
    std::unique_ptr<XInput> x;
};
} // namespace standalonetest
