// The strip above the Synth page that names the instrument and its 128 mappable parameters. For
// now it shows the synth's name, keeps the parameter names and holds the controls the synth view
// works with (the parameter selector, "Learn", "x", "?" and the Detach / Re-dock button); what they
// do comes with the parameter-mapping panels. Message thread.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class GlimmerodeAudioProcessor;

class ParamMappingStrip : public juce::Component,
                          public juce::Timer
{
public:
    static constexpr int kNumParameters = 128;

    ParamMappingStrip();
    ~ParamMappingStrip() override;

    /** Rewrites the names of the 128 parameters; nothing while the strip has no processor. */
    void refreshParameterNames();
    /** Shows the synth's name and subtitle in one of the looks 0..3; an empty name disables it. */
    void setSynthInfo (const juce::String& name, const juce::String& subtitle, int kind);

    void setProcessor (GlimmerodeAudioProcessor* owner) noexcept { processor = owner; }
    GlimmerodeAudioProcessor* getProcessor() const noexcept { return processor; }
    const juce::String& getSynthName() const noexcept { return synthName; }
    const juce::StringArray& getParameterNames() const noexcept { return parameterNames; }

    void paint (juce::Graphics& g) override;
    void resized() override;
    void timerCallback() override;

    /** The Learn button's action: starts a learn over the instrument and the effect slots, or
        cancels the running one. */
    void startLearn();
    /** Ends a learn; a found parameter (source -1 the instrument, 0..3 an effect slot) is bound to
        the selected mappable parameter, else to the first unmapped one. */
    void finishLearn (bool found, int parameterIndex, const juce::String& name, int source, bool timedOut);
    bool isLearning() const noexcept { return learning; }

    static constexpr int kLearnTimerMs = 33;
    static constexpr int kLearnTimeoutTicks = 360;
    static constexpr int kCountdownStepTicks = 30;
    static constexpr int kBoundHoldTicks = 60;
    static constexpr int kNoMoveHoldTicks = 45;

    /** The controls the built-in shell borrows while it shows (see controlsLent). */
    juce::TextButton helpButton { "?" };
    juce::ComboBox parameterSelector;
    juce::TextButton clearButton { juce::String (juce::CharPointer_UTF8 ("\xc3\x97")) };
    juce::TextButton learnButton { "Learn" };
    juce::TextButton floatButton { "Detach" };
    /** While set, the four borrowed controls are not the strip's to lay out. */
    bool controlsLent = false;

    bool midiOutputEnabled = true;
    bool detached = false;

    std::function<void (const juce::String&, const juce::String&)> onShowMpeGuide;
    std::function<void()> onMidiSettings;
    std::function<void()> onNewSynth;
    std::function<void()> onToggleDetached;
    std::function<void()> onShowAutomationHelp;
    std::function<void()> onMixer;
    std::function<void()> onResetSize;

private:
    GlimmerodeAudioProcessor* processor = nullptr;
    juce::StringArray parameterNames;
    juce::String synthName, synthSubtitle;
    int synthKind = 0;
    bool learning = false;
    int learnTicks = 0;
    float pulsePhase = 0.0f;
    int messageHoldTicks = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParamMappingStrip)
};
