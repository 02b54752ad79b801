// The stand-alone app on a desktop: it starts, shows its window and quits cleanly when the user closes
// that window. The test brings its own X server (Xvfb) so that it runs headless, and does what a
// window manager does when the close button is pressed through the end-to-end tests' X input.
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

namespace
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
} // namespace

TEST_F (StandaloneApp, QuitsCleanlyWhenItsWindowIsClosed)
{
    startShowAndClose ("first-start");
}

TEST_F (StandaloneApp, QuitsCleanlyAgainWhenRestartedWithItsSavedSettings)
{
    // The second start reads the settings and audio setup that the first one wrote on quitting.
    startShowAndClose ("first-start");

    if (! HasFatalFailure())
        startShowAndClose ("restart");
}

TEST_F (StandaloneApp, StartsWithDefaultsAndLeavesItAloneWhenItsSettingsFileIsAPipeADeviceOrAFolder)
{
    // The framework would open the settings file at start: a pipe nothing writes to waits for ever,
    // a device never ends. The app refuses such an entry at once, says why on its output, starts
    // with its default settings and, quitting, leaves the entry as it found it.
    struct Case
    {
        const char* name;
        std::function<bool (const fs::path&)> make;
        std::function<bool (const fs::path&)> isStill;
        const char* reason;
    };
    const std::vector<Case> cases {
        { "pipe", [] (const fs::path& p) { return ::mkfifo (p.c_str(), 0600) == 0; },
          [] (const fs::path& p) { return fs::is_fifo (fs::symlink_status (p)); }, "It is a named pipe, not a file" },
        { "device", [] (const fs::path& p) { std::error_code e; fs::create_symlink ("/dev/zero", p, e); return ! e; },
          [] (const fs::path& p) { return fs::is_symlink (fs::symlink_status (p)) && fs::read_symlink (p) == "/dev/zero"; },
          "It is a device, not a file" },
        { "folder", [] (const fs::path& p) { return fs::create_directory (p); },
          [] (const fs::path& p) { return fs::is_directory (fs::symlink_status (p)) && fs::is_empty (p); }, "It is a folder" },
    };

    const auto entry = home.path / ".config" / "Glimmerode.settings";
    fs::create_directories (entry.parent_path());

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        std::error_code ignored;
        fs::remove_all (entry, ignored);
        ASSERT_TRUE (c.make (entry));

        startShowAndClose (c.name);
        if (HasFatalFailure())
            return;

        EXPECT_TRUE (c.isStill (entry)) << "the entry was replaced or changed";
        EXPECT_NE (readFile (home.path / (std::string (c.name) + ".log")).find (c.reason), std::string::npos)
            << readFile (home.path / (std::string (c.name) + ".log"));
    }
}
