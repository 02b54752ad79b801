// Every test program runs on a home folder of its own, so no test reads or writes the settings,
// themes, presets or logs of the user who runs the suite, and no test sees what an earlier run or
// the user left there (a What's New page marked unseen, a changed scale, a saved layout).
//
// The folder is chosen through the environment before anything asks for a folder, so it holds for
// the product code linked into the test, for a plug-in bundle loaded into the same process (it has
// its own copy of the product code and its own folder overrides) and for any child process that
// inherits the environment. It is removed when the program ends, unless GLIMMERODE_KEEP_TEST_HOME
// is set (to look at what a failed run left behind).
#pragma once

#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <string>
#include <system_error>

#include <pwd.h>
#include <stdlib.h>
#include <unistd.h>

class TestSettingsHome
{
public:
    TestSettingsHome()
    {
        std::error_code error;
        const auto temp = std::filesystem::temp_directory_path (error);
        std::string pattern = ((error ? std::filesystem::path ("/tmp") : temp) / "glimmerode-test-home-XXXXXX").string();

        if (::mkdtemp (pattern.data()) == nullptr)
            return;

        path = pattern;
        const auto in = [this] (const char* sub) { return (path / sub).string(); };
        ::setenv ("HOME", path.c_str(), 1);
        ::setenv ("XDG_CONFIG_HOME", in (".config").c_str(), 1);
        ::setenv ("XDG_DATA_HOME", in (".local/share").c_str(), 1);
        ::setenv ("XDG_STATE_HOME", in (".local/state").c_str(), 1);
        ::setenv ("XDG_CACHE_HOME", in (".cache").c_str(), 1);
    }

    ~TestSettingsHome()
    {
        std::error_code ignored;

        if (! path.empty() && std::getenv ("GLIMMERODE_KEEP_TEST_HOME") == nullptr)
            std::filesystem::remove_all (path, ignored);
    }

    TestSettingsHome (const TestSettingsHome&) = delete;
    TestSettingsHome& operator= (const TestSettingsHome&) = delete;

    /** The user's home as the system's user record names it, whatever HOME says. */
    static std::filesystem::path realHome()
    {
        struct passwd record {};
        struct passwd* found = nullptr;
        std::string buffer (16384, '\0');

        if (::getpwuid_r (::getuid(), &record, buffer.data(), buffer.size(), &found) != 0 || found == nullptr || found->pw_dir == nullptr)
            return {};
        return found->pw_dir;
    }

    /** True when the folder is the base or lies inside it. */
    static bool liesIn (const std::filesystem::path& folder, const std::filesystem::path& base)
    {
        if (base.empty() || folder.empty())
            return false;

        std::error_code ignored;
        const auto b = std::filesystem::weakly_canonical (base, ignored).lexically_normal();
        const auto f = std::filesystem::weakly_canonical (folder, ignored).lexically_normal();
        auto bi = b.begin();
        auto fi = f.begin();
        for (; bi != b.end() && fi != f.end(); ++bi, ++fi)
            if (*bi != *fi)
                break;
        // A trailing separator leaves an empty last element on the base.
        return bi == b.end() || (bi->empty() && std::next (bi) == b.end());
    }

    std::filesystem::path path;
};
