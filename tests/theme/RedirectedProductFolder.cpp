// Every test of this program runs with the roaming application-data folder in a temporary tree,
// so that the settings record, the Themes folder and their files never touch the user's own.
#include "platform/PlatformFolders.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

namespace
{
class RedirectedProductFolder : public ::testing::Environment
{
public:
    void SetUp() override
    {
        root = juce::File::getSpecialLocation (juce::File::tempDirectory)
                   .getChildFile ("glimmerode_theme_test" + juce::String ("_") + juce::Uuid().toString());
        ASSERT_TRUE (root.createDirectory().wasOk());
        PlatformFolders::setOverride (PlatformFolders::Kind::roamingAppData, root);
    }

    void TearDown() override
    {
        PlatformFolders::setOverride (PlatformFolders::Kind::roamingAppData, {});
        root.deleteRecursively();
    }

private:
    juce::File root;
};

[[maybe_unused]] auto* const environment = ::testing::AddGlobalTestEnvironment (new RedirectedProductFolder());
} // namespace
