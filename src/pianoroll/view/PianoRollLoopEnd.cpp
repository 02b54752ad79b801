// Overlays: the effective end of the plug-in's playback loop, which playback and export read.
#include "pianoroll/core/PianoRollEditor.h"

#include <cmath>

namespace
{
    constexpr double kNoLoopEnd = 999999.0;
    constexpr int kEmptySketchBars = 4;
}

double PianoRollEditor::getLoopEndBeat() const
{
    if (loopMarkerGhosted)
        return kNoLoopEnd;
    if (loopEndManual && loopEndBeat > 0.0)
        return loopEndBeat;

    const double bar = getBeatsPerBar();
    if (localNotes.empty())
        return kEmptySketchBars * bar;

    double lastEnd = 0.0;
    for (const auto& note : localNotes)
        lastEnd = juce::jmax (lastEnd, note.startBeat + note.lengthBeats);
    return std::ceil (lastEnd / bar) * bar;
}
