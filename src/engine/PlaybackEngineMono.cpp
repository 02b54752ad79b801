// PlaybackEngine: the Pitch Wheel output mode. Every note plays on channel 1; the channel's one
// pitch wheel, pressure, slide and pan follow the lead note (the latest-started sounding note).
// Unlike the MPE mode, bends here are truncated and note-offs land on their exact sample.
#include "engine/PlaybackEngine.h"

#include "engine/EngineMidi.h"
#include "engine/RpnWriter.h"

#include <cmath>

namespace
{
    constexpr int kControllerSlide = 74;
    constexpr int kControllerPan = 10;
    constexpr int kControllerAllNotesOff = 123;
    // Both defaults match the initial values of monoLastSlide and monoLastPan in the header, so a
    // reset engine and a newly built one compare later slide and pan values against the same
    // baseline.
    constexpr int kDefaultMonoSlide = 64;
    constexpr int kDefaultMonoPan = 64;
}

// Scales a pitch so that monoBendRange semitones fill half the wheel, then shifts it onto the
// centre. With a range of 12, a pitch of 1 gives 682.67, cut to 682, so 8874; a pitch of -1 gives
// 7510. Truncation goes towards zero, which keeps equal up and down bends the same distance from
// 8192.
int PlaybackEngine::monoBendValue (double pitch) const noexcept
{
    const double scaled = std::trunc (pitch / monoBendRange * kBendCentre);
    // The negated comparison also catches NaN, which would otherwise reach the integer cast; it
    // returns 0 like any pitch at or below the bottom of the range.
    if (! (scaled > -(double) kBendCentre))
        return 0;
    // The upper half has one step less than the lower: a pitch equal to the full range scales to
    // 8192, one more than the 8191 that fit above the centre.
    if (scaled >= (double) (kBendMax - kBendCentre))
        return kBendMax;
    return (int) scaled + kBendCentre;
}

// Lets noteOnMonoPass skip a note that already sounds, such as one the chase has just started
// because it begins exactly on the block's first beat.
bool PlaybackEngine::isHeldByMonoVoice (std::int32_t id) const noexcept
{
    for (const auto& voice : monoVoices)
        if (voice.active && voice.noteId == id)
            return true;
    return false;
}

int PlaybackEngine::recountMonoVoices() noexcept
{
    int count = 0;
    for (const auto& voice : monoVoices)
        if (voice.active)
            ++count;
    // The release store pairs with the acquire load in getActiveVoiceCount, which other threads
    // may call.
    activeVoiceCount.store (count, std::memory_order_release);
    return count;
}

// Sends a note-off for each active slot at sample 0, then returns the remembered channel values to
// neutral. The chase in renderMonoBlock relies on this to begin with every slot free.
void PlaybackEngine::resetMonoVoices (juce::MidiBuffer& out) noexcept
{
    const OrderedMidiWriter::Scope scope (midiOut);
    for (auto& voice : monoVoices)
    {
        if (! voice.active)
            continue;
        midiOut.noteOff (out, kMonoChannel, voice.noteNumber, 0, 0);
        voice.active = false;
        voice.noteId = -1;
    }

    // Sent even when no slot was active, so that it also reaches notes the slots no longer track.
    midiOut.controller (out, kMonoChannel, kControllerAllNotesOff, 0, 0);

    monoLastBend = kBendCentre;
    monoLastPressure = 0;
    monoLastSlide = kDefaultMonoSlide;
    monoLastPan = kDefaultMonoPan;
    activeVoiceCount.store (0, std::memory_order_release);
}

