#include "platform/WholeFileWriter.h"

#include <functional>

namespace
{
    bool writeThroughTemporary (const juce::File& target, const std::function<bool (juce::FileOutputStream&)>& write)
    {
        if (target == juce::File() || target.isDirectory())
            return false;

        // The temporary sibling is deleted by its destructor whatever happens.
        juce::TemporaryFile temporary (target, juce::TemporaryFile::useHiddenFile);
        {
            juce::FileOutputStream out (temporary.getFile());
            if (! out.openedOk() || ! write (out))
                return false;

            out.flush();
            if (out.getStatus().failed())
                return false;
        }

        // The framework retries the move 5 times, 100 ms apart.
        return temporary.overwriteTargetFileWithTemporary();
    }
}

bool writeWholeFile (const juce::File& target, const void* data, size_t numBytes)
{
    return writeThroughTemporary (target, [&] (juce::FileOutputStream& out)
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
    return writeThroughTemporary (target, [&] (juce::FileOutputStream& out)
    {
        return out.writeText (text, false, false, "\r\n");
    });
}
