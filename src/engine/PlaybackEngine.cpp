// PlaybackEngine: the block entry, the settings, and the MPE output mode (one member channel per
// sounding note). The Pitch Wheel mode is in PlaybackEngineMono.cpp.
#include "engine/PlaybackEngine.h"

#include "engine/EngineMidi.h"
#include "engine/RpnWriter.h"
#include "platform/PlatformClock.h"
#include "settings/DiagnosticLog.h"

#include <cmath>
#include <limits>

namespace
{
    // Renders the notes that overlap a host block into MIDI, giving each sounding note its own
    // channel so that its bend, pressure, slide and pan move alone. A playing block in this mode
    // first settles jumps and set-up, then plans releases, starts notes, updates held voices and
    // writes the releases still outstanding. The passes share the voice slots and a per-slot
    // release record for the current block, so their order matters: a start may take a channel
    // only when its release is already known. Settings do not write MIDI themselves; they raise
    // flags that the next rendered block acts on. Output goes through one ordered writer, which
    // keeps the written order among events on the same sample.
    constexpr int kMpeConfigurationRpn = 6;   // RPN 6: MPE Configuration Message
    constexpr int kLowerZoneMemberChannels = 14;
    constexpr int kControllerSlide = 74;
    constexpr int kControllerPan = 10;

    const RouteModulation kNeutralModulation {};

    // Four decimals keep neighbouring block edges apart in the log, where a block may span only a
    // few hundredths of a beat.
    juce::String beatText (double beat) { return juce::String (beat, 4); }
}

//==================================================================================================
double PlaybackEngine::setMpeBendRange (int semitones) noexcept
{
    // Returns the range really in use, which may differ from the one asked for. An unchanged value
    // leaves the configured flag alone, so repeated calls do not make the receiver be programmed
    // again.
    const double clamped = (double) juce::jlimit (kMinBendRange, kMaxBendRange, semitones);
    if (clamped != mpeBendRange.load (std::memory_order_relaxed))
    {
        mpeBendRange.store (clamped, std::memory_order_relaxed);
        mpeConfigured.store (false, std::memory_order_relaxed);
    }
    return clamped;
}

// Shares the configured flag with the MPE range: a change here also makes the next MPE block send
// its whole set-up as a re-programming.
double PlaybackEngine::setMonoBendRange (int semitones) noexcept
{
    const double clamped = (double) juce::jlimit (kMinBendRange, kMaxBendRange, semitones);
    if (clamped != monoBendRange)
    {
        monoBendRange = clamped;
        mpeConfigured.store (false, std::memory_order_relaxed);
    }
    return clamped;
}

// The manager range is announced only while the manager wheel is enabled, but a change clears the
// configured flag in either case.
void PlaybackEngine::setManagerBendRange (int semitones) noexcept
{
    const double clamped = (double) juce::jlimit (kMinBendRange, kMaxBendRange, semitones);
    if (clamped != managerBendRange)
    {
        managerBendRange = clamped;
        mpeConfigured.store (false, std::memory_order_relaxed);
    }
}

void PlaybackEngine::setManagerWheelEnabled (bool enabled) noexcept
{
    if (enabled != managerWheelEnabled)
    {
        managerWheelEnabled = enabled;
        mpeConfigured.store (false, std::memory_order_relaxed);
    }
}

// The change is only latched here, because silencing needs a buffer to write into. Switching away
// and back before the next block still leaves modeChanged set, so that block resets the voices
// although the mode is the same as before.
void PlaybackEngine::setOutputMode (int mode) noexcept
{
    if (mode != outputMode)
        modeChanged = true;
    outputMode = mode;
}

// Puts the routes back to their default records, so that notes sound as written until new
// modulation is filled in.
void PlaybackEngine::resetModulationInputs() noexcept
{
    liveCcOutputs.fill (RouteCcOutput {});
    liveCcOutputCount = 0;
    groupModulation.fill (RouteModulation {});
    globalModulation = RouteModulation {};
}

