// The setup card of one synth: numbered steps, built from the synth's setup note, on a dimmed
// layer over its opener's whole area. Notes that rule MPE out give the two Pitch Wheel steps. The
// opener installs onClose (which removes and deletes the card); the card never deletes itself.
// Also a general step card with a title and steps of its own. Message thread.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class MpeGuideDialog : public juce::Component
{
public:
    MpeGuideDialog (const juce::String& synth, const juce::String& setupNote);

    /** The step texts of a note, in order. */
    static juce::StringArray stepsForNote (const juce::String& setupNote);

    void paint (juce::Graphics& g) override;
    void mouseMove (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;
    void mouseDown (const juce::MouseEvent& event) override;
    /** Escape or Return without Shift, Ctrl or Alt close the card. */
    bool keyPressed (const juce::KeyPress& key) override;

    std::function<void()> onClose;
    juce::String synthName;
    bool pitchWheelGuide = false;
    juce::StringArray steps;
    juce::Rectangle<float> cardBounds, closeBounds, okBounds;   // as last painted
    bool closeHovered = false, okHovered = false;

private:
    void close();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MpeGuideDialog)
};
