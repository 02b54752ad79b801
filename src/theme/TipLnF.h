#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace VoiceStyle
{
/** One line of a tooltip, styled by its kind: a "TIP:" line shows only its text after the colon,
    in yellow; a labelled line ("Shift+Drag: Set length", colon within the first 14 characters)
    shows its label in grey and the rest in light grey; any other line is a white headline. */
juce::AttributedString styleTooltipLine (const juce::String& line);

/** The width in which a tooltip of that width lays out its lines. */
int tooltipTextWidth (int tooltipWidth);

/** Tooltips made of headlines, labelled lines and "TIP:" lines, sized to their text between a
    minimum and a maximum width that grow with the UI scale, and kept inside the parent area. */
class TipLnF : public juce::LookAndFeel_V4
{
public:
    TipLnF() = default;

    juce::Rectangle<int> getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos,
                                           juce::Rectangle<int> parentArea) override;
    void drawTooltip (juce::Graphics&, const juce::String& text, int width, int height) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TipLnF)
};
} // namespace VoiceStyle
