// TriggerCuePlayer: the trigger pass over the host MIDI, the cue-key learn, and the MONO and POLY
// windows that decide which notes the engine hears.
#include "processor/TriggerCuePlayer.h"

#include "engine/TriggerRouteModulation.h"
#include "processor/TriggerNoteId.h"
#include "settings/DiagnosticLog.h"

#include <algorithm>
#include <cmath>

namespace
{
    constexpr int kSlideController = 74;
    constexpr int kAllNotesOff = 123;
    constexpr int kAutoCleanupChannel = 1;
    constexpr int kWheelChannel = 1;
    // Indexed by the sync value. The first two entries are placeholders, as syncPeriod answers 0
    // and 1 without the table.
    constexpr int kMaxSyncBars[] = { 0, 0, 1, 2, 4, 8, 16, 32 };   // bars per sync value (1 is two beats)
    constexpr double kTwoBeats = 2.0;

    juce::String beatText (double beat) { return juce::String (beat, 4); }

    bool keyMatches (const TriggerCueTiming& cue, int key) noexcept
    {
        // With allOctaves only the pitch class counts, so note 60 answers to 48 and 72. The second
        // modulo brings a negative cue note into 0 to 11, because % keeps the sign in C++: -1
        // gives 11.
        return cue.allOctaves ? (key % 12) == (((cue.note % 12) + 12) % 12) : key == cue.note;
    }
}

TriggerCuePlayer::TriggerCuePlayer (TriggerTransportLink l) noexcept : link (l)
{
    // A zero would name slot 0, so an unused key needs its own mark. releaseKey accepts an entry
    // only when it is below kNumSlots.
    noteToTriggerSlot.fill (kNoSlot);
}

void TriggerCuePlayer::prepare (int midiBytes, std::size_t noteCapacity)
{
    // Room is made here so that the trigger pass and the note merge need not grow their storage
    // while a block is being processed, as long as the blocks stay within these sizes.
    triggerPassMidi.ensureSize ((size_t) midiBytes);
    mergedTriggerNotes.reserve (noteCapacity);

    // A new prepare starts the audio stream afresh: a cue held across it would never hear the
    // note-off that ends it, so every slot and held key goes back to idle.
    resetAll();
}

// The period in quarter notes, or 0 for no sync, which fireCue takes as "start at once". With
// four-beat bars, sync 2 gives 4, sync 3 gives 8 and sync 7 gives 128.
double TriggerCuePlayer::syncPeriod (int sync, double barBeats) noexcept
{
    if (sync == 1)
        return kTwoBeats;
    if (sync >= 2 && sync <= 7)
        return kMaxSyncBars[sync] * barBeats;
    return 0.0;
}

// Finds how long a cue without an end should play: at least one bar, extended to the latest end of
// the notes in reach, capped, then rounded up to whole bars. With start 4, bars of 4 beats and a
// note from 7 to 13, the end is 13, the length 9 and the result 12, if the cap is not reached.
double TriggerCuePlayer::automaticCueLengthInRuns (const NoteRuns& notes, double cueStart, double barBeats) noexcept
{
    double end = cueStart + barBeats;
    notes.forEachTouching (cueStart, cueStart + kMaxAutomaticBeats, [&] (const NoteData& note)
    {
        // Both tests are strict: a note that ends exactly at the cue's start, or starts exactly at
        // the cap, does not lengthen the cue.
        if (note.endBeat() > cueStart && note.startBeat < cueStart + kMaxAutomaticBeats)
            end = std::max (end, note.endBeat());
    });
    end = std::min (end, cueStart + kMaxAutomaticBeats);
    // Rounding follows the cap, so the result can exceed the cap by less than a bar. Without a
    // positive bar length there is nothing to round to, and the division is avoided.
    return barBeats > 0.0 ? std::ceil ((end - cueStart) / barBeats) * barBeats : end - cueStart;
}

