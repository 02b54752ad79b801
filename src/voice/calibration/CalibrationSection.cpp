// The guided setup's section table.
#include "voice/calibration/CalibrationSection.h"

// Looks up the fixed title, description and step count of a setup section. The table is built on
// the first call, its rows must follow the order of CalibrationSection::Index, and callers get a
// reference into it, not a copy.
const CalibrationSection& calibrationSectionText (int section)
{
    static const CalibrationSection sections[CalibrationSection::kNumSections] = {
        { "VOLUME", "Your room, your quietest real note and your loudest. Sets both gates and the Loudness Range.", 3 },
        { "PITCH", "Two short recordings: your lowest note, then your highest. Sets the range the tracker trusts.", 2 },
        { "VOWELS", "One pass through all five vowels, low then high. Sets your own F1/F2 span so the vowel map is yours "
                    "rather than a population average.", 1 },
    };
    return sections[juce::jlimit (0, CalibrationSection::kNumSections - 1, section)];
}
