#include "files/SaveFileViaTemporary.h"

#include "platform/RegularFileReader.h"
#include "platform/WholeFileWriter.h"

#include <cerrno>

namespace
{
    const char* const kSiblingInfix = ".tmp-";
}

bool saveFileViaTemporary (const juce::File& source, const juce::File& target, juce::String* whyFailed)
{
    const auto fail = [whyFailed] (const juce::String& why)
    {
        if (whyFailed != nullptr)
            *whyFailed = why;
        return false;
    };

    if (target == juce::File())
        return fail ("No file was named");
    if (target.isDirectory())
        return fail ("A folder of that name is in the way");

    const auto folder = target.getParentDirectory();
    if (folder.existsAsFile())
        return fail ("A file named " + folder.getFileName() + " stands where the folder should be");
    if (! folder.isDirectory())
    {
        if (const auto created = folder.createDirectory(); created.failed() || ! folder.isDirectory())
            return fail ("The folder " + folder.getFullPathName() + " could not be made (" + created.getErrorMessage() + ")");
    }

    const auto sibling = folder.getChildFile (target.getFileName() + kSiblingInfix + juce::Uuid().toString());
    sibling.deleteFile();

    // Source and target may be the same file: the copy goes to the sibling first either way. The
    // framework's copy does not see a short final write, so the copy is checked byte for byte.
    juce::String why;
    const bool copied = source.existsAsFile() && writeNewFileChecked (sibling, [&source] (juce::OutputStream& out)
    {
        juce::String unread;
        const auto in = RegularFileReader::open (source, unread);
        return in != nullptr && out.writeFromInputStream (*in, -1) == in->getTotalLength();
    }, &why);

    // One rename puts the sibling in place: an existing target is replaced whole, never deleted
    // first, so a failure at any point leaves its old content. No retries: the caller reports at once.
    errno = 0;
    if (copied && sibling.replaceFileIn (target))
        return true;
    if (copied)
        why = describeWriteError (errno, target);
    else if (! source.existsAsFile())
        why = "The finished file to copy is gone";

    sibling.deleteFile();
    return fail (why);
}
