// The window in which the built-in instrument shell floats, and the component that carries the
// shell's page into it. Message thread.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** Holds the floating page; the page stays owned by the editor and goes back to the shell when
    the window closes. */
class FloatContentHost : public juce::Component
{
public:
    explicit FloatContentHost (juce::Component& page);
    ~FloatContentHost() override;
    void resized() override;

private:
    juce::Component& floatingPage;
};

class DetachedSynthWindow : public juce::DocumentWindow
{
public:
    DetachedSynthWindow (const juce::String& title, FloatContentHost& content, bool alwaysOnTop);

    void closeButtonPressed() override;

    std::function<void()> onPinToggled;
    std::function<void()> onNamesRefresh;
    std::function<void()> onRedock;
    std::function<void()> onClose;
};
