// Note names as the roll shows and reads them: "C5" for 60, a typed name back to a pitch, and the
// just-intonation name of an interval. Included by the panels, prompts and painters that show or
// read a pitch as text.
#pragma once

#include "tuning/PitchText.h"

#include <juce_core/juce_core.h>

/** The pitch of a typed note name ("C5" is 60, "Db4" 49, "A4 +12.5" 57.125; "G10" 127), or -1. */
double parseNoteName (const juce::String& text);

/** The name of the just-intonation ratio nearest to an interval folded into one octave; empty
    when the nearest lies more than 15 cents away. */
juce::String justIntonationRatioName (double cents);

/** The Set Pitch panel's caption over its reference frequency: the A that frequency tunes, named as
    the roll names it ("REFERENCE PITCH (A5)" for note 69). */
juce::String referencePitchCaption();
