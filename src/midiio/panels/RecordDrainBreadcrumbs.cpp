// The record drain's breadcrumb file.
#include "midiio/panels/RecordDrainBreadcrumbs.h"

#include "platform/PlatformFolders.h"
#include "settings/UserSettings.h"

namespace
{
constexpr int kRotateAttempts = 5, kRotateRetryMs = 100;
} // namespace

void RecordDrainBreadcrumbs::appendTo (const juce::File& file, const juce::String& text)
{
    if (file == juce::File())
        return;

    // A full file starts again through a sibling moved over it, so that a reader never sees it half written.
    if (file.getSize() > kRotateBytes)
    {
        const auto fresh = file.getSiblingFile (file.getFileName() + ".tmp");
        if (fresh.replaceWithText ("(rotated)\r\n", false, false, nullptr))
            for (int attempt = 0; attempt < kRotateAttempts && ! fresh.moveFileTo (file); ++attempt)
                juce::Thread::sleep (kRotateRetryMs);
    }

    file.appendText (juce::Time::getCurrentTime().formatted ("%H:%M:%S ") + text + "\n", false, false, "\r\n");
}

void appendRecordDrainBreadcrumb (const juce::String& text)
{
    if (! UserSettings::instance().getRecordRawAndSimplified())
        return;

    const auto folder = PlatformFolders::createProductFolder();
    if (folder != juce::File())
        RecordDrainBreadcrumbs::appendTo (folder.getChildFile (RecordDrainBreadcrumbs::kFileName), text);
}
