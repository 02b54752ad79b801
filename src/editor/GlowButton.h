// The text button of the floating dialogs: a dark glass face that lights up in its glow colour.
// It reports clicks only through onClick; the owner keeps it lit. Message thread.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class GlowButton : public juce::Component
{
public:
    GlowButton();

    void setText (const juce::String& newText);
    const juce::String& getText() const noexcept { return text; }
    void setGlowColour (juce::Colour colour);
    juce::Colour getGlowColour() const noexcept { return glowColour; }
    void setLit (bool shouldBeLit);
    bool isLit() const noexcept { return lit; }
    /** An integer the owning dialog keeps with the button (a mode, an index). */
    void setTag (int newTag);
    int getTag() const noexcept { return tag; }

    /** Runs on a release inside the button while it and its parent are enabled. */
    std::function<void()> onClick;

    void paint (juce::Graphics& g) override;
    void mouseEnter (const juce::MouseEvent&) override { repaint(); }
    void mouseExit (const juce::MouseEvent&) override { repaint(); }
    void mouseDown (const juce::MouseEvent&) override { repaint(); }
    void mouseUp (const juce::MouseEvent& event) override;

private:
    juce::String text;
    bool lit = false;
    juce::Colour glowColour { 0xFF22C55E };
    int tag = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GlowButton)
};
