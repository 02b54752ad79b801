// The voice settings window's own look: dark, flat widgets with thin outlines, the theme accent
// on what is active, small semi-bold type, and a tooltip that styles its lines by kind. Buttons
// marked with the component property "vsTab" are drawn as tabs ("vsTabOn": the selected one);
// "vsGlyph" gives a button's single icon character a larger font. Message thread.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** How a tooltip line is styled. */
enum class TooltipLineKind
{
    body = 0,       // plain white text
    labelled = 1,   // "Label: text" with a dimmed label
    tip = 2,        // "TIP: ..." in yellow under a rule
    keyed = 3       // "KEY - text" with the key in the accent
};

/** The kind of one tooltip line (see TooltipLineKind). */
TooltipLineKind classifyTooltipLine (const juce::String& line);

class VoiceLnF : public juce::LookAndFeel_V4
{
public:
    static constexpr int kTooltipDelayMs = 500;

    VoiceLnF();

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
    void drawTickBox (juce::Graphics&, juce::Component&, float x, float y, float w, float h, bool ticked,
                      bool isEnabled, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    void fillTextEditorBackground (juce::Graphics&, int width, int height, juce::TextEditor&) override;
    void drawTextEditorOutline (juce::Graphics&, int width, int height, juce::TextEditor&) override;

    juce::Font getPopupMenuFont() override;

    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY,
                       int buttonW, int buttonH, juce::ComboBox&) override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;

    juce::Font getLabelFont (juce::Label&) override;

    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos, float minSliderPos,
                           float maxSliderPos, juce::Slider::SliderStyle, juce::Slider&) override;
    juce::Label* createSliderTextBox (juce::Slider&) override;

    juce::Rectangle<int> getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos,
                                           juce::Rectangle<int> parentArea) override;
    void drawTooltip (juce::Graphics&, const juce::String& text, int width, int height) override;

    /** One tooltip line as styled text (the line untrimmed). */
    juce::AttributedString makeTooltipLine (const juce::String& line, TooltipLineKind kind) const;

    /** The panel's UI scale; only the tooltip's metrics follow it. */
    float tooltipScale = 1.0f;

private:
    int scaledTip (float n) const;
    int tooltipLineHeight (const juce::String& line, TooltipLineKind kind, int textWidth) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VoiceLnF)
};
