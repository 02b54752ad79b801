// The text of a pitch that lies between the notes: its nearest note and the cents off it.
#pragma once

#include <juce_core/juce_core.h>

/** The note nearest to note + offsetSemitones ("C5" for 60), then, when it lies half a cent or more
    off that note, a space, the signed cents rounded to a whole number and the cent sign ("C5 +12¢",
    "C5 -40¢"). */
juce::String formatPitchWithCents (int note, double offsetSemitones);
