// Editor window: the record pipeline, the tick's pump between the threads that record and the
// sketch. It starts and closes voice takes, keeps the processor's list of controllers to record,
// drains finished notes (clean-up, one undo step per tick, at most 48 a tick) and controller values
// (one take per recording pass), and finishes a controller-lane learn.
#include "editor/GlimmerodeAudioProcessorEditor.h"

#include "files/UserMessages.h"
#include "midiio/ControllerTakeReduction.h"
#include "midiio/panels/RecordDrainBreadcrumbs.h"
#include "model/NoteSequence.h"
#include "model/NoteTimeline.h"
#include "pianoroll/core/PianoRollEditor.h"
#include "pianoroll/curves/RecordedTakeCleanup.h"
#include "pianoroll/curves/TakeReduction.h"
#include "processor/GlimmerodeAudioProcessor.h"
#include "settings/UserSettings.h"
#include "tuning/PitchText.h"

#include <optional>

namespace
{
constexpr int kTakeReportMs = 4000;
constexpr double kPositionMoved = 1.0e-6;
constexpr int kRunawayStatusMs = 6000;
constexpr int kRecordingStartStatusMs = 5000;
constexpr int kLfoStatusMs = 4000;
constexpr int kTakeStatusMs = 4000;
constexpr int kPackedNoteMask = 0xFF;
constexpr int kPackedChannelShift = 8;
constexpr int kTakeHop = 128;                       // samples per analysis frame of a take
constexpr std::int64_t kReleaseLookBack = 1024;     // a released note ends at the window's start

// The look of the raw copy kept beside a cleaned-up take note.
constexpr std::uint32_t kRawColourA = 0xFFEF4444u;
constexpr std::uint32_t kRawColourB = 0xFFB91C1Cu;
constexpr float kRawLineWidth = 0.12f;

void breadcrumb (const juce::String& text)
{
    appendRecordDrainBreadcrumb (text);
}

/** A raw recording kept as a red ghost beside its cleaned-up note. */
NoteData rawGhostOf (NoteData raw)
{
    raw.hasRecordedCurves = false;
    raw.lfoSpans.clear();
    raw.expressionLfoSpans.clear();
    raw.ghosted = true;
    raw.hasCustomColours = true;
    raw.colourA = kRawColourA;
    raw.colourB = kRawColourB;
    raw.lineWidth = kRawLineWidth;
    raw.hasPointColour = true;
    raw.pointColour = kRawColourA;
    return raw;
}
} // namespace

//==================================================================================================
void GlimmerodeAudioProcessorEditor::voiceTakeStage()
{
    auto& p = processorRef;
    auto& rec = *recorder;
    const bool shouldCapture = isVoiceModeOn() && recNotes && voiceRecordArmed
                            && p.hostRecording.load (std::memory_order_acquire);
    const bool ownPlaying = p.internalPlaying.load (std::memory_order_acquire);
    const double position = ownPlaying ? p.internalPosition.load (std::memory_order_acquire)
                                       : p.hostPpq.load (std::memory_order_acquire);
    const auto now = millisecondCounter();
    const auto takeActive = [&rec] { return rec.isRunning() && rec.recording.load (std::memory_order_acquire); };

    if (takeActive())
    {
        if (std::abs (position - watch.voicePosition) > kPositionMoved)
        {
            watch.voicePosition = position;
            watch.voiceMovedMs = now;
        }
        else if (watch.voiceMovedMs != 0 && now - watch.voiceMovedMs > kVoiceTakeStallMs)
        {
            pianoRoll->showToast ("Voice take closed - transport stopped", "The take was still capturing after the transport stopped.");
            closeVoiceTake();
        }
    }

    if (shouldCapture && ! takeActive())
    {
        watch.voicePosition = position;
        watch.voiceMovedMs = now;
        beginTakeTiming();

        // With voice input off nothing feeds the engine yet: the take brings its own capture, an
        // engine prepared for it and the frame body. The engine changes only while no frame runs
        // through it, so the old body goes first.
        if (! previewMonitor)
        {
            const double rate = rec.getSampleRate() > 0.0 ? rec.getSampleRate() : p.getSampleRateValue();
            rec.setFrameCallback ({});
            rec.hopSamples.store (kTakeHop);
            if (! rec.filePlaying.load (std::memory_order_acquire))
                rec.startHostFed (rate);
            prepareVoiceEngine (rate);
            installVoiceFrameCallback();
        }

        pianoRoll->beginVoiceFrames (pianoRoll->getVoiceTakeTarget());
        rec.startTake (position);
    }
    else if (takeActive() && ! shouldCapture)
    {
        closeVoiceTake();
    }

    if (takeActive())
        flushTakeSegments (false);
}

void GlimmerodeAudioProcessorEditor::closeVoiceTake()
{
    recorder->endTake();
    flushTakeSegments (true);

    if (! previewMonitor)
    {
        // No frame may run through the engine while it lets go of its note, and a release left
        // to the next frame would never come: the body goes first, then the note ends here.
        recorder->setFrameCallback ({});
        voiceEngine->releaseHeldNote (kReleaseLookBack);
    }
}

