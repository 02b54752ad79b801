// One drum pad of the TRIG page: the sound it is taught to recognise and the note it plays. The
// voice settings hold their pads by value (at most kMaxPads); the engine gets its own copy.
// Message thread only. The teaching record (take features, take audio, templates) joins this
// record when pad teaching arrives.
#pragma once

#include <juce_core/juce_core.h>

/** The sound class of a pad. */
enum class TriggerPadType
{
    automatic = 0,
    kick,
    snare,
    hiHat,
    click,
    reject
};

struct TriggerPad
{
    static constexpr int kMaxPads = 8;
    static constexpr int kMaxTakes = 12;
    static constexpr int kDefaultNote = 36;
    static constexpr float kUntaughtSimilarity = 1.0f;
    static constexpr float kDefaultGuardMs = 30.0f;

    juce::String name;
    int note = kDefaultNote;
    bool vel = true;                              // velocity follows the hit's level
    int takeCount = 0;                            // taught takes, 0..kMaxTakes
    int tmplN = 0;                                // takes averaged into the template; above 0 = taught
    juce::File sample;                            // one-shot sample the pad plays, none when empty
    float simLo = kUntaughtSimilarity;
    float guardMs = kDefaultGuardMs;              // retrigger guard
    int type = (int) TriggerPadType::automatic;
    bool cutSelf = false;

    bool isTaught() const noexcept { return tmplN > 0; }
};

/** "Kick", "Snare", "Hi-hat", "Click" or "Reject" for types 1..5, "Auto" for anything else. */
const char* triggerPadTypeName (int type) noexcept;
