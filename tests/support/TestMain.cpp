// Test entry point: the gtest main thread doubles as JUCE's message thread, as in a host.
#include "platform/PlatformFolders.h"
#include "platform/SharedMemoryRegion.h"
#include "processor/VoiceBus.h"
#if ! GLIMMERODE_TSAN_PROGRAM
 #include "settings/UserSettings.h"
#endif
#include "support/TestSettingsHome.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <optional>

#include <unistd.h>

namespace
{
// Set up before anything asks for a folder, torn down after the last test.
std::optional<TestSettingsHome> testHome;

std::filesystem::path pathOf (const juce::File& file)
{
    return file.getFullPathName().toStdString();
}
} // namespace

// Runs in every test program: a program whose folders still lead into the real home would read
// and write the user's settings.
TEST (TestSettingsFolders, ThisProgramKeepsOutOfTheRealHome)
{
    const auto ownHome = testHome.has_value() ? testHome->path : std::filesystem::path();
    const auto outside = [&ownHome] (const juce::File& folder)
    {
        const auto p = pathOf (folder);
        return ! TestSettingsHome::liesIn (p, TestSettingsHome::realHome()) || TestSettingsHome::liesIn (p, ownHome);
    };

    EXPECT_FALSE (ownHome.empty()) << "no home folder of the program's own";
    EXPECT_TRUE (outside (juce::File::getSpecialLocation (juce::File::userHomeDirectory)))
        << juce::File::getSpecialLocation (juce::File::userHomeDirectory).getFullPathName();
    EXPECT_TRUE (outside (juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)))
        << juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getFullPathName();

    using Kind = PlatformFolders::Kind;
    for (const auto kind : { Kind::roamingAppData, Kind::documents, Kind::desktop, Kind::music })
        EXPECT_TRUE (outside (PlatformFolders::get (kind))) << PlatformFolders::get (kind).getFullPathName();
    EXPECT_TRUE (outside (PlatformFolders::productFolder())) << PlatformFolders::productFolder().getFullPathName();
   #if ! GLIMMERODE_TSAN_PROGRAM
    EXPECT_TRUE (outside (userSettingsFolder())) << userSettingsFolder().getFullPathName();
   #endif
}

int main (int argc, char** argv)
{
    testHome.emplace();
    ::testing::InitGoogleTest (&argc, argv);

    // ctest runs test processes side by side; each gets voice-bus areas of its own and removes
    // them when it ends (the product leaves its areas for the companion writer).
    VoiceBus::useTestAreaNames ("test" + std::to_string (::getpid()));

    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juceInit;
        result = RUN_ALL_TESTS();
    }

    for (int bus = 0; bus < 8; ++bus)
        SharedMemoryRegion::removeName (VoiceBus::areaName (bus));

    testHome.reset();
    return result;
}