//==================================================================================================
void PlaybackEngine::renderBlock (juce::MidiBuffer& out, const NoteRuns& notes, double blockStartBeat,
                                  double blockEndBeat, int numSamples, bool playing) noexcept
{
    // Holds back everything written below until this call returns, by whichever path. The scopes
    // opened in the helpers join this one, so the buffer is merged once per block.
    const OrderedMidiWriter::Scope scope (midiOut);
    if (modeChanged)
    {
        // Whichever mode was active, both are silenced before the new one starts.
        modeChanged = false;
        // Runs before the playing test, so a mode change silences notes while stopped too.
        // Clearing wasPlaying makes the next playing block count as a start.
        resetMonoVoices (out);
        resetMpeVoices (out);
        wasPlaying = false;
        mpeConfigured.store (false, std::memory_order_relaxed);
        lastBlockEndBeat.store (kNoBlockEndBeat, std::memory_order_relaxed);
    }

    if (! playing)
    {
        // Only the first stopped block writes note-offs; later ones find wasPlaying false and add
        // nothing.
        if (wasPlaying)
        {
            if (outputMode == kOutputModePitchWheel)
                resetMonoVoices (out);
            else
                stopMpeVoices (out);

            wasPlaying = false;
            lastBlockEndBeat.store (kNoBlockEndBeat, std::memory_order_relaxed);
        }
        return;
    }

    // An empty block returns before lastBlockEndBeat is touched, so the next real block is still
    // compared with the last one that was rendered.
    if (numSamples <= 0)
        return;

    if (outputMode == kOutputModePitchWheel)
    {
        writePathLine (true);
        renderMonoBlock (out, notes, blockStartBeat, blockEndBeat, numSamples);
        return;
    }

    writePathLine (false);

    const double blockBeats = blockEndBeat - blockStartBeat;
    const bool starting = ! wasPlaying;
    bool chase = starting;
    const double previousEnd = lastBlockEndBeat.load (std::memory_order_relaxed);
    // A negative stored end means there is no previous block to compare with.
    if (! chase && previousEnd >= 0.0)
    {
        const double gap = blockStartBeat - previousEnd;
        // Small gaps are tolerated as tempo jitter, with a tighter limit backwards than forwards.
        // A loop from beat 8 to beat 4 gives a gap of -4; a block that starts exactly at the
        // previous end gives 0 and carries on without a chase.
        chase = gap < -juce::jmax (0.5 * blockBeats, kMinBackJumpBeats) || std::abs (gap) > kChaseJumpBeats;
    }
    lastBlockEndBeat.store (blockEndBeat, std::memory_order_relaxed);
    wasPlaying = true;

    // Every start (after a stop, a reset or a mode change) carries the whole set-up, so that a take
    // the host records on a later pass, or a synth that joins later, still learns the zone and the
    // ranges. Only a changed set-up counts as re-programming the receiver.
    if (! mpeConfigured.load (std::memory_order_relaxed) || starting)
        sendFullMpeConfiguration (out, ! mpeConfigured.load (std::memory_order_relaxed));

    // The chase follows the set-up on sample 0, so restarted notes are heard with the announced
    // bend ranges.
    if (chase)
        chaseMpeNotes (out, notes, blockStartBeat, numSamples);

    // Releases are planned before any note starts, because allocateMpeVoice decides from them
    // which channels come free in time.
    releaseMpePass (out, notes, blockStartBeat, blockEndBeat, numSamples);
    // A new note may end a voice before the held-voice pass has reached it; the voice then follows
    // its curves up to its release first.
    if (blockBeats >= kMinBlockBeats)
        heldUpdateSpan = { &notes, blockStartBeat, blockEndBeat, numSamples };
    noteOnMpePass (out, notes, blockStartBeat, blockEndBeat, numSamples);
    // Cleared so that finishMpeBlock, which ends the remaining voices after the held pass, does
    // not write the same curve updates a second time.
    heldUpdateSpan = {};

    // Written as a negated comparison so that a NaN length also takes this way out. Such a short
    // block gets starts and releases but no curve updates.
    if (! (blockBeats >= kMinBlockBeats))
    {
        finishMpeBlock (out);
        return; // voices started here keep their note-on sample into the next block
    }

    // Voices with a planned release are still active here and follow their curves up to it;
    // finishMpeBlock then ends them.
    heldMpePass (out, notes, blockStartBeat, blockEndBeat, numSamples);
    finishMpeBlock (out);

    // A note-on sample counts only within its own block. Left at 300, it would hold back the
    // voice's updates up to sample 300 of the next block.
    for (auto& voice : mpeVoices)
        voice.noteOnSample = -1;
}

void PlaybackEngine::finishMpeBlock (juce::MidiBuffer& out) noexcept
{
    // The largest int lets every planned release through, whatever its sample.
    writeDueMpeReleases (out, std::numeric_limits<int>::max());
    // The recorded samples are relative to this block, so none may survive into the next one,
    // where they would delay or end the wrong note.
    blockReleases.fill (BlockRelease {});
}

//==================================================================================================
void PlaybackEngine::sendFullMpeConfiguration (juce::MidiBuffer& out, bool reprogramsRange) noexcept
{
    RpnWriter writer (midiOut, out, 0);
    // Controllers 101 and 100 select the parameter and 6 and 38 carry its value, so these four
    // must stay in this order.
    writer.sendController (kManagerChannel, 101, 0);
    writer.sendController (kManagerChannel, 100, kMpeConfigurationRpn);
    writer.sendController (kManagerChannel, 6, kLowerZoneMemberChannels);
    writer.sendController (kManagerChannel, 38, 0);

    // The bend ranges come after the zone message, since under the MPE standard a receiver sets
    // its ranges to defaults when it gets that message.
    sendMpeBendRanges (out);
    if (reprogramsRange)
        mpeConfigSendCount.fetch_add (1, std::memory_order_acq_rel);
    midiOut.pitchBend (out, kManagerChannel, kBendCentre, 0);

    // Set only once everything is written. The caller reads the flag for its argument before this
    // call, so the first send counts as re-programming and a plain restart does not.
    mpeConfigured.store (true, std::memory_order_relaxed);
    bendRangesSent = true;
}

