// The floating Tune dialog: pick a built-in or user tuning by category, its root and reference
// pitch, read what it does to each note, import Scala files and delete user tunings. It never
// edits notes itself: the opener reads the choice in onApply. Message thread only.
#pragma once

#include "editor/GlowButton.h"
#include "files/FileChooserLauncher.h"
#include "files/NativeFileChooserLauncher.h"
#include "model/NoteData.h"
#include "pianoroll/tools/FloatingDialogs.h"
#include "tuning/Tuning.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

class TuneDialog : public juce::Component
{
public:
    explicit TuneDialog (float uiScale = 1.0f);
    ~TuneDialog() override;

    /** Stores copies sorted by note number and shows the lowest one's pitch class as the root. */
    void setNotes (std::vector<NoteData> newNotes);
    void rebuildTuningLists();
    struct CategoryEntry
    {
        juce::String name;
        int index = 0;   // into allTunings
    };
    std::vector<CategoryEntry> currentCategoryEntries() const;
    int rowHeight() const;
    void refreshReadout();
    juce::String noteReadout (const NoteData& note, const Tuning& tuning, int root, double refHz, int pitch = -1) const;
    void commitReference();
    /** Asks for a Scala file and imports it; a refused file's message replaces the readout. */
    void startScalaImport();
    /** The chooser the import asks; the dialog's own native one unless another is set. */
    void setChooserLauncher (FileChooserLauncher* launcher) noexcept { chooserLauncher = launcher != nullptr ? launcher : &nativeChooser; }

    /** The tuning Apply would use, or nullptr when none is selected. */
    const Tuning* getSelectedTuning() const;
    int getRoot() const { return rootBox.getSelectedId() - 1; }

    std::function<void()> onApply, onCancel;
    std::vector<Tuning> builtInTunings, customTunings, allTunings;
    juce::StringArray categories;
    std::vector<std::vector<CategoryEntry>> categoryEntries;
    int currentCategory = 0;
    int selectedTuning = 0;
    std::vector<NoteData> notes;
    bool autoRoot = true;
    double referenceHz = 440.0;
    float listScroll = 0.0f;
    int rowHeightBase = 24;

    juce::Label rootLabel, refLabel;
    juce::ComboBox rootBox;
    juce::TextEditor readoutBox, refField;
    GlowButton applyButton, cancelButton;

    // Rectangles the painter draws and the mouse code reads (set by resized).
    std::vector<juce::Rectangle<float>> tabRects;
    juce::Rectangle<float> listRect, autoToggleRect, importRect;
    float separator1Y = 0.0f, separator2Y = 0.0f;
    int rootRowY = 0, buttonRowY = 0;

    void mouseMove (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

private:
    void afterListChange();
    void deleteCustomAt (int tuningIndex);
    juce::Rectangle<float> deleteBoxForRow (juce::Rectangle<float> row) const;
    bool selectedIsRootDependent() const;

    float scale = 1.0f;
    bool headerDrag = false;
    FloatingDialogs::Dragger dragger;
    NativeFileChooserLauncher nativeChooser;
    FileChooserLauncher* chooserLauncher = &nativeChooser;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TuneDialog)
};
