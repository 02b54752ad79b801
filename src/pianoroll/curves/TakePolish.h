// The polish of a recorded pitch curve: values near a pitch level snap onto it, short plateaus
// inside glides stop being landmarks, stretches are refitted as lines or eased glides, and points
// just off the beat grid move onto it. LFO spans and their end points are never touched.
// Message thread; changes the caller's copy of the note.
#pragma once

#include "model/NoteData.h"

/** Parameters of the polish; every caller starts from these defaults. */
struct TakePolishSettings
{
    double levelSnapFraction = 0.35;  // of a step: values this close to a level snap onto it (0: none)
    double levelStep = 1.0;           // pitch grid step in semitones
    double rmsTolerance = 0.2;        // stretch fit: rms allowed for a line; floor of the curved allowance
    double rmsPerUnit = 0.06;         // stretch fit: curved rms allowance per semitone of rise
    double straightRange = 0.3;       // a stretch rising less than this tries a line first
    double peakDepth = 0.8;           // a point standing this far out of both neighbours is a landmark
    double plateauStep = 0.02;        // neighbours this close in value form one plateau
    double holdEdgeRange = 0.1;       // flatness of the hold-edge landmark test
    double maxTolerance = 0.28;       // stretch fit: largest error of a line; floor of the curved one
    double shortPlateauBeats = 0.3;   // a shorter plateau inside a glide loses its landmarks
    double glideGapBeats = 0.03;      // the glide around it must take longer than this on each side
    double gridTimeSnapBeats = 0.1;   // largest move of a point onto the beat grid (and 0.35 of a step)
};

/** Polishes the note's pitch curve; true when it changed (also when it was removed as flat). */
bool polishNotePitchCurve (NoteData& note, double gridBeats, const TakePolishSettings& settings);

/** Empties a pitch curve that lies flat on the note's own pitch (every |value| at most 0.02, no
    handles) when the note has no LFO span; true when it did. */
bool clearFlatPitchCurve (NoteData& note);
