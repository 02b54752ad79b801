// The hosted-plug-in loader's description cache: the description of each scanned plug-in file in
// a small XML file of its own (product folder / "plugin_cache" / <hash of the path>.xml), trusted
// while the file's size is unchanged, so that later loads skip the in-process binary scan.
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace PluginDescriptionCache
{
    constexpr const char* kFolderName = "plugin_cache";
    constexpr const char* kFileSizeKey = "_cachedFileSize";
    constexpr const char* kFilePathKey = "_cachedFilePath";
}

/** The cache folder. Any thread. */
juce::File getPluginCacheFolder();

/** The cache file of a plug-in file: the decimal 64-bit hash of the path as given, ".xml". */
juce::File getPluginCacheFile (const juce::String& pluginPath);

/** The cached description, or null on a miss. A cache file whose recorded size differs from the
    plug-in file's size is deleted; unreadable ones are left alone. */
std::unique_ptr<juce::PluginDescription> loadCachedDescription (const juce::String& pluginPath);

/** Writes the description with the file's size and path; write errors are ignored. */
void storeCachedDescription (const juce::String& pluginPath, const juce::PluginDescription& description);
