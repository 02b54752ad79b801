// The text of a pitch with its cents: the nearest note's name, then the cents from it when they
// round to at least half a cent.
#include "tuning/PitchText.h"

#include <gtest/gtest.h>

TEST (PitchText, TheNearestNoteIsNamedAndItsCentsFollowWhenTheyShow)
{
    struct Case
    {
        int note;
        double offset;
        const char* text;
    };

    const std::vector<Case> cases {
        { 60, 0.0, "C5" },
        { 60, 0.004, "C5" },
        { 60, 0.12, "C5 +12\xc2\xa2" },
        { 60, -0.4, "C5 -40\xc2\xa2" },
        { 60, 0.6, "C#5 -40\xc2\xa2" },     // nearer to C# than to C
        { 0, -0.3, "C0 -30\xc2\xa2" },
        { 127, 0.2, "G10 +20\xc2\xa2" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (formatPitchWithCents (c.note, c.offset), juce::String::fromUTF8 (c.text)) << c.note << " " << c.offset;
}