// Returns the lowest free slot, or frees the earliest-started voice when all 16 are busy. The
// returned slot is inactive: the caller fills in its fields and recounts the voices afterwards.
int PlaybackEngine::allocateMonoVoice (juce::MidiBuffer& out, int sampleOffset) noexcept
{
    const OrderedMidiWriter::Scope scope (midiOut);
    for (int slot = 0; slot < kNumMonoSlots; ++slot)
        if (! monoVoices[(size_t) slot].active)
            return slot;

    int oldest = 0;
    // The strict comparison keeps the lowest slot among voices that started on the same beat.
    for (int slot = 1; slot < kNumMonoSlots; ++slot)
        if (monoVoices[(size_t) slot].startBeat < monoVoices[(size_t) oldest].startBeat)
            oldest = slot;

    auto& voice = monoVoices[(size_t) oldest];
    midiOut.noteOff (out, kMonoChannel, voice.noteNumber, 0, sampleOffset);
    voice.active = false;
    voice.noteId = -1;
    return oldest;
}

// Goes through the active slots once, keeping the best so far. Having a pitch curve outranks the
// start beat: a curved note from beat 1 leads a plain one from beat 2, but of two plain notes the
// one from beat 2 leads. On equal starts the higher id wins, so the result does not depend on slot
// order.
std::int32_t PlaybackEngine::pickMonoLeadNote (const NoteRuns& notes) const noexcept
{
    int best = -1;
    bool bestPreferred = false;

    for (int slot = 0; slot < kNumMonoSlots; ++slot)
    {
        const auto& voice = monoVoices[(size_t) slot];
        if (! voice.active)
            continue;

        // Working on a copy leaves the slot's stored hint unchanged, as this const method must.
        NoteHint hint = monoNoteHints[(size_t) slot];
        // A voice whose note is no longer in the list can still lead, but only ranks as a plain
        // one.
        const NoteData* note = notes.find (voice.noteId, hint);
        // Notes with a drawn pitch curve lead over plain ones, so that a held plain note under a
        // bending line does not flatten the line's bend.
        const bool preferred = note != nullptr && ! note->pitchPoints.empty();

        if (best < 0 || (preferred && ! bestPreferred))
        {
            // The first active voice, or the first curved one after plain ones, takes over
            // whatever its start beat.
            best = slot;
            bestPreferred = preferred;
            continue;
        }

        if (preferred != bestPreferred)
            continue;

        const auto& current = monoVoices[(size_t) best];
        if (voice.startBeat > current.startBeat || (voice.startBeat == current.startBeat && voice.noteId > current.noteId))
            best = slot;
    }

    return best < 0 ? -1 : monoVoices[(size_t) best].noteId;
}

