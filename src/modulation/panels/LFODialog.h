// "LFO Generator": the floating panel in which one LFO span is shaped (cycles, depth, one-cycle
// shape, depth and speed envelopes, tied ends, perpendicular mode) with a live preview that its
// owner draws on the roll. It never touches the note store: it hands rendered points to onPreview
// and reports Apply, Bake, Delete and Cancel. Presets, saved shapes and waveforms live in files of
// its own. Message thread.
#pragma once

#include "editor/GlowButton.h"
#include "editor/PitchPointSliderLookAndFeel.h"
#include "editor/WaveformCanvas.h"
#include "editor/WaveformIconButton.h"
#include "files/FileChooserLauncher.h"
#include "model/NoteData.h"
#include "modulation/LfoFiles.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

/** The dialog's size at the current UI scale. */
int lfoDialogWidth();
int lfoDialogHeight();

/** The next grid division count of the ladder 2, 3, 4, 6, 8, 12, 16, 24, 32 up or down from the
    entry nearest to count (an earlier entry wins a tie), clamped to the ladder's ends. */
int stepGridDivisions (int count, bool up);

/** Which way a press on a grid stepper steps: -1, 0 (outside) or +1. */
int gridStepperHit (const juce::MouseEvent& event, juce::Rectangle<int> area);

/** A 56 x 22 picture of a curve in the accent (unipolar curves drawn over -1..1). */
juce::Image renderShapeThumbnail (const std::vector<PitchPoint>& points, bool unipolar);

/** One row of the saved-shapes menu: thumbnail, name, and a delete cross at its right end. */
class SavedShapeRow : public juce::PopupMenu::CustomComponent
{
public:
    SavedShapeRow (juce::String name, juce::Image thumbnail, std::function<void()> deleteAction);

    void getIdealSize (int& idealWidth, int& idealHeight) override;
    void paint (juce::Graphics& g) override;
    void mouseMove (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;

    /** The rightmost 26 pixels (all of a narrower row). */
    juce::Rectangle<int> deleteArea() const;
    bool isDeleteHovered() const noexcept { return deleteHover; }

private:
    juce::String name;
    juce::Image thumbnail;
    std::function<void()> deleteAction;
    bool deleteHover = false;
};

class LFODialog : public juce::Component, private juce::Timer
{
public:
    /** The look of the preset combo: a dark glass box with an accent chevron. */
    class HouseComboLnF : public juce::LookAndFeel_V4
    {
    public:
        void drawComboBox (juce::Graphics& g, int width, int height, bool isButtonDown, int buttonX, int buttonY,
                           int buttonW, int buttonH, juce::ComboBox& box) override;
        juce::Font getComboBoxFont (juce::ComboBox& box) override;
        juce::Font getPopupMenuFont() override;
    };

    static constexpr int kNumIcons = 15;
    static constexpr int kFirstPresetId = 100;
    static constexpr double kDeferredCycles = 150.0;   // above this the Cycles slider debounces
    static constexpr int kDebounceMs = 150;
    static constexpr int kImportItem = 9001, kExportItem = 9002;

    /** The file choosers go through the launcher; null uses the native dialogs. */
    explicit LFODialog (FileChooserLauncher* launcher = nullptr);
    ~LFODialog() override;

    /** The launcher of the choosers launched from now on; null goes back to the native dialogs.
        The owner that made the dialog with the native ones hands it a scripted one this way. */
    void setChooserLauncher (FileChooserLauncher* chooserLauncher);

    std::function<void (std::vector<PitchPoint>)> onPreview;
    std::function<void()> onApply;
    std::function<void()> onBake;
    std::function<void()> onDelete;
    std::function<void()> onCancel;
    /** A preset or waveform file that could not be read: a title and a line with its reason. */
    std::function<void (const juce::String& title, const juce::String& message)> onRefusal;

    // The span and the context the owner gives.
    bool editingExisting = false;
    bool perpMode = false;
    double t0 = 0.0, v0 = 0.0, t1 = 1.0, v1 = 0.0;
    double bpm = 120.0;
    double engineRateCapHz = 0.0;
    double noteBeats = 4.0;

    void setSpanEnds (double newT0, double newV0, double newT1, double newV1);
    void setBaseCurveFunction (std::function<double (double)> function);
    void loadSpan (const LfoSpan& span);
    void rebuildPreview();
    void updateRateReadout (double speedFactor);

    void setActiveTab (int tab);
    void setSelectedShapePreset (int index);
    void refreshPresetCombo();
    void applyPreset (int id);
    void loadPresetFile (int id);
    WaveformCanvas& activeCanvas();

    /** The LFO the controls hold, without rendered points: what Apply and Bake write. */
    LfoSpan currentSpan() const;

