// The drained-note clean-up: vibrato capture, take reduction, pitch polish.
#include "pianoroll/curves/RecordedTakeCleanup.h"

#include "modulation/VibratoDetection.h"
#include "pianoroll/curves/TakePolish.h"
#include "settings/UserSettings.h"

namespace
{
constexpr double kTakeGridBeats = 0.25;
// The comparison is `>=`, so a strength a hair under 1.0, such as 0.9995, still counts as full.
constexpr double kPolishStrength = 0.999;      // the polish runs only at full strength
constexpr double kFineTuningSnapFraction = 0.02;
} // namespace

TakeCleanupOptions takeCleanupOptionsFromSettings (const UserSettings& settings, bool highSample, double pitchStep)
{
    // `lfoDetect`, `levelSnapFraction` and `breadcrumb` keep their defaults here; a caller that
    // wants others sets them on the result.
    TakeCleanupOptions o;
    o.captureLfos = settings.getRecordCaptureLfos();
    o.highSample = highSample;
    o.mode = static_cast<RecordSimplifyMode> (settings.getRecordSimplifyMode());
    o.strength = settings.getRecordSimplifyStrength();
    o.strengthExpr = settings.getRecordSimplifyStrengthExpr();
    o.preserveFineTuning = settings.getPreserveFineTuning();
    o.pitchStep = pitchStep;
    return o;
}

int cleanUpDrainedTakeNote (NoteData& note, const TakeCleanupOptions& o)
{
    const auto log = [&o] (const juce::String& line)
    {
        if (o.breadcrumb)
            o.breadcrumb (line);
    };

    // Must be read before the reduction, which clears the flag; testing the note itself further
    // down would skip the polish for recorded notes too.
    const bool recorded = note.hasRecordedCurves;
    int captured = 0;

    if (recorded && o.captureLfos)
    {
        log ("  -> LFODetect::run");
        captured = detectLfoOnNote (note, o.lfoDetect);
        log ("  <- LFODetect ok, captured=" + juce::String (captured));
    }

    log ("  -> RecordSimplify");
    simplifyTakeCurve (note, o.highSample, o.mode, kTakeGridBeats, o.strength, o.strengthExpr, captured > 0);
    log ("  <- RecordSimplify ok pts=" + juce::String ((int) note.pitchPoints.size()));

    if (recorded && o.mode == RecordSimplifyMode::musical && o.strength >= kPolishStrength)
    {
        TakePolishSettings polish;
        polish.levelStep = o.pitchStep;
        // With a 1-semitone step, preserving fine tuning lets only values within 0.02 semitone of
        // a level snap, against 0.35 by default, so deliberate detuning survives. The other polish
        // fields stay at their defaults.
        polish.levelSnapFraction = o.preserveFineTuning ? kFineTuningSnapFraction : o.levelSnapFraction;

        log ("  -> TakePolish");
        polishNotePitchCurve (note, kTakeGridBeats, polish);
        log ("  <- TakePolish ok");
    }

    return captured;
}