//==================================================================================================
void PlaybackEngine::renderMonoBlock (juce::MidiBuffer& out, const NoteRuns& notes, double blockStartBeat,
                                      double blockEndBeat, int numSamples) noexcept
{
    // Returns before any transport state changes, so an empty block cannot affect the next block's
    // jump test.
    if (numSamples <= 0)
        return;

    const OrderedMidiWriter::Scope scope (midiOut);

    const bool starting = ! wasPlaying;
    bool chase = starting;
    const double previousEnd = lastBlockEndBeat.load (std::memory_order_relaxed);
    // A negative previous end means there is none to compare with. The distance counts in both
    // directions: after an end at beat 4.0, a block from 4.05 carries on, while one from 4.2 or
    // from 2.0 chases.
    if (! chase && previousEnd >= 0.0)
        chase = std::abs (blockStartBeat - previousEnd) > kChaseJumpBeats;
    lastBlockEndBeat.store (blockEndBeat, std::memory_order_relaxed);
    wasPlaying = true;

    // As in the MPE mode, every start carries the range, so that a take recorded on a later pass
    // or a synth that joins later bends as far as this one.
    if (! mpeConfigured.load (std::memory_order_relaxed) || ! bendRangesSent || starting)
    {
        // RPN 0 left open: some single-channel synths only take the data entry while it is selected.
        RpnWriter writer (midiOut, out, 0);
        // Controllers 101 and 100 select RPN 0, the pitch bend range, and must come before the
        // data entry: 6 carries the semitones and 38 the cents.
        writer.sendController (kMonoChannel, 101, 0);
        writer.sendController (kMonoChannel, 100, 0);
        writer.sendController (kMonoChannel, 6, ((int) monoBendRange) & 0x7F);
        writer.sendController (kMonoChannel, 38, 0);
        midiOut.pitchBend (out, kMonoChannel, kBendCentre, 0);
        mpeConfigured.store (true, std::memory_order_relaxed);
        bendRangesSent = true;
    }

    // The slots are filled first, then the lead's bend goes out, and the note-ons come last. The
    // lead can only be picked once all covering notes are known, and the notes should already
    // start at its pitch.
    if (chase)
    {
        resetMonoVoices (out);

        notes.forEachTouching (blockStartBeat, blockStartBeat, [&] (const NoteData& note)
        {
            // The end is exclusive: a note from beat 2 to 4 is not restarted by a block that
            // starts at 4.
            if (note.ghosted || ! (note.startBeat <= blockStartBeat && blockStartBeat < EngineMidi::noteEndBeat (note)))
                return;

            // With more than 16 covering notes, the earliest-started ones lose their slots here
            // and get no note-on, since those are only written after this loop.
            const int slot = allocateMonoVoice (out, 0);
            auto& voice = monoVoices[(size_t) slot];
            voice.active = true;
            voice.noteId = note.id;
            voice.noteNumber = note.noteNumber;
            voice.startBeat = note.startBeat;
            voice.endBeat = EngineMidi::noteEndBeat (note);
        });

        const auto lead = pickMonoLeadNote (notes);
        NoteHint leadHint;
        if (const NoteData* leadNote = lead >= 0 ? notes.find (lead, leadHint) : nullptr)
        {
            monoLastBend = monoBendValue (EngineMidi::pitchAt (*leadNote, blockStartBeat));
            midiOut.pitchBend (out, kMonoChannel, monoLastBend, 0);
        }

        // One sample after the bend, or on the same sample when the block has only one.
        const int noteOnOffset = juce::jmax (0, juce::jmin (1, numSamples - 1));
        for (int slot = 0; slot < kNumMonoSlots; ++slot)
        {
            const auto& voice = monoVoices[(size_t) slot];
            if (! voice.active)
                continue;
            if (const NoteData* note = notes.find (voice.noteId, monoNoteHints[(size_t) slot]))
                midiOut.noteOn (out, kMonoChannel, voice.noteNumber, EngineMidi::noteOnVelocity (note->velocity), noteOnOffset);
        }

        recountMonoVoices();
    }

    // Releases go first: they free slots, which avoids needless stealing, and a note that was
    // moved away from its voice can then start again in this block, because its id is no longer
    // held.
    releaseMonoPass (out, notes, blockStartBeat, blockEndBeat, numSamples);
    noteOnMonoPass (out, notes, blockStartBeat, blockEndBeat, numSamples);

    if (! (blockEndBeat - blockStartBeat >= kMinBlockBeats))
        return;

    leadMonoUpdates (out, notes, blockStartBeat, blockEndBeat, numSamples);
}

