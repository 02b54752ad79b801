// The arpeggiator's rotary knobs: a dark disc with an accent arc from the start to the value and a
// glowing thumb. Message thread.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class ArpKnobLookAndFeel : public juce::LookAndFeel_V4
{
public:
    void drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPosProportional,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider) override;
};