void PlaybackEngine::sendMpeBendRanges (juce::MidiBuffer& out) noexcept
{
    const OrderedMidiWriter::Scope scope (midiOut);
    RpnWriter writer (midiOut, out, 0);
    // A manager channel without a wheel announces 0 so that the receiver ignores stray bends there.
    writer.sendBendRange (kManagerChannel, managerWheelEnabled ? (int) managerBendRange : 0);

    const int memberRange = (int) mpeBendRange.load (std::memory_order_relaxed);
    // Each slot stands for one member channel, offset by kFirstMemberChannel; the other passes use
    // the same mapping.
    for (int slot = 0; slot < kNumMpeSlots; ++slot)
        writer.sendBendRange (slot + kFirstMemberChannel, memberRange);
}

// Maps semitones to a bend value around kBendCentre. With a range of 48, a pitch of 12 adds a
// quarter of kBendCentre; -48 or lower gives 0 and 48 or higher gives kBendMax.
int PlaybackEngine::mpeBendValue (double pitch) const noexcept
{
    // Halves go to even (the default rounding mode), so equal pitches always give equal values.
    const double scaled = std::nearbyint (pitch / mpeBendRange.load (std::memory_order_relaxed) * kBendCentre);
    // The negated test sends NaN to 0 as well, before the cast to int, which would be undefined
    // for it.
    if (! (scaled > -(double) kBendCentre))
        return 0;
    if (scaled >= (double) (kBendMax - kBendCentre))
        return kBendMax;
    return (int) scaled + kBendCentre;
}

// Uses either the note's group record or the global one, never both, unlike the held expressions,
// which combine them. An override replaces the note's velocity. An offset of 10 on velocity 120
// gives 130, sent as 127; -100 on 80 gives -20, sent as 1.
int PlaybackEngine::velocityFor (const NoteData& note) const noexcept
{
    const auto& record = perGroupModulation ? groupModulation[(size_t) EngineMidi::triggerGroupOf (note.id)]
                                            : globalModulation;
    const int velocity = record.velocityOverride ? (int) record.velocityValue
                                                 : (int) record.velocityOffset + note.velocity;
    return EngineMidi::noteOnVelocity (velocity);
}

//==================================================================================================
bool PlaybackEngine::isHeldByMpeVoice (std::int32_t id) const noexcept
{
    // A voice whose release is planned but not yet written still counts as held.
    for (const auto& voice : mpeVoices)
        if (voice.active && voice.noteId == id)
            return true;
    return false;
}

// Counts afresh instead of adjusting the total, so the published number stays right after a steal,
// which clears a voice without updating the count.
int PlaybackEngine::recountMpeVoices() noexcept
{
    int count = 0;
    for (const auto& voice : mpeVoices)
        if (voice.active)
            ++count;
    activeVoiceCount.store (count, std::memory_order_release);
    return count;
}

//==================================================================================================
int PlaybackEngine::allocateMpeVoice (juce::MidiBuffer& out, int sampleOffset) noexcept
{
    // Tries three sources in turn: a channel free by this sample, the earliest-started voice, and
    // the channel released soonest. It always returns a slot, and a voice that was on it has had
    // its note-off written by then.
    const OrderedMidiWriter::Scope scope (midiOut);
    for (int k = 0; k < kNumMpeSlots; ++k)
    {
        // The search begins after the slot handed out last, so a channel just released is left
        // alone as long as others are free and its tail can ring out.
        const int slot = (nextVoiceCursor + k) % kNumMpeSlots;
        // A channel whose voice ends in this block is free from its release on. A note's controllers
        // come a sample ahead of its note-on, so a channel released on that note-on's sample serves
        // too: the new note's controllers then follow the release on that sample.
        const bool endedInTime = blockReleases[(size_t) slot].sample <= sampleOffset + 1;
        // An active voice qualifies only through a planned release. For a note-on at 100 the
        // set-up offset is 99, so a release at 100 passes (100 <= 99 + 1) and one at 101 does not.
        const bool free = mpeVoices[(size_t) slot].active ? isReleaseDue (slot) && endedInTime : endedInTime;
        if (free)
        {
            // The old voice's release must be written before the caller adds the new note, because
            // events on one sample keep their written order.
            if (mpeVoices[(size_t) slot].active)
                endDueMpeVoice (out, slot);
            nextVoiceCursor = (slot + 1) % kNumMpeSlots;
            return slot;
        }
    }

    // Every channel sounds: the earliest-started voice is stolen, even one whose note ends later
    // in this block, so that which note is cut does not hang on the host's block size.
    int oldest = -1;
    // The strict comparison gives a tie in start beat to the lowest slot, so the choice is
    // repeatable.
    for (int slot = 0; slot < kNumMpeSlots; ++slot)
        if (mpeVoices[(size_t) slot].active
            && (oldest < 0 || mpeVoices[(size_t) slot].startBeat < mpeVoices[(size_t) oldest].startBeat))
            oldest = slot;

    // Reached when no voice is active, yet each channel has a release already written at a later
    // sample of this block.
    if (oldest < 0)
    {
        // Only channels released later in this block are left: the soonest one serves, after its release.
        oldest = 0;
        for (int slot = 1; slot < kNumMpeSlots; ++slot)
            if (blockReleases[(size_t) slot].sample < blockReleases[(size_t) oldest].sample)
                oldest = slot;
        nextVoiceCursor = (oldest + 1) % kNumMpeSlots;
        return oldest;
    }

    // The stolen channel is centred and quietened before its note ends, so that the next note on
    // it does not start with the old note's bend or pressure. A voice started earlier in this block
    // is ended after its own note-on.
    auto& voice = mpeVoices[(size_t) oldest];
    const int channel = oldest + kFirstMemberChannel;
    // With a set-up offset of 299 and a victim whose note-on is at 300, the steal moves to 300;
    // voices from earlier blocks have -1 here and do not delay it.
    const int stealSample = juce::jmax (sampleOffset, voice.noteOnSample);
    midiOut.pitchBend (out, channel, kBendCentre, stealSample);
    midiOut.pressure (out, channel, 0, stealSample);
    midiOut.noteOff (out, channel, voice.noteNumber, 0, stealSample);
    voice.active = false;
    voice.noteId = -1;
    // Marked as written, which also replaces any release planned for the stolen note; otherwise
    // that release would later end the new note on this slot.
    blockReleases[(size_t) oldest] = { stealSample, 0, true };
    nextVoiceCursor = (oldest + 1) % kNumMpeSlots;
    return oldest;
}

