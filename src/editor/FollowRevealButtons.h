// The Follow and Reveal pair: the left and right halves of one bevelled shape, placed side by side
// in the header. Message thread.
#pragma once

#include "editor/HeaderPanelButtons.h"

class FollowButton : public HeaderButtonBase
{
public:
    FollowButton();
    void mouseEnter (const juce::MouseEvent&) override { repaint(); }
    void mouseExit (const juce::MouseEvent&) override { repaint(); }
    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override { repaint(); }
    void paint (juce::Graphics& g) override;

    int followMode = 0;   // 0 off, 1 to 3 the roll's follow modes
    std::function<void()> onClick;
};

class RevealButton : public HeaderButtonBase
{
public:
    RevealButton();
    void mouseEnter (const juce::MouseEvent&) override { repaint(); }
    void mouseExit (const juce::MouseEvent&) override { repaint(); }
    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override { repaint(); }
    void paint (juce::Graphics& g) override;

    bool revealOn = false;
    std::function<void()> onClick;
};
