// The rotary control of the voice settings: a compact dial with a value arc in the theme accent,
// a needle, and one line of text under the dial that shows the caption at rest and the value
// while the pointer is over it or drags it. All value state is the slider's. Message thread.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class VoiceKnob : public juce::Slider
{
public:
    /** Pixels of vertical drag for the whole range. */
    static constexpr int kDragPixelsForRange = 180;

    explicit VoiceKnob (const juce::String& caption);

    const juce::String& getCaption() const noexcept { return caption; }

    void paint (juce::Graphics&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;

private:
    juce::String caption;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VoiceKnob)
};
