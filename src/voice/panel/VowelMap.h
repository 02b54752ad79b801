// The VOWEL card's map of the vowel space: where the voice's jaw and tongue are against the five
// vowel centres. The panel places it in the card; the live drawing joins it with the cards' views.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class VoiceVowelMap : public juce::Component
{
public:
    VoiceVowelMap() { setInterceptsMouseClicks (false, false); }

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VoiceVowelMap)
};
