// Editor: take printing: gated stretches of a recording take become notes while it records, in
// beats that follow the host's marks and loops; an ended stand-alone take prints its pad hits and
// lanes and is scanned; an audio file loaded on the voice panel is printed at the playhead.
#include "editor/GlimmerodeAudioProcessorEditor.h"

#include "editor/EditorTakeTiming.h"
#include "model/NoteSequence.h"
#include "pianoroll/core/PianoRollEditor.h"
#include "processor/GlimmerodeAudioProcessor.h"
#include "voice/AudioFileJobs.h"
#include "voice/VoiceFrameIn.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace
{
constexpr std::int64_t kReleaseLookBack = 1024;
// Limits how far into a take flushTakeSegments scans; frames past it open no segments and give no
// notes.
constexpr int kMaxTakeFrames = 262144;
// Frames in a row that must lie below the closing gate before a segment ends, so a dip of one or
// two frames does not split a note.
constexpr int kBelowFramesToClose = 3;
// Most frames that placeTakeSegment cuts from the front of a segment; a short segment is limited
// further, to half its length.
constexpr int kMaxUnvoicedTrim = 24;
constexpr int kNoiseLookBack = 4000;
constexpr int kMinStablePitchRun = 4;
constexpr double kNoiseFallbackPitch = 60.0;
constexpr int kStaccatoEntryMode = 3;
constexpr int kRingSize = InputRecorder::kHostRingSize;
constexpr int kMaxTriggerHits = 256;
constexpr double kTriggerHitLength = 0.15;
constexpr int kTakeTimerMs = 33;
constexpr int kFileHop = 128;
constexpr float kVelocityFloorDb = -34.0f, kVelocityCeilingDb = -8.0f;
constexpr int kPressureTarget = -1, kSlideController = 74, kPanController = 10;

// Zero, a negative tempo and NaN all fail the comparison and give 120, so the beat conversions in
// this file don't stand still or run backwards.
double tempoOr120 (double tempo) noexcept
{
    return tempo > 0.0 ? tempo : 120.0;
}

/** The text after the last separator of either kind of system. */
juce::String fileNameOf (const juce::String& path)
{
    // A missing separator leaves the string whole, so the two calls chain: for "C:\takes\a.wav"
    // the first finds no "/" and changes nothing, and the second leaves "a.wav". A bare file name
    // passes through both.
    return path.fromLastOccurrenceOf ("/", false, false).fromLastOccurrenceOf ("\\", false, false);
}

// Both tests are strict, so a confidence equal to the sensitivity counts as unvoiced.
bool voiced (const PitchTracker::Frame& f, float sensitivity) noexcept
{
    return f.confidence > sensitivity && f.pitch > 20.0f;
}

// Unlike voiced, this also sets an upper pitch limit and takes its confidence threshold from the
// caller: 0.35 to judge a segment's own frames, the stricter 0.5 to borrow a pitch from earlier
// ones.
bool clearlySung (const PitchTracker::Frame& f, float minConfidence) noexcept
{
    return f.pitch > 20.0f && f.pitch < 120.0f && f.confidence > minConfidence;
}
}

// Clears the scan state left by the previous take, then captures tempo and loop once. The later
// conversions read these stored values, so a tempo or loop change during recording does not shift
// the take's beats. An enabled, non-empty loop region wins; otherwise a positive loop end is used
// and the loop start keeps its reset value.
void GlimmerodeAudioProcessorEditor::beginTakeTiming()
{
    takeTiming->takeState = {};
    takeTiming->takeState.takeTempo = tempoOr120 (processorRef.getOwnPlayHead().tempo.load (std::memory_order_acquire));
    const auto region = processorRef.loopRegion.load();
    const double loopEnd = processorRef.effectiveLoopEnd.load (std::memory_order_acquire);
    if (region.enabled && region.startBeat < region.endBeat)
    {
        takeTiming->takeState.loopWrap = true;
        takeTiming->takeState.loopStart = region.startBeat;
        takeTiming->takeState.loopEnd = region.endBeat;
    }
    else if (loopEnd > 0.0)
    {
        takeTiming->takeState.loopWrap = true;
        takeTiming->takeState.loopEnd = loopEnd;
    }
}

