#include "hosting/PluginDescriptionCache.h"
#include "platform/BoundedDocuments.h"

#include "platform/PlatformFolders.h"
#include "platform/WholeFileWriter.h"

namespace
{
    constexpr int kMissingSize = -1;
    constexpr juce::int64 kMaxCacheFileBytes = 1024 * 1024;

    /** The size as the cache records it: truncated to a signed 32-bit integer. A bundle folder
        counts 0 (the file system's own size of a folder changes with its entries), so a bundle's
        description stays trusted whatever changes inside it. */
    int recordedSizeOf (const juce::String& pluginPath)
    {
        const juce::File file (pluginPath);
        return file.isDirectory() ? 0 : (int) file.getSize();
    }
}

juce::File getPluginCacheFolder()
{
    const auto folder = PlatformFolders::productFolder();
    return folder == juce::File() ? juce::File() : folder.getChildFile (PluginDescriptionCache::kFolderName);
}

juce::File getPluginCacheFile (const juce::String& pluginPath)
{
    const auto folder = getPluginCacheFolder();
    return folder == juce::File() ? juce::File() : folder.getChildFile (juce::String (pluginPath.hashCode64()) + ".xml");
}

std::unique_ptr<juce::PluginDescription> loadCachedDescription (const juce::String& pluginPath)
{
    const auto cacheFile = getPluginCacheFile (pluginPath);
    // A description is a few kilobytes; anything far larger is not one of ours and is not parsed.
    if (cacheFile == juce::File() || ! cacheFile.existsAsFile() || cacheFile.getSize() > kMaxCacheFileBytes)
        return nullptr;

    const auto xml = BoundedDocuments::parseXmlFile (cacheFile);
    if (xml == nullptr)
        return nullptr;

    if (xml->getIntAttribute (PluginDescriptionCache::kFileSizeKey, kMissingSize) != recordedSizeOf (pluginPath))
    {
        cacheFile.deleteFile();
        return nullptr;
    }

    auto description = std::make_unique<juce::PluginDescription>();
    if (! description->loadFromXml (*xml))
        return nullptr;
    return description;
}

void storeCachedDescription (const juce::String& pluginPath, const juce::PluginDescription& description)
{
    const auto folder = getPluginCacheFolder();
    if (folder == juce::File() || ! folder.createDirectory().wasOk())
        return;

    const auto xml = description.createXml();
    if (xml == nullptr)
        return;

    xml->setAttribute (PluginDescriptionCache::kFileSizeKey, recordedSizeOf (pluginPath));
    xml->setAttribute (PluginDescriptionCache::kFilePathKey, pluginPath);
    writeWholeFile (getPluginCacheFile (pluginPath), xml->toString());
}
