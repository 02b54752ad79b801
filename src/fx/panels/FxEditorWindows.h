// The windows that show hosted effects' and the MIDI generator's own editors: the docked frame
// inside the editor window, the floating window with its title-bar host, and the generator's
// window. The mixer page owns them all. Message thread.
#pragma once

#include "fx/panels/FxMixerPanel.h"

/** An effect editor docked in a framed panel that the user drags by its title bar. */
class FxMixerPanel::FxEditorFrame : public juce::Component,
                                    private juce::ComponentListener,
                                    private juce::Timer
{
public:
    FxEditorFrame (const juce::String& title, std::unique_ptr<juce::Component> editor,
                   std::function<void()> onClose, std::function<void()> onFloat);
    ~FxEditorFrame() override;

    /** Stops listening to the editor and hands it over (the frame then holds none). */
    std::unique_ptr<juce::Component> releaseEditor();
    juce::Component* getEditor() const noexcept { return editor.get(); }
    const juce::String& getTitle() const noexcept { return title; }

    std::function<bool()> isMidiEnabled;
    std::function<void (bool)> onMidiToggled;
    std::function<void()> onClose;
    std::function<void()> onFloat;

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void mouseMove (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;

private:
    void componentMovedOrResized (juce::Component& component, bool moved, bool resized) override;
    void moved() override;
    void resized() override;
    void visibilityChanged() override;
    void timerCallback() override;
    void fitToEditor();
    void layoutButtons();
    void repaintShadowArea();

    juce::Rectangle<int> lastBounds;
    juce::String title;
    std::unique_ptr<juce::Component> editor;
    juce::Rectangle<float> floatButton, closeButton, midiBadge;
    int hovered = 0;
    bool dragging = false;
    juce::Point<int> dragStart;
    bool pluginHadFocus = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FxEditorFrame)
};

/** The content of a floating effect window: a title bar with "RE-DOCK", "PINNED"/"AUTO" and "MIDI"
    above the plug-in's editor (which the window owns). */
class FxMixerPanel::FxFloatHost : public juce::Component
{
public:
    FxFloatHost() = default;

    void setEditor (juce::Component* newEditor);
    juce::Component* getEditor() const noexcept { return editor; }
    bool isPinned() const noexcept { return pinned; }

    std::function<void()> onRedock;
    std::function<void (bool)> onPinChanged;
    std::function<bool()> isMidiEnabled;
    std::function<void (bool)> onMidiToggled;

    void resized() override;
    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseMove (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;

private:
    void layoutButtons();
    int buttonAt (juce::Point<float> p) const;

    bool pinned = true;
    juce::Component* editor = nullptr;
    juce::Rectangle<float> redockButton, pinButton, midiButton;
    int hovered = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FxFloatHost)
};

/** A desktop window that holds one effect editor under its float host. */
class FxMixerPanel::FxEditorWindow : public juce::DocumentWindow
{
public:
    FxEditorWindow (const juce::String& title, std::unique_ptr<juce::Component> editor);
    ~FxEditorWindow() override;

    void closeButtonPressed() override;
    /** Takes the editor out of the host and hands it over. */
    std::unique_ptr<juce::Component> releaseEditor();
    FxFloatHost& getHost() noexcept { return *host; }
    juce::Component* getEditor() const noexcept { return editor.get(); }

    std::function<void()> onClose;

private:
    std::unique_ptr<juce::Component> editor;
    std::unique_ptr<FxFloatHost> host;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FxEditorWindow)
};

/** The MIDI generator's editor in a window of its own. */
class GenFloatWindow : public juce::DocumentWindow
{
public:
    explicit GenFloatWindow (const juce::String& generatorName);

    void closeButtonPressed() override;

    std::function<void()> onClose;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GenFloatWindow)
};

/** The generator window for a generator of that name; its close button posts the panel's close. */
std::unique_ptr<GenFloatWindow> makeGenFloatWindow (const juce::String& generatorName, FxMixerPanel& panel);
