/*
 * Text is passed as raw UTF-8 bytes to the byte writer, which reports success only once the target
 * has been replaced.
 */
#include "hosting/HostingFiles.h"

bool replaceFileContent (const juce::File& target, const void* data, size_t numBytes)
{
    if (target == juce::File())
        return false;

    juce::TemporaryFile temporary (target, juce::TemporaryFile::useHiddenFile);
    {
        juce::FileOutputStream out (temporary.getFile());
        if (! out.openedOk())
            return false;
        if (numBytes > 0 && ! out.write (data, numBytes))
            return false;
        // Writes are buffered, so a full disk may show only here. The scope then closes the
        // stream, because Windows cannot move an open file.
        out.flush();
        if (out.getStatus().failed())
            return false;
    }
    return temporary.overwriteTargetFileWithTemporary();
}

bool replaceFileText (const juce::File& target, const juce::String& text)
{
    return replaceFileContent (target, text.toRawUTF8(), text.getNumBytesAsUTF8());
}
