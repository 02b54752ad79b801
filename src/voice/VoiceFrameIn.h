// One analysed voice frame placed in time (beats), as the take and file printers hand frames to
// the roll and to the route functions; and the renote settings the take printer copies from the
// voice engine into the roll.
#pragma once

#include "voice/PitchTracker.h"

struct VoiceFrameIn
{
    double beat = 0.0;
    float pitch = 0.0f;        // fractional MIDI note, 0 unvoiced
    float confidence = 0.0f;
    float level = 0.0f;        // RMS
    float peak = 0.0f;         // what the voice gates compare
    float brightness = 0.0f;
    float jaw = -1.0f;
    float tongue = -1.0f;
    float growl = 0.0f;
    float resonance = -1.0f;
    float punch = 0.0f;
    float clip = 0.0f;
    float noise = 0.0f;

    static VoiceFrameIn fromFrame (const PitchTracker::Frame& f, double beat) noexcept
    {
        return { beat, f.pitch, f.confidence, f.level, f.peak, f.brightness, f.jaw, f.tongue,
                 f.growl, f.formantClarity, f.punch, f.clip, f.noise };
    }
};

struct TakeRenoteSettings
{
    bool enabled = false;
    float renoteCents = 60.0f;      // threshold of a split
    double renoteStepBeats = 0.0;   // grid of the splits in beats, 0 none
    bool noteSnapKey = false;
    bool renoteLegato = false;
};
