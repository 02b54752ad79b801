// One note found by the audio analysis or by tracing a stroke over the spectrogram: its pitch, its
// place in beats, its velocity, how loud the analysis heard it and its pitch curve.
#pragma once

#include "model/NoteData.h"

#include <cstdint>
#include <vector>

/** A point of a detected note's curve: time 0..1 of the note, value in semitones from its note
    number, handles as offsets from the point when it has them. */
using DetectedPitchPoint = PitchPoint;

struct DetectedNote
{
    std::int32_t noteNumber = 60;       // MIDI note number
    double startBeat = 0.0;
    double lengthBeats = 1.0;
    std::int32_t velocity = 100;
    double loudness = 1.0;              // mean salience of the note's columns
    std::vector<DetectedPitchPoint> pitchPoints;
};