// Moves a new note behind the last release on its channel and keeps set-up at or before note-on.
// Set-up 99 and note-on 100 with a release at 100 become 100 and 100; with a release at 250 both
// become 250.
void PlaybackEngine::handOverOffsets (int slot, int& setupOffset, int& noteOnOffset) const noexcept
{
    setupOffset = juce::jmax (setupOffset, blockReleases[(size_t) slot].sample);
    noteOnOffset = juce::jmax (noteOnOffset, setupOffset);
}

// Takes over a slot that allocateMpeVoice has returned. The last sent values are all overwritten
// here, so nothing of the slot's former note affects later change tests. Route offsets for bend,
// pressure and slide are not applied yet; the held updates add them.
void PlaybackEngine::startMpeVoice (juce::MidiBuffer& out, const NoteData& note, int slot, int setupOffset,
                                    int noteOnOffset, double beat) noexcept
{
    auto& voice = mpeVoices[(size_t) slot];
    voice.active = true;
    voice.noteId = note.id;
    voice.noteNumber = note.noteNumber;
    // These copies of the note's beats are what releaseMpePass compares against to notice an edit
    // while the note sounds.
    voice.startBeat = note.startBeat;
    voice.endBeat = EngineMidi::noteEndBeat (note);
    voice.noteOnSample = noteOnOffset;

    const int channel = slot + kFirstMemberChannel;
    voice.lastBend = mpeBendValue (EngineMidi::pitchAt (note, beat));
    voice.lastPressure = EngineMidi::toSevenBits (note.pressureAtBeat (beat));
    voice.lastSlide = EngineMidi::toSevenBits (note.slideAtBeat (beat));
    voice.lastPan = EngineMidi::toSevenBits (note.panAtBeat (beat));

    // The expression state is written before the note-on, so that the note begins with its own
    // values even when both share a sample.
    midiOut.pitchBend (out, channel, voice.lastBend, setupOffset);
    midiOut.pressure (out, channel, voice.lastPressure, setupOffset);
    midiOut.controller (out, channel, kControllerSlide, voice.lastSlide, setupOffset);
    midiOut.controller (out, channel, kControllerPan, voice.lastPan, setupOffset);
    midiOut.noteOn (out, channel, note.noteNumber, velocityFor (note), noteOnOffset);

    recountMpeVoices();
}

// Rebuilds the sounding notes after a start or a jump: all voices stop, then each note that spans
// the beat starts again with its curves read at that beat, not at its own start.
void PlaybackEngine::chaseMpeNotes (juce::MidiBuffer& out, const NoteRuns& notes, double beat,
                                    int numSamples) noexcept
{
    const OrderedMidiWriter::Scope scope (midiOut);
    stopMpeVoices (out);

    // Note-ons go one sample after their controllers, but never past the block's last sample.
    const int noteOnOffset = juce::jmax (0, juce::jmin (1, numSamples - 1));

    notes.forEachTouching (beat, beat, [&] (const NoteData& note)
    {
        // The end is exclusive, so a note ending exactly on this beat stays silent. One starting
        // exactly on it is started here, and noteOnMpePass then skips it because its id is held.
        if (note.ghosted || ! (note.startBeat <= beat && beat < EngineMidi::noteEndBeat (note)))
            return;

        const int slot = allocateMpeVoice (out, 0);
        int setup = 0;
        int noteOn = noteOnOffset;
        handOverOffsets (slot, setup, noteOn);
        startMpeVoice (out, note, slot, setup, noteOn, beat);
    });

    recountMpeVoices();
}

