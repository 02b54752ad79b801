// The mixer page: a small floating panel over the editor's content that shows the whole sound path
// as one column of strips (MIDI generator, instrument, the effect slots of the chain, master with
// its output meter) and edits it with the mouse. It also owns the windows of the hosted effects'
// and the generator's editors.
//
// Files by concern: FxMixerPanel.cpp (life cycle, layout, timer), FxMixerPanelPaint.cpp (painting),
// FxMixerPanelMouse.cpp (gestures, menus, slot commands), FxMixerPanelLoading.cpp (pickers,
// choosers, loads, the chain's and generator's notifications), FxPickerPopup.cpp (the effect
// picker), FxEditorFrame.cpp (docked frames and their placement), FxEditorWindows.cpp (floating
// windows). Message thread only.
#pragma once

#include "files/FileChooserLauncher.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>

class GlimmerodeAudioProcessor;
class GenFloatWindow;

/** One row of the effect picker: a scanned plug-in and whether the scanner classed it as an effect. */
struct FxPickerEntry
{
    juce::String name;
    juce::String path;
    bool categorized = true;
};

/** trunc(330 × UI scale): the mixer page's width. */
int mixerPanelWidth();

enum class MixerHoverTarget
{
    none = 0,
    titleBar = 1,
    closeButton = 2,
    effectStrip = 3,
    masterBar = 4,
    sourceRow = 5
};

enum class MixerDragMode
{
    instrumentGain = 0,
    idle = 1,
    movePanel = 2,
    masterLevel = 3,
    slotMix = 4,
    slotGain = 5,
    slotStrip = 6
};

class FxMixerPanel : public juce::Component,
                     private juce::Timer
{
public:
    static constexpr int kNumSlots = 4;
    static constexpr int kTimerMs = 33;
    static constexpr juce::uint32 kStatusShowMs = 12000;
    static constexpr float kClipPeak = 0.999f;

    class FxPickerPopup;
    class FxEditorFrame;
    class FxFloatHost;
    class FxEditorWindow;

    explicit FxMixerPanel (GlimmerodeAudioProcessor& owner);
    ~FxMixerPanel() override;

    int getContentHeight();
    int visibleEffectRows();
    void updateLayout();

    /** Brings the open docked effect frames back above the other content (the synth view came back). */
    void showEffectEditorFrames();

    // Slot editors (docked frames and floating windows).
    void showSlotEditor (int slot);
    void openSlotEditor (int slot, std::unique_ptr<juce::Component> editor);
    void floatSlotEditor (int slot);
    void redockSlotEditor (int slot);
    void closeSlotEditor (int slot);
    void closeGeneratorWindow();
    FxEditorFrame* getDockedFrame (int slot) const noexcept;
    FxEditorWindow* getFloatingWindow (int slot) const noexcept;
    GenFloatWindow* getGeneratorWindow() const noexcept { return generatorWindow.get(); }

    // Loading.
    void showEffectPicker (int slot);
    void showGeneratorPicker();
    void browseForEffect (int slot);
    void browseForGenerator();
    void loadSlotFromFile (int slot, juce::File file);
    void loadGeneratorFromFile (juce::File file);
    void showGeneratorEditor();
    /** The pickers that showEffectPicker and showGeneratorPicker put in a call-out box, wired to
        load into the slot (or the generator) and to browse for a file. */
    std::unique_ptr<FxPickerPopup> makeEffectPicker (int slot);
    std::unique_ptr<FxPickerPopup> makeGeneratorPicker();
    /** The scanned effects for a slot's picker: tier 2 (categorized) then tier 3, each in list order. */
    std::vector<FxPickerEntry> makeEffectEntries();
    /** The scanned MIDI generators, each existing file once. */
    std::vector<FxPickerEntry> makeGeneratorEntries();
    /** Where the choosers go; the panel owns it (a native launcher unless replaced). */
    void setFileChooserLauncher (std::unique_ptr<FileChooserLauncher> launcher) { fileChooser = std::move (launcher); }
    /** The picker most recently opened and still showing (null when closed). */
    FxPickerPopup* getOpenPicker() const noexcept;

    // Actions.
    void setSlotGainFromX (float x);
    void automateSlotMix (int slot);
    juce::PopupMenu buildSlotMenu (int slot);
    void handleSlotMenuResult (int slot, int result);
    juce::PopupMenu buildMixKnobMenu();
    void swapSlotsWithWindows (int a, int b);

    /** The master bar's text for a linear gain: "+0.0 dB", "-6.0 dB", "-60.0 dB" at silence. */
    static juce::String masterGainText (float gain);

    const juce::String& getStatusMessage() const noexcept { return statusMessage; }
    void setStatusMessage (const juce::String& message);

    void paint (juce::Graphics& g) override;
    void mouseMove (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void mouseDoubleClick (const juce::MouseEvent& event) override;

    std::function<void()> onCloseRequested;
    std::function<void()> onInstrumentClicked;
    std::function<void (int parameterIndex, const juce::String& name)> onMixAutomated;
    std::function<void (juce::Point<int>)> onMoved;
    std::function<void (juce::Point<int>)> onMoveFinished;
    juce::Component* dockedEditorHost = nullptr;

private:
    friend class FxMixerPanelTestAccess;

    void timerCallback() override;
    void paintEffectStrip (juce::Graphics& g, int index, juce::Colour accent);
    void paintMasterStrip (juce::Graphics& g, juce::Colour accent);
    void paintGeneratorStrip (juce::Graphics& g, juce::Colour accent);
    void paintInstrumentStrip (juce::Graphics& g, juce::Colour accent);
    bool slotLoaded (int slot);
    bool generatorLoaded();
    void showPicker (std::unique_ptr<FxPickerPopup> picker, juce::Rectangle<float> target);
    void installNotifications();
    /** (Re)installs the callbacks of a slot's frame and floating window for that slot index. */
    void rebindSlotWindows (int slot);

    GlimmerodeAudioProcessor* processor;
    std::array<std::unique_ptr<FxEditorWindow>, kNumSlots> floatingWindows;
    std::array<std::unique_ptr<FxEditorFrame>, kNumSlots> dockedFrames;
    std::unique_ptr<FileChooserLauncher> fileChooser;
    float scale = 1.0f;
    float margin = 12.0f;
    float masterTop = 0.0f;
    juce::Rectangle<float> closeButtonArea, masterBarArea, meterArea, instrumentStripArea, instrumentKnobArea, instrumentNameArea;
    int layoutVersionSeen = -1;
    juce::Rectangle<float> generatorStripArea, generatorBypassArea, generatorRemoveArea;
    juce::String statusMessage;
    juce::uint32 statusTime = 0;
    std::unique_ptr<GenFloatWindow> generatorWindow;
    std::array<juce::Rectangle<float>, kNumSlots> stripAreas, mixKnobAreas, gainBarAreas, removeAreas;
    MixerHoverTarget hoverTarget = MixerHoverTarget::none;
    int hoverIndex = -1;
    bool hoverRemove = false;   // over the hovered strip's remove cross, which lights red
    MixerDragMode dragMode = MixerDragMode::idle;
    int dragSlot = -1;
    int pendingClickSlot = -1;
    juce::Point<int> dragStartPoint;
    float dragStartX = 0.0f, dragStartY = 0.0f;
    float dragStartDb = 0.0f;
    float dragStartMix = 1.0f;
    float levelLeft = 0.0f, levelRight = 0.0f;
    float peakLeft = 0.0f, peakRight = 0.0f;
    bool clipLatched = false;
    int repaintVersionSeen = -1;
    juce::Component::SafePointer<juce::Component> openPicker;

    JUCE_DECLARE_WEAK_REFERENCEABLE (FxMixerPanel)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FxMixerPanel)
};