// Compares each voice with its note as it is now. A deleted note, or one moved off the playhead,
// ends at sample 0 with velocity 0; an unchanged or still covering note ends at its own end with
// its release velocity.
void PlaybackEngine::releaseMonoPass (juce::MidiBuffer& out, const NoteRuns& notes, double blockStartBeat,
                                      double blockEndBeat, int numSamples) noexcept
{
    if (! (blockEndBeat > blockStartBeat))
        return;

    for (int slot = 0; slot < kNumMonoSlots; ++slot)
    {
        auto& voice = monoVoices[(size_t) slot];
        if (! voice.active)
            continue;

        const NoteData* note = notes.find (voice.noteId, monoNoteHints[(size_t) slot]);
        int offset = 0;
        int velocity = 0;
        bool release = false;

        if (note == nullptr)
        {
            release = true;
        }
        else
        {
            const double end = EngineMidi::noteEndBeat (*note);
            bool followsSpan = note->startBeat == voice.startBeat && end == voice.endBeat;

            // An edited note that still covers the block start keeps sounding and the voice takes
            // over its new span. A voice on beats 1 to 2 whose note now runs to 3 carries on at
            // beat 1.5 without a new note-on.
            if (! followsSpan && note->startBeat <= blockStartBeat && blockStartBeat < end)
            {
                voice.startBeat = note->startBeat;
                voice.endBeat = end;
                followsSpan = true;
            }

            if (! followsSpan)
            {
                release = true;
            }
            else if (end < blockEndBeat)
            {
                release = true;
                offset = EngineMidi::sampleOffsetOf (end, blockStartBeat, blockEndBeat, numSamples, kMinBlockBeats);
                velocity = juce::jlimit (0, 127, note->releaseVelocity);
            }
        }

        if (! release)
            continue;

        // Uses the number stored when the voice started, not the note's present one, because the
        // note-off must match the note-on even if the note's key was edited meanwhile.
        midiOut.noteOff (out, kMonoChannel, voice.noteNumber, velocity, offset);
        voice.active = false;
        voice.noteId = -1;
    }

    recountMonoVoices();
}

// Starts every unheld note that begins in the block, moving the wheel to the note's first pitch
// just before its note-on.
void PlaybackEngine::noteOnMonoPass (juce::MidiBuffer& out, const NoteRuns& notes, double blockStartBeat,
                                     double blockEndBeat, int numSamples) noexcept
{
    notes.forEachTouching (blockStartBeat, blockEndBeat, [&] (const NoteData& note)
    {
        if (note.ghosted || note.startBeat < blockStartBeat || note.startBeat >= blockEndBeat || isHeldByMonoVoice (note.id))
            return;

        const int offset = EngineMidi::sampleOffsetOf (note.startBeat, blockStartBeat, blockEndBeat, numSamples, kMinBlockBeats);
        // The bend goes one sample ahead of the note-on: for offset 10 they land on 9 and 10. At
        // offset 0 there is no earlier sample, so the bend stays on 0 and the note-on moves to 1,
        // if the block has one.
        const int setupOffset = offset > 0 ? offset - 1 : 0;
        const int noteOnOffset = offset > 0 ? offset : juce::jmin (1, numSamples - 1);

        const int slot = allocateMonoVoice (out, offset);
        auto& voice = monoVoices[(size_t) slot];
        voice.active = true;
        voice.noteId = note.id;
        voice.noteNumber = note.noteNumber;
        voice.startBeat = note.startBeat;
        voice.endBeat = EngineMidi::noteEndBeat (note);

        const int target = monoBendValue (EngineMidi::pitchAt (note, note.startBeat));
        const int jump = target - monoLastBend;

        // A large jump is ramped over the samples just before the note so that the previous note's
        // tail does not click to the new pitch.
        if (std::abs (jump) > kGlideThreshold && setupOffset >= 2)
        {
            // No more steps than there are samples before setupOffset, so the first never falls
            // below sample 0. From 8192 with a jump of 905 and setupOffset 20, eight steps run
            // from 8292 on sample 12 to 8996 on sample 19; the target 9097 follows on 20.
            const int steps = juce::jmin (setupOffset, kMaxGlideSteps);
            for (int k = 0; k < steps; ++k)
            {
                // Dividing by steps + 1 keeps the last step short of the target, which the bend
                // after the loop sends.
                const double fraction = (double) (k + 1) / (double) (steps + 1);
                const int value = monoLastBend + (int) std::trunc (fraction * (double) jump);
                midiOut.pitchBend (out, kMonoChannel, juce::jlimit (0, kBendMax, value), setupOffset - steps + k);
            }
        }

        midiOut.pitchBend (out, kMonoChannel, target, setupOffset);
        monoLastBend = target;
        midiOut.noteOn (out, kMonoChannel, note.noteNumber, EngineMidi::noteOnVelocity (note.velocity), noteOnOffset);

        // A note shorter than the rest of the block ends in it too, never before its own note-on.
        // All notes share one channel: ending where a note of its pitch starts, it is off before
        // that note-on, which may already have been written.
        const double end = EngineMidi::noteEndBeat (note);
        // The release pass has already run for this block, so the note has to be ended here.
        if (end < blockEndBeat)
        {
            const int endOffset = EngineMidi::sampleOffsetOf (end, blockStartBeat, blockEndBeat, numSamples, kMinBlockBeats);
            const int releaseVelocity = juce::jlimit (0, 127, note.releaseVelocity);
            if (endOffset > noteOnOffset)
                midiOut.noteOffFirst (out, kMonoChannel, note.noteNumber, releaseVelocity, endOffset);
            else
                midiOut.noteOff (out, kMonoChannel, note.noteNumber, releaseVelocity, noteOnOffset);
            // Frees the slot at once, although the note-off may lie later in the block: later
            // notes can use it, and leadMonoUpdates will not pick this note.
            voice.active = false;
            voice.noteId = -1;
        }
        recountMonoVoices();
    });
}

