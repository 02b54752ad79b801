#include "platform/WholeFileWriter.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>

namespace
{
    constexpr int kReplaceAttempts = 5;
    constexpr int kReplaceRetryMs = 100;

    void tell (juce::String* whyFailed, const juce::String& why)
    {
        if (whyFailed != nullptr && whyFailed->isEmpty())
            *whyFailed = why;
    }

    /** False, with the cause of the system call that just failed (its errno) told in words. */
    bool failWithError (juce::String* whyFailed, int error, const juce::File& file)
    {
        tell (whyFailed, describeWriteError (error, file));
        return false;
    }

    /** A write that stopped short sets no error number: the disk had no room for the rest, or the
        file met the size limit of the disk or the process. */
    int causeOfShortWrite (const juce::File& file, juce::int64 missingBytes)
    {
        const auto bytesFree = file.getParentDirectory().getBytesFreeOnVolume();
        return bytesFree < std::max<juce::int64> (missingBytes, 1) ? ENOSPC : EFBIG;
    }
}

juce::String describeWriteError (int error, const juce::File& file)
{
    const auto folder = file.getParentDirectory().getFullPathName();
    switch (error)
    {
        case ENOSPC:
        case EDQUOT:
            return "There is no space left on the disk";
        case EFBIG:
            return "The file would be larger than the disk or the system allows";
        case EACCES:
        case EPERM:
            return "There is no permission to write in the folder " + folder;
        case EROFS:
            return "The folder " + folder + " is on a disk that is read-only";
        case ENOENT:
        case ENOTDIR:
            return "The folder " + folder + " does not exist";
        case 0:
            return "The file could not be written";
        default:
            return "The file could not be written (" + juce::String (std::strerror (error)) + ")";
    }
}

bool writeNewFileChecked (const juce::File& file, const std::function<bool (juce::OutputStream&)>& write,
                          juce::String* whyFailed)
{
    juce::int64 bytesWritten = 0;
    {
        errno = 0;
        juce::FileOutputStream out (file);
        if (! out.openedOk())
            return failWithError (whyFailed, errno, file);
        if (! out.setPosition (0) || out.truncate().failed())
            return failWithError (whyFailed, errno, file);

        errno = 0;
        if (! write (out))
            return failWithError (whyFailed, errno != 0 ? errno : causeOfShortWrite (file, 0), file);

        bytesWritten = out.getPosition();
        errno = 0;
        out.flush();
        if (out.getStatus().failed())
            return failWithError (whyFailed, errno != 0 ? errno : causeOfShortWrite (file, 0), file);
    }

    // The stream's flush does not report a short write of its buffer (a full disk, a file-size
    // limit), so the closed file's size is what tells that every byte arrived.
    if (file.getSize() == bytesWritten)
        return true;

    return failWithError (whyFailed, causeOfShortWrite (file, bytesWritten - file.getSize()), file);
}

namespace
{
    bool writeThroughTemporary (const juce::File& target, const std::function<bool (juce::OutputStream&)>& write,
                                juce::String* whyFailed)
    {
        // A folder is never replaced by a file, and a missing folder is not created here.
        if (target == juce::File())
        {
            tell (whyFailed, "No file was named");
            return false;
        }
        if (target.isDirectory())
        {
            tell (whyFailed, "A folder of that name is in the way");
            return false;
        }
        if (const auto folder = target.getParentDirectory(); ! folder.isDirectory())
        {
            if (folder.existsAsFile())
            {
                tell (whyFailed, "A file named " + folder.getFileName() + " stands where the folder should be");
                return false;
            }
            return failWithError (whyFailed, ENOENT, target);
        }

        // The temporary sibling is deleted by its destructor whatever happens.
        juce::TemporaryFile temporary (target, juce::TemporaryFile::useHiddenFile);
        if (! writeNewFileChecked (temporary.getFile(), write, whyFailed))
            return false;

        // One rename replaces the target whole: it is never deleted first, so a failure at any
        // point leaves its old content. Another program may hold it open for a moment.
        int error = 0;
        for (int attempt = 0; attempt < kReplaceAttempts; ++attempt)
        {
            if (target.isDirectory())
            {
                tell (whyFailed, "A folder of that name is in the way");
                return false;
            }
            errno = 0;
            if (temporary.getFile().replaceFileIn (target))
                return true;
            error = errno;
            juce::Thread::sleep (kReplaceRetryMs);
        }
        return failWithError (whyFailed, error, target);
    }
}

bool writeWholeFile (const juce::File& target, const void* data, size_t numBytes, juce::String* whyFailed)
{
    return writeThroughTemporary (target, [&] (juce::OutputStream& out)
    {
        return numBytes == 0 || out.write (data, numBytes);
    }, whyFailed);
}

bool writeWholeFile (const juce::File& target, const juce::String& text, juce::String* whyFailed)
{
    return writeWholeFile (target, text.toRawUTF8(), text.getNumBytesAsUTF8(), whyFailed);
}

bool writeWholeTextFile (const juce::File& target, const juce::String& text, juce::String* whyFailed)
{
    return writeThroughTemporary (target, [&] (juce::OutputStream& out)
    {
        return out.writeText (text, false, false, "\r\n");
    }, whyFailed);
}

bool writeWholeFileWith (const juce::File& target, const std::function<bool (juce::OutputStream&)>& write,
                         juce::String* whyFailed)
{
    return writeThroughTemporary (target, write, whyFailed);
}
