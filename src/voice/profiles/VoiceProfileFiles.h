// Where voice profiles and presets live, and the files of profiles: "VoiceProfile.xml" holds the
// editor's current profile; named profiles are one ".gvc" file per name (older ".xml" copies are
// still read). Both folders sit in Documents / "Glimmerode". Message thread.
#pragma once

#include "voice/VoiceProfile.h"

#include <juce_core/juce_core.h>

/** Documents / "Glimmerode" / "Voice Profiles", created (with its parents) on every call. */
juce::File voiceProfilesFolder();
/** Documents / "Glimmerode" / "Voice Presets", created on every call. */
juce::File voicePresetsFolder();
/** Voice Presets / "VoiceProfile.xml". */
juce::File currentVoiceProfileFile();
/** The named profile's ".gvc" when it exists, else its ".xml" when that exists, else the ".gvc" path. */
juce::File voiceProfileFile (const juce::String& name);
/** The names of the named profiles (each once, in natural order); sub-folders are not looked into. */
juce::StringArray listVoiceProfileNames();
/** The name a save of the current profile proposes: its name trimmed, or "Voice " and the date and
    time ("Voice 2024-05-01 1432") when it has none. */
juce::String proposedVoiceProfileName (const juce::String& currentName, juce::Time now);
/** Deletes the named profile's file; false when there was none or it could not be deleted. */
bool deleteVoiceProfile (const juce::String& name);

/** The profile's element written whole to the file; false when nothing was written. */
bool writeVoiceProfileFile (const juce::File& target, const VoiceProfile& profile);
