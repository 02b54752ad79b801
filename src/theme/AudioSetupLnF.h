#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace VoiceStyle
{
/** The buttons, tick boxes, combo boxes, pop-up menus and labels of the audio settings dialog in
    the glass look. Font sizes are chosen so that the rendered height, after the UI scale, stays
    within the clamped range times the scale. */
class AudioSetupLnF : public juce::LookAndFeel_V4
{
public:
    /** The dark colours of the dialog and the palette's accent at the moment of creation. */
    AudioSetupLnF();
    /** One instance for the process, created on first use and kept until exit. */
    static AudioSetupLnF& shared();

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
    void drawTickBox (juce::Graphics&, juce::Component&, float x, float y, float w, float h,
                      bool ticked, bool isEnabled, bool shouldDrawButtonAsHighlighted,
                      bool shouldDrawButtonAsDown) override;

    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;

    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown,
                       int buttonX, int buttonY, int buttonW, int buttonH, juce::ComboBox&) override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;

    juce::Font getLabelFont (juce::Label&) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioSetupLnF)
};
} // namespace VoiceStyle
