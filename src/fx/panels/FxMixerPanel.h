// The floating mixer page over the editor's content: four effect slots of the processor's chain.
// For now it shows the slots' names and reports close and moves; the slot controls come with the
// effects chain's panels. Message thread.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class GlimmerodeAudioProcessor;
class HostedPluginEditor;

class FxMixerPanel : public juce::Component
{
public:
    static constexpr int kNumSlots = 4;

    explicit FxMixerPanel (GlimmerodeAudioProcessor& owner);

    /** The panel's height at the current UI scale. */
    int getContentHeight() const;
    /** Shows the open effect-editor frames again (the synth view came back). */
    void showEffectEditorFrames();
    /** The Synth page, which the mixer keeps above its effect editors. */
    void setHostedPluginPage (HostedPluginEditor* page) noexcept { hostedPluginPage = page; }

    std::function<void()> onClose;
    std::function<void()> onOpenSynth;
    std::function<void (int, const juce::String&)> onShowParameterLane;
    std::function<void (juce::Point<int>)> onMoved;
    std::function<void (juce::Point<int>)> onMoveEnded;

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;

private:
    juce::Rectangle<float> closeButtonBounds() const;
    int headerHeight() const;

    GlimmerodeAudioProcessor& processor;
    HostedPluginEditor* hostedPluginPage = nullptr;
    juce::Point<int> dragStartTopLeft;
    bool dragging = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FxMixerPanel)
};
