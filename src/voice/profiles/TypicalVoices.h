// The five typical voices a singer can start from before calibrating: published average formants
// of the five vowels and a usual pitch range for each kind of voice.
#pragma once

#include "voice/VoiceProfile.h"

namespace TypicalVoices
{
constexpr int kCount = 5;

/** "Adult male", "Adult female", "Deep male (bass)", "High female (soprano)", "Child" for rows 0..4. */
juce::String name (int row);
/** The row whose name this is, -1 for any other name. */
int rowOfName (const juce::String& name);
/** A default profile with the row's name, vowel formants (one repetition each) and pitch range;
    rows outside 0..4 are clamped. */
VoiceProfile profile (int row);
} // namespace TypicalVoices