// Idle slots are copied too, with active false, so that an index in the result is the slot number.
std::array<TriggerVoiceCapture, TriggerCuePlayer::kNumSlots> TriggerCuePlayer::getCaptures() const noexcept
{
    std::array<TriggerVoiceCapture, kNumSlots> captures {};
    for (int s = 0; s < kNumSlots; ++s)
    {
        const auto& slot = triggerSlots[(size_t) s];
        captures[(size_t) s] = { slot.active, slot.cue, slot.bend, slot.pressure, slot.slide, slot.velocity };
    }
    return captures;
}

//==================================================================================================
void TriggerCuePlayer::runCueKeyLearn (TriggerLearnHandshake& learn, const juce::MidiBuffer& hostMidi,
                                       const juce::MidiMessage* previewNoteOn) noexcept
{
    // The generation is read on both sides of the cue index. If it changed in between, the index
    // may belong to another arming, so the block is skipped, as it also is for an odd generation,
    // an index outside the slots or a learned note still pending.
    const auto generation = learn.learnGeneration.load (std::memory_order_acquire);
    const int cue = learn.armedLearnCue.load (std::memory_order_acquire);
    if (generation != learn.learnGeneration.load (std::memory_order_acquire) || (generation & 1) != 0
        || cue < 0 || cue >= kNumSlots || learn.isPending())
        return;

    // The first note-on of the block wins. The buffer is only read, so the learned key stays in
    // it.
    for (const auto event : hostMidi)
    {
        const auto message = event.getMessage();
        if (message.isNoteOn())
        {
            learn.postLearnedTriggerNote (cue, message.getNoteNumber(), message.getChannel(), generation);
            return;
        }
    }

    // Reached only when the host sent no note-on in this block, so a host key takes precedence
    // over the preview.
    if (previewNoteOn != nullptr && previewNoteOn->isNoteOn())
        learn.postLearnedTriggerNote (cue, previewNoteOn->getNoteNumber(), previewNoteOn->getChannel(), generation);
}

//==================================================================================================
int TriggerCuePlayer::pickCue (const InputBlock& block, int key, TriggerCueTiming& cueOut) const noexcept
{
    if (block.cueCount > 0)
    {
        // Two passes, so that a cue on the key itself beats an any-key cue wherever they stand in
        // the list. With an any-key cue at 0 and a cue on note 60 at 1, key 60 fires 1 and key 61
        // fires 0. Within a pass the lowest index wins.
        for (int i = 0; i < block.cueCount; ++i)
        {
            const auto& cue = block.cues[i];
            if (cue.enabled && ! cue.anyKey && keyMatches (cue, key))
            {
                cueOut = cue;
                return i;
            }
        }
        for (int i = 0; i < block.cueCount; ++i)
        {
            if (block.cues[i].enabled && block.cues[i].anyKey)
            {
                cueOut = block.cues[i];
                return i;
            }
        }
        return -1;
    }

    // Without cues the whole sketch is the cue: a negative triggerNote lets every key fire it,
    // otherwise only that key does.
    if (block.triggerNote >= 0 && block.triggerNote != key)
        return -1;

    // The first entry is read although the count is 0, so a non-null pointer must have one there.
    // Its start is overridden to play from the beginning.
    cueOut = block.cues != nullptr ? block.cues[0] : TriggerCueTiming {};
    cueOut.startBeat = 0.0;
    return 0;
}

