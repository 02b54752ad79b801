// The record drain's breadcrumb file.
#include "midiio/panels/RecordDrainBreadcrumbs.h"

#include "platform/PlatformFolders.h"
#include "settings/UserSettings.h"

void RecordDrainBreadcrumbs::appendTo (const juce::File& file, const juce::String& text)
{
    if (file == juce::File())
        return;

    if (file.getSize() > kRotateBytes)
        file.replaceWithText ("(rotated)\n");

    file.appendText (juce::Time::getCurrentTime().formatted ("%H:%M:%S ") + text + "\n", false, false, "\n");
}

void appendRecordDrainBreadcrumb (const juce::String& text)
{
    if (! UserSettings::instance().getRecordRawAndSimplified())
        return;

    const auto folder = PlatformFolders::createProductFolder();
    if (folder != juce::File())
        RecordDrainBreadcrumbs::appendTo (folder.getChildFile (RecordDrainBreadcrumbs::kFileName), text);
}
