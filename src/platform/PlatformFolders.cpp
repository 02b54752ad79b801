#include "platform/PlatformFolders.h"

#include <array>
#include <mutex>

namespace
{
constexpr size_t kNumKinds = 5;

// Overrides are set rarely (tests) but read from whatever thread touches a file, so they sit
// behind one small mutex rather than being copied around.
struct Overrides
{
    std::mutex mutex;
    std::array<juce::File, kNumKinds> folders;

    static Overrides& instance()
    {
        static Overrides overrides;
        return overrides;
    }
};

juce::File systemFolder (PlatformFolders::Kind kind)
{
    switch (kind)
    {
        case PlatformFolders::Kind::roamingAppData: return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);
        case PlatformFolders::Kind::documents:      return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
        case PlatformFolders::Kind::desktop:        return juce::File::getSpecialLocation (juce::File::userDesktopDirectory);
        case PlatformFolders::Kind::temp:           return juce::File::getSpecialLocation (juce::File::tempDirectory);
        case PlatformFolders::Kind::music:          return juce::File::getSpecialLocation (juce::File::userMusicDirectory);
    }
    return {};
}
} // namespace

juce::File PlatformFolders::get (Kind kind)
{
    auto& overrides = Overrides::instance();
    {
        const std::lock_guard<std::mutex> lock (overrides.mutex);
        const auto& redirected = overrides.folders[static_cast<size_t> (kind)];
        if (redirected != juce::File())
            return redirected;
    }
    return systemFolder (kind);
}

void PlatformFolders::setOverride (Kind kind, const juce::File& folder)
{
    auto& overrides = Overrides::instance();
    const std::lock_guard<std::mutex> lock (overrides.mutex);
    overrides.folders[static_cast<size_t> (kind)] = folder;
}

juce::File PlatformFolders::productFolder()
{
    const auto base = get (Kind::roamingAppData);
    // Without a base folder the product folder would resolve relative to the working directory;
    // an empty result lets callers skip the file instead.
    if (base == juce::File())
        return {};
    return base.getChildFile (kProductFolderName);
}

juce::File PlatformFolders::createProductFolder()
{
    auto folder = productFolder();
    if (folder != juce::File() && ! folder.isDirectory())
        folder.createDirectory();
    return folder;
}