void TriggerCuePlayer::fireCue (const InputBlock& block, int cueIndex, const TriggerCueTiming& cue, int key, int channel,
                                int velocity) noexcept
{
    // How far the song already is into the sync period, so that the cue enters in step instead of
    // waiting for the next boundary. At host beat 9.5 with a period of 4 the phase is 1.5, and the
    // cue starts 1.5 beats in. The host position comes before the internal one, and with neither
    // running the phase stays 0. Negative positions count as 0, since fmod would return a negative
    // phase.
    double phase = 0.0;
    if (const double period = syncPeriod (cue.sync, block.barBeats); period > 0.0)
    {
        if (block.hasHostPosition)
            phase = std::fmod (std::max (0.0, block.hostPpq), period);
        else if (link.internalPlaying.load (std::memory_order_acquire))
            phase = std::fmod (std::max (0.0, link.internalPosition.load (std::memory_order_acquire)), period);
    }

    if (block.polyMode)
    {
        // Takes the lowest free slot. When none is free the new cue does not play; sounding cues
        // are not cut off for it.
        int slotIndex = -1;
        for (int s = 0; s < kNumSlots && slotIndex < 0; ++s)
            if (! triggerSlots[(size_t) s].active)
                slotIndex = s;
        if (slotIndex < 0)
            return;

        // Only the first cue starts the transport. Later ones join the running position, since
        // moving it would shift the cues already sounding. The playing flag goes last, so that a
        // reader who acquires it also sees the two stores before it.
        if (! link.internalPlaying.load (std::memory_order_acquire))
        {
            link.stopRequested.store (false, std::memory_order_release);
            link.internalStartedByTrigger.store (1, std::memory_order_release);
            link.internalPlaying.store (true, std::memory_order_release);
        }

        auto& slot = triggerSlots[(size_t) slotIndex];
        // Clears the bend, pressure and slide left from the slot's previous key.
        slot = {};
        slot.active = true;
        slot.cue = cueIndex;
        // The position on the internal timeline where the cue's start lies. At position 20 with
        // phase 1.5 it is 18.5, so 1.5 beats of the cue count as already played.
        slot.origin = link.internalPosition.load (std::memory_order_acquire) - phase;
        slot.cueStart = cue.startBeat;
        // An explicit end after the start comes first, then the loop length, then the length found
        // from the notes.
        if (cue.endBeat > cue.startBeat)
            slot.length = cue.endBeat - cue.startBeat;
        else if (cue.loopDur > 0.0)
            slot.length = cue.loopDur;
        else
            slot.length = automaticCueLengthInRuns (block.notes != nullptr ? NoteRuns (*block.notes) : block.storedNotes,
                                              cue.startBeat, block.barBeats);
        // Kept relative to the cue's start: start 8 with loopBack 10 gives 2. Zero means the whole
        // cue repeats.
        slot.loopBackOffset = (cue.loopBack >= 0.0 && cue.loopBack > cue.startBeat) ? cue.loopBack - cue.startBeat : 0.0;
        slot.note = key;
        slot.channel = channel;
        slot.velocity = velocity;

        triggerSourceValues.velocity.store (velocity, std::memory_order_relaxed);
        // Lets releaseKey find the slot from the key alone.
        noteToTriggerSlot[(size_t) key] = (std::uint8_t) slotIndex;
        heldTriggerKeys.setHeldTriggerKey (key, cueIndex);
        lastTriggerCue = cueIndex;

        // The published copy of the slot. Its fields are stored before active is released, so a
        // reader that acquires active as true sees this cue's values.
        auto& state = triggerSlotStates[(size_t) slotIndex];
        state.start.store (slot.origin, std::memory_order_relaxed);
        state.cueStart.store (slot.cueStart, std::memory_order_relaxed);
        state.length.store (slot.length, std::memory_order_relaxed);
        state.loopBackOffset.store (slot.loopBackOffset, std::memory_order_relaxed);
        state.cue.store (cueIndex, std::memory_order_relaxed);
        state.colorIndex.store (cue.colorIndex, std::memory_order_relaxed);
        state.active.store (true, std::memory_order_release);
        return;
    }

    // Has to be read before the new key is entered, or a key would always seem to be held. The
    // same goes for the previous cue.
    const bool wasHeld = heldTriggerKeys.anyTriggerKeyHeld();
    const int previousCue = lastTriggerCue;
    heldTriggerKeys.setHeldTriggerKey (key, cueIndex);
    lastTriggerCue = cueIndex;

    // Striking the running cue again while another key holds it does not restart it.
    if (! wasHeld || cueIndex != previousCue)
    {
        // In MONO mode the internal position is itself a beat of the sketch, so the cue is entered
        // by moving it: start 8 with phase 1.5 goes to 9.5. Position and flags are stored before
        // the playing flag is released.
        link.stopRequested.store (false, std::memory_order_release);
        link.internalPosition.store (phase + cue.startBeat, std::memory_order_release);
        link.internalStartedByTrigger.store (1, std::memory_order_release);
        link.internalPlaying.store (true, std::memory_order_release);
    }
    triggerSourceValues.velocity.store (velocity, std::memory_order_relaxed);
}

