// The metronome switch of the header's transport group. It draws only its icon (the editor paints
// the group behind it) and reports clicks through the function objects its owner fills.
#pragma once

#include "editor/HeaderPanelButtons.h"

class MetronomeButton : public HeaderButtonBase
{
public:
    MetronomeButton();
    void mouseEnter (const juce::MouseEvent&) override { repaint(); }
    void mouseExit (const juce::MouseEvent&) override { repaint(); }
    void mouseUp (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;

    bool enabled = false;   // the click track is on
    std::function<void()> onClick;
    std::function<void()> onRightClick;
};
