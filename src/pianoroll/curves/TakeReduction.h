// The reduction of recorded takes: which reduction runs on a drained note's curves and on a
// recorded controller lane, with which parameters, and the protection of captured vibrato.
// Message thread; the functions change the caller's copy in place.
#pragma once

#include "model/NoteData.h"
#include "pianoroll/curves/LandmarkReduction.h"

#include <vector>

/** The setting "recordSimplifyMode". */
enum class RecordSimplifyMode : int
{
    musical = 0,    // landmark reduction
    geometric = 1,  // Douglas-Peucker
    off = 2         // curves stay as recorded
};

/** Reduces a note's recorded curves once: does nothing unless hasRecordedCurves is set, and clears
    it before anything else (also in Off mode). With lfoDetected the pitch curve is reduced only in
    Musical mode and only outside the note's LFO spans. The expression curves are always reduced
    (except in Off mode). `gridBeats` is the beat grid for on-beat landmarks. */
void simplifyTakeCurve (NoteData& note, bool highSample, RecordSimplifyMode mode, double gridBeats,
                        double strength, double strengthExpr, bool lfoDetected);

/** Reduces one expression curve or controller lane (values 0..1) in place. `scale` widens or
    narrows every tolerance; `maxSpanBeats` caps holds and fitted stretches (0: no cap). Nothing
    happens in Off mode or with 2 points or fewer. */
void reduceCapturedCurve (std::vector<PitchPoint>& curve, RecordSimplifyMode mode, double strength,
                          double startBeat, double lengthBeats, double gridBeats, bool hasLfoSpans,
                          bool highSample, double scale, double maxSpanBeats);

/** Appends the run, landmark-reduced when it has more than 3 points, to the output and empties it:
    one stretch of a pitch curve between LFO spans. */
void flushReductionRun (std::vector<PitchPoint>& run, const MusicalReductionSettings& settings,
                        std::vector<PitchPoint>& output);