// Folds a beat at or past the loop end back into the loop; earlier beats, even those before the
// loop start, are returned as they are. With a loop from 4 to 8, beat 9.5 becomes 4 + fmod (5.5,
// 4) = 5.5, and beat 8 becomes 4. The length test keeps fmod away from a zero divisor.
double GlimmerodeAudioProcessorEditor::wrapTakeBeat (double beat) const
{
    const double length = takeTiming->takeState.loopEnd - takeTiming->takeState.loopStart;
    if (takeTiming->takeState.loopWrap && length > 1e-6 && beat >= takeTiming->takeState.loopEnd)
        return takeTiming->takeState.loopStart + std::fmod (beat - takeTiming->takeState.loopStart, length);
    return beat;
}

// Relies on takeBeats, which flushTakeSegments refills before it places segments. There are three
// routes: a straight count from the take's start when there is no host count, interpolation
// between two host marks, and extrapolation from the last mark when no stored pair encloses the
// frame. The caller still applies wrapTakeBeat, since the first and last routes can run past the
// loop end.
double GlimmerodeAudioProcessorEditor::takeSampleToBeat (std::int64_t samplePos) const
{
    const auto& rec = *recorder;
    const auto& m = takeTiming->takeBeats;
    const std::int64_t a = samplePos + m.offset;
    // A negative host count means no host position to follow. Frames that fall before the take's
    // start are clamped to its start beat.
    if (m.hostCount < 0)
        return m.takeStartValue + (double) std::max<std::int64_t> (0, a - m.takeStartCount) * m.beatsPerSample;

    // The audio block leaves (sample count, beat) marks; a frame between two of them lies between
    // their beats, unless the host jumped back (a loop restart) between them.
    const int c = rec.hostRingCount.load (std::memory_order_acquire);
    // Once more marks were written than the ring holds, only the newest kRingSize remain. The
    // search walks backwards from the newest pair, so recent frames are found after few steps.
    const int marks = std::min (c, kRingSize);
    for (int i = 1; i < marks; ++i)
    {
        const int hi = ((c - i) % kRingSize + kRingSize) % kRingSize;
        const int lo = ((c - i - 1) % kRingSize + kRingSize) % kRingSize;
        const auto countLo = rec.hostCountRing[lo].load (std::memory_order_acquire);
        const auto countHi = rec.hostCountRing[hi].load (std::memory_order_acquire);
        if (countLo <= a && a <= countHi)
        {
            const double posLo = rec.hostPosRing[lo].load (std::memory_order_acquire);
            const double diff = rec.hostPosRing[hi].load (std::memory_order_acquire) - posLo;
            // A backward jump, or two marks with the same count, gives no usable slope, so the
            // earlier mark's beat stands. This also keeps the division below away from zero.
            if (diff < 0.0 || (double) (countHi - countLo) <= 0.5)
                return posLo;
            // For example, marks at counts 1000 and 1500 with beats 4.00 and 4.02 put count 1250
            // at 4.00 + 250 * 0.02 / 500 = 4.01.
            return posLo + (double) (a - countLo) * diff / (double) (countHi - countLo);
        }
    }

    // Works back from the last host position at the take's tempo. At 120 BPM and 48000 Hz, a frame
    // 24000 samples before a last position of beat 10 lies one beat earlier, at 9.
    double v = m.lastHostPos - (double) (m.hostCount - a) * m.beatsPerSample;
    if (takeTiming->takeState.loopWrap)
    {
        const double length = takeTiming->takeState.loopEnd - takeTiming->takeState.loopStart;
        // fmod keeps the sign of its first argument, so the length is added and the remainder
        // taken again. With a loop from 4 to 8, beat 3 gives -1, then 3, and lands on 7, the
        // matching place in the previous pass.
        if (length > 1e-6 && v < takeTiming->takeState.loopStart)
            v = std::fmod (std::fmod (v - takeTiming->takeState.loopStart, length) + length, length) + takeTiming->takeState.loopStart;
        return v;
    }
    return std::max (0.0, v);
}

