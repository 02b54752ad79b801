// The small floating window in which one modulation route's transfer curve is shaped: the curve on
// a 0..1 x 0..1 canvas, the output range as two editable numbers, four preset curves and, while the
// player moves the source, a live dot riding the curve with a readout. Every change is reported at
// once through onChange; the owner reads the canvas points, outMin and outMax. Message thread.
#pragma once

#include "editor/WaveformCanvas.h"
#include "engine/TriggerModRoute.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>

class ModCurveEditor : public juce::Component, private juce::Timer
{
public:
    static constexpr int kNominalWidth = 370;
    static constexpr int kNominalHeight = 410;
    static constexpr int kPresetCount = 4;

    ModCurveEditor();
    ~ModCurveEditor() override;

    std::function<void()> onApply, onCancel, onChange;
    /** The live input 0..1; empty: no live dot. */
    std::function<double()> liveInput;
    juce::String inputLabel { "Input" }, outputLabel { "Output" };
    double anchor = 0.5;
    bool overrideMode = false;
    int targetKind = TriggerModRoute::targetPitch;
    double outMin = TriggerModRoute::kDefaultOutMin, outMax = TriggerModRoute::kDefaultOutMax;

    WaveformCanvas canvas;
    juce::Label minField, maxField;

    /** Takes the target kind, range and a copy of the curve (the linear curve when it is empty). */
    void setRoute (const TriggerModRoute& route, int target);
    /** Value divisions: 8, or for a pitch target one per semitone of the range (2..48). */
    void updateStepGrid();
    /** Replaces the curve with preset 0 Linear, 1 Invert, 2 S-Curve or 3 Steps. */
    void applyPreset (int index);
    /** The readout under the canvas for the live input x (0..1). */
    juce::String readoutText (double x) const;

    juce::Rectangle<int> getPresetArea (int index) const { return presetAreas[(size_t) index]; }
    juce::Rectangle<int> getApplyArea() const noexcept { return applyArea; }
    juce::Rectangle<int> getCancelArea() const noexcept { return cancelArea; }

    void resized() override;
    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void mouseMove (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;

private:
    void timerCallback() override;
    float scale() const;
    juce::String unit() const;
    double curveAt (double x) const;
    void rangeFieldChanged (juce::Label& field);

    int headerHeight = 42, rangeLabelWidth = 95, gutter = 28, valueLabelWidth = 28, rangeRowY = 0;
    std::array<juce::Rectangle<int>, kPresetCount> presetAreas;
    juce::Rectangle<int> applyArea, cancelArea;
    juce::Point<int> mouse { -1, -1 };
    bool titleDrag = false;
    juce::ComponentDragger dragger;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ModCurveEditor)
};