// Returns true when the note-off belongs to a trigger key, which makes runTriggerInput keep it
// from the engine.
bool TriggerCuePlayer::releaseKey (const InputBlock& block, int key, int samplePosition) noexcept
{
    if (block.polyMode)
    {
        bool released = false;
        const int slotIndex = noteToTriggerSlot[(size_t) key];
        if (slotIndex < kNumSlots && triggerSlots[(size_t) slotIndex].active)
        {
            // A slot's voices form the engine group with the slot's number, so only this cue is
            // silenced, at the note-off's own sample.
            if (block.engine != nullptr && block.blockMidiOut != nullptr)
                block.engine->releaseGroupVoices (*block.blockMidiOut, samplePosition, slotIndex);
            resetSlot (slotIndex);
            noteToTriggerSlot[(size_t) key] = kNoSlot;
            released = true;
        }
        // The call stands on the left so that it runs even when a slot was released; the other way
        // round, the key would stay in the held list.
        return heldTriggerKeys.releaseHeldTriggerKey (key) || released;
    }

    if (heldTriggerKeys.releaseHeldTriggerKey (key))
        return true;

    // The key was not in the held list. With cues, or with another trigger note set, the note-off
    // is therefore not for this player.
    if (block.cueCount > 0 || (block.triggerNote >= 0 && block.triggerNote != key))
        return false;

    // Emptying the list lets runTriggerInput find no key held and stop the playback.
    heldTriggerKeys.clearHeldTriggerKeys();
    return true;
}

// Records expression from the channel of the last trigger key, and the channel 1 wheel, as
// modulation values. The values are stored whether or not a route reads them; the result only says
// whether one does, and then the message is withheld from the engine.
bool TriggerCuePlayer::takeModulationSource (const InputBlock& block, const juce::MidiMessage& message) noexcept
{
    using Routing = TriggerModRoute;
    const auto& routes = *block.routes;
    const int channel = message.getChannel();
    const bool learning = modSourceLearn.learning.load (std::memory_order_acquire);

    // Ends the learn with the first source that moves. Kind and controller are stored before
    // learning is released as false, so a reader that acquires the flag finds both in place.
    const auto learnKind = [this] (int kind, int cc)
    {
        modSourceLearn.kind.store (kind, std::memory_order_relaxed);
        modSourceLearn.cc.store (cc, std::memory_order_relaxed);
        modSourceLearn.learning.store (false, std::memory_order_release);
    };

    if (lastTriggerChannel > 0 && channel == lastTriggerChannel)
    {
        if (message.isPitchWheel())
        {
            triggerSourceValues.noteBend.store (message.getPitchWheelValue(), std::memory_order_relaxed);
            if (learning)
                learnKind (Routing::sourceNoteBend, 0);
            return TriggerRouteModulation::isModSourceRouted (routes, Routing::sourceNoteBend, 0);
        }
        if (message.isChannelPressure())
        {
            triggerSourceValues.pressure.store (message.getChannelPressureValue(), std::memory_order_relaxed);
            if (learning)
                learnKind (Routing::sourcePressure, 0);
            return TriggerRouteModulation::isModSourceRouted (routes, Routing::sourcePressure, 0);
        }
        if (message.isController())
        {
            const int cc = message.getControllerNumber();
            const int value = message.getControllerValue();
            triggerSourceValues.controllers[(size_t) cc].store (value, std::memory_order_relaxed);
            if (cc == kSlideController)
                triggerSourceValues.slide.store (value, std::memory_order_relaxed);
            if (learning)
                learnKind (cc == kSlideController ? Routing::sourceSlide : Routing::sourceController, cc);
            // Controller 74 can be routed in two ways, as slide or as a plain controller number,
            // and either one claims the message.
            return (cc == kSlideController && TriggerRouteModulation::isModSourceRouted (routes, Routing::sourceSlide, 0))
                   || TriggerRouteModulation::isModSourceRouted (routes, Routing::sourceController, cc);
        }
        // Leaving here keeps the trigger channel away from the wheel test below: when the last key
        // came on channel 1, its pitch wheel is that note's bend and not the wheel source.
        return false;
    }

    if (message.isPitchWheel() && channel == kWheelChannel)
    {
        triggerSourceValues.wheel.store (message.getPitchWheelValue(), std::memory_order_relaxed);
        const bool routed = TriggerRouteModulation::isModSourceRouted (routes, Routing::sourceChannel1Wheel, 0);
        if (learning && routed)
            learnKind (Routing::sourceChannel1Wheel, 0);
        return routed;
    }
    return false;
}

