// The three sections of the guided voice setup, in the order the setup walks them.
#pragma once

#include <juce_core/juce_core.h>

struct CalibrationSection
{
    static constexpr int kNumSections = 3;
    static constexpr int kMaxSteps = 6;

    enum Index { volume = 0, pitch, vowels };

    juce::String title;
    juce::String description;
    int steps = 0;
};

/** The section's row; an index below 0 gives VOLUME, above 2 VOWELS. */
const CalibrationSection& calibrationSectionText (int section);
