// The voice settings panel's state of an audio file as the voice input: the file chooser, the
// overview strip's view and its peaks, and the drags on the strip. Only the file input code, the
// mouse code that starts a scrub and their tests use it, so the panel holds it through a pointer.
// Message thread only.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <memory>
#include <vector>

struct VoiceFileInputState
{
    std::unique_ptr<juce::FileChooser> inputFileChooser;
    double fileViewStart = 0.0, fileViewEnd = 1.0, peaksViewStart = -1.0, peaksViewEnd = -1.0;
    std::int64_t peaksLength = -1;
    std::vector<float> filePeaks;
    bool fileSeekDrag = false, fileScrubDrag = false, fileRangeDrag = false, filePanDrag = false;
    double fileRangeAnchor = 0.0;
    float fileRangeDownX = 0.0f, filePanLastX = 0.0f, fileScrubLastX = 0.0f;
};
