// The look of the floating dialogs' horizontal sliders: a hairline track, an accent fill up to the
// thumb and a small lit bar as the thumb. Other slider styles keep the framework's drawing.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class PitchPointSliderLookAndFeel : public juce::LookAndFeel_V4
{
public:
    PitchPointSliderLookAndFeel() = default;

    void drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos, float minSliderPos,
                           float maxSliderPos, juce::Slider::SliderStyle style, juce::Slider& slider) override;
};
