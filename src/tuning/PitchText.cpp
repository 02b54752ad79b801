// The text of a pitch with its cents.
#include "tuning/PitchText.h"

#include "tuning/ScaleDefinition.h"

#include <cmath>

juce::String formatPitchWithCents (int note, double offsetSemitones)
{
    const double p = note + offsetSemitones;
    const int c = static_cast<int> (std::round (p));
    const double cents = (p - c) * 100.0;

    juce::String text = juce::String (rootNoteNames[(size_t) (((c % 12) + 12) % 12)]) + juce::String (c / 12);
    if (std::abs (cents) < 0.5)
        return text;
    return text + (cents > 0.0 ? " +" : " ") + juce::String (static_cast<int> (std::round (cents))) + juce::String::fromUTF8 ("\xc2\xa2");
}