// Gives the message to every active slot on its channel, since several keys may share one. Slots
// become active only in the POLY branch of fireCue.
bool TriggerCuePlayer::takeSlotController (const juce::MidiMessage& message) noexcept
{
    bool taken = false;
    const int channel = message.getChannel();
    for (auto& slot : triggerSlots)
    {
        if (! slot.active || slot.channel != channel)
            continue;

        // Channel pressure applies to the whole channel, while polyphonic aftertouch has to name
        // the slot's own key.
        if (message.isChannelPressure())
            slot.pressure = message.getChannelPressureValue();
        else if (message.isAftertouch() && message.getNoteNumber() == slot.note)
            slot.pressure = message.getAfterTouchValue();
        else if (message.isControllerOfType (kSlideController))
            slot.slide = message.getControllerValue();
        else if (message.isPitchWheel())
            slot.bend = message.getPitchWheelValue();
        else
            continue;
        taken = true;
    }
    return taken;
}

// Filters the host MIDI in place: events the player uses are dropped, and the others are collected
// in triggerPassMidi and copied back at the end. Events are handled in buffer order, so a
// controller affects the keys struck before it.
void TriggerCuePlayer::runTriggerInput (const InputBlock& block) noexcept
{
    const bool heldBefore = heldTriggerKeys.anyTriggerKeyHeld();
    bool handled = false;
    triggerPassMidi.clear();

    for (const auto event : *block.hostMidi)
    {
        const auto message = event.getMessage();
        const int channel = message.getChannel();

        // Events on this channel bypass the player: they can neither fire a cue nor act as
        // modulation.
        if (channel == kTriggerPassChannel)
        {
            triggerPassMidi.addEvent (event.data, event.numBytes, event.samplePosition);
            continue;
        }

        bool consumed = false;
        bool triggerKey = false;

        // JUCE reports a note-on with velocity 0 as a note-off, so such a message goes to the
        // release branch.
        if (message.isNoteOn())
        {
            const int key = message.getNoteNumber();
            TriggerCueTiming cue;
            const int cueIndex = pickCue (block, key, cue);
            if (cueIndex >= 0)
            {
                fireCue (block, cueIndex, cue, key, channel, message.getVelocity());
                // Set right after firing, so that expression later in the same block already
                // counts as this key's.
                lastTriggerChannel = channel;
                link.triggerActive.store (true, std::memory_order_release);
                handled = true;
                consumed = triggerKey = true;
            }
        }
        else if (message.isNoteOff())
        {
            consumed = triggerKey = releaseKey (block, message.getNoteNumber(), event.samplePosition);
        }

        if (! triggerKey)
            consumed = takeModulationSource (block, message);

        // takeSlotController stands on the left so that the slots get the value even when a route
        // has already claimed the message.
        consumed = takeSlotController (message) || consumed;

        if (! consumed)
            triggerPassMidi.addEvent (event.data, event.numBytes, event.samplePosition);
    }

    // Copying the raw bytes reuses the host buffer's storage: the pass-through is never larger.
    block.hostMidi->data.clearQuick();
    block.hostMidi->data.addArray (triggerPassMidi.data);

    heldTriggerKeysShown.store (heldTriggerKeys.getCount(), std::memory_order_relaxed);

    // Stops once the last key is up. heldBefore covers a key held from an earlier block, handled
    // one struck and released within this block; without either, an idle player would request a
    // stop in every block.
    if ((heldBefore || handled) && ! heldTriggerKeys.anyTriggerKeyHeld())
    {
        link.internalPlaying.store (false, std::memory_order_release);
        link.stopRequested.store (true, std::memory_order_release);
        resetAll();
        triggerSourceValues.resetPerformance();
        lastTriggerChannel = -1;
    }
}