//==================================================================================================
void GlimmerodeAudioProcessorEditor::controllerTargetStage()
{
    auto& sequence = processorRef.getNoteSequence();
    const auto version = sequence.getCCLanesVersion();

    // The armed lanes themselves are compared, not only their number: arming a lane that already
    // has settings must reach the recorder too.
    if (version == watch.targetLaneVersion && pianoRoll->recordArms.laneRecordArmed == watch.targetLaneArmed)
        return;

    watch.targetLaneVersion = version;
    watch.targetLaneArmed = pianoRoll->recordArms.laneRecordArmed;

    std::vector<MidiNoteRecorder::ControllerTarget> targets;
    for (const auto& lane : sequence.getCCLanes())
        if (const auto armed = watch.targetLaneArmed.find (lane.id); armed != watch.targetLaneArmed.end() && armed->second)
            targets.push_back ({ lane.cc, lane.channel, lane.id });

    processorRef.midiRecorder.setControllerTargets (targets);
}

void GlimmerodeAudioProcessorEditor::recordedNoteStage()
{
    auto& p = processorRef;
    auto& sequence = p.getNoteSequence();
    auto& recorderCounters = p.midiRecorder;
    const auto now = millisecondCounter();

    // Runaway guard: only reports; the recording goes on.
    const int emitted = p.getEmittedNoteCount();
    if (! watch.runawayWindowStarted)
    {
        watch.runawayWindowStarted = true;
        watch.runawayWindowStartMs = now;
        watch.runawayEmittedAtStart = emitted;
    }
    else if (now - watch.runawayWindowStartMs >= kRunawayWindowMs)
    {
        const int count = emitted - watch.runawayEmittedAtStart;
        if (count > kRunawayNotesPerWindow)
            pianoRoll->showStatusText ("Recorder emitted " + juce::String (count) + " notes/s - runaway capture, stop recording",
                                      kRunawayStatusMs);
        watch.runawayWindowStartMs = now;
        watch.runawayEmittedAtStart = emitted;
    }

    const int starts = recorderCounters.recordingStarts.load (std::memory_order_acquire);
    if (starts != watch.recordingStarts)
    {
        watch.recordingStarts = starts;
        const int packed = recorderCounters.lastPickedUpKey.load (std::memory_order_relaxed);
        if (packed >= 0)
            pianoRoll->showStatusText ("Recording started with "
                                          + noteNameForPitch (packed & kPackedNoteMask)
                                          + " held (ch " + juce::String ((packed >> kPackedChannelShift) & kPackedNoteMask) + ")",
                                      kRecordingStartStatusMs);
    }

    const std::array<int, 5> trace { recorderCounters.noteOnsSeen.load (std::memory_order_relaxed),
                                     recorderCounters.noteOffsSeen.load (std::memory_order_relaxed),
                                     recorderCounters.keysPickedUpSlots.load (std::memory_order_relaxed)
                                         + recorderCounters.keysPickedUpSimple.load (std::memory_order_relaxed),
                                     recorderCounters.simpleNotesClosed.load (std::memory_order_relaxed),
                                     recorderCounters.recordingPasses.load (std::memory_order_relaxed) };
    if (trace != watch.traceCounters)
    {
        watch.traceCounters = trace;
        breadcrumb ("trace: noteOn=" + juce::String (trace[0]) + " noteOff=" + juce::String (trace[1]) + " opened="
                    + juce::String (trace[2]) + " closed=" + juce::String (trace[3]) + " scanRan=" + juce::String (trace[4]));
    }

    const auto& settings = UserSettings::instance();
    auto options = takeCleanupOptionsFromSettings (settings, recorderCounters.recordHighResolution.load (std::memory_order_acquire),
                                                   pianoRoll->getPitchDivisionStep());
    options.breadcrumb = breadcrumb;

    NoteData note;
    int drained = 0, lfosCaptured = 0;
    NoteTimeline::NotesLeftOut leftOut;

    // One publication for the tick's notes.
    sequence.beginBatch();
    while (drained < kMaxNotesDrainedPerTick && p.serviceEditorTick (note))
    {
        ++drained;

        // The recorder places notes at the host's position, which a host may put anywhere: the
        // sketch takes only notes that end within its timeline, as from every other source.
        if (leftOut.leavesOut (note))
            continue;

        if (drained - leftOut.total() == 1)
            sequence.pushUndoSnapshot();

        std::optional<NoteData> raw;
        if (settings.getRecordRawAndSimplified() && note.hasRecordedCurves)
            raw = note;

        breadcrumb ("drain: note pts=" + juce::String ((int) note.pitchPoints.size()) + " pressure="
                    + juce::String ((int) note.pressurePoints.size()) + " slide=" + juce::String ((int) note.slidePoints.size())
                    + " len=" + juce::String (note.lengthBeats, 2));

        lfosCaptured += cleanUpDrainedTakeNote (note, options);

        breadcrumb ("  -> addNoteWithData");
        const auto id = sequence.addNote (note);
        breadcrumb ("  <- note added id=" + juce::String (id));

        pianoRoll->applyCurrentDesignToNote (id);
        pianoRoll->applyKeyColourToNote (id, note.noteNumber);

        if (raw.has_value())
            sequence.addNote (rawGhostOf (std::move (*raw)));
    }
    sequence.endBatch();

    if (leftOut.total() > 0)
        pianoRoll->showToast (notesLeftOutTitle (leftOut, "recorded"), describeNotesLeftOut (leftOut) + ".");
    if (lfosCaptured > 0)
        pianoRoll->showStatusText (juce::String (lfosCaptured) + (lfosCaptured == 1 ? " LFO captured from the take" : " LFOs captured from the take"),
                                  kLfoStatusMs);
    if (drained > 0)
        pianoRoll->repaint();
}

