// "Arpeggiate": the floating panel that turns the chosen notes into an arpeggio. Two knobs (Rate,
// Gate), the TYPE and PATTERN rows, Apply and Cancel. Every change hands a fresh arpeggio to
// onPreview; the dialog never touches the note store itself. Message thread.
#pragma once

#include "editor/GlowButton.h"
#include "model/NoteData.h"
#include "tuning/Arpeggiator.h"
#include "tuning/panels/ArpKnobLookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <vector>

class ArpDialog : public juce::Component
{
public:
    static constexpr int kBaseWidth = 460;
    static constexpr int kBaseHeight = 360;
    static constexpr int kRateCount = arpRateCount;
    static constexpr int kDefaultRate = arpRateEighth;
    static constexpr int kDefaultGate = 80;  // percent
    static constexpr int kRandomSeedPattern = 5;
    static constexpr int kFirstSeed = 42;
    static constexpr float kHeaderHeight = 34.0f;

    static const std::array<const char*, kRateCount> rateLabels;
    static const std::array<double, kRateCount> rateBeats;   // entry 0 stands for one bar
    static const std::array<const char*, 3> typeLabels;
    static const std::array<const char*, 6> patternLabels;

    ArpDialog();
    ~ArpDialog() override;

    std::function<void (std::vector<NoteData>)> onPreview;
    std::function<void()> onApply, onCancel;

    double barLengthBeats = 4.0;
    std::vector<NoteData> sourceNotes;

    juce::Slider rateKnob, gateKnob;
    juce::Label rateLabel, gateLabel, rateValueLabel, gateValueLabel;
    ArpKnobLookAndFeel knobLookAndFeel;
    GlowButton applyButton, cancelButton;

    int noteType = 0;
    int pattern = 0;
    int seed = kFirstSeed;

    /** Reads the knobs, rewrites the readouts and sends the arpeggio of sourceNotes to onPreview. */
    void refreshPreview();
    /** The step of a Rate position (clamped to 0..6); position 0 is one bar. */
    double stepBeatsFor (int rateIndex) const noexcept;

    juce::Rectangle<float> getTypeButtonBounds (int i) const noexcept { return typeButtonBounds[(size_t) i]; }
    juce::Rectangle<float> getPatternButtonBounds (int i) const noexcept { return patternButtonBounds[(size_t) i]; }
    const std::array<int, 3>& getRuleYs() const noexcept { return ruleY; }

    void mouseMove (const juce::MouseEvent& event) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    void paintRow (juce::Graphics& g, const std::vector<juce::Rectangle<float>>& cells, const juce::StringArray& labels,
                   int selected) const;

    std::array<juce::Rectangle<float>, 3> typeButtonBounds;
    std::array<juce::Rectangle<float>, 6> patternButtonBounds;
    juce::Rectangle<float> typeLabelBounds, patternLabelBounds;
    std::array<int, 3> ruleY {};
    int hoveredType = -1, hoveredPattern = -1;
    juce::ComponentDragger dragger;
    bool dragging = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ArpDialog)
};
