// The VOWEL card's map of the vowel space: where the voice's jaw and tongue are against the five
// vowel centres, a fading trail of the tracked position, where vowel tune pulled it, the vowel the
// tracker matched and what the JAW and TONGUE routes send. Three toggles along the bottom edge
// ("OUT", "MEAS", "TMPL") switch layers; they are engine settings that voice presets keep.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

class VoiceEngine;

class VoiceVowelMap : public juce::Component,
                      private juce::Timer
{
public:
    static constexpr int kTrailLength = 24;

    VoiceVowelMap();

    /** The engine the map reads and whose three layer flags it flips; null draws nothing live. */
    void setEngine (VoiceEngine* engineToShow) noexcept { engine = engineToShow; }

    /** The matched vowel's name by the engine's index (0 "OO", 1 "OH", 2 "AH", 3 "EH", 4 "EE";
        above 4 counts as 4, below 0 gives an empty name). */
    static juce::String matchedVowelName (int index);

    /** Toggle i (0 OUT, 1 MEAS, 2 TMPL) as last painted; empty before the first paint. */
    juce::Rectangle<int> getToggleArea (int i) const { return toggleAreas[(size_t) juce::jlimit (0, 2, i)]; }

    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;

private:
    void timerCallback() override;

    VoiceEngine* engine = nullptr;
    std::array<juce::Rectangle<int>, 3> toggleAreas;
    std::array<juce::Point<float>, kTrailLength> trail;
    int trailCount = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VoiceVowelMap)
};
