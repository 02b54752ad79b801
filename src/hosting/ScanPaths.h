// The folders both plug-in scans look in: the standard VST3 folders of the system, then the
// folders the user added (kept in the settings, edited by the scan-paths menu).
#pragma once

#include <juce_core/juce_core.h>

class UserSettings;

/** The standard VST3 folders of Linux, in this order: the user's ~/.vst3, /usr/lib/vst3 and
    /usr/local/lib/vst3. Fixed paths; missing ones stay listed (the scans skip them). */
juce::Array<juce::File> defaultVst3Folders();

/** defaultVst3Folders, then a copy of every custom scan path in stored order. Nothing is removed:
    duplicates and missing folders stay. The record has no lock: call on the message thread and
    hand the list to the scan threads. */
juce::Array<juce::File> pluginScanPaths (const UserSettings& settings);
