// Notes found by the audio analysis, or traced over a spectrogram, made into ordinary notes.
#pragma once

#include "model/NoteData.h"
#include "voice/DetectedNote.h"

#include <vector>

/** One note per detected note, in order: number, place, velocity and curve copied, default
    expression curves; notes the analysis was barely sure of (below 0.1) are marked in amber. */
std::vector<NoteData> audioNotesToNotes (const std::vector<DetectedNote>& detected, bool ghosted);
