// Which keys and elements of the plug-in state document belong to the notes side and to the sound
// side of a sketch. Names are compared exactly, case-sensitive.
#include "processor/StateSections.h"

namespace
{
    const char* const kNotesAttributes[] = {
        "loopStartBar", "loopEndBeat", "loopEndManual", "loopMarkerGhosted", "loopWrapStart", "loopCount",
        "triggerNote", "triggerEnabled", "triggerLoopWhileHeld", "triggerPolyMode", "triggerModRouteCount",
        "grooveOn", "grooveSwing", "grooveAmount", "grooveTighten", "grooveAccent", "grooveDiv",
    };
    // Compared with the start of the key, so "triggerModRoute3" belongs to the notes side without
    // an entry in the table.
    const char* const kNotesAttributePrefix = "triggerModRoute";

    const char* const kSoundAttributes[] = {
        "useBuiltInSynth", "useSamplerMode", "mpePitchBendRange", "midiOutputMode", "monoBendRange",
        "outputEnabled", "midiOutputEnabled", "internalAudioEnabled", "mpeManagerBendRange", "mpeWheelEnabled",
    };
    // Lower case matters: a key starting with "Bis" does not match.
    const char* const kSoundAttributePrefix = "bis";

    const char* const kNotesElements[] = { "Notes", "CCLanes", "TriggerCues" };
    const char* const kSoundElements[] = { "HostedPlugin", "FxChain", "ParamMappings", "BisModRoutes" };

    // N is deduced from the array, so a table can grow without a separate count, but it must be
    // passed as an array and not as a pointer.
    template <size_t N>
    bool isOneOf (const juce::String& name, const char* const (&names)[N])
    {
        for (const auto* n : names)
            if (name == n)
                return true;
        return false;
    }
}

namespace StateSections
{
    // The tables and prefixes of the two sides do not overlap, so no key is on both. A key can be
    // on neither, and then both functions return false.
    bool isNotesAttribute (const juce::String& key)
    {
        return isOneOf (key, kNotesAttributes) || key.startsWith (kNotesAttributePrefix);
    }

    bool isSoundAttribute (const juce::String& key)
    {
        return isOneOf (key, kSoundAttributes) || key.startsWith (kSoundAttributePrefix);
    }

    // Elements have no prefix rule: a tag outside both tables, such as "SavedDesigns", belongs to
    // neither side.
    bool isNotesElement (const juce::String& tag) { return isOneOf (tag, kNotesElements); }
    bool isSoundElement (const juce::String& tag) { return isOneOf (tag, kSoundElements); }
}
