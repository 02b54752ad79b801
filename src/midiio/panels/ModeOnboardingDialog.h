// The "Output Mode" chooser laid over the whole editor: a new instance asks once whether its notes
// reach the synth as MPE or on one pitch wheel. The dialog only paints, tracks hover and reports the
// choice; the editor decides when to show it and applies the choice. A card is the only way out.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class ModeOnboardingDialog : public juce::Component
{
public:
    /** Called with the chosen mode: 0 MPE, 1 Pitch Wheel. */
    std::function<void (int)> onChoose;

    juce::Rectangle<float> mpeCardBounds, pitchWheelCardBounds;
    bool mpeCardHovered = false, pitchWheelCardHovered = false;

    /** How much the panel is shrunk to fit the editor (1 where the editor holds it as laid out). */
    float panelScale = 1.0f;

    /** From the panel's top to the cards' (times the UI scale), and what a card needs from its top
        to its button's bottom to show every line above the button. */
    static constexpr float kCardsTop = 124.0f, kCardContent = 262.0f;

    void paint (juce::Graphics& g) override;
    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;

private:
    void paintPanel (juce::Graphics& g, juce::Rectangle<float> panel);
    void paintCard (juce::Graphics& g, juce::Rectangle<float> card, bool mpe, bool hovered) const;
    void paintBullet (juce::Graphics& g, float x, float y, float innerWidth, const juce::String& text, juce::Colour dot) const;
};