void GlimmerodeAudioProcessorEditor::controllerPointStage()
{
    auto& p = processorRef;
    auto& sequence = p.getNoteSequence();
    auto& take = controllerTake;
    bool arrived = false;

    if (p.midiRecorder.getControllerEventRing().getNumWaiting() > 0)
    {
        if (const auto version = sequence.getCCLanesVersion(); version != watch.laneMapVersion)
        {
            watch.laneMapVersion = version;
            watch.laneByController.clear();
            for (const auto& lane : sequence.getCCLanes())
                watch.laneByController.emplace (std::make_pair ((int) lane.cc, (int) lane.channel), (int) lane.id);
        }

        const double tempo = p.getOwnPlayHead().tempo.load (std::memory_order_acquire);
        ControllerEvent event;

        while (p.popRecordedEvent (event))
        {
            const auto lane = watch.laneByController.find ({ event.controller, event.channel });
            if (lane == watch.laneByController.end() || ! take.accept (lane->second, event.beat, event.value, tempo, sequence))
                continue;

            arrived = true;
            if (! take.active)
            {
                sequence.pushUndoSnapshot();
                take.active = true;
                pianoRoll->showStatusText ("[diag] CC take started", kTakeStatusMs);
                pianoRoll->repaint();
            }
        }
    }

    take.flushPending (sequence);

    const bool recording = p.midiRecorder.midiRecordArmed.load (std::memory_order_acquire)
                        && p.hostRecording.load (std::memory_order_acquire);
    if (recording)
        take.ccTakeCoverEnd = juce::jmax (take.ccTakeCoverEnd, p.hostPpq.load (std::memory_order_acquire));

    const auto endTake = [&]
    {
        // Each recorded stretch is reduced with the Recording panel's settings and the roll says by how much.
        const auto& settings = UserSettings::instance();
        const auto mode = (RecordSimplifyMode) settings.getRecordSimplifyMode();
        ControllerTakeReduction how;
        how.keepRaw = mode == RecordSimplifyMode::off;
        how.strength = settings.getRecordSimplifyStrengthExpr();
        how.reduce = [mode, strength = how.strength] (std::vector<PitchPoint>& points, bool lfo, double pitchScale)
        {
            // A lane takes the strength's tolerance in either mode: the high-sample tolerances
            // belong to notes recorded in high-sample mode, and would keep nearly every point here.
            reduceCapturedCurve (points, mode, std::clamp (strength, 0.0, 1.0), 0.0, 1.0, 0.25, lfo, false, pitchScale, 0.75);
        };
        how.log = [] (const juce::String& text) { appendRecordDrainBreadcrumb (text); };
        if (const auto report = ccTake (take, sequence, how); ! report.aborted)
            pianoRoll->showStatusText (report.statusText(), kTakeReportMs);
        take.active = false;
        take.idleTicks = 0;
    };

    if (take.active)
    {
        if (take.recordingLastTick)
        {
            if (recording)
                take.idleTicks = 0;
            else
                endTake();
        }
        else if (recording || arrived)
        {
            take.idleTicks = 0;
        }
        else if (++take.idleTicks > kControllerTakeIdleTicks)
        {
            endTake();
        }
    }

    take.recordingLastTick = recording;
    if (arrived)
        pianoRoll->repaint();
}

void GlimmerodeAudioProcessorEditor::laneLearnStage()
{
    if (pianoRoll->recordArms.learnLaneId < 0)
        return;

    auto& moved = processorRef.lastControllerMoved;
    if (moved.counter.load (std::memory_order_acquire) == pianoRoll->recordArms.learnCounterSnapshot)
        return;

    if (auto* lane = processorRef.getNoteSequence().editCCLane (pianoRoll->recordArms.learnLaneId))
    {
        lane->cc = moved.controller.load (std::memory_order_relaxed);
        lane->channel = moved.channel.load (std::memory_order_relaxed);
        lane->name = ccControllerName (lane->cc);
    }

    pianoRoll->recordArms.learnLaneId = -1;
    pianoRoll->repaint();
}
