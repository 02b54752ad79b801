/*
 * Builds the plug-in folder list anew on each call, so a changed setting shows in the next list
 * and a caller may alter its copy freely.
 */
#include "hosting/ScanPaths.h"

#include "settings/UserSettings.h"

juce::Array<juce::File> defaultVst3Folders()
{
    return { juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".vst3"),
             juce::File ("/usr/lib/vst3"),
             juce::File ("/usr/local/lib/vst3") };
}

juce::Array<juce::File> pluginScanPaths (const UserSettings& settings)
{
    auto folders = defaultVst3Folders();
    folders.addArray (settings.customScanPaths);
    return folders;
}