    // File actions.
    void savePresetWithChooser();
    void saveShape();
    void showSavedShapesMenu();
    void onSavedShapesMenuResult (int id, const std::vector<SavedShape>& shapes, bool deleted);
    /** The saved-shapes menu as it would be shown now (a test walks it). */
    juce::PopupMenu buildSavedShapesMenu (const std::vector<SavedShape>& shapes,
                                          std::shared_ptr<bool> deletedFlag);
    /** A saved shape's delete: the menu reads its list again next time; the file goes to the
        trash, or is deleted when there is none. No undo. */
    static void deleteSavedShape (const juce::File& shapeFile, const std::shared_ptr<bool>& refreshFlag);

    // Read access for the owner and tests.
    double getCycles() const { return cyclesSlider.getValue(); }
    double getDepth() const { return depthSlider.getValue(); }
    int getActiveTab() const noexcept { return activeCanvasTab; }
    int getSelectedShapePreset() const noexcept { return selectedShapePreset; }
    bool isGridRowsSetByUser() const noexcept { return gridRowsSetByUser; }
    WaveformCanvas& getShapeCanvas() noexcept { return shapeCanvas; }
    WaveformCanvas& getDepthEnvCanvas() noexcept { return depthEnvCanvas; }
    WaveformCanvas& getSpeedEnvCanvas() noexcept { return speedEnvCanvas; }
    juce::Slider& getCyclesSlider() noexcept { return cyclesSlider; }
    juce::Slider& getDepthSlider() noexcept { return depthSlider; }
    juce::Label& getCyclesValueLabel() noexcept { return cyclesValueLabel; }
    juce::Label& getDepthValueLabel() noexcept { return depthValueLabel; }
    juce::Label& getRateLabel() noexcept { return rateLabel; }
    juce::ComboBox& getPresetCombo() noexcept { return presetCombo; }
    WaveformIconButton& getIconButton (int slot) noexcept { return iconButtons[static_cast<size_t> (slot)]; }
    GlowButton& getApplyButton() noexcept { return applyButton; }
    GlowButton& getBakeButton() noexcept { return bakeButton; }
    GlowButton& getDeleteButton() noexcept { return deleteButton; }
    GlowButton& getCancelButton() noexcept { return cancelButton; }
    GlowButton& getSaveButton() noexcept { return saveButton; }
    GlowButton& getSavedButton() noexcept { return savedButton; }
    GlowButton& getSaveShapeButton() noexcept { return saveShapeButton; }
    juce::Rectangle<int> getTabArea (int tab) const noexcept { return tabAreas[static_cast<size_t> (tab)]; }
    juce::Rectangle<int> getRowStepperArea() const noexcept { return rowStepperArea; }
    juce::Rectangle<int> getColumnStepperArea() const noexcept { return columnStepperArea; }
    bool isDragging() const noexcept { return dragging; }

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;

private:
    void timerCallback() override;
    void buildIconRow();
    void pressShapePreset (int presetIndex);
    void pressEnvelopePreset (int slot);
    void flipShapeVertical();
    void flipShapeHorizontal();
    void depthLabelChanged();
    void depthSliderChanged();
    void cyclesLabelChanged();
    void cyclesSliderChanged();
    void applyDepthGrid (double depth);
    double activeSpeedFactor() const;
    void setCanvasCallbacks (bool attached);
    void launchChooser (const juce::String& title, const juce::String& pattern, bool save,
                        std::function<void (const juce::File&)> onResult);
    void paintTabs (juce::Graphics& g) const;
    void paintGridStepper (juce::Graphics& g, juce::Rectangle<int> r, bool rows, int count) const;

    WaveformCanvas shapeCanvas, depthEnvCanvas, speedEnvCanvas;
    juce::Label rateLabel;
    std::array<WaveformIconButton, kNumIcons> iconButtons;
    std::uint32_t randomStepSeed = 7;
    juce::Label flipLabel;
    juce::Label cyclesLabel, cyclesValueLabel;
    juce::Slider cyclesSlider;
    juce::Label depthLabel, depthValueLabel;
    juce::Slider depthSlider;
    PitchPointSliderLookAndFeel sliderLookAndFeel;
    HouseComboLnF comboLookAndFeel;
    GlowButton applyButton, bakeButton, cancelButton, deleteButton;
    GlowButton saveButton, savedButton, saveShapeButton;
    juce::ComboBox presetCombo;
    int nextPresetId = kFirstPresetId;
    std::array<int, 3> separatorY {};
    int activeCanvasTab = 0;
    std::array<juce::Rectangle<int>, 3> tabAreas;
    juce::Rectangle<int> rowStepperArea, columnStepperArea;
    bool gridRowsSetByUser = false;
    int selectedShapePreset = 0;
    std::function<double (double)> baseCurve;
    juce::ComponentDragger dragger;
    bool dragging = false;

    std::unique_ptr<FileChooserLauncher> ownedLauncher;
    FileChooserLauncher* launcher = nullptr;

    JUCE_DECLARE_WEAK_REFERENCEABLE (LFODialog)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LFODialog)
};
