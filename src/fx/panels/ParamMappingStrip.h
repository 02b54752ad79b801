// The bar under the Synth page: on its right the current sound source with its buttons ("New
// Synth", "Detach" / "Re-dock", "Reset Size", the space-bar lock, the MPE guide), in its middle the
// learn controls that bind one of the 128 mappable parameters to a parameter of the instrument or
// of an effect. It owns no engine state. Message thread.
#pragma once

#include "theme/ModalBtnLF.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

#include <functional>

class GlimmerodeAudioProcessor;

class ParamMappingStrip : public juce::Component,
                          public juce::Timer
{
public:
    static constexpr int kNumParameters = 128;

    /** The look of the parameter selector and its popup menu: a bevelled glass box. */
    class GlassComboLF : public juce::LookAndFeel_V4
    {
    public:
        void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY,
                           int buttonW, int buttonH, juce::ComboBox&) override;
        juce::Font getComboBoxFont (juce::ComboBox&) override;
        void positionComboBoxText (juce::ComboBox&, juce::Label&) override;
        void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
        void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                                bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                                const juce::String& shortcutKeyText, const juce::Drawable* icon,
                                const juce::Colour* textColour) override;
        int getPopupMenuBorderSize() override;
    };

    ParamMappingStrip();
    ~ParamMappingStrip() override;

    /** Rewrites the names of the 128 parameters; nothing while the strip has no processor. */
    void refreshParameterNames();
    /** Names the source with its setup note and readiness kind (0..3, the MPE guide button's look);
        an empty name hides every control and leaves only the background. */
    void setSynthInfo (const juce::String& name, const juce::String& guideText, int kind);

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

    /** The text the MPE guide button shows for a source without a setup note of its own. */
    static juce::String defaultMpeGuideText();
    /** The glow around the Learn button while learning: the inner ring's alpha; the outer one's is
        0.4 times it. */
    static float learnGlowAlpha (float phase) noexcept;

    // The looks outlive the controls that point at them (declared first, destroyed last).
    GlassComboLF glassLook;
    VoiceStyle::ModalBtnLF neutralLook { 0xFF94A3B8, false };
    VoiceStyle::ModalBtnLF learnIdleLook { 0xFF38BDF8, true };
    VoiceStyle::ModalBtnLF learnActiveLook { 0xFF22C55E, true };
    std::array<VoiceStyle::ModalBtnLF, 4> kindLooks { { { 0xFF4ADE80, true }, { 0xFFF59E0B, false },
                                                        { 0xFFEF4444, true }, { 0xFF64748B, false } } };
    VoiceStyle::ModalBtnLF newSynthLook { 0xFFEF4444, true };

    /** The controls the built-in shell borrows while it shows (see learnControlsHostedElsewhere). */
    juce::TextButton helpButton { "?" };
    juce::ComboBox parameterSelector;
    juce::TextButton clearButton { juce::String (juce::CharPointer_UTF8 ("\xc3\x97")) };
    juce::TextButton learnButton { "Learn" };
    juce::TextButton floatButton { "Detach" };
    juce::TextButton mpeGuideButton { "?" };
    juce::TextButton newSynthButton { "New Synth" };
    juce::TextButton resetSizeButton { "Reset Size" };
    juce::TextButton spaceToggle { "Space: Synth" };
    /** While set, the four borrowed controls are not the strip's to lay out. */
    bool learnControlsHostedElsewhere = false;

    bool midiOutputEnabled = true;
    bool detached = false;

    std::function<void (const juce::String&, const juce::String&)> onShowMpeGuide;
    std::function<void()> onMidiSettings;
    std::function<void()> onNewSynth;
    std::function<void()> onToggleDetach;
    std::function<void()> onShowHelp;
    std::function<void()> onMixer;
    std::function<void()> onResetSize;
    std::function<void (bool)> onSpaceLockChanged;

private:
    GlimmerodeAudioProcessor* processor = nullptr;
    juce::StringArray parameterNames;
    juce::String synthName, mpeGuideText;
    int synthKind = 0;

    void setLearnLook (VoiceStyle::ModalBtnLF& look);
    void clearSelectedMapping();
    void spaceToggled();
    bool learning = false;
    int learnTicks = 0;
    float pulsePhase = 0.0f;
    int messageHoldTicks = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParamMappingStrip)
};
