// A small square button that paints a vector icon on the glass face: play, pause, a speaker with
// sound waves, a muted speaker, or the cross of a close control. Message thread.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class GlyphButton : public juce::TextButton
{
public:
    enum Glyph { play = 0, pause = 1, speaker = 2, mutedSpeaker = 3, cross = 4 };

    GlyphButton() = default;

    /** Shows another icon; repaints only when it changed. Unknown values draw the muted speaker. */
    void setGlyph (int newGlyph);
    int getGlyph() const noexcept { return glyph; }

    void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

private:
    int glyph = play;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GlyphButton)
};
