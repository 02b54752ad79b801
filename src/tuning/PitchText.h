// Note names as the product shows them everywhere (the roll's key column, the voice panel, the
// keyboard and trigger dialogs, captions and notices), so that one pitch never reads two ways, and
// the text of a pitch that lies between the notes: its nearest note and the cents off it.
#pragma once

#include <juce_core/juce_core.h>

/** The sharp name of the note followed by its octave, the note divided by 12 and rounded down: 60
    gives "C5", 57 "A4", 0 "C0", 127 "G10", -1 "B-1". The typed-name reader reads these back. */
juce::String noteNameForPitch (int note);

/** The note nearest to note + offsetSemitones ("C5" for 60), then, when it lies half a cent or more
    off that note, a space, the signed cents rounded to a whole number and the cent sign ("C5 +12¢",
    "C5 -40¢"). */
juce::String formatPitchWithCents (int note, double offsetSemitones);