// Can be called repeatedly while a take grows: scanPos, segmentStart and belowCount survive
// between calls, so each call reads only new frames and a segment may span several calls. Passing
// true also closes a segment that is still open, as finishVoiceTake does at the end of a take.
void GlimmerodeAudioProcessorEditor::flushTakeSegments (bool final)
{
    auto& rec = *recorder;
    if (! isVoiceModeOn() || ! recNotes)
        return;
    const auto n = std::min<std::int64_t> (rec.getTakeFrameCount(), kMaxTakeFrames);
    const double rate = rec.getSampleRate();
    if (! (rate > 0.0))
        return;

    // The window the tracker really measures over, not one worked out again from the milliseconds.
    const int window = juce::jlimit (16, 1024, rec.tracker.levelWindow.load (std::memory_order_acquire));
    // takeSampleToBeat adds this to each frame's sample position before comparing it with host
    // counts. It shrinks as the window grows: a window of 16 gives 1016 and one of 1024 gives 512.
    takeTiming->takeBeats.offset = 1024 - window / 2;
    takeTiming->takeBeats.hostCount = rec.lastHostCount.load (std::memory_order_acquire);
    takeTiming->takeBeats.lastHostPos = rec.lastHostPos.load (std::memory_order_acquire);
    takeTiming->takeBeats.takeStartValue = rec.takeStartValue.load (std::memory_order_acquire);
    takeTiming->takeBeats.takeStartCount = rec.takeStartCount.load (std::memory_order_acquire);
    // 120 BPM at 48000 Hz gives 2 / 48000 beats per sample. The floor of 1 BPM keeps the step
    // above zero.
    takeTiming->takeBeats.beatsPerSample = std::max (takeTiming->takeState.takeTempo, 1.0) / 60.0 / rate;

    const float gateOn = voiceEngine->gateOn.load (std::memory_order_acquire);
    const float gateOff = voiceEngine->gateOff.load (std::memory_order_acquire);
    const auto* frames = rec.getTakeFrames();
    for (auto i = takeTiming->takeState.scanPos; i < n; ++i)
    {
        const float g = frames[i].peak;
        if (takeTiming->takeState.segmentStart < 0)
        {
            // Opening and closing use separate gates: a level that has opened a segment keeps it
            // open until it falls below gateOff, even if it drops under gateOn.
            if (g >= gateOn)
            {
                takeTiming->takeState.segmentStart = i;
                takeTiming->takeState.belowCount = 0;
            }
        }
        else if (g < gateOff)
        {
            if (++takeTiming->takeState.belowCount >= kBelowFramesToClose)
            {
                // segmentStart may be cleared only after this call, because placeTakeSegment
                // returns at once when it is negative. The frames counted below the gate are part
                // of the range handed over.
                placeTakeSegment (takeTiming->takeState.segmentStart, i);
                takeTiming->takeState.segmentStart = -1;
                takeTiming->takeState.belowCount = 0;
            }
        }
        else
        {
            // Only consecutive quiet frames count: one frame back at or above gateOff starts the
            // count again.
            takeTiming->takeState.belowCount = 0;
        }
    }
    takeTiming->takeState.scanPos = n;

    if (final && takeTiming->takeState.segmentStart >= 0 && n > 0)
    {
        placeTakeSegment (takeTiming->takeState.segmentStart, n - 1);
        takeTiming->takeState.segmentStart = -1;
    }
}

