// The stand-alone app on a desktop: it starts, shows its window and quits cleanly when the user closes
// that window. The test brings its own X server (Xvfb) so that it runs headless, and does what a
// window manager does when the close button is pressed through the end-to-end tests' X input.
#include "StandaloneAppFixture.h"

#include <sys/stat.h>

using namespace standalonetest;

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