// Checks each voice against the current notes, which may have been edited since it started. A
// missing note ends at sample 0, an edited one is either followed or ended, and otherwise the
// release is placed where the note ends.
void PlaybackEngine::releaseMpePass (juce::MidiBuffer& out, const NoteRuns& notes, double blockStartBeat,
                                     double blockEndBeat, int numSamples) noexcept
{
    for (int slot = 0; slot < kNumMpeSlots; ++slot)
    {
        auto& voice = mpeVoices[(size_t) slot];
        if (! voice.active)
            continue;

        // The hint is kept per slot, as a slot tends to ask for the same note block after block.
        const NoteData* note = notes.find (voice.noteId, mpeNoteHints[(size_t) slot]);
        if (note == nullptr)
        {
            writeMpeRelease (out, slot, 0, 0);
            continue;
        }

        const double end = EngineMidi::noteEndBeat (*note);
        const bool unchanged = note->startBeat == voice.startBeat && end == voice.endBeat;
        const bool coversBlockStart = note->startBeat <= blockStartBeat && blockStartBeat < end;

        // A note from 4 to 8 shortened to 6 while playback is at 5 still covers the block start,
        // so the voice adopts the new end. Shortened to 4.5 it does not, and the voice ends now
        // unless a drag is in progress.
        if (! unchanged && (coversBlockStart || noteDragActive.load (std::memory_order_relaxed)))
        {
            voice.startBeat = note->startBeat;
            voice.endBeat = end;
            // A voice that follows a dragged note elsewhere keeps sounding through this block.
            if (! coversBlockStart)
                continue;
        }
        else if (! unchanged)
        {
            writeMpeRelease (out, slot, 0, juce::jlimit (0, 127, note->releaseVelocity));
            continue;
        }

        releaseWhereItEnds (out, slot, *note, blockStartBeat, blockEndBeat, numSamples, 0);
    }
}

// Ends a voice at sample 0 at once, but only records a later end, so that the voice stays active
// for the updates before it. earliestSample keeps the release of a note that starts and ends in
// one block from preceding its note-on.
void PlaybackEngine::releaseWhereItEnds (juce::MidiBuffer& out, int slot, const NoteData& note, double blockStartBeat,
                                         double blockEndBeat, int numSamples, int earliestSample) noexcept
{
    const double end = EngineMidi::noteEndBeat (note);
    // An end exactly on the block's end is left to the next block. A note ending at 4.0 is not
    // released in a block from 3.9 to 4.0, but at sample 0 of the block that starts at 4.0.
    if (! (end < blockEndBeat || blockStartBeat >= end))
        return;

    // The end's sample is found as a start's is, so that a note followed by another at its end
    // beat hands over on one sample.
    const int sample = juce::jmax (earliestSample,
                                   EngineMidi::sampleOffsetOf (end, blockStartBeat, blockEndBeat, numSamples, kMinBlockBeats));
    const int velocity = juce::jlimit (0, 127, note.releaseVelocity);

    if (sample <= 0)
        writeMpeRelease (out, slot, 0, velocity);
    else
        blockReleases[(size_t) slot] = { sample, velocity, false };
}

// Due means planned and not yet written; whether its sample has been reached is for the caller to
// compare.
bool PlaybackEngine::isReleaseDue (int slot) const noexcept
{
    const auto& release = blockReleases[(size_t) slot];
    return release.sample >= 0 && ! release.written;
}

// Pressure falls to 0 ahead of the note-off, while the bend is left as it is so that the release
// tail keeps its pitch. The note number is read from the voice, so the slot must still hold the
// ending note.
void PlaybackEngine::writeMpeRelease (juce::MidiBuffer& out, int slot, int sample, int velocity) noexcept
{
    auto& voice = mpeVoices[(size_t) slot];
    const int channel = slot + kFirstMemberChannel;
    midiOut.pressure (out, channel, 0, sample);
    midiOut.noteOff (out, channel, voice.noteNumber, velocity, sample);
    voice.active = false;
    voice.noteId = -1;
    voice.lastPressure = 0;
    voice.lastSlide = 0;
    voice.lastPan = 0;
    // The sample is kept after writing because allocateMpeVoice and handOverOffsets still need to
    // know when this channel fell silent.
    blockReleases[(size_t) slot] = { sample, velocity, true };
    recountMpeVoices();
}

void PlaybackEngine::writeDueMpeReleases (juce::MidiBuffer& out, int upToSample) noexcept
{
    for (int slot = 0; slot < kNumMpeSlots; ++slot)
        if (isReleaseDue (slot) && blockReleases[(size_t) slot].sample <= upToSample)
            endDueMpeVoice (out, slot);
}

void PlaybackEngine::endDueMpeVoice (juce::MidiBuffer& out, int slot) noexcept
{
    const auto release = blockReleases[(size_t) slot];
    // Must precede the release, which clears the active flag; an inactive voice gets no catch-up.
    catchUpEndingMpeVoice (out, slot, release.sample);
    writeMpeRelease (out, slot, release.sample, release.velocity);
}

