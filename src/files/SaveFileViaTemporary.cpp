#include "files/SaveFileViaTemporary.h"

namespace
{
    constexpr int kReplaceAttempts = 5;
    constexpr int kReplaceRetryMs = 100;
    const char* const kSiblingInfix = ".tmp-";
}

bool saveFileViaTemporary (const juce::File& source, const juce::File& target)
{
    if (target == juce::File() || target.isDirectory() || ! source.existsAsFile())
        return false;

    const auto folder = target.getParentDirectory();
    if (folder.existsAsFile())
        return false;
    if (! folder.isDirectory() && ! folder.createDirectory().wasOk())
        return false;

    const auto sibling = folder.getChildFile (target.getFileName() + kSiblingInfix + juce::Uuid().toString());

    if (! source.copyFileTo (sibling))
    {
        sibling.deleteFile();
        return false;
    }

    for (int attempt = 0; attempt < kReplaceAttempts; ++attempt)
    {
        if (sibling.moveFileTo (target))
            return true;
        juce::Thread::sleep (kReplaceRetryMs);
    }

    sibling.deleteFile();
    return false;
}
