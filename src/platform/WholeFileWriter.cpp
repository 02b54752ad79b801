#include "platform/WholeFileWriter.h"

#include <functional>

bool writeNewFileChecked (const juce::File& file, const std::function<bool (juce::OutputStream&)>& write)
{
    juce::int64 bytesWritten = 0;
    {
        juce::FileOutputStream out (file);
        if (! out.openedOk() || ! out.setPosition (0) || out.truncate().failed() || ! write (out))
            return false;

        bytesWritten = out.getPosition();
        out.flush();
        if (out.getStatus().failed())
            return false;
    }

    // The stream's flush does not report a short write of its buffer (a full disk, a file-size
    // limit), so the closed file's size is what tells that every byte arrived.
    return file.getSize() == bytesWritten;
}

namespace
{
    constexpr int kReplaceAttempts = 5;
    constexpr int kReplaceRetryMs = 100;

    bool writeThroughTemporary (const juce::File& target, const std::function<bool (juce::OutputStream&)>& write)
    {
        // A folder is never replaced by a file, and a missing folder is not created here.
        if (target == juce::File() || target.isDirectory() || ! target.getParentDirectory().isDirectory())
            return false;

        // The temporary sibling is deleted by its destructor whatever happens.
        juce::TemporaryFile temporary (target, juce::TemporaryFile::useHiddenFile);
        if (! writeNewFileChecked (temporary.getFile(), write))
            return false;

        // One rename replaces the target whole: it is never deleted first, so a failure at any
        // point leaves its old content. Another program may hold it open for a moment.
        for (int attempt = 0; attempt < kReplaceAttempts; ++attempt)
        {
            if (target.isDirectory())
                return false;
            if (temporary.getFile().replaceFileIn (target))
                return true;
            juce::Thread::sleep (kReplaceRetryMs);
        }
        return false;
    }
}

bool writeWholeFile (const juce::File& target, const void* data, size_t numBytes)
{
    return writeThroughTemporary (target, [&] (juce::OutputStream& out)
    {
        return numBytes == 0 || out.write (data, numBytes);
    });
}

bool writeWholeFile (const juce::File& target, const juce::String& text)
{
    return writeWholeFile (target, text.toRawUTF8(), text.getNumBytesAsUTF8());
}

bool writeWholeTextFile (const juce::File& target, const juce::String& text)
{
    return writeThroughTemporary (target, [&] (juce::OutputStream& out)
    {
        return out.writeText (text, false, false, "\r\n");
    });
}

bool writeWholeFileWith (const juce::File& target, const std::function<bool (juce::OutputStream&)>& write)
{
    return writeThroughTemporary (target, write);
}
