// Voice profile files: the folders, the names and writing a profile.
#include "voice/profiles/VoiceProfileFiles.h"

#include "platform/PlatformFolders.h"
#include "platform/WholeFileWriter.h"

namespace
{
juce::File productDocumentsFolder()
{
    return PlatformFolders::get (PlatformFolders::Kind::documents).getChildFile (PlatformFolders::kProductFolderName);
}

juce::File createdFolder (const char* name)
{
    const auto folder = productDocumentsFolder().getChildFile (name);
    folder.createDirectory();
    return folder;
}
} // namespace

juce::File voiceProfilesFolder() { return createdFolder ("Voice Profiles"); }
juce::File voicePresetsFolder() { return createdFolder ("Voice Presets"); }
juce::File currentVoiceProfileFile() { return voicePresetsFolder().getChildFile ("VoiceProfile.xml"); }

juce::File voiceProfileFile (const juce::String& name)
{
    // The name may come from a file ("VoiceProfile.xml" names the profile to reload): path
    // separators in it must not lead outside the profiles folder. Saved names are legal already.
    const auto folder = voiceProfilesFolder();
    const auto legal = juce::File::createLegalFileName (name);
    const auto current = folder.getChildFile (legal + ".gvc");
    if (current.existsAsFile())
        return current;
    const auto older = folder.getChildFile (legal + ".xml");
    return older.existsAsFile() ? older : current;
}

juce::String proposedVoiceProfileName (const juce::String& currentName, juce::Time now)
{
    const auto name = currentName.trim();
    return name.isNotEmpty() ? name : "Voice " + now.formatted ("%Y-%m-%d %H%M");
}

juce::StringArray listVoiceProfileNames()
{
    juce::StringArray names;
    const auto folder = voiceProfilesFolder();
    for (const char* pattern : { "*.gvc", "*.xml" })
        for (const auto& file : folder.findChildFiles (juce::File::findFiles, false, pattern))
            names.addIfNotAlreadyThere (file.getFileNameWithoutExtension());
    names.sortNatural();
    return names;
}

bool deleteVoiceProfile (const juce::String& name)
{
    const auto file = voiceProfileFile (name);
    return file.existsAsFile() && file.deleteFile();
}

bool writeVoiceProfileFile (const juce::File& target, const VoiceProfile& profile)
{
    return writeWholeFile (target, profile.toXml()->toString());
}
