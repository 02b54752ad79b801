// One note found by the audio analysis or by tracing a stroke over the spectrogram: its pitch, its
// place in beats, its velocity, how sure the analysis is and its pitch curve.
#pragma once

#include "model/NoteData.h"

#include <cstdint>
#include <vector>

struct DetectedNote
{
    std::int32_t pitch = 60;            // MIDI note number
    double startBeat = 0.0;
    double lengthBeats = 0.0;
    std::int32_t velocity = 100;
    double confidence = 0.0;            // 0..1
    std::vector<PitchPoint> points;     // time 0..1 of the note, value in semitones from `pitch`
};
