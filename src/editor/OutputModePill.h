// The editor header's output-mode pill. Message thread only.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

/** The header badge of the MIDI output mode and its bend ranges ("PW: 12st", "MPE: 48st",
    "PW: 2st   MPE: 48st"); a click opens the MIDI settings. */
class OutputModePill : public juce::Component
{
public:
    OutputModePill();

    /** The text pieces and their alpha factors (of the base alpha) for the current values. */
    struct Segment
    {
        juce::String text;
        float alphaFactor;
    };
    std::vector<Segment> getSegments() const;
    /** The whole text, as the layout measures it. */
    juce::String getText() const;
    /** The pill's colour: green in Pitch Wheel mode, the theme accent in MPE mode. */
    juce::Colour getModeColour() const;
    /** The font the text is drawn (and measured) in. */
    static juce::Font getTextFont();
    /** The text's width plus the pill's padding, as the layout sizes it. */
    int getPreferredWidth() const;

    void paint (juce::Graphics& g) override;
    void mouseEnter (const juce::MouseEvent&) override { repaint(); }
    void mouseExit (const juce::MouseEvent&) override { repaint(); }
    void mouseDown (const juce::MouseEvent&) override;

    bool isPitchWheel = false;
    int bendRange = 48;
    int managerBendRange = 2;
    std::function<void()> onClick;
};
