// "Ramp Generator": a pitch scoop into the start of the selected notes or a fall off their end,
// drawn as a shape and sized by a depth in semitones and a time in beats. It turns its settings
// into one ramp's pitch points for the owner, which writes them into every selected note.
// Message thread.
#pragma once

#include "dialogs/ToolDialogFrame.h"
#include "editor/GlowButton.h"
#include "editor/PitchPointSliderLookAndFeel.h"
#include "editor/WaveformCanvas.h"
#include "editor/WaveformIconButton.h"
#include "model/NoteData.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <vector>

class RampDialog : public juce::Component
{
public:
    static constexpr int kBaseWidth = 448;
    static constexpr int kBaseHeight = 440;
    static constexpr int kNumPresets = 5;
    static constexpr int kNumTimeChips = 7;   // FREE, then six fixed times

    /** Where the header's rows went (dialog pixels). */
    struct HeaderLayout
    {
        juce::Rectangle<float> title, hint, help;
        bool hintOnTitleRow = true;
        float headerZoneHeight = 0.0f;
        int contentTop = 0;
    };

    RampDialog();
    ~RampDialog() override;

    std::function<void (std::vector<PitchPoint>)> onPreview;
    std::function<void()> onApply;
    std::function<void()> onCancel;

    double rampTimeBeats = 0.25;
    bool extendMidi = false;
    bool freeTime = false;
    bool atEnd = false;
    bool randomDepth = false;
    int rampSeed = 0;
    double noteLengthBeats = 4.0;
    double rampBaseValue = 0.0;
    double hostBpm = 120.0;

    /** The ramp's points for a note of the given length whose curve starts at base. */
    std::vector<PitchPoint> buildRampPoints (double lengthBeats, double baseValue) const;
    void firePreview();
    void updateTimeLabel();
    void refreshPresetIcons();
    HeaderLayout computeHeaderLayout() const;

    /** The canvas points of preset k (0..4). */
    static std::vector<PitchPoint> presetPoints (int k);
    /** The fixed times of the chips after FREE, in beats. */
    static constexpr std::array<double, 6> kChipTimes { 0.0625, 0.125, 0.25, 0.5, 1.0, 2.0 };

    double getDepth() const { return depthSlider.getValue(); }
    juce::Slider& getDepthSlider() noexcept { return depthSlider; }
    juce::Slider& getTimeSlider() noexcept { return timeSlider; }
    juce::Label& getDepthValueLabel() noexcept { return depthValue; }
    juce::Label& getTimeReadout() noexcept { return timeReadout; }
    WaveformCanvas& getShapeCanvas() noexcept { return shapeCanvas; }
    WaveformIconButton& getPresetButton (int k) noexcept { return presetButtons[static_cast<size_t> (k)]; }
    GlowButton& getApplyButton() noexcept { return applyButton; }
    GlowButton& getCancelButton() noexcept { return cancelButton; }
    juce::Rectangle<float> getStartBounds() const noexcept { return startBounds; }
    juce::Rectangle<float> getEndBounds() const noexcept { return endBounds; }
    juce::Rectangle<float> getChipBounds (int k) const noexcept { return chipBounds[static_cast<size_t> (k)]; }
    juce::Rectangle<float> getExtendBounds (bool on) const noexcept { return on ? extendOn : extendOff; }
    juce::Rectangle<float> getRandomBounds (bool on) const noexcept { return on ? randomOn : randomOff; }
    juce::Rectangle<float> getNewSeedBounds() const noexcept { return newSeedBounds; }
    float getHeaderZoneHeight() const noexcept { return headerZoneHeight; }

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;

private:
    void selectPreset (int k);
    void depthChanged();
    void depthTyped();
    void relayoutAndRepaint();
    void paintOnOff (juce::Graphics& g, juce::Rectangle<float> on, juce::Rectangle<float> off, bool value, float s) const;

    WaveformCanvas shapeCanvas;
    std::array<WaveformIconButton, kNumPresets> presetButtons;
    juce::Slider depthSlider, timeSlider;
    juce::Label depthLabel, depthValue, timeLabel, timeReadout;
    GlowButton applyButton, cancelButton;
    PitchPointSliderLookAndFeel sliderLook;
    ToolDialogFrame::HeaderDrag headerDrag;

    juce::Rectangle<float> startBounds, endBounds, extendOn, extendOff, randomOn, randomOff, newSeedBounds;
    std::array<juce::Rectangle<float>, kNumTimeChips> chipBounds;
    juce::Rectangle<float> extendLabelBounds, randomLabelBounds;
    std::array<int, 3> separators {};
    float headerZoneHeight = 40.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RampDialog)
};
