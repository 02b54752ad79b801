// The INPUT page's row that hands the last voice take out of the panel as a file: a green arrow,
// the file's name and a small overview of its waveform. Dragging it drops the file onto a DAW
// track or a file browser; a double click shows it in its folder. The row only reads the file.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

class VoiceTakeDragRow : public juce::Component,
                         private juce::Timer
{
public:
    static constexpr int kOverviewWindows = 90, kWindowSamples = 256;

    VoiceTakeDragRow();

    /** The take's path as the owner knows it now (the last saved take, else its fallback); empty
        without one. */
    std::function<juce::String()> takePathSource;
    /** Hands files to the system for an external drag; a seam for tests. */
    std::function<void (const juce::StringArray&)> dragOutFiles;
    /** Shows a file selected in the system's file browser; a seam for tests. */
    std::function<void (const juce::File&)> revealFile;

    juce::String currentTakePath() const { return takePathSource ? takePathSource() : juce::String(); }
    /** The part of a path after its last separator, either kind. */
    static juce::String fileNameOf (const juce::String& path);
    /** A path names a take when it names an existing file that is not a folder. */
    static bool namesTake (const juce::String& path);
    /** Rebuilds the overview when the take path changed (the 500 ms timer calls it). */
    void refreshOverview();
    const std::vector<float>& getPeaks() const noexcept { return peaks; }

    void paint (juce::Graphics&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;

private:
    void timerCallback() override { refreshOverview(); }

    juce::String shownPath;
    std::vector<float> peaks;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VoiceTakeDragRow)
};