// Clears the private slot and its published copy together. It releases no engine voices, which is
// why releaseKey does that itself.
void TriggerCuePlayer::resetSlot (int slot) noexcept
{
    triggerSlots[(size_t) slot] = {};
    auto& state = triggerSlotStates[(size_t) slot];
    state.active.store (false, std::memory_order_release);
    state.start.store (0.0, std::memory_order_relaxed);
    state.cueStart.store (0.0, std::memory_order_relaxed);
    state.length.store (-1.0, std::memory_order_relaxed);
    state.loopBackOffset.store (0.0, std::memory_order_relaxed);
    state.cue.store (-1, std::memory_order_relaxed);
    state.colorIndex.store (0, std::memory_order_relaxed);
}

// Leaves the modulation values and the last trigger channel alone; runTriggerInput resets those
// when the last key goes up.
void TriggerCuePlayer::resetAll() noexcept
{
    for (int s = 0; s < kNumSlots; ++s)
        resetSlot (s);
    noteToTriggerSlot.fill (kNoSlot);
    heldTriggerKeys.clearHeldTriggerKeys();
    heldTriggerKeysShown.store (0, std::memory_order_relaxed);
    link.triggerActive.store (false, std::memory_order_release);
    lastTriggerCue = -1;
}

bool TriggerCuePlayer::clearForAutoMode (juce::MidiBuffer& blockMidiOut) noexcept
{
    // Once both counts are 0, later calls return here, so the all-notes-off below is sent once and
    // not in every block.
    if (heldTriggerKeys.getCount() == 0 && heldTriggerKeysShown.load (std::memory_order_relaxed) == 0)
        return false;

    heldTriggerKeys.clearHeldTriggerKeys();
    heldTriggerKeysShown.store (0, std::memory_order_relaxed);
    link.triggerActive.store (false, std::memory_order_release);
    lastTriggerCue = -1;
    blockMidiOut.addEvent (juce::MidiMessage::controllerEvent (kAutoCleanupChannel, kAllNotesOff, 0), 0);
    return true;
}

void TriggerCuePlayer::clearOnStop() noexcept
{
    resetAll();
}

//==================================================================================================
MonoCueWindow TriggerCuePlayer::computeMonoCueWindow (const TriggerCueTiming* cues, int cueCount,
                                                      const NoteRuns& notes, double barBeats) noexcept
{
    // The window is kept for buildMonoCueNotes and wrapInsideMonoCue, so this must run before
    // them. It stays invalid while no cue has fired and when the last cue's index is past the end
    // of the current list.
    monoWindow = {};
    if (cues == nullptr || lastTriggerCue < 0 || lastTriggerCue >= cueCount)
        return monoWindow;

    const auto& cue = cues[lastTriggerCue];
    monoWindow.valid = true;
    monoWindow.start = cue.startBeat;
    // The loop length decides first: start 8 with loopDur 4 ends at 12, whatever the stored end.
    if (cue.loopDur > 0.0)
        monoWindow.end = cue.startBeat + cue.loopDur;
    else if (cue.endBeat > cue.startBeat)
        monoWindow.end = cue.endBeat;
    else
        monoWindow.end = cue.startBeat + automaticCueLengthInRuns (notes, cue.startBeat, barBeats);
    // Passed on unchecked, possibly as -1; wrapInsideMonoCue tests it against the window.
    monoWindow.loopBack = cue.loopBack;
    return monoWindow;
}

NoteRuns TriggerCuePlayer::buildMonoCueNotes (const NoteRuns& notes) const noexcept
{
    return notes.overlapping (monoWindow.start, monoWindow.end);
}

