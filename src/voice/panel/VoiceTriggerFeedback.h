// What the voice settings panel's timer makes of the engine's trigger reports on the TRIG tab: the
// capture pulse, the last decision as a line and a tip, and the flash of the pad hit last. The
// trigger feedback code fills it and the TRIG painter reads it; the panel holds it through a pointer
// so that only they include it. Message thread only.
#pragma once

#include "voice/pads/TriggerDiagnostic.h"
#include "voice/pads/TriggerPad.h"

#include <juce_core/juce_core.h>

#include <vector>

struct VoiceTriggerFeedback
{
    /** trig_diag.log stops growing at this size. */
    static constexpr juce::int64 kTriggerLogLimitBytes = 2097152;

    float pulsePhase = 0.0f;
    int lastTriggerDiagSeq = 0;
    juce::String triggerStatusLine, triggerStatusDetail;
    int lastPadHitSeen = 0, hitFlashPad = -1, hitFlashCountdown = 0;
};

/** The engine's name of a trigger verdict; codes outside 0..10 are clamped. */
juce::String triggerVerdictName (float verdict);
/** A trigger decision as one line: verdict, score against bar, level, clarity, tone and the pad's name
    ("?" without a valid pad). */
juce::String triggerDiagnosticLine (const TriggerDiagnostic& d, const std::vector<TriggerPad>& pads);
/** What the singer can do about a trigger decision; empty when there is nothing to say. */
juce::String triggerDiagnosticTip (const TriggerDiagnostic& d, const std::vector<TriggerPad>& pads);
/** Appends a line to a log file unless the file has reached limitBytes; false when nothing was written. */
bool appendCappedLogLine (const juce::File& file, const juce::String& line, juce::int64 limitBytes);
