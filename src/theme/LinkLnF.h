#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace VoiceStyle
{
/** A toggle button drawn only as the chain-link icon: green when on, a translucent slate when
    off, brighter under the mouse. No text is drawn. */
class LinkLnF : public juce::LookAndFeel_V4
{
public:
    LinkLnF() = default;

    void drawToggleButton (juce::Graphics&, juce::ToggleButton&,
                           bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LinkLnF)
};
} // namespace VoiceStyle