double TriggerCuePlayer::wrapInsideMonoCue (double endBeat, bool loopWhileHeld, const NoteRuns& notes) noexcept
{
    if (loopWhileHeld)
    {
        if (monoWindow.valid && monoWindow.end > monoWindow.start && endBeat >= monoWindow.end)
        {
            // A loop-back point counts only strictly inside the window; otherwise the loop returns
            // to the start.
            const double back = (monoWindow.loopBack > monoWindow.start && monoWindow.loopBack < monoWindow.end)
                                    ? monoWindow.loopBack : monoWindow.start;
            // The remainder carries the overshoot into the next pass, even across several. With a
            // window of 8 to 16 and loopBack 12, beat 17 becomes 13, and so does 25. The first
            // pass plays 8 to 16, the later ones 12 to 16.
            return monoWindow.end - back > 0.0 ? back + std::fmod (endBeat - back, monoWindow.end - back) : monoWindow.start;
        }
        return endBeat;
    }

    // Without looping, playback ends by itself a little after the last note. With no notes there
    // is no end to measure from, and the transport is left alone.
    if (! notes.empty())
    {
        const double lastEnd = notes.latestEnd (endBeat);

        if (endBeat > lastEnd + kStopAfterNotesBeats)
        {
            link.internalPlaying.store (false, std::memory_order_release);
            link.stopRequested.store (true, std::memory_order_release);
            link.triggerActive.store (false, std::memory_order_release);
        }
    }
    return endBeat;
}

// Moves the active cues back together with the timeline, so that their elapsed time stays the
// same: position 130 and origin 129, both shifted by 128, are still 1 beat apart. The load and
// store are separate steps, so nothing else may write start meanwhile.
void TriggerCuePlayer::shiftTriggerOrigins (double beats) noexcept
{
    for (int s = 0; s < kNumSlots; ++s)
    {
        if (! triggerSlots[(size_t) s].active)
            continue;
        triggerSlots[(size_t) s].origin -= beats;
        auto& state = triggerSlotStates[(size_t) s];
        state.start.store (state.start.load (std::memory_order_relaxed) - beats, std::memory_order_relaxed);
    }
}

