// "Strum Generator": the settings of a strum of the selected chords (amount, direction, timing
// curve, whether notes keep their ends). It computes no notes: the owner strums on every preview.
// Message thread.
#pragma once

#include "dialogs/ToolDialogFrame.h"
#include "editor/GlowButton.h"
#include "editor/PitchPointSliderLookAndFeel.h"
#include "editor/WaveformCanvas.h"
#include "editor/WaveformIconButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>

// Holds the strum settings as public fields and reports changes through three callbacks that the
// owner installs. The owner reads the fields and getCurvePoints when a callback arrives. The
// getters hand out child components and hit areas, the latter being empty until resized has run.
class StrumDialog : public juce::Component
{
public:
    // Size at scale 1. The dialog never sizes itself, and resized multiplies its distances by
    // ToolDialogFrame::scale(), so the bounds given to it should be scaled likewise.
    static constexpr int kBaseWidth = 480;
    static constexpr int kBaseHeight = 430;
    // In beats, in the order of the labels in paint. The count of six is repeated in
    // getCellBounds, paint and mouseDown.
    static constexpr std::array<double, 6> kCellAmounts { 0.03125, 0.0625, 0.125, 0.25, 0.5, 1.0 };

    StrumDialog();
    ~StrumDialog() override;

    std::function<void()> onPreview;
    std::function<void()> onApply;
    std::function<void()> onCancel;

    int direction = 0;          // 0 Up, 1 Down, 2 Random
    int endMode = 0;            // 0 Maintain (keep ends), 1 Extend (keep lengths)
    double amountBeats = 0.125;
    // True after a slider change, false after a cell press; while true, no amount cell is lit.
    bool amountFromSlider = false;
    double hostBpm = 120.0;
    // Replaced on each press on Random; the other directions leave it alone.
    int strumSeed = 42;

    void updateAmountLabel();
    /** The timing curve's points, read by the owner at preview and commit. */
    const std::vector<PitchPoint>& getCurvePoints() const noexcept { return timingCanvas.getPoints(); }

    WaveformCanvas& getTimingCanvas() noexcept { return timingCanvas; }
    // k must be 0..2, as the index is not checked.
    WaveformIconButton& getPresetButton (int k) noexcept { return presetButtons[static_cast<size_t> (k)]; }
    juce::Slider& getAmountSlider() noexcept { return amountSlider; }
    juce::Label& getAmountValueLabel() noexcept { return amountValue; }
    GlowButton& getApplyButton() noexcept { return applyButton; }
    GlowButton& getCancelButton() noexcept { return cancelButton; }
    juce::Rectangle<float> getDirectionBounds (int d) const noexcept { return directionBounds[static_cast<size_t> (d)]; }
    juce::Rectangle<float> getCellBounds (int k) const noexcept;
    // Anything other than 0 yields the Extend cell.
    juce::Rectangle<float> getEndModeBounds (int m) const noexcept { return m == 0 ? maintainBounds : extendBounds; }

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;

private:
    void firePreview();
    void selectPreset (int k);

    WaveformCanvas timingCanvas;
    std::array<WaveformIconButton, 3> presetButtons;
    juce::Label amountLabel, amountValue;
    juce::Slider amountSlider;
    GlowButton applyButton, cancelButton;
    // Must stay alive while amountSlider points to it; the destructor detaches the slider first.
    PitchPointSliderLookAndFeel sliderLook;

    std::array<juce::Rectangle<float>, 3> directionBounds;
    juce::Rectangle<float> maintainBounds, extendBounds, endModeLabelBounds, directionLabelBounds, presetRow;
    // Pixel positions written by resized; paint draws the separators from them.
    int directionY = 0, separator1 = 0, separator2 = 0, separator3 = 0;
    ToolDialogFrame::HeaderDrag headerDrag;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StrumDialog)
};
