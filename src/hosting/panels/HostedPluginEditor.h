// The Synth page: the content of the editor's synth view while a hosted instrument (or none) is
// the sound source. It shows the hosted plug-in's own editor, or its info text while there is none;
// the synth browser, the scan and the floating plug-in window come with the Synth page's own panels.
// Message thread.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class HostedPluginEditor : public juce::Component
{
public:
    HostedPluginEditor();
    ~HostedPluginEditor() override;

    /** The info line shown while no plug-in editor is installed. */
    void setInfoText (const juce::String& text);
    /** Hides the plug-in's editor while other UI covers it; showPluginWindow undoes it. */
    void hidePluginWindow();
    void showPluginWindow();
    bool isPluginWindowHidden() const noexcept { return pluginWindowHidden; }

    void setPluginName (const juce::String& name) { pluginName = name; }
    const juce::String& getPluginName() const noexcept { return pluginName; }
    /** Takes ownership of the plug-in's editor (null leaves the page without one). */
    void setPluginEditor (juce::Component* editor, const juce::String& name);
    /** Removes and deletes the plug-in's editor and returns to the browser. */
    void clearPluginEditor();
    bool hasPluginEditor() const noexcept { return pluginEditor != nullptr; }
    juce::Component* getPluginEditor() const noexcept { return pluginEditor.get(); }

    /** The floating plug-in window, null while docked. */
    juce::Component* getDetachedWindow() const noexcept { return nullptr; }
    void setDetached (bool shouldFloat) { detached = shouldFloat; }
    bool isDetached() const noexcept { return detached; }
    void destroyDetachedWindow() { detached = false; }
    void refreshSynthList() {}
    void restoreTopmost() {}

    void paint (juce::Graphics& g) override;
    void resized() override;

    std::function<void()> onShowSynthMenu;
    std::function<void (const juce::File&)> onPluginFileChosen;
    std::function<void()> onShowScanPaths;
    std::function<void()> onResetSize;
    std::function<void()> onShowMpeNotice;
    std::function<void()> onChooseBuiltInSynth;
    std::function<void()> onChooseBuiltInSynthAlt;
    std::function<void()> onNewSynth;
    std::function<juce::Component*()> createEditor;
    std::function<void()> onParametersChanged;
    std::function<void (bool)> onDetachedChanged;

    bool rePinPending = false;

private:
    juce::String infoText, pluginName;
    std::unique_ptr<juce::Component> pluginEditor;
    bool pluginWindowHidden = false;
    bool detached = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HostedPluginEditor)
};
