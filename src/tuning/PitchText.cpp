// Note names and the text of a pitch with its cents.
#include "tuning/PitchText.h"

#include "tuning/ScaleDefinition.h"

#include <cmath>

juce::String noteNameForPitch (int note)
{
    constexpr int kSemitonesPerOctave = 12;
    const int pitchClass = ((note % kSemitonesPerOctave) + kSemitonesPerOctave) % kSemitonesPerOctave;
    // Rounded down, so a pitch below note 0 keeps its own octave instead of sharing octave 0.
    const int octave = (note - pitchClass) / kSemitonesPerOctave;
    return juce::String (rootNoteNames[(size_t) pitchClass]) + juce::String (octave);
}

juce::String formatPitchWithCents (int note, double offsetSemitones)
{
    const double p = note + offsetSemitones;
    const int c = static_cast<int> (std::round (p));
    const double cents = (p - c) * 100.0;

    juce::String text = noteNameForPitch (c);
    if (std::abs (cents) < 0.5)
        return text;
    return text + (cents > 0.0 ? " +" : " ") + juce::String (static_cast<int> (std::round (cents))) + juce::String::fromUTF8 ("\xc2\xa2");
}
