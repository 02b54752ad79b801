// The card of the synth view that holds one built-in instrument page (synthesizer or sampler): it
// can be moved and resized, and its header bar carries the page's title, four slots for controls
// the editor lends it, the SPACE pill that decides where the space bar goes, a pop-out and a close
// button. While the page floats in a window of its own the shell shows a placeholder card with
// "Re-dock". The pages stay owned by the editor. Message thread only.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>

class BuiltInSynthPanel;
class BuiltInSamplerPanel;

/** Width of the SPACE pill: the wider of its two labels plus padding, at least 92 x the UI scale. */
float spacePillSize();
/** What the header keeps free on its right: the SPACE pill and the two buttons. */
float shellHeaderRightWidth();

class BuiltInSynthShell : public juce::Component
{
public:
    enum Page
    {
        synthPage = 0,
        samplerPage = 1
    };

    /** The look the editor gives the buttons it lends to the header. */
    class ShellPillLnF : public juce::LookAndFeel_V4
    {
    public:
        juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
        void drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                                   bool isMouseOverButton, bool isButtonDown) override;
        void drawButtonText (juce::Graphics& g, juce::TextButton& button, bool isMouseOverButton, bool isButtonDown) override;
    };

    static constexpr int numHeaderSlots = 4;

    /** Adds both pages as hidden children; they stay owned by the caller. */
    BuiltInSynthShell (BuiltInSynthPanel& synth, BuiltInSamplerPanel& sampler);
    ~BuiltInSynthShell() override;

    void showSynthPage();
    void showSamplerPage();
    /** True hides the pages still held here and the header slots; false takes both pages back. */
    void setFloating (bool shouldFloat);
    bool isFloating() const noexcept { return floating; }
    /** The panel of the current page. */
    juce::Component& getSelectedPanel() const noexcept;
    /** The current page's name: "Glimmerode Synth" or "Glimmerode Sampler". */
    juce::String pageTitle() const;

    /** The card in shell coordinates, for the shell's current size. */
    juce::Rectangle<float> cardBounds() const noexcept;
    /** The square at the card's bottom-right corner that resizes it. */
    juce::Rectangle<float> resizeGripBounds() const noexcept;
    /** The header bar's controls as the last paint placed them. */
    juce::Rectangle<float> getSpacePillBounds() const noexcept { return spacePillBounds; }
    juce::Rectangle<float> getPopOutBounds() const noexcept { return popOutBounds; }
    juce::Rectangle<float> getCloseBounds() const noexcept { return closeBounds; }
    juce::Rectangle<float> getRedockBounds() const noexcept { return redockBounds; }
    ShellPillLnF& getPillLookAndFeel() noexcept { return pillLookAndFeel; }

    std::function<void()> onPopOut, onClose, onRedock, onSpaceModeChanged;

    /** The current page (synthPage or samplerPage) and whether a page selector chose it. */
    int page = synthPage;
    bool pageChosen = false;

    /** Controls the editor lends the header ("?", parameter selector, "×", "Learn") and the looks
        they had before; empty slots are skipped by the layout. */
    std::array<juce::Component*, numHeaderSlots> lentControls {};
    std::array<juce::LookAndFeel*, numHeaderSlots> savedLooks {};

    void resized() override;
    void paint (juce::Graphics& g) override;
    void mouseMove (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    bool keyPressed (const juce::KeyPress& key) override;

private:
    enum DragMode
    {
        dragNone = 0,
        dragMove = 1,
        dragResize = 2
    };

    void showPages();
    void placeHeaderButtons (juce::Rectangle<float> card);
    void layoutHeaderSlots (juce::Rectangle<float> card);
    void paintDocked (juce::Graphics& g);
    void paintFloating (juce::Graphics& g);

    juce::Rectangle<float> spacePillBounds;
    BuiltInSynthPanel* synthPanel;
    BuiltInSamplerPanel* samplerPanel;
    bool floating = false;
    ShellPillLnF pillLookAndFeel;
    float cardWidth = 0.0f, cardHeight = 0.0f;
    float cardOffsetX = 0.0f, cardOffsetY = 0.0f;
    int dragMode = dragNone;
    juce::Point<float> dragStartMouse, dragStartOffset;
    juce::Rectangle<float> dragStartCard;
    bool gripHovered = false, popOutHovered = false, closeHovered = false;
    juce::Point<float> lastMouse { -100.0f, -100.0f };
    juce::Rectangle<float> popOutBounds, closeBounds, redockBounds;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BuiltInSynthShell)
};