//==================================================================================================
const std::vector<NoteData>& TriggerCuePlayer::buildMergedTriggerNotes (const NoteRuns& notes, double blockStart,
                                                                        double blockEnd, bool loopWhileHeld)
{
    mergedTriggerNotes.begin();
    auto& log = DiagnosticLog::instance();

    for (int s = 0; s < kNumSlots; ++s)
    {
        const auto& slot = triggerSlots[(size_t) s];
        // A cue whose origin lies after the block's start waits for a later block.
        if (! slot.active || slot.origin > blockStart)
            continue;

        // After the first pass only the part from the loop-back point repeats. If that part is too
        // short to loop, the whole cue is taken, with back point 0.
        const bool looping = slot.length - slot.loopBackOffset > kMinLoopSection;
        const double section = looping ? slot.length - slot.loopBackOffset : slot.length;
        const double lbo = looping ? slot.loopBackOffset : 0.0;
        const double passBase = slot.origin + slot.length;

        // These values make the pass loop below empty when the cue does not repeat in this block.
        int firstPass = 1, lastPass = 0;
        if (loopWhileHeld && section > kMinLoopSection && blockEnd > passBase)
        {
            // Pass k covers passBase + (k - 1) * section to passBase + k * section. With passBase
            // 8, section 4 and a block from 17 to 17.5, firstPass is 3 (16 to 20) and lastPass is
            // 4; emitTriggerCueNotes drops the surplus pass, which starts after the block. The cap
            // bounds the work when the sections are tiny against the block.
            firstPass = std::max (1, (int) std::floor ((blockStart - passBase) / section) + 1);
            lastPass = std::min ((int) std::ceil ((blockEnd - passBase) / section) + 1, firstPass + kMaxExtraPasses);

            if (log.isOpen())
                log.writeString ("TRIG window slot=" + juce::String (s) + " kStart=" + juce::String (firstPass)
                                 + " kEnd=" + juce::String (lastPass) + " kBase=" + beatText (passBase)
                                 + " loopSection=" + beatText (section) + " lbo=" + beatText (lbo)
                                 + " block=[" + beatText (blockStart) + "," + beatText (blockEnd) + ")"
                                 + (lastPass == firstPass + kMaxExtraPasses ? "  <<< PASS CAP HIT" : ""));
        }

        notes.forEachTouching (slot.cueStart, slot.cueStart + slot.length, [&] (const NoteData& note)
        {
            const double start = note.startBeat;
            const double length = note.lengthBeats;
            // Drops notes that end at the cue's start, or within the epsilon after it, and notes
            // that begin at its end or later. The negated form also rejects NaN.
            if (! (slot.cueStart + kNoteStartEpsilon < start + length) || ! (start < slot.cueStart + slot.length))
                return;

            SourceNote source;
            // Offsets are measured from the cue's start, with the part before it clipped. For a
            // cue at 8 and a note from 7 lasting 3 beats, clipBefore is 1, offsetStart 0 and
            // offsetEnd 2.
            source.clipBefore = std::max (0.0, slot.cueStart - start);
            source.offsetStart = std::max (start, slot.cueStart) - slot.cueStart;
            source.offsetEnd = length - source.clipBefore + source.offsetStart;

            // Pass 0 is the first run through the whole cue, so its back point is 0.
            emitTriggerCueNotes (slot, s, note, source, 0, 0.0, slot.origin, slot.origin + slot.length, blockStart, blockEnd);

            for (int pass = firstPass; pass <= lastPass; ++pass)
                emitTriggerCueNotes (slot, s, note, source, pass, lbo, passBase + (pass - 1) * section,
                                     passBase + pass * section, blockStart, blockEnd);
        });
    }

    mergedTriggerNotes.finish();
    return mergedTriggerNotes.forEngine();
}

void TriggerCuePlayer::emitTriggerCueNotes (const TriggerSlot& slot, int slotIndex, const NoteData& note,
                                            const SourceNote& source, int pass, double backPoint, double windowStart,
                                            double windowEnd, double blockStart, double blockEnd)
{
    // A note that is over by the back point is not heard in a loop pass, and neither is one that
    // starts after the cue.
    if (! (backPoint < source.offsetEnd) || ! (source.offsetStart < slot.length))
        return;

    // Where the note becomes audible, and where it would have begun if nothing were cut. With
    // windowStart 20, backPoint 2 and an unclipped note at offset 1, appearAt is 20 and origin is
    // 19, so its curves continue from one beat in.
    const double appearAt = windowStart + std::max (source.offsetStart - backPoint, 0.0);
    const double origin = appearAt - (std::max (backPoint - source.offsetStart, 0.0) + source.clipBefore);
    // Keeps only copies that sound within this block; the note's end is its own or the pass's,
    // whichever is earlier.
    if (! (blockStart < std::min (windowEnd, origin + note.lengthBeats)) || ! (appearAt < blockEnd))
        return;

    auto& copy = mergedTriggerNotes.add (note);
    copy.startBeat = appearAt;
    copy.curveOriginBeat = origin;
    // The full length is kept, counted from the origin; playEndBeat does the cutting at the end of
    // the pass.
    copy.lengthBeats = note.lengthBeats;
    copy.playEndBeat = windowEnd;
    // Slot and pass go into the id because one note can sound in several cues, or in two
    // neighbouring passes, at once, and the copies must not be taken for each other.
    copy.id = makeTriggerNoteId (note.id, slotIndex, pass);

    auto& log = DiagnosticLog::instance();
    if (log.isOpen())
        log.writeString ("  TRIG emit slot=" + juce::String (slotIndex) + " k=" + juce::String (pass)
                         + " note=" + juce::String (note.noteNumber) + " appearAt=" + beatText (appearAt)
                         + " gateEnd=" + beatText (windowEnd) + " id=" + juce::String (copy.id));
}
