// The body of the window that a finished render shows: the rendered file's length, size and
// settings, a drop zone that drags the file into the host, and SAVE AS... and SHOW IN FOLDER. The
// window stays open until it is closed, so the file can be dragged or saved more than once.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class AudioExportResultComp : public juce::Component
{
public:
    static constexpr int kWidth = 380;
    static constexpr int kHeight = 206;
    static constexpr int kDragThreshold = 4;     // pixels the mouse moves before a drag starts

    AudioExportResultComp (const juce::File& renderedFile, const juce::String& durationText, const juce::String& sizeText,
                           const juce::String& descriptionText, const juce::String& statisticsLine);
    ~AudioExportResultComp() override;

    void mouseMove (const juce::MouseEvent& event) override;
    void mouseEnter (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;

    /** The part of the drawn box that starts a drag. */
    juce::Rectangle<int> getDropZoneBounds() const;

    /** "SAVE AS..." calls it when set. */
    std::function<void()> onSaveAs;

    const juce::File file;
    const juce::String duration, size, description, statistics;
    bool isHovered() const noexcept { return hovered; }
    juce::TextButton& getSaveAsButton() noexcept { return saveAsButton; }
    juce::TextButton& getShowInFolderButton() noexcept { return showInFolderButton; }

protected:
    /** Offers the file to the drop target for copying. Virtual so that a drag can be observed
        where no window system drag can run. */
    virtual void startFileDrag (const juce::File& fileToDrag);

private:
    bool hovered = false;
    bool dragStarted = false;
    juce::TextButton saveAsButton { "SAVE AS..." };
    juce::TextButton showInFolderButton { "SHOW IN FOLDER" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioExportResultComp)
};
