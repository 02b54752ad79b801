// The clean-up that every note drained from a recording goes through before it enters the
// sketch: vibrato capture, the take reduction and the pitch polish, in this order.
#pragma once

#include "model/NoteData.h"
#include "modulation/VibratoDetection.h"
#include "pianoroll/curves/TakeReduction.h"

#include <juce_core/juce_core.h>

#include <functional>

class UserSettings;

/** What the clean-up of one drained note depends on; the drain fills it once per tick. */
struct TakeCleanupOptions
{
    bool captureLfos = true;                        // "recordCaptureLFOs"
    bool highSample = false;                        // the processor's copy of "mpeHighSampleRecording"
    RecordSimplifyMode mode = RecordSimplifyMode::musical;
    double strength = 1.0;                          // "recordSimplifyStrength"
    double strengthExpr = 0.75;                     // "recordSimplifyStrengthExpr"
    bool preserveFineTuning = false;                // "preserveFineTuning"
    double pitchStep = 1.0;                         // the roll's pitch-grid step in semitones
    LfoDetectParams lfoDetect = LfoDetectParams::standard();   // what counts as vibrato
    double levelSnapFraction = 0.35;                // of a step: the polish's snap onto a level
    /** Called, when set, with each stage's entry and exit line for the drain's breadcrumb log. */
    std::function<void (const juce::String&)> breadcrumb;
};

/** The options from the user's settings, with the processor's high-sample flag and the roll's
    pitch step. */
TakeCleanupOptions takeCleanupOptionsFromSettings (const UserSettings& settings, bool highSample, double pitchStep);

/** Cleans one drained note in place. A note that carries recorded curves gets vibrato capture
    (when enabled), then every note gets the take reduction (which clears the recorded-curves flag),
    then a recorded note in Musical mode at full strength gets the pitch polish. Returns the number
    of LFO spans captured. */
int cleanUpDrainedTakeNote (NoteData& note, const TakeCleanupOptions& options);