void PlaybackEngine::noteOnMpePass (juce::MidiBuffer& out, const NoteRuns& notes, double blockStartBeat,
                                    double blockEndBeat, int numSamples) noexcept
{
    auto& log = DiagnosticLog::instance();

    notes.forEachTouching (blockStartBeat, blockEndBeat, [&] (const NoteData& note)
    {
        // Only starts inside the half-open block count, so a start on the shared edge of two
        // blocks is played once, by the later block. Notes already under way are left to the
        // chase.
        if (note.ghosted || note.startBeat < blockStartBeat || note.startBeat >= blockEndBeat)
            return;

        if (isHeldByMpeVoice (note.id))
        {
            if (log.isOpen())
                log.writeString ("ENG skip-active id=" + juce::String (note.id) + " note=" + juce::String (note.noteNumber)
                                 + " startBeat=" + beatText (note.startBeat));
            return;
        }

        const int offset = EngineMidi::sampleOffsetOf (note.startBeat, blockStartBeat, blockEndBeat, numSamples, kMinBlockBeats);
        // Offset 100 gives set-up at 99 and note-on at 100. Offset 0 has no earlier sample, so
        // set-up stays at 0 and the note-on moves to 1, or stays at 0 in a block of one sample.
        int setupOffset = offset > 0 ? offset - 1 : 0;
        int noteOnOffset = offset > 0 ? offset : juce::jmin (1, numSamples - 1);

        const int slot = allocateMpeVoice (out, setupOffset);
        // The chosen channel may be released later than the wanted start, so the offsets are final
        // only after this call.
        handOverOffsets (slot, setupOffset, noteOnOffset);
        // Notes that end where this one starts are off first, whichever channels they played on.
        writeDueMpeReleases (out, noteOnOffset);

        // The text is built only while the log is open, as joining strings allocates memory on the
        // rendering thread.
        if (log.isOpen())
            log.writeString ("ENG note-on id=" + juce::String (note.id) + " note=" + juce::String (note.noteNumber)
                             + " ch=" + juce::String (slot + kFirstMemberChannel) + " smp=" + juce::String (offset)
                             + " startBeat=" + beatText (note.startBeat) + " block=[" + beatText (blockStartBeat) + ","
                             + beatText (blockEndBeat) + ")");

        startMpeVoice (out, note, slot, setupOffset, noteOnOffset, note.startBeat);
        // A note short enough to end in this block gets its release planned straight away, since
        // releaseMpePass has already run.
        releaseWhereItEnds (out, slot, note, blockStartBeat, blockEndBeat, numSamples, noteOnOffset);
    });
}

namespace
{
    /** The route fields that move one expression of a held voice. */
    struct ModulatedInput
    {
        // Pointers to members let one function serve both pressure and slide; each names a field
        // and is applied to the group and the global record alike.
        bool RouteModulation::*override;
        float RouteModulation::*value;
        float RouteModulation::*offset;
    };

    constexpr ModulatedInput kPressureInput { &RouteModulation::pressureOverride, &RouteModulation::pressureValue,
                                              &RouteModulation::pressureOffset };
    constexpr ModulatedInput kSlideInput { &RouteModulation::slideOverride, &RouteModulation::slideValue,
                                           &RouteModulation::slideOffset };

    /** The 7-bit value of an expression under the routes: the group's override, else the global
        one, else the note's own value (0..1), plus both offsets; -1 when neither the note nor a
        route moves it. */
    template <typename NoteValue>
    int modulatedSevenBits (const ModulatedInput& input, const RouteModulation& group, const RouteModulation& global,
                            bool followsNote, NoteValue&& noteValue) noexcept
    {
        // The -1 tells the caller to send nothing, so an expression that nobody moves keeps its
        // note-on value.
        if (! (followsNote || group.*input.override || global.*input.override || group.*input.offset != 0.0f
               || global.*input.offset != 0.0f))
            return -1;

        // Override values are already on the 0 to 127 scale, while the note's value is 0 to 1 and
        // is scaled here. The note's curve is read only when no override applies.
        const double base = group.*input.override    ? (double) (group.*input.value)
                            : global.*input.override ? (double) (global.*input.value)
                                                     : noteValue() * 127.0;
        // The offsets apply on top of an override too: a group override of 100 with offsets of 20
        // and 10 gives 130, clamped to 127.
        return juce::jlimit (0, 127, (int) std::nearbyint ((double) (global.*input.offset) + base + (double) (group.*input.offset)));
    }

    /** The held-voice update points of a block: `count` points `step` samples apart from sample 0. */
    struct UpdatePoints
    {
        int count;
        int step;
    };

    // Rounds the point count up and spreads the points over the block. With 64 samples per point
    // and a high enough maximum, 512 samples give 8 points 64 apart, and 100 samples give 2 points
    // 50 apart. Reaching the maximum widens the step instead.
    UpdatePoints updatePointsFor (int numSamples, int maxPoints, int samplesPerPoint) noexcept
    {
        const int count = juce::jlimit (1, maxPoints, (numSamples + samplesPerPoint - 1) / samplesPerPoint);
        return { count, juce::jmax (1, numSamples / count) };
    }
}

