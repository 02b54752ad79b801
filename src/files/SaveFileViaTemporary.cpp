#include "files/SaveFileViaTemporary.h"

#include "platform/WholeFileWriter.h"

namespace
{
    const char* const kSiblingInfix = ".tmp-";
}

bool saveFileViaTemporary (const juce::File& source, const juce::File& target)
{
    if (target == juce::File() || target.isDirectory())
        return false;

    const auto folder = target.getParentDirectory();
    if (folder.existsAsFile())
        return false;
    if (! folder.isDirectory() && (! folder.createDirectory().wasOk() || ! folder.isDirectory()))
        return false;

    const auto sibling = folder.getChildFile (target.getFileName() + kSiblingInfix + juce::Uuid().toString());
    sibling.deleteFile();

    // Source and target may be the same file: the copy goes to the sibling first either way. The
    // framework's copy does not see a short final write, so the copy is checked byte for byte.
    const bool copied = source.existsAsFile() && writeNewFileChecked (sibling, [&source] (juce::OutputStream& out)
    {
        juce::FileInputStream in (source);
        return in.openedOk() && out.writeFromInputStream (in, -1) == in.getTotalLength();
    });

    // One rename puts the sibling in place: an existing target is replaced whole, never deleted
    // first, so a failure at any point leaves its old content. No retries: the caller reports at once.
    if (copied && sibling.replaceFileIn (target))
        return true;

    sibling.deleteFile();
    return false;
}
