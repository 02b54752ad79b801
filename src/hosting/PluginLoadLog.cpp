/*
 * Appends time-stamped lines to one log, opening and closing the file for each line under a mutex
 * shared by both writers. They give up silently when the folder has no name or the file does not
 * open. Only appendLoadBreadcrumb creates the folder and checks the size for rotation.
 */
#include "hosting/PluginLoadLog.h"

#include "platform/WholeFileWriter.h"
#include "platform/PlatformFolders.h"

#include <mutex>
#include <set>

namespace
{
    const char* const kLineEnd = "\r\n";

    /** Lines from the message thread and loader threads stay whole, and each log is looked at for
        rotation once per process (per path, since tests redirect the product folder). */
    struct LogState
    {
        std::mutex mutex;
        std::set<juce::String> checkedPaths;

        static LogState& instance()
        {
            static LogState state;
            return state;
        }
    };

    juce::String timeStamp()
    {
        const auto now = juce::Time::getCurrentTime();
        return now.formatted ("%H:%M:%S.") + juce::String (now.getMilliseconds()).paddedLeft ('0', 3);
    }

    juce::String withCrLf (const juce::String& text)
    {
        // Existing CR LF pairs are reduced to LF first; otherwise the second replacement would
        // turn them into CR CR LF.
        return text.replace ("\r\n", "\n").replace ("\n", kLineEnd);
    }
}

juce::File getLoadLogFile()
{
    const auto folder = PlatformFolders::productFolder();
    if (folder == juce::File())
        return {};
    return folder.getChildFile (PluginLoadLog::kFileName);
}

void appendLoadBreadcrumb (const juce::String& message)
{
    const auto log = getLoadLogFile();
    if (log == juce::File())
        return;

    auto& state = LogState::instance();
    const std::lock_guard<std::mutex> lock (state.mutex);

    // insert reports true only for a path not seen before, so a log that passes 2 MiB later keeps
    // growing until another process writes to it.
    if (state.checkedPaths.insert (log.getFullPathName()).second)
    {
        PlatformFolders::createProductFolder();
        if (log.existsAsFile() && log.getSize() > PluginLoadLog::kRotateAboveBytes)
            writeWholeFile (log, juce::String (PluginLoadLog::kRotatedLine) + kLineEnd);
    }

    // JUCE opens an existing file with the position at its end, so this appends.
    juce::FileOutputStream out (log);
    if (! out.openedOk())
        return;
    out.writeText (timeStamp() + "  " + withCrLf (message) + kLineEnd, false, false, nullptr);
}

void appendEditorLoadStep (const juce::String& message)
{
    const auto log = getLoadLogFile();
    if (log == juce::File())
        return;

    auto& state = LogState::instance();
    const std::lock_guard<std::mutex> lock (state.mutex);
    juce::FileOutputStream out (log, 16384);
    if (! out.openedOk())
        return;
    out.writeText (juce::Time::getCurrentTime().formatted ("%H:%M:%S") + withCrLf (message) + kLineEnd, false, false, nullptr);
}
