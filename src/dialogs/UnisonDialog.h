// "Detuned Unison": turns one note into 2..9 copies whose pitch curves are spread evenly between
// minus and plus the detune, scaled over the note's time by a depth envelope. It hands the whole
// list of copies to its owner on every change and never touches the note store. Message thread.
#pragma once

#include "dialogs/ToolDialogFrame.h"
#include "editor/GlowButton.h"
#include "editor/PitchPointSliderLookAndFeel.h"
#include "editor/WaveformCanvas.h"
#include "model/NoteData.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

class UnisonDialog : public juce::Component
{
public:
    static constexpr int kBaseWidth = 420;
    static constexpr int kBaseHeight = 352;

    /** The detune slider, which sticks to whole semitones (or hundreds of cents) while dragged. */
    class SemitoneDetentSlider : public juce::Slider
    {
    public:
        double detentStep = 1.0;
        double detentWidth = 0.1;
        double snapValue (double attemptedValue, DragMode dragMode) override;
    };

    UnisonDialog();
    ~UnisonDialog() override;

    /** The copies, lowest offset first; empty when no copies are made. */
    std::function<void (std::vector<NoteData>)> onPreview;
    std::function<void()> onApply;
    std::function<void()> onCancel;

    NoteData sourceNote;
    bool centsMode = false;

    /** Offsets from -detune to +detune, evenly spaced; empty below two voices. */
    static std::vector<double> computeUnisonOffsets (int voices, double detune);

    void rebuildPreview();
    void setCentsMode (bool cents);
    void updateDetuneLabel();

    juce::Slider& getVoicesSlider() noexcept { return voicesSlider; }
    SemitoneDetentSlider& getDetuneSlider() noexcept { return detuneSlider; }
    juce::Label& getVoicesValueLabel() noexcept { return voicesValue; }
    juce::Label& getDetuneValueLabel() noexcept { return detuneValue; }
    WaveformCanvas& getDepthEnvelope() noexcept { return depthEnvelope; }
    GlowButton& getApplyButton() noexcept { return applyButton; }
    GlowButton& getCancelButton() noexcept { return cancelButton; }
    juce::Rectangle<float> getSemitonesBounds() const noexcept { return semitonesBounds; }
    juce::Rectangle<float> getCentsBounds() const noexcept { return centsBounds; }
    /** The detune in semitones, whatever the mode. */
    double detuneSemitones() const;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;

private:
    void voicesTyped();
    void detuneTyped();
    void layoutToggle();
    void paintSpread (juce::Graphics& g, juce::Rectangle<float> box, float s) const;

    WaveformCanvas depthEnvelope;
    juce::Label voicesLabel, voicesValue, detuneLabel, detuneValue, depthLabel;
    juce::Slider voicesSlider;
    SemitoneDetentSlider detuneSlider;
    GlowButton applyButton, cancelButton;
    PitchPointSliderLookAndFeel sliderLook;
    ToolDialogFrame::HeaderDrag headerDrag;

    juce::Rectangle<float> semitonesBounds, centsBounds, spreadBox;
    int toggleY = 110, separator1 = 136, separator2 = 227;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UnisonDialog)
};
