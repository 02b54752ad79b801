// "Chop Generator": cuts a note (or a range of it) into slices, evenly by a count bent by a speed
// curve ("Slices") or by a rhythm from the built-in and the user's MIDI-file rhythms ("Rhythm"),
// with gap and velocity curves. It hands the slice positions to its owner on every change; the
// owner builds the note's chop from the dialog's state. Message thread.
#pragma once

#include "dialogs/ToolDialogFrame.h"
#include "editor/GlowButton.h"
#include "editor/PitchPointSliderLookAndFeel.h"
#include "editor/WaveformCanvas.h"
#include "model/NoteData.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <utility>
#include <vector>

/** One chop rhythm: a pattern length and its sounding ranges, in beats from the pattern's start. */
struct ChopRhythm
{
    double lengthBeats = 4.0;
    std::vector<std::pair<double, double>> pairs;
};

/** "Rhythms" inside the product folder; may not exist yet. */
juce::File getRhythmsFolder();

/** The rhythm of a parsed Standard MIDI File: each note's (start, end) in beats at the file's
    tempo, the length rounded up to whole bars of 4. */
ChopRhythm rhythmFromMidiFile (const juce::MidiFile& file);

class ChopDialog : public juce::Component
{
public:
    static constexpr int kBaseWidth = 520;
    static constexpr int kBaseHeight = 734;
    static constexpr int kMaxSlices = 256;

    /** The scrolling list of rhythms in Rhythm mode. */
    class RhythmListContent : public juce::Component
    {
    public:
        ChopDialog* owner = nullptr;
        int hoveredRow = -1;

        /** The rhythm row under y, -1 for none (or the USER header band). */
        int rowAt (int y) const;
        void paint (juce::Graphics& g) override;
        void mouseDown (const juce::MouseEvent& event) override;
        void mouseMove (const juce::MouseEvent& event) override;
        void mouseExit (const juce::MouseEvent& event) override;
    };

    ChopDialog();
    ~ChopDialog() override;

    std::function<void (std::vector<double>)> onPreview;
    std::function<void()> onApply;
    std::function<void()> onBake;
    std::function<void()> onCancel;

    bool followCurve = true;
    double rateValue = 1.0;
    int selectedRhythm = 0;
    int chopMode = 0;      // 0 Slices, 1 Rhythm
    int curveTab = 0;      // 0 speed, 1 gap, 2 velocity
    std::vector<ChopRhythm> rhythms;
    juce::StringArray rhythmNames;
    int firstUserRhythm = 0;
    double segmentBeats = 4.0;
    double hostBpm = 120.0;
    int gridType = 0;      // 0 Norm, 1 Trip, 2 Dot
    int hoveredDivision = -1, hoveredGridType = -1;
    std::vector<double> slicePositions;

    std::vector<double> computeSlicePositions() const;
    std::vector<std::pair<double, double>> rhythmDensity() const;
    int sliceCountForDivision (int k) const;

    void firePreview();
    void setRhythmMode();
    void showCurveTab();
    void buildRhythmPresets();
    void addRhythm (const juce::String& name, const ChopRhythm& rhythm);
    void loadUserRhythms();
    void refreshRhythmList();

    /** The truncated slices value. */
    int getSlices() const { return static_cast<int> (slicesSlider.getValue()); }
    double getGap() const { return gapSlider.getValue() / 100.0; }
    juce::Slider& getSlicesSlider() noexcept { return slicesSlider; }
    juce::Slider& getGapSlider() noexcept { return gapSlider; }
    juce::Slider& getRateSlider() noexcept { return rateSlider; }
    juce::Label& getSlicesValueLabel() noexcept { return slicesValue; }
    juce::Label& getGapValueLabel() noexcept { return gapValue; }
    juce::Label& getRateValueLabel() noexcept { return rateValueLabel; }
    WaveformCanvas& getSpeedCanvas() noexcept { return speedCanvas; }
    WaveformCanvas& getVelocityCanvas() noexcept { return velocityCanvas; }
    WaveformCanvas& getGapCanvas() noexcept { return gapCanvas; }
    GlowButton& getButton (const juce::String& text);
    RhythmListContent& getRhythmList() noexcept { return rhythmList; }
    juce::Viewport& getViewport() noexcept { return viewport; }
    juce::Rectangle<float> getModeBounds (int mode) const noexcept { return modeBounds[static_cast<size_t> (mode)]; }
    juce::Rectangle<int> getTabBounds (int tab) const noexcept { return tabBounds[static_cast<size_t> (tab)]; }
    juce::Rectangle<float> getDivisionBounds (int k) const noexcept { return divisionBounds[static_cast<size_t> (k)]; }
    juce::Rectangle<float> getGridBounds (int k) const noexcept { return gridBounds[static_cast<size_t> (k)]; }

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void mouseMove (const juce::MouseEvent& event) override;

private:
    std::array<double, 257> speedTable (double low, double gain) const;
    void slicesTyped();
    void rateTyped();
    void layoutDivisionRow();
    void paintTabs (juce::Graphics& g) const;
    void paintChopModeToggle (juce::Graphics& g);
    void paintChoiceGroup (juce::Graphics& g, const std::vector<juce::Rectangle<float>>& cells,
                           const juce::StringArray& labels, int selected, int hovered,
                           const std::vector<bool>* enabled) const;

    juce::Slider slicesSlider;
    juce::Label slicesLabel, slicesValue;
    WaveformCanvas speedCanvas;
    juce::Slider gapSlider;
    juce::Label gapLabel, gapValue;
    WaveformCanvas velocityCanvas, gapCanvas;
    GlowButton saveButton, bakeButton, cancelButton, scanButton, openButton, followButton;
    juce::Slider rateSlider;
    juce::Label rateLabel, rateValueLabel;
    PitchPointSliderLookAndFeel sliderLook;
    juce::Viewport viewport;
    RhythmListContent rhythmList;

    std::array<juce::Rectangle<int>, 3> tabBounds;
    std::array<juce::Rectangle<float>, 2> modeBounds;
    int separator1 = 0, separator2 = 0, separator3 = 0, modeRowY = 0, divideRowY = 0;
    std::array<juce::Rectangle<float>, 4> divisionBounds;
    std::array<juce::Rectangle<float>, 3> gridBounds;
    ToolDialogFrame::HeaderDrag headerDrag;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChopDialog)
};