/** The searchable list of scanned plug-ins a slot (or the generator) is filled from. */
class FxMixerPanel::FxPickerPopup : public juce::Component,
                                    private juce::TextEditor::Listener
{
public:
    using Entry = FxPickerEntry;

    FxPickerPopup (std::vector<Entry>& entriesToTake, bool listIsReady);
    ~FxPickerPopup() override;

    void dismiss();
    void choose (int entryIndex);
    void rebuildFilter();
    juce::Rectangle<float> getListArea() const;

    const std::vector<int>& getFiltered() const noexcept { return filtered; }
    const std::vector<Entry>& getEntries() const noexcept { return entries; }
    juce::TextEditor& getSearchField() noexcept { return searchField; }
    int getScrollOffset() const noexcept { return scrollOffset; }

    std::function<void (juce::File)> onChoose;
    std::function<void()> onBrowse;
    juce::String kindWord { "effects" };

    void resized() override;
    void paint (juce::Graphics& g) override;
    void mouseMove (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void visibilityChanged() override;
    void parentHierarchyChanged() override;

private:
    void textEditorTextChanged (juce::TextEditor&) override;
    void textEditorReturnKeyPressed (juce::TextEditor&) override;
    void textEditorEscapeKeyPressed (juce::TextEditor&) override;
    juce::Rectangle<float> footerButtonLine() const;
    int rowHeight() const;

    std::vector<Entry> entries;
    bool listReady = false;
    std::vector<int> filtered;
    std::vector<juce::Rectangle<float>> rowBounds;
    juce::TextEditor searchField;
    float listTop = 40.0f;
    int scrollOffset = 0;
    int hoveredRow = -1;
    bool footerHovered = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FxPickerPopup)
};