// Points form the outer loop, so that these updates are written in rising sample order across all
// voices.
void PlaybackEngine::heldMpePass (juce::MidiBuffer& out, const NoteRuns& notes, double blockStartBeat,
                                  double blockEndBeat, int numSamples) noexcept
{
    const auto points = updatePointsFor (numSamples, kMaxUpdatePoints, kSamplesPerUpdatePoint);
    const double blockBeats = blockEndBeat - blockStartBeat;

    // The notes of the voices are looked up once: the snapshot does not change inside a block.
    std::array<const NoteData*, kNumMpeSlots> voiceNotes {};
    for (int slot = 0; slot < kNumMpeSlots; ++slot)
        if (mpeVoices[(size_t) slot].active)
            voiceNotes[(size_t) slot] = notes.find (mpeVoices[(size_t) slot].noteId, mpeNoteHints[(size_t) slot]);

    for (int j = 0; j < points.count; ++j)
    {
        const int p = j * points.step;
        if (p >= numSamples)
            break;

        // The beat is interpolated linearly: sample 256 of 512 in a block from 1.0 to 2.0 reads
        // the curves at 1.5.
        const double beat = blockStartBeat + (double) p / (double) numSamples * blockBeats;

        for (int slot = 0; slot < kNumMpeSlots; ++slot)
        {
            const auto& voice = mpeVoices[(size_t) slot];
            const NoteData* note = voiceNotes[(size_t) slot];
            // A voice started in this block is updated only after its note-on sample, and one with
            // a planned release only before that release.
            if (! voice.active || voice.noteOnSample >= p || note == nullptr
                || (isReleaseDue (slot) && blockReleases[(size_t) slot].sample <= p))
                continue;

            updateHeldMpeVoice (out, slot, *note, p, beat);
        }
    }
}

// Writes the updates that heldMpePass would have made before the release, for a voice that must
// end while notes are still being started. The same points and the same limits are used, so the
// curve does not depend on which pass ends the voice.
void PlaybackEngine::catchUpEndingMpeVoice (juce::MidiBuffer& out, int slot, int releaseSample) noexcept
{
    const auto& span = heldUpdateSpan;
    const auto& voice = mpeVoices[(size_t) slot];
    // The span is set only around noteOnMpePass, so calls outside it return here.
    if (span.notes == nullptr || ! voice.active)
        return;

    const NoteData* note = span.notes->find (voice.noteId, mpeNoteHints[(size_t) slot]);
    if (note == nullptr)
        return;

    const auto points = updatePointsFor (span.numSamples, kMaxUpdatePoints, kSamplesPerUpdatePoint);
    for (int j = 0; j < points.count; ++j)
    {
        const int p = j * points.step;
        if (p >= span.numSamples || p >= releaseSample)
            break;

        if (voice.noteOnSample < p)
            updateHeldMpeVoice (out, slot, *note, p,
                                span.startBeat + (double) p / (double) span.numSamples * (span.endBeat - span.startBeat));
    }
}

void PlaybackEngine::updateHeldMpeVoice (juce::MidiBuffer& out, int slot, const NoteData& note, int p, double beat) noexcept
{
    auto& voice = mpeVoices[(size_t) slot];
    const double range = mpeBendRange.load (std::memory_order_relaxed);
    const auto& global = globalModulation;
    // Without per-group modulation the group part is neutral and the global record alone acts.
    const auto& group = perGroupModulation ? groupModulation[(size_t) EngineMidi::triggerGroupOf (note.id)]
                                           : kNeutralModulation;
    const int channel = slot + kFirstMemberChannel;

    const float pitchOffset = group.pitchOffset + global.pitchOffset;
    // Clamped after the offsets are added, so routes cannot push the pitch past the range
    // announced to the receiver.
    const double pitch = juce::jlimit (-range, range, EngineMidi::pitchAt (note, beat) + (double) pitchOffset);
    const int bend = mpeBendValue (pitch);
    // Only changed values are sent, compared as integers, so movement too small for one bend step
    // costs no event.
    if (bend != voice.lastBend)
    {
        midiOut.pitchBend (out, channel, bend, p);
        voice.lastBend = bend;
    }

    const bool hasExpressionLfo = ! note.expressionLfoSpans.empty();

    const int pressure = modulatedSevenBits (kPressureInput, group, global, note.pressureEdited || hasExpressionLfo,
                                             [&] { return note.pressureAtBeat (beat); });
    if (pressure >= 0 && pressure != voice.lastPressure)
    {
        midiOut.pressure (out, channel, pressure, p);
        voice.lastPressure = pressure;
    }

    const int slide = modulatedSevenBits (kSlideInput, group, global, note.slideEdited || hasExpressionLfo,
                                          [&] { return note.slideAtBeat (beat); });
    if (slide >= 0 && slide != voice.lastSlide)
    {
        midiOut.controller (out, channel, kControllerSlide, slide, p);
        voice.lastSlide = slide;
    }

    // Pan has no route input, so it follows only the note's own edits or an expression LFO.
    if (note.panEdited || hasExpressionLfo)
    {
        const int value = EngineMidi::toSevenBits (note.panAtBeat (beat));
        if (value != voice.lastPan)
        {
            midiOut.controller (out, channel, kControllerPan, value, p);
            voice.lastPan = value;
        }
    }

    for (int i = 0; i < juce::jmin (liveCcOutputCount, kMaxLiveCcOutputs); ++i)
    {
        const auto& cc = liveCcOutputs[(size_t) i];
        if (! cc.active)
            continue;
        // A relative controller is sent as its distance from rest around the middle value 64:
        // value 80 with rest 70 gives 74, and 0 with rest 127 gives -63, clamped to 0. These are
        // sent at each update point, changed or not.
        const int value = cc.absolute ? cc.value : juce::jlimit (0, 127, cc.value - cc.rest + 64);
        midiOut.controller (out, channel, cc.controller & 0x7F, value & 0x7F, p);
    }
}

