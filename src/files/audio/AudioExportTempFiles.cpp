/*
 * Names each new render file and prunes old ones from the same folder on the way. The folder
 * lookup creates the directory on demand, so a caller gets a path to write to without preparing
 * it.
 */
#include "files/audio/AudioExportTempFiles.h"

#include "platform/PlatformFolders.h"

namespace
{
    constexpr int kRandomDigits = 8;
}

juce::File getAudioExportTempFolder()
{
    const auto folder = PlatformFolders::get (PlatformFolders::Kind::temp).getChildFile (AudioExportTempFiles::kFolderName);
    if (! folder.isDirectory())
        folder.createDirectory();
    return folder;
}

juce::File makeAudioExportTempFile (const juce::String& extension)
{
    const auto now = juce::Time::getCurrentTime();
    const auto folder = getAudioExportTempFolder();

    // The name pattern limits the clean-up to renders. A file that cannot be deleted stays, and a
    // later call tries again.
    for (const auto& old : folder.findChildFiles (juce::File::findFiles, false, AudioExportTempFiles::kRenderPattern))
    {
        // A file whose time cannot be read reports 0 and so counts as old.
        if (now.toMilliseconds() - old.getLastModificationTime().toMilliseconds() > AudioExportTempFiles::kMaxAgeMs)
            old.deleteFile();
    }

    // The random digits keep apart two names made within the same second.
    return folder.getChildFile ("Glimmerode_render_" + now.formatted ("%Y%m%d_%H%M%S") + "_"
                                + juce::Uuid().toString().substring (0, kRandomDigits) + "." + extension);
}