// Samples the lead note's curves at evenly spaced points and sends only the values that differ
// from the last ones sent.
void PlaybackEngine::leadMonoUpdates (juce::MidiBuffer& out, const NoteRuns& notes, double blockStartBeat,
                                      double blockEndBeat, int numSamples) noexcept
{
    // The slots do not change between the update points, so the lead is the same at every point.
    const auto lead = pickMonoLeadNote (notes);
    NoteHint hint;
    const NoteData* note = lead >= 0 ? notes.find (lead, hint) : nullptr;
    if (note == nullptr)
        return;

    // One point for every 32 samples, rounded up, with at most 16: 100 samples give 4 points at 0,
    // 25, 50 and 75, while 1024 samples give 16 points, 64 apart.
    const int numPoints = juce::jlimit (1, kMaxUpdatePoints, (numSamples + kSamplesPerUpdatePoint - 1) / kSamplesPerUpdatePoint);
    const int step = juce::jmax (1, numSamples / numPoints);
    const double blockBeats = blockEndBeat - blockStartBeat;
    const bool hasExpressionLfo = ! note->expressionLfoSpans.empty();

    for (int j = 0; j < numPoints; ++j)
    {
        const int p = j * step;
        if (p >= numSamples)
            break;

        const double beat = blockStartBeat + (double) p / (double) numSamples * blockBeats;

        const int bend = monoBendValue (EngineMidi::pitchAt (*note, beat));
        if (bend != monoLastBend)
        {
            midiOut.pitchBend (out, kMonoChannel, bend, p);
            monoLastBend = bend;
        }

        // Without an edited curve or an expression LFO, the channel's pressure is left as it is;
        // slide and pan follow the same rule.
        if (note->pressureEdited || hasExpressionLfo)
        {
            const int value = EngineMidi::toSevenBits (note->pressureAtBeat (beat));
            if (value != monoLastPressure)
            {
                midiOut.pressure (out, kMonoChannel, value, p);
                monoLastPressure = value;
            }
        }

        if (note->slideEdited || hasExpressionLfo)
        {
            const int value = EngineMidi::toSevenBits (note->slideAtBeat (beat));
            // After a reset the remembered value is 64, so a curve resting at 64 sends nothing
            // until it moves.
            if (value != monoLastSlide)
            {
                midiOut.controller (out, kMonoChannel, kControllerSlide, value, p);
                monoLastSlide = value;
            }
        }

        if (note->panEdited || hasExpressionLfo)
        {
            const int value = EngineMidi::toSevenBits (note->panAtBeat (beat));
            if (value != monoLastPan)
            {
                midiOut.controller (out, kMonoChannel, kControllerPan, value, p);
                monoLastPan = value;
            }
        }
    }
}
