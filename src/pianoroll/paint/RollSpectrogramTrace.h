// The spectrogram trace preview: while a Brush stroke traces a melody over the scanned spectrogram,
// the notes found so far and the phase of their pulse; the release adds them. Message thread only.
#pragma once

#include "voice/DetectedNote.h"

#include <vector>

class PianoRollEditor;

struct RollSpectrogramTrace
{
    explicit RollSpectrogramTrace (PianoRollEditor& owner) : roll (owner) {}

    PianoRollEditor& roll;

    // Spectrogram trace preview.
    bool spectrogramTraceActive = false;
    std::vector<DetectedNote> spectrogramTraceNotes;
    float tracePulsePhase = 0.0f;                       // radians
};
