#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Call-out boxes with a dark glass face, a thin divider-grey outline and a border that grows
    with the UI scale. */
class GlassCallOutLookAndFeel : public juce::LookAndFeel_V4
{
public:
    GlassCallOutLookAndFeel() = default;

    void drawCallOutBoxBackground (juce::CallOutBox&, juce::Graphics&, const juce::Path&, juce::Image&) override;
    int getCallOutBoxBorderSize (const juce::CallOutBox&) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GlassCallOutLookAndFeel)
};