// Turns the frames from first to last, both included, into notes: trims an unvoiced start or
// replaces the pitch of a noise stretch, gives each frame a beat, cuts the result where the loop
// wrapped, and prints each piece through printTakeChunk.
void GlimmerodeAudioProcessorEditor::placeTakeSegment (std::int64_t first, std::int64_t last)
{
    if (takeTiming->takeState.segmentStart < 0 || last < first)
        return;
    const auto* frames = recorder->getTakeFrames();
    auto& engine = *voiceEngine;
    const bool noiseStarts = engine.noiseStartsNotes.load (std::memory_order_acquire);

    if (! noiseStarts)
    {
        const float sensitivity = engine.sensitivity.load (std::memory_order_acquire);
        // Trims at most half the segment, so first cannot pass last: a segment of frames 100 to
        // 120 loses up to 10 frames, one of 100 to 200 up to 24. A segment without a voiced frame
        // is still printed after the trim.
        const auto limit = std::min<std::int64_t> ((last - first) / 2, kMaxUnvoicedTrim);
        for (std::int64_t moved = 0; moved < limit && ! voiced (frames[first], sensitivity); ++moved)
            ++first;
    }

    std::vector<VoiceFrameIn> chunk;
    chunk.reserve ((size_t) (last - first + 1));
    for (auto i = first; i <= last; ++i)
        chunk.push_back (VoiceFrameIn::fromFrame (frames[i], wrapTakeBeat (takeSampleToBeat (frames[i].samplePos))));
    if (chunk.empty())
        return;

    if (noiseStarts)
    {
        int run = 0, longest = 0;
        for (auto i = first; i <= last; ++i)
        {
            // Counts unbroken runs, so scattered pitched frames do not add up; a single unclear
            // frame resets the run to zero.
            run = clearlySung (frames[i], 0.35f) ? run + 1 : 0;
            longest = std::max (longest, run);
        }
        if (longest < kMinStablePitchRun)
        {
            // A beatboxed stretch has no pitch of its own: it takes the last clearly sung one.
            double pitch = kNoiseFallbackPitch;
            // Goes backwards from the frame before the segment, so the nearest sung pitch wins. If
            // none turns up within kNoiseLookBack frames, the fallback of 60 stays.
            for (auto i = first - 1; i >= 0 && i >= first - kNoiseLookBack; --i)
                if (clearlySung (frames[i], 0.5f))
                {
                    pitch = frames[i].pitch;
                    break;
                }
            // The whole chunk gets one flat pitch, including the few frames that had a pitch of
            // their own, and full confidence.
            for (auto& f : chunk)
            {
                f.pitch = (float) pitch;
                f.confidence = 1.0f;
            }
        }
    }

    const bool staccato = engine.noteEntryMode.load (std::memory_order_acquire) == kStaccatoEntryMode;
    // These settings reach the roll through its takePrint member rather than as arguments of
    // placeVoiceTakeNotes, so they are written before the first piece is printed. Staccato entry
    // switches renoting off whatever the bend policy is.
    auto& renote = pianoRoll->takePrint.takeRenote;
    renote.enabled = ! staccato && engine.bendPolicy.load (std::memory_order_acquire) == 1;
    renote.renoteCents = engine.renoteCents.load (std::memory_order_acquire);
    renote.renoteStepBeats = engine.renoteStepBeats.load (std::memory_order_acquire);
    renote.noteSnapKey = engine.noteSnapKey.load (std::memory_order_acquire);
    renote.renoteLegato = engine.renoteLegato.load (std::memory_order_acquire);

    // A take that wrapped around the loop is printed in pieces; each piece before a wrap reaches
    // the loop end.
    size_t w = 0;
    // A beat lower than the one before it marks a wrap; the small tolerance ignores rounding. With
    // a loop from 4 to 8, beats 7.90, 7.97, 4.02 split before 4.02.
    for (size_t f = 1; f < chunk.size(); ++f)
        if (chunk[f].beat < chunk[f - 1].beat - 1e-6)
        {
            std::vector<VoiceFrameIn> piece (chunk.begin() + (std::ptrdiff_t) w, chunk.begin() + (std::ptrdiff_t) f);
            if (! piece.empty() && takeTiming->takeState.loopWrap && takeTiming->takeState.loopEnd > 0.0)
            {
                // Repeats the last frame at the loop end, so 7.90, 7.97 gains a frame at 8.0 and
                // its note has no gap before the wrap. It also lifts a one-frame piece to the two
                // frames that printTakeChunk asks for.
                auto end = piece.back();
                end.beat = takeTiming->takeState.loopEnd;
                piece.push_back (end);
            }
            printTakeChunk (piece);
            w = f;
        }
    // Prints what follows the last wrap, or the whole chunk when there was none.
    printTakeChunk (std::vector<VoiceFrameIn> (chunk.begin() + (std::ptrdiff_t) w, chunk.end()));
    pianoRoll->repaint();
}

// Prints one piece whose beats do not run backwards and adds the roll's count to notesPlaced, from
// which finishVoiceTake takes its total. A piece of fewer than two frames prints nothing.
void GlimmerodeAudioProcessorEditor::printTakeChunk (const std::vector<VoiceFrameIn>& chunk)
{
    if (chunk.size() < 2)
        return;
    auto& e = *voiceEngine;
    const bool staccato = e.noteEntryMode.load (std::memory_order_acquire) == kStaccatoEntryMode;
    // The transposition is in semitones: one octave up with a shift of -2 gives 12 - 2 = 10.
    // Staccato entry forces flat notes even when flatNotes is off.
    takeTiming->takeState.notesPlaced += pianoRoll->placeVoiceTakeNotes (
        chunk, e.gateOn.load(), e.gateOff.load(), e.autoTuneAmount.load(), e.retuneMs.load(), flatNotes || staccato,
        e.octaveShift.load() * 12 + e.semitoneShift.load(), e.velLookaheadMs.load(), e.tuneScaleMask.load(), e.tuneKeyRoot.load(),
        takeRouteFunctionForTarget (kPressureTarget), takeRouteFunctionForTarget (kSlideController),
        takeRouteFunctionForTarget (kPanController), kVelocityFloorDb, kVelocityCeilingDb);
}

