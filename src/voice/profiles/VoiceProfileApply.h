// A voice profile turned into tracker and engine settings: formant search ranges, the map by which
// the tracker expects F2 from brightness, the vowel anchors, the vowel-shape templates, the pitch
// range and, when the profile carries them, the gates, loudness range and input gain. Message
// thread; every value reaches the analysis and audio threads as one atomic store.
#pragma once

#include "voice/InputRecorder.h"
#include "voice/VoiceEngine.h"
#include "voice/VoiceProfile.h"

/** ln (x / low) / ln (max (high / low, 1.01)), clamped to 0..1. */
float logPosition (float x, float low, float high) noexcept;

/** The formant span the tracker searches for a profile: its vowels' own F1 and F2 with 12 % to
    spare, or the population's span while a vowel is missing. */
struct FormantSpan
{
    float f1Low, f1High, f2Low, f2High;
};
FormantSpan formantSpanOf (const VoiceProfile& profile) noexcept;

/** Writes the profile into the recorder, its tracker and the engine; changes nothing in the profile. */
void applyProfileToVoice (const VoiceProfile& profile, InputRecorder& recorder, VoiceEngine& engine);
