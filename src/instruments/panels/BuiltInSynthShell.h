// The instrument shell of the synth view: the built-in synthesizer's and sampler's pages, one shown
// at a time. While the shell floats in a window of its own it shows neither page (the window holds
// the selected one). Message thread.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class BuiltInSynthPanel;
class BuiltInSamplerPanel;

class BuiltInSynthShell : public juce::Component
{
public:
    enum Page
    {
        synthPage = 0,
        samplerPage = 1
    };

    /** The pages stay owned by the caller; the shell shows them. */
    BuiltInSynthShell (BuiltInSynthPanel& synth, BuiltInSamplerPanel& sampler);

    void showSynthPage();
    void showSamplerPage();
    /** True hides both pages while the shell floats; false takes them back and shows the selected one. */
    void setFloating (bool shouldFloat);
    bool isFloating() const noexcept { return floating; }
    /** The page that the shell shows (or that floats). */
    juce::Component& getSelectedPanel() const noexcept;

    void resized() override;
    void paint (juce::Graphics& g) override;

    bool builtInPageShowing = false;
    int selectedPage = synthPage;

    std::function<void()> onFloat;
    std::function<void()> onSpaceModeChanged;
    std::function<void()> onRedock;
    std::function<void()> onBackToHostedPage;

private:
    void showSelected();

    BuiltInSynthPanel& synthPanel;
    BuiltInSamplerPanel& samplerPanel;
    bool floating = false;
};