//==================================================================================================
void GlimmerodeAudioProcessorEditor::finishVoiceTake()
{
    auto& rec = *recorder;
    if (rec.fileMode.load())
        rec.filePlaying.store (false);
    const auto dropped = rec.droppedSamples.load();
    const auto result = rec.finishTakeFile();
    // The note belongs to the analysis thread while frames run through the engine: they stop first.
    rec.setFrameCallback ({});
    voiceEngine->releaseHeldNote (kReleaseLookBack);

    // Without a file on disk nothing more is printed, and the stored path of the previous take
    // stays in place.
    if (result.file == juce::File() || ! result.file.existsAsFile())
    {
        pianoRoll->repaint();
        return;
    }
    lastTakeFile = result.file.getFullPathName();
    // The processor outlives this window: a take row opened later still finds the take.
    processorRef.takePath = lastTakeFile;
    int total = 0;
    const double rate = rec.getSampleRate();

    if (isVoiceModeOn())
    {
        if (recNotes)
        {
            // Closes and prints the last open segment; notesPlaced is read only afterwards, so
            // that it includes that segment.
            flushTakeSegments (true);
            total = takeTiming->takeState.notesPlaced;
        }
        const auto count = rec.getTakeFrameCount();
        if (isVoiceModeOn() && count > 0 && rate > 0.0)
        {
            std::vector<VoiceFrameIn> frames;
            frames.reserve ((size_t) count);
            const auto* stored = rec.getTakeFrames();
            // Lane beats count from the take's start at the take's tempo, not through the host
            // marks used for notes. At 120 BPM and 48000 Hz, sample 96000 of a take begun at beat
            // 4 is 4 beats in, at beat 8.
            for (std::int64_t i = 0; i < count; ++i)
                frames.push_back (VoiceFrameIn::fromFrame (
                    stored[i], wrapTakeBeat ((double) stored[i].samplePos * takeTiming->takeState.takeTempo / 60.0 / rate + result.startValue)));
            updatePrintRates (takeTiming->takeState.takeTempo);

            // The count is turned into milliseconds: 4800 samples at 48000 Hz are 100 ms.
            if (dropped > 0)
                pianoRoll->showToast ("Take analysis dropped " + juce::String ((double) dropped * 1000.0 / std::max (rate, 1.0)) + " ms of audio",
                                     "The analysis thread could not keep up. Turn off live preview while recording, or raise the audio buffer size.");

            if (recTrigs)
            {
                std::array<double, kMaxTriggerHits> beats {};
                std::array<int, kMaxTriggerHits> notes {}, velocities {};
                const int hits = voiceEngine->collectTriggerHits (beats.data(), notes.data(), velocities.data(), result.startValue - 0.001);
                auto& sequence = processorRef.getNoteSequence();
                for (int i = 0; i < hits; ++i)
                {
                    const int id = sequence.addNoteAt (notes[(size_t) i], beats[(size_t) i], kTriggerHitLength);
                    sequence.setNoteVelocity (id, velocities[(size_t) i]);
                    sequence.setPitchPoints (id, {});
                }
                total += hits;
            }

            // Leaves early, so a take recorded without notes starts no spectrogram scan here;
            // total holds only trigger hits in this branch.
            if (! recNotes)
            {
                if (recExpr)
                    printVoiceLanes (frames);
                pianoRoll->showToast (total > 0 ? juce::String (total) + " trigger hits placed" : juce::String ("Recorded without notes"),
                                     "The RECORD matrix in OUTPUT chooses what a take prints.");
                pianoRoll->repaint();
                pianoRoll->startTimer (kTakeTimerMs);
                return;
            }
            if (recExpr)
                printVoiceLanes (frames);
        }
    }

    // With voice mode off the take is scanned whatever the scan switch says; the switch counts
    // only in voice mode.
    if (! isVoiceModeOn() || scan)
        processorRef.getSpectrogramScanner().startScan (result.file.getFullPathName(), takeTiming->takeState.takeTempo, result.startValue);

    const auto seconds = juce::String (result.seconds, 1);
    // The total covers sung notes and trigger hits together; at zero the title names the saved
    // file instead.
    const auto title = total > 0 ? juce::String (total) + " note" + (total == 1 ? "" : "s") + " placed from voice  (" + seconds + "s take)"
                                 : "Take saved: " + fileNameOf (result.file.getFullPathName()) + "  (" + seconds + "s)";
    pianoRoll->showToast (title, "Analyzing spectrogram at beat " + juce::String (result.startValue, 2) + "...");
    pianoRoll->repaint();
    pianoRoll->startTimer (kTakeTimerMs);
}

