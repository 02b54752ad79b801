// The header's panel-style buttons: File, Undo and Redo, the synth tab, Mixer, Settings and
// Fullscreen. Each draws itself completely, shows state only from the fields its owner writes and
// reports clicks only through the function objects its owner fills (an empty one is skipped); none
// of them knows the processor. Message thread.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** Shared base: tooltip client, pointing-hand cursor, and the hover repaint most buttons do. */
class HeaderButtonBase : public juce::Component,
                         public juce::SettableTooltipClient
{
public:
    HeaderButtonBase();

protected:
    bool isHovered() const { return isMouseOver (false); }
    /** True when the event's integer position lies inside the button. */
    bool isInside (const juce::MouseEvent& event) const;
    static void call (const std::function<void()>& callback)
    {
        if (callback)
            callback();
    }
};

class FileButton : public HeaderButtonBase
{
public:
    FileButton();
    void mouseEnter (const juce::MouseEvent&) override { repaint(); }
    void mouseExit (const juce::MouseEvent&) override { repaint(); }
    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override { repaint(); }
    void paint (juce::Graphics& g) override;

    juce::String label { "FILE" };
    std::function<void()> onClick;
};

class UndoRedoButton : public HeaderButtonBase
{
public:
    void mouseEnter (const juce::MouseEvent&) override { repaint(); }
    void mouseExit (const juce::MouseEvent&) override { repaint(); }
    void mouseDown (const juce::MouseEvent&) override { repaint(); }
    void mouseUp (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;

    bool isRedo = false;
    bool enabled = true;
    std::function<void()> onClick;
};

class SynthTabButton : public HeaderButtonBase
{
public:
    SynthTabButton();
    void mouseEnter (const juce::MouseEvent&) override { repaint(); }
    void mouseExit (const juce::MouseEvent&) override { repaint(); }
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;

    /** Replaces the label and repaints. */
    void setLabel (const juce::String& newLabel);

    juce::String label { "SYNTH" };
    std::function<void()> onClick;
    std::function<void()> onRightClick;
};

class MixerNavButton : public HeaderButtonBase
{
public:
    MixerNavButton();
    void mouseEnter (const juce::MouseEvent&) override { repaint(); }
    void mouseExit (const juce::MouseEvent&) override { repaint(); }
    void mouseUp (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;

    std::function<void()> onClick;
    /** True while the mixer panel is open. */
    std::function<bool()> isActive;
};

class SettingsButton : public HeaderButtonBase
{
public:
    SettingsButton();
    void mouseEnter (const juce::MouseEvent&) override { repaint(); }
    void mouseExit (const juce::MouseEvent&) override { repaint(); }
    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override { repaint(); }
    void paint (juce::Graphics& g) override;

    std::function<void()> onClick;
};

class FullscreenButton : public HeaderButtonBase
{
public:
    FullscreenButton();
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override { repaint(); }
    void mouseDown (const juce::MouseEvent&) override { call (onClick); }
    void paint (juce::Graphics& g) override;

    std::function<void()> onClick;
    std::function<bool()> isFullscreen;

private:
    bool fullscreenNow() const { return isFullscreen && isFullscreen(); }
};
