// A shared hosted instance whose bundle runs with its own home: the bundle carries its own copy of
// the product code, with its own settings file, which a restore may rewrite. HOME and
// XDG_CONFIG_HOME point at a temporary folder for the suite, and the in-process product folder at
// a sibling of it, so neither touches the real user's files.
#pragma once

#include "HostedPluginSuite.h"
#include "platform/PlatformFolders.h"

#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace glimmerode::hosting
{
class ScopedHome
{
public:
    explicit ScopedHome (const juce::File& home)
    {
        for (const char* name : { "HOME", "XDG_CONFIG_HOME" })
            saved.emplace_back (name, std::getenv (name) != nullptr ? std::getenv (name) : "");
        ::setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
        ::setenv ("XDG_CONFIG_HOME", home.getChildFile (".config").getFullPathName().toRawUTF8(), 1);
    }

    ~ScopedHome()
    {
        for (const auto& [name, value] : saved)
        {
            if (value.empty())
                ::unsetenv (name.c_str());
            else
                ::setenv (name.c_str(), value.c_str(), 1);
        }
    }

private:
    std::vector<std::pair<std::string, std::string>> saved;
};

class HostedPluginSuiteWithHome : public HostedPluginSuite
{
public:
    static void SetUpTestSuite()
    {
        home = juce::File::getSpecialLocation (juce::File::tempDirectory)
                   .getChildFile ("glimmerode_host_home_" + juce::Uuid().toString());
        home.createDirectory();
        scopedHome = std::make_unique<ScopedHome> (home);
        HostedPluginSuite::SetUpTestSuite();
    }

    static void TearDownTestSuite()
    {
        HostedPluginSuite::TearDownTestSuite();
        scopedHome.reset();
        home.deleteRecursively();
    }

protected:
    void SetUp() override
    {
        HostedPluginSuite::SetUp();
        PlatformFolders::setOverride (PlatformFolders::Kind::roamingAppData, home.getChildFile ("in-process"));
    }

    void TearDown() override
    {
        if (plugin != nullptr && plugin->instance != nullptr)
            instance().releaseResources();
        PlatformFolders::setOverride (PlatformFolders::Kind::roamingAppData, {});
    }

    static inline juce::File home;
    static inline std::unique_ptr<ScopedHome> scopedHome;
};
} // namespace glimmerode::hosting
