/*
 * Redirects the user's folders into a throwaway directory and checks that lookups follow. The
 * overrides are static state that outlasts a test, so the fixture clears each kind before it
 * deletes the directory they point into. The test of unredirected folders depends on that
 * clearing.
 */
#include "platform/PlatformFolders.h"

#include <gtest/gtest.h>

#include <iterator>

namespace
{
using Kind = PlatformFolders::Kind;

class PlatformFoldersRedirect : public ::testing::Test
{
protected:
    void SetUp() override
    {
        root = juce::File::getSpecialLocation (juce::File::tempDirectory)
                   .getChildFile ("glimmerode_platform_test" + juce::String ("_") + juce::Uuid().toString());
        ASSERT_TRUE (root.createDirectory().wasOk());
    }

    void TearDown() override
    {
        for (auto kind : kAllKinds)
            PlatformFolders::setOverride (kind, {});
        root.deleteRecursively();
    }

    // The order is an index shared with the arrays of the first test: 1 is documents and 2 is
    // desktop.
    static constexpr Kind kAllKinds[] = { Kind::roamingAppData, Kind::documents, Kind::desktop, Kind::temp, Kind::music };
    juce::File root;
};
} // namespace

TEST_F (PlatformFoldersRedirect, EachKindFollowsItsOwnOverrideUntilCleared)
{
    const juce::File redirected[] = { root.getChildFile ("config"), root.getChildFile ("Documents"),
                                      root.getChildFile ("Desktop"), root.getChildFile ("tmp"),
                                      root.getChildFile ("Music") };
    juce::File system[std::size (kAllKinds)];
    // Read before any override is set, so these are the values a cleared kind must return to.
    for (size_t i = 0; i < std::size (kAllKinds); ++i)
        system[i] = PlatformFolders::get (kAllKinds[i]);

    for (size_t i = 0; i < std::size (kAllKinds); ++i)
        PlatformFolders::setOverride (kAllKinds[i], redirected[i]);

    // Checked only once all overrides are in place: two kinds sharing one slot would both show the
    // later folder.
    for (size_t i = 0; i < std::size (kAllKinds); ++i)
        EXPECT_EQ (PlatformFolders::get (kAllKinds[i]), redirected[i]) << i;

    PlatformFolders::setOverride (Kind::desktop, {});
    EXPECT_EQ (PlatformFolders::get (Kind::desktop), system[2]);
    EXPECT_EQ (PlatformFolders::get (Kind::documents), redirected[1]);
}

TEST_F (PlatformFoldersRedirect, UnredirectedFoldersAreTheUsersSystemFolders)
{
    EXPECT_EQ (PlatformFolders::get (Kind::roamingAppData),
               juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory));
    EXPECT_EQ (PlatformFolders::get (Kind::desktop), juce::File::getSpecialLocation (juce::File::userDesktopDirectory));
    EXPECT_EQ (PlatformFolders::productFolder(), PlatformFolders::get (Kind::roamingAppData).getChildFile ("Glimmerode"));
    // Temp has no fixed expectation here beyond being a real path.
    EXPECT_NE (PlatformFolders::get (Kind::temp), juce::File());
    EXPECT_EQ (PlatformFolders::get (Kind::music), juce::File::getSpecialLocation (juce::File::userMusicDirectory));
}

TEST_F (PlatformFoldersRedirect, ProductFolderIsCreatedWithItsParentsOnlyWhenAsked)
{
    // Neither "deep" nor "config" exists yet, so creating the product folder has to make three
    // levels.
    const auto roaming = root.getChildFile ("deep").getChildFile ("config");
    PlatformFolders::setOverride (Kind::roamingAppData, roaming);

    const auto expected = roaming.getChildFile ("Glimmerode");
    EXPECT_EQ (PlatformFolders::productFolder(), expected);
    EXPECT_FALSE (expected.exists());

    EXPECT_EQ (PlatformFolders::createProductFolder(), expected);
    EXPECT_TRUE (expected.isDirectory());
    // A second call finds the folder already there and must still return it.
    EXPECT_EQ (PlatformFolders::createProductFolder(), expected);
}
