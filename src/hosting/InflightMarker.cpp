/*
 * Keeps one record file per host while a load runs and searches for records that other processes
 * left. The constructor fixes the file name from a random process token and a serial number;
 * write() stores the generation before it touches the disk, and clear (generation) deletes only
 * while that number is still stored. The static checks work on the folder alone and tell foreign
 * files from own ones by the token in the name.
 */
#include "hosting/InflightMarker.h"

#include "hosting/PluginLoadLog.h"
#include "platform/BoundedDocuments.h"
#include "platform/PlatformFolders.h"
#include "platform/WholeFileWriter.h"

namespace
{
    constexpr std::uint64_t kNoMarker = 0;
    /** A marker holds a plug-in's name and file path: far below this. */
    constexpr juce::int64 kMaxMarkerBytes = 64 * 1024;
    const char* const kLineSeparator = "\r\n";

    // Only uniqueness within the process matters, so relaxed increments are enough.
    std::atomic<juce::uint32> nextHostSerial { 1 };
}

juce::String InflightMarker::processToken()
{
    // Random rather than the process id: ids are reused, and a leftover marker must never look as
    // if it belonged to the running process.
    static const juce::String token = juce::String::toHexString (juce::Random().nextInt64()).paddedLeft ('0', 16);
    return token;
}

InflightMarker::InflightMarker()
    : fileName (juce::String (kFilePrefix) + "-" + processToken() + "-"
                + juce::String (nextHostSerial.fetch_add (1, std::memory_order_relaxed)) + kFileSuffix)
{
}

juce::File InflightMarker::getFile() const
{
    const auto folder = PlatformFolders::productFolder();
    return folder == juce::File() ? juce::File() : folder.getChildFile (fileName);
}

void InflightMarker::write (const juce::PluginDescription& description, std::uint64_t generation)
{
    writtenGeneration.store (generation, std::memory_order_release);

    const auto folder = PlatformFolders::createProductFolder();
    if (folder == juce::File())
        return;

    const auto text = description.name + kLineSeparator + description.fileOrIdentifier + kLineSeparator
                      + juce::String (juce::Time::currentTimeMillis());
    writeWholeFile (getFile(), text);
}

void InflightMarker::clear (std::uint64_t generation)
{
    auto expected = generation;
    // If load 6 overtakes load 5, clear (5) finds 6 stored and leaves the file, while clear (6)
    // swaps in 0 and deletes it. The test against 0 is needed because the exchange would otherwise
    // succeed when no load is recorded.
    if (generation != kNoMarker && writtenGeneration.compare_exchange_strong (expected, kNoMarker))
        getFile().deleteFile();
}

void InflightMarker::clear()
{
    writtenGeneration.store (kNoMarker, std::memory_order_release);
    const auto file = getFile();
    if (file != juce::File())
        file.deleteFile();
}

juce::Array<juce::File> InflightMarker::findForeignMarkers()
{
    juce::Array<juce::File> result;
    const auto folder = PlatformFolders::productFolder();
    if (folder == juce::File() || ! folder.isDirectory())
        return result;

    const auto ownPrefix = juce::String (kFilePrefix) + "-" + processToken() + "-";
    // The wildcard also matches the legacy name, which has no token and therefore counts as
    // foreign.
    for (const auto& file : folder.findChildFiles (juce::File::findFiles, false, juce::String (kFilePrefix) + "*" + kFileSuffix))
        if (! file.getFileName().startsWith (ownPrefix))
            result.add (file);
    return result;
}

bool InflightMarker::names (const juce::File& markerFile, const juce::String& pluginName, const juce::String& pluginFile)
{
    // A marker is two short lines; anything in its place that is no small file names no plug-in.
    juce::String text;
    // The result is not checked: a text that stays empty gives fewer than two lines and so no
    // match.
    BoundedDocuments::readTextFile (markerFile, text, kMaxMarkerBytes);
    juce::StringArray lines;
    lines.addLines (text);
    return lines.size() >= 2 && (lines[0] == pluginName || lines[1] == pluginFile);
}

bool InflightMarker::refusesRestore (const juce::String& pluginName, const juce::String& pluginFile)
{
    bool refused = false;
    for (const auto& file : findForeignMarkers())
    {
        if (names (file, pluginName, pluginFile))
        {
            // Deleting the match limits the refusal to one restore per crash. The loop goes on to
            // the remaining files, since a second marker for the same plug-in would refuse the
            // next restore too.
            file.deleteFile();
            refused = true;
        }
    }

    if (refused)
        appendLoadBreadcrumb ("RESTORE REFUSED: '" + pluginName + "' crashed the process during its previous load"
                              " - auto-reload skipped to break the crash loop. Load it manually to retry.");
    return refused;
}

void InflightMarker::clearForeignMarkersNaming (const juce::String& pluginName, const juce::String& pluginFile)
{
    for (const auto& file : findForeignMarkers())
        if (names (file, pluginName, pluginFile))
            file.deleteFile();
}
