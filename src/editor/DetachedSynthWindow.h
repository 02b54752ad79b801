// The floating synth window and its content: a title bar with RE-DOCK, PINNED/AUTO and SPACE above
// a hosted component (a hosted plug-in's editor, or the built-in synth's or sampler's panel). The
// window and the host never own that component: the Synth page or the editor does. Message thread.
#pragma once

#include "hosting/panels/FloatHostBarHeight.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

/** The narrowest floating window at the current UI scale: nearest (220 x s). */
int floatHostMinWidth();

class FloatContentHost : public juce::Component,
                         private juce::Timer
{
public:
    static constexpr int kScaleCheckIntervalMs = 250;

    FloatContentHost();
    ~FloatContentHost() override;

    /** Shows the component under the bar (not owned): stretched over the free area with fill, else
        at its own size, centred. Null leaves the host empty. */
    void setContent (juce::Component* component, bool fill);
    juce::Component* getContent() const noexcept { return content.getComponent(); }
    bool fillsContent() const noexcept { return fillContent; }
    /** Forgets the content without touching it (it is being deleted elsewhere). */
    void clearContent() noexcept;

    void resized() override;
    void paint (juce::Graphics& g) override;
    void mouseMove (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;

    std::function<void()> onRedock;
    std::function<void()> onPinToggle;
    std::function<void()> onSpaceModeChanged;

    // The buttons' hit rectangles as last painted (zero before the first paint).
    juce::Rectangle<float> redockRect, pinRect, spaceRect;
    bool hoverRedock = false, hoverPin = false, hoverSpace = false;
    bool pressedRedock = false, pressedPin = false, pressedSpace = false;
    int scalePercent = 100;

private:
    void timerCallback() override;
    void drawBarButton (juce::Graphics& g, juce::Rectangle<float> area, const juce::String& label, bool active, bool hovered,
                        bool pressed, juce::Rectangle<float>& hitRect);

    juce::Component::SafePointer<juce::Component> content;
    bool fillContent = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FloatContentHost)
};

/** A new host: no content, no callbacks, the current UI scale, its scale check running. */
std::unique_ptr<FloatContentHost> makeFloatContentHost();

/** A top-level window titled name + " — Glimmerode": native title bar, minimise and close buttons,
    resizable without a corner grip, always on top while "detachedSynthOnTop" is set, never taking
    the keyboard focus. Added to the desktop at once (a display is needed). */
class DetachedSynthWindow : public juce::DocumentWindow
{
public:
    DetachedSynthWindow (const juce::String& name, std::function<void()> closeCallback);
    ~DetachedSynthWindow() override;

    /** Runs onClose (which may delete the window). */
    void closeButtonPressed() override;

    std::function<void()> onClose;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DetachedSynthWindow)
};