//==================================================================================================
void PlaybackEngine::stopMpeVoices (juce::MidiBuffer& out) noexcept
{
    // Ends the notes at sample 0 but keeps the slot cursor and note hints, which resetMpeVoices
    // clears as well.
    const OrderedMidiWriter::Scope scope (midiOut);
    for (int slot = 0; slot < kNumMpeSlots; ++slot)
    {
        auto& voice = mpeVoices[(size_t) slot];
        if (! voice.active)
            continue;
        midiOut.noteOff (out, slot + kFirstMemberChannel, voice.noteNumber, 0, 0);
        voice.active = false;
        voice.noteId = -1;
    }
    activeVoiceCount.store (0, std::memory_order_release);
}

// The note-offs must be written before the slots are cleared, since the note numbers are lost with
// them.
void PlaybackEngine::resetMpeVoices (juce::MidiBuffer& out) noexcept
{
    const OrderedMidiWriter::Scope scope (midiOut);
    for (int slot = 0; slot < kNumMpeSlots; ++slot)
        if (mpeVoices[(size_t) slot].active)
            midiOut.noteOff (out, slot + kFirstMemberChannel, mpeVoices[(size_t) slot].noteNumber, 0, 0);

    clearMpeVoiceSlots();
}

// Writes no MIDI, so any voice still sounding needs its note-off first.
void PlaybackEngine::clearMpeVoiceSlots() noexcept
{
    mpeVoices.fill (MpeVoice {});
    mpeNoteHints.fill (NoteHint {});
    blockReleases.fill (BlockRelease {});
    nextVoiceCursor = 0;
    activeVoiceCount.store (0, std::memory_order_release);
}

// Ends the active voices whose note id carries the given group, all at the given sample and with
// release velocity 0.
void PlaybackEngine::releaseGroupVoices (juce::MidiBuffer& out, int sampleOffset, int group) noexcept
{
    const OrderedMidiWriter::Scope scope (midiOut);
    int released = 0;
    for (int slot = 0; slot < kNumMpeSlots; ++slot)
    {
        auto& voice = mpeVoices[(size_t) slot];
        // The active test must come first: an idle slot has note id -1, whose group bits read as 7
        // and would match group 7.
        if (! voice.active || EngineMidi::triggerGroupOf (voice.noteId) != group)
            continue;
        midiOut.noteOff (out, slot + kFirstMemberChannel, voice.noteNumber, 0, sampleOffset);
        voice.active = false;
        voice.noteId = -1;
        ++released;
    }
    activeVoiceCount.store (juce::jmax (0, activeVoiceCount.load (std::memory_order_relaxed) - released),
                            std::memory_order_release);
}

// Silences the active mode and makes the next playing block a fresh start, with set-up and chase.
// mpeConfigured stays as it is, so that repeated set-up does not count as re-programming.
void PlaybackEngine::reset (juce::MidiBuffer& out) noexcept
{
    const OrderedMidiWriter::Scope scope (midiOut);
    if (outputMode == kOutputModePitchWheel)
        resetMonoVoices (out);
    else
        resetMpeVoices (out);

    bendRangesSent = false;
    lastBlockEndBeat.store (kNoBlockEndBeat, std::memory_order_relaxed);
    wasPlaying = false;
}

//==================================================================================================
void PlaybackEngine::writePathLine (bool monoPath) noexcept
{
    // Each path has its own timer, so switching modes can log the new path at once even if the
    // other was logged a moment ago.
    auto& lastMs = monoPath ? lastMonoPathLineMs : lastMpePathLineMs;
    const auto now = PlatformClock::millisecondCounter();
    if (now - lastMs <= kPathLineIntervalMs)
        return;

    // The time is taken even when the log is closed, so after opening it the line may be up to one
    // interval late.
    lastMs = now;
    auto& log = DiagnosticLog::instance();
    if (log.isOpen())
        log.write (monoPath ? "ENG path=MonoBend" : "ENG path=MPE");
}