//==================================================================================================
void GlimmerodeAudioProcessorEditor::printAudioFileAtPlayhead()
{
    auto& rec = *recorder;
    if (! rec.fileMode.load() || rec.getFileLength() <= 0)
    {
        pianoRoll->showToast ("No audio file loaded", "Drop an audio file on the voice panel first");
        return;
    }
    pianoRoll->showToast ("Printing " + fileNameOf (rec.filePath), "Analyzing in the background - notes land at the playhead when done.");

    // A closed editor drops the result: the completion holds only a safe pointer to it.
    juce::Component::SafePointer<GlimmerodeAudioProcessorEditor> safe (this);
    // Everything that depends on the result happens in the completion, which reads tempo, playhead
    // and voice settings when the analysis ends, not when printing was requested.
    analyseLoadedAudioFile (rec, kFileHop, [safe] (std::shared_ptr<std::vector<PitchTracker::Frame>> frames)
    {
        auto* editor = safe.getComponent();
        if (editor == nullptr)
            return;
        auto& roll = *editor->pianoRoll;
        auto& source = *editor->recorder;
        // A null list means that the analysis did not run, while an empty one, handled below,
        // means that it ran and found no frames.
        if (frames == nullptr)
        {
            roll.showToast ("Recorder is busy", "A file is still loading - try again.");
            return;
        }
        const double rate = source.getSampleRate();
        if (frames->empty() || ! (rate > 0.0))
        {
            roll.showToast ("Print produced nothing", "Check gates/clarity against the file");
            return;
        }

        auto& proc = editor->processorRef;
        const double tempoValue = proc.getOwnPlayHead().tempo.load (std::memory_order_acquire);
        const double tempo = tempoOr120 (tempoValue);
        const double playhead = editor->samplePlayhead().position;
        std::vector<VoiceFrameIn> placed;
        placed.reserve (frames->size());
        // At 90 BPM, one second into the file is 1.5 beats, so with the playhead at 8 that frame
        // lands at 9.5. Loop wrapping is not applied: a long file runs on past the loop end.
        for (const auto& f : *frames)
            placed.push_back (VoiceFrameIn::fromFrame (f, (double) f.samplePos * tempo / 60.0 / rate + playhead));

        editor->updatePrintRates (tempoValue);
        auto& e = *editor->voiceEngine;
        const int count = roll.placeVoiceTakeNotes (
            placed, e.gateOn.load(), e.gateOff.load(), e.autoTuneAmount.load(), e.retuneMs.load(), editor->flatNotes,
            e.octaveShift.load() * 12 + e.semitoneShift.load(), e.velLookaheadMs.load(), e.tuneScaleMask.load(),
            e.tuneKeyRoot.load(), editor->takeRouteFunctionForTarget (kPressureTarget),
            editor->takeRouteFunctionForTarget (kSlideController), editor->takeRouteFunctionForTarget (kPanController),
            kVelocityFloorDb, kVelocityCeilingDb);
        editor->printVoiceLanes (placed);

        const juce::File file (source.filePath);
        // The scanner reads the file again from its path, so the file must still exist. It gets
        // the same tempo and playhead as the notes, which keeps the picture aligned with them.
        if (editor->scan && source.filePath.isNotEmpty() && file.existsAsFile())
        {
            proc.getSpectrogramScanner().startScan (source.filePath, tempo, playhead);
            roll.startTimer (kTakeTimerMs);
        }
        roll.showToast (juce::String (count) + " note(s) printed from " + fileNameOf (source.filePath),
                        editor->scan ? "Placed at the playhead + spectrogram scanning..." : "Placed at the playhead with the current settings");
    });
}
