// The content of the Export Audio card: format, bit depth, sample rate and range choices, the tail,
// normalisation and effects switches, and a summary line with the length and an estimated size.
// It reads and writes the choices kept by the audio export commands.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

class AudioExportCommands;

class ExportSettingsComp : public juce::Component
{
public:
    static constexpr int kWidth = 430;
    static constexpr int kHeight = 266;

    /** The choice buttons, in their rows' order. */
    enum ChoiceButton
    {
        wavButton = 0, flacButton,
        depth16Button, depth24Button, depth32Button,
        rate44Button, rate48Button, rate96Button,
        loopButton, selectionButton, allContentButton,
        numChoiceButtons
    };

    explicit ExportSettingsComp (AudioExportCommands& owner);
    ~ExportSettingsComp() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    /** Refreshes the highlights, whether "32 float" can be chosen and the summary line. */
    void describeRender();

    juce::TextButton& getChoiceButton (int index) { return choices[(size_t) index]; }
    juce::ToggleButton& getNormalizeToggle() noexcept { return normalizeToggle; }
    juce::ToggleButton& getEffectsToggle() noexcept { return effectsToggle; }
    juce::Slider& getTailSlider() noexcept { return tailSlider; }
    juce::String getSummary() const { return summary.getText(); }

private:
    bool isChosen (int index) const;

    AudioExportCommands& commands;
    std::array<juce::TextButton, numChoiceButtons> choices;
    juce::ToggleButton normalizeToggle { "Normalize peak to -1 dB" };
    juce::ToggleButton effectsToggle { "Include effects and master level" };
    juce::Slider tailSlider;
    juce::Label summary;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ExportSettingsComp)
};
