// MidiNoteRecorder: the audio-thread recording pass, the hand-off of finished notes and controller
// values, and the live view.
#include "processor/MidiNoteRecorder.h"

#include "settings/DiagnosticLog.h"

#include <algorithm>
#include <cmath>

namespace
{
    // The wheel is a 14-bit value from 0 to 16383. Bends are measured from this centre, so 0 gives
    // the full range downwards and 16383 just under the full range upwards.
    constexpr int kBendCentre = 8192;
    constexpr double kBendMax = 16383.0;
    constexpr double kMidiMax = 127.0;
    constexpr int kControllerSlide = 74;
    constexpr int kControllerPan = 10;
    // Negative, so that the wheel and channel pressure can share the `controller` field with real
    // controller numbers, which run from 0 to 127.
    constexpr int kMovedPitchWheel = -1;
    constexpr int kMovedChannelPressure = -2;
    constexpr double kCentre = 0.5;
    constexpr double kMinViewSpanBeats = 0.001;

    // A length that comes out zero or negative, for instance after the record offset moved a beat,
    // is raised to the minimum.
    double clampLength (double length, double maxLength) noexcept
    {
        return juce::jlimit (MidiNoteRecorder::kMinNoteBeats, maxLength, length);
    }

    juce::String beatText (double beat) { return juce::String (beat, 4); }

    double lastValueOr (const std::vector<RecordedPoint>& points, double fallback) noexcept
    {
        return points.empty() ? fallback : points.back().value;
    }
}

// Run before recording starts: the curve vectors get their capacity here, and since clear() keeps
// it, the audio thread can refill them without allocating up to that size.
void MidiNoteRecorder::prepare()
{
    recordingSlots.reserve();
    recordedNoteRing.reserve();
    scratchNote.pitchPoints.reserve (RecordingSlotTable::kReservedPointsPerCurve);
    scratchNote.pressurePoints.reserve (RecordingSlotTable::kReservedPointsPerCurve);
    scratchNote.slidePoints.reserve (RecordingSlotTable::kReservedPointsPerCurve);
    scratchNote.panPoints.reserve (RecordingSlotTable::kReservedPointsPerCurve);
}

// Editor side of the target list. It may wait for the lock; the audio thread takes its own copy in
// copyControllerTargets.
void MidiNoteRecorder::setControllerTargets (const std::vector<ControllerTarget>& targets)
{
    const std::lock_guard<std::mutex> lock (targetMutex);
    editorTargets = targets;
}

void MidiNoteRecorder::copyControllerTargets() noexcept
{
    // A busy list keeps the previous copy for this block: the audio thread never waits.
    if (! targetMutex.try_lock())
        return;

    // Targets beyond the fixed array's size are dropped; the array spares the audio thread an
    // allocation.
    ccRecordTargetCount = std::min ((int) editorTargets.size(), kMaxControllerTargets);
    std::copy (editorTargets.begin(), editorTargets.begin() + ccRecordTargetCount, ccRecordTargets.begin());
    targetMutex.unlock();
}

//==================================================================================================
void MidiNoteRecorder::processBlock (const Block& block)
{
    // Each block goes through the events twice: first to update the held keys, then, after any
    // start, loop jump or stop has been dealt with, to record them.
    copyControllerTargets();

    const bool armed = midiRecordArmed.load (std::memory_order_acquire);
    const bool expression = midiRecordExpression.load (std::memory_order_acquire);
    const bool recording = armed && block.playing;

    if (armed && ! recordArmedLastBlock)
    {
        // Keys left over from before arming would start notes nobody played while armed.
        recordHeldKeys.fill ({});
        pendingRecordKeys.fill ({});
    }
    // Stored after the comparison above, so the clearing happens only in the first block after
    // arming.
    recordArmedLastBlock = armed;

    // Taken before this block's events are applied. A key struck within this block is recorded
    // from its own note-on below, so only keys already down may be picked up.
    std::array<bool, kNumKeys> heldBefore {};
    for (int k = 0; k < kNumKeys; ++k)
        heldBefore[(size_t) k] = recordHeldKeys[(size_t) k].held;

    for (const auto event : *block.midi)
    {
        const auto message = event.getMessage();
        // JUCE reports a note-on with velocity 0 as a note-off, so such a message releases the key
        // here and in the recording pass.
        if (message.isNoteOn())
        {
            noteOnsSeen.fetch_add (1, std::memory_order_relaxed);
            recordHeldKeys[(size_t) message.getNoteNumber()] = { true, message.getVelocity(), message.getChannel() };
        }
        else if (message.isNoteOff())
        {
            noteOffsSeen.fetch_add (1, std::memory_order_relaxed);
            recordHeldKeys[(size_t) message.getNoteNumber()].held = false;
        }
    }

    if (recording)
    {
        if (! recordingActive)
        {
            // Must precede pickUpHeldKeys, because startSlot adds managerBend to the first bend
            // point of each slot.
            managerBend = 0.0;
            // A negative value means no previous block, which keeps the loop-jump test below from
            // firing in the first recorded block.
            lastRecordBeat = -1.0;
            lastPickedUpKey.store (-1, std::memory_order_relaxed);
            pickUpHeldKeys (block, heldBefore);
            // Published after the key it announces.
            recordingStarts.fetch_add (1, std::memory_order_release);
        }
        recordingActive = true;

        // Position moving back by more than the tolerance means that playback wrapped or was moved
        // back. The open notes are split before this block's events are recorded.
        if (lastRecordBeat >= 0.0 && block.position < lastRecordBeat - kLoopJumpBeats)
            closeAndRestartAtLoopJump (block);

        lastRecordBeat = block.position;
    }
    else
    {
        if (recordingActive)
        {
            // Has to run before lastRecordBeat is reset below, since the open notes end at that
            // beat.
            closeEverything();
            managerBend = 0.0;
            recordingActive = false;
        }

        lastRecordBeat = -1.0;
        // While armed with expression on, a stopped transport still lets the events through: notes
        // are ignored because recordingActive is false, but controller moves reach
        // pushControllerTargets. Otherwise the block ends here.
        if (! (armed && expression))
        {
            pendingRecordKeys.fill ({});
            for (int s = 0; s < RecordingSlotTable::kNumSlots; ++s)
                recordingSlots.resetRecordingSlot (s);

            // While still armed, held keys are kept, so that keys pressed before playback starts
            // can be picked up when it does.
            if (! armed)
                for (auto& key : recordHeldKeys)
                    key.held = false;
            return;
        }
    }

    recordingPasses.fetch_add (1, std::memory_order_relaxed);

    const bool logging = DiagnosticLog::instance().isOpen();
    for (const auto event : *block.midi)
    {
        // Places the event inside the block: from beat 8 with 0.02 beats in 512 samples, sample
        // 256 falls on 8.01. An empty block uses its start.
        double beat = block.numSamples > 0 ? block.position + block.blockBeats * event.samplePosition / block.numSamples
                                           : block.position;
        // The offset is converted from milliseconds to beats: -10 ms at 120 bpm is -0.02 beats, so
        // 8.01 becomes 7.99. Beats never go below 0.
        if (block.recordOffsetMs != 0 && block.tempo > 0.0)
            beat = std::max (0.0, beat + block.recordOffsetMs * 0.001 * block.tempo / 60.0);

        const auto message = event.getMessage();
        if (logging)
            logEvent (message, message.getChannel(), beat, block.position, block.playing);
        handleEvent (block, message, beat);
    }

    if (! armed)
    {
        for (auto& key : recordHeldKeys)
            key.held = false;
        recordingActive = false;
    }
}

// Turns keys already down when recording starts into notes beginning at the block's start. With
// expression on they take a slot with curves, otherwise a pending key.
void MidiNoteRecorder::pickUpHeldKeys (const Block& block, const std::array<bool, kNumKeys>& heldBefore)
{
    const bool expression = midiRecordExpression.load (std::memory_order_acquire);

    for (int note = 0; note < kNumKeys; ++note)
    {
        auto& key = recordHeldKeys[(size_t) note];
        // `held` already reflects this block's note-offs, so a key released in the very block
        // where recording starts is left out.
        if (! heldBefore[(size_t) note] || ! key.held)
            continue;

        // A key without a valid channel is played and registered on channel 1.
        const int channel = (key.channel >= 1 && key.channel <= 16) ? key.channel : 1;
        if (expression && key.channel >= 1 && key.channel <= 16)
        {
            const int slot = recordingSlots.findFreeRecordingSlot();
            if (slot != RecordingSlotTable::kNone)
            {
                // The wheel may have been moved before recording began, and no message will repeat
                // it, so its current value is read from the block and scaled by the bend range.
                const double wheel = block.channelBend != nullptr ? (double) block.channelBend[channel - 1] : 0.0;
                startSlot (slot, channel, note, key.velocity, block.position, wheel * block.bendRange);
                keysPickedUpSlots.fetch_add (1, std::memory_order_relaxed);
            }
        }
        else
        {
            pendingRecordKeys[(size_t) note] = { true, note, key.velocity, block.position };
            keysPickedUpSimple.fetch_add (1, std::memory_order_relaxed);
        }

        // Struck again so that the instrument and the host hear the note begin where it is recorded.
        if (block.blockMidiOut != nullptr)
            block.blockMidiOut->addEvent (juce::MidiMessage::noteOn (channel, note, (juce::uint8) juce::jlimit (1, 127, key.velocity)), 0);
        // Channel and note packed into one number; lastPickedUpKey below uses the same packing.
        if (block.heldInputNotes != nullptr)
            block.heldInputNotes->insert (channel * kHeldInputChannelStride + note);

        lastPickedUpKey.store (note + channel * kHeldInputChannelStride, std::memory_order_relaxed);
        // Marks the key as used: a later start of recording does not pick it up again unless a new
        // note-on arrives.
        key.held = false;
    }
}

// Ends every open note at the loop's end and starts it again at the new position, so a key held
// across the wrap yields one note per pass.
void MidiNoteRecorder::closeAndRestartAtLoopJump (const Block& block)
{
    // The estimated end of the previous block, using this block's length. A known loop end
    // replaces it: for a last block at 15.99 with 0.02 beats, a region ending at 16 gives 16
    // instead of 16.01.
    double end = lastRecordBeat + block.blockBeats;
    if (block.loopRegion.isActive())
        end = block.loopRegion.endBeat;
    else if (block.loopEnd > 0.0 && block.loopEnd < kMaxLoopEndBeat)
        end = block.loopEnd;
    // A loop end that lies before the last recorded block must not shorten the notes to before
    // that block.
    end = std::max (end, lastRecordBeat);

    for (int s = 0; s < RecordingSlotTable::kNumSlots; ++s)
    {
        auto& slot = recordingSlots[s];
        if (! slot.active)
            continue;

        // No key-up has arrived, so 64 is stored as the release velocity. The note is pushed
        // before the slot's start and curves are overwritten.
        pushSlotAsNote (s, clampLength (end - slot.startBeat, kMaxLoopNoteBeats), 64);

        // The last values are read before the curves are cleared. They become the first points of
        // the next part, so a held bend or pressure carries on across the wrap.
        const double pitch = lastValueOr (slot.bendPoints, 0.0);
        const double pressure = lastValueOr (slot.pressurePoints, 0.0);
        const double slide = lastValueOr (slot.slidePoints, kCentre);
        const double pan = lastValueOr (slot.panPoints, kCentre);

        slot.startBeat = block.position;
        slot.bendPoints.clear();
        slot.pressurePoints.clear();
        slot.slidePoints.clear();
        slot.panPoints.clear();
        slot.bendPoints.push_back ({ block.position, pitch });
        slot.pressurePoints.push_back ({ block.position, pressure });
        slot.slidePoints.push_back ({ block.position, slide });
        slot.panPoints.push_back ({ block.position, pan });
    }

    for (auto& key : pendingRecordKeys)
    {
        if (! key.active)
            continue;
        pushSimpleNote (key, clampLength (end - key.startBeat, kMaxLoopNoteBeats));
        // The key stays active with only its start moved, so its note-off later closes the second
        // part.
        key.startBeat = block.position;
    }
}

// Finishes all open notes when recording stops, using the start of the last recorded block as
// their end. A note begun at 8.01 in a block that started at 8.0 would get a negative length and
// takes the minimum instead.
void MidiNoteRecorder::closeEverything()
{
    for (int s = 0; s < RecordingSlotTable::kNumSlots; ++s)
    {
        if (! recordingSlots[s].active)
            continue;
        const double start = recordingSlots[s].startBeat;
        pushSlotAsNote (s, lastRecordBeat > start ? clampLength (lastRecordBeat - start, kMaxNoteBeats) : kMinNoteBeats, 64);
        recordingSlots.resetRecordingSlot (s);
    }

    for (auto& key : pendingRecordKeys)
    {
        if (! key.active)
            continue;
        pushSimpleNote (key, lastRecordBeat > key.startBeat ? clampLength (lastRecordBeat - key.startBeat, kMaxNoteBeats)
                                                            : kMinNoteBeats);
        key = {};
    }
}

//==================================================================================================
void MidiNoteRecorder::handleEvent (const Block& block, const juce::MidiMessage& message, double beat)
{
    const int channel = message.getChannel();
    const bool expression = midiRecordExpression.load (std::memory_order_acquire);

    // Without expression, or for a message that has no channel (JUCE returns 0), notes go through
    // the pending keys, which hold a start and a velocity but no curves.
    if (! expression || channel < 1 || channel > 16)
    {
        if (message.isNoteOn())
        {
            // Entries are indexed by note number alone, so the same note on two channels shares
            // one.
            pendingRecordKeys[(size_t) message.getNoteNumber()] = { true, message.getNoteNumber(), message.getVelocity(), beat };
        }
        else if (message.isNoteOff())
        {
            auto& key = pendingRecordKeys[(size_t) message.getNoteNumber()];
            // A note-off for a key that was not recorded, such as one pressed before recording and
            // not picked up, has nothing to close.
            if (key.active)
            {
                pushSimpleNote (key, clampLength (beat - key.startBeat, kMaxNoteBeats));
                simpleNotesClosed.fetch_add (1, std::memory_order_relaxed);
                key = {};
            }
        }
    }
    else if (channel == kManagerChannel)
    {
        if (message.isPitchWheel() && ! block.managerWheelEnabled)
        {
            // Without the manager wheel the channel-1 wheel neither bends notes nor is recorded.
            managerBend = 0.0;
            return;
        }
        handleManagerChannel (message, beat, block);
    }
    else
    {
        handleMemberChannel (message, channel, beat, block);
    }

    // Runs in both modes and for both kinds of channel; a controller can thus feed a note's curve
    // and an editor target at once.
    pushControllerTargets (message, channel, beat);
}

// The manager channel's wheel bends all sounding notes on every channel, while its other
// expression goes to a note of its own.
void MidiNoteRecorder::handleManagerChannel (const juce::MidiMessage& message, double beat, const Block& block)
{
    const bool recording = recordingActive;

    if (message.isPitchWheel())
    {
        // A range below 1 would flatten the bend to nothing or invert it, so the default replaces
        // it.
        const double range = block.managerBendRange < 1 ? (double) kDefaultManagerBendRange : (double) block.managerBendRange;
        // With a range of 2, a wheel value of 12288 is (12288 - 8192) / 8192 * 2 = 1.
        managerBend = (message.getPitchWheelValue() - kBendCentre) / (double) kBendCentre * range;
        // The smallest change worth a point grows with the range, within fixed limits.
        const double change = juce::jlimit (kMinManagerBendChange, kMaxManagerBendChange, range / kManagerBendChangeDivisor);
        for (int s = 0; s < RecordingSlotTable::kNumSlots; ++s)
            if (recordingSlots[s].active)
                RecordingSlotTable::appendRecordedPoint (recordingSlots[s].bendPoints, beat, managerBend + recordingSlots[s].baseBend,
                                                         kBendGapBeats, change);
    }
    else if (message.isNoteOn())
    {
        if (! recording)
            return;
        // With all slots taken the new note is not recorded; handleMemberChannel makes room
        // instead.
        const int slot = recordingSlots.findFreeRecordingSlot();
        if (slot != RecordingSlotTable::kNone)
            startSlot (slot, kManagerChannel, message.getNoteNumber(), message.getVelocity(), beat, 0.0);
    }
    else if (message.isNoteOff())
    {
        const int slot = recordingSlots.findRecordingSlot (kManagerChannel, message.getNoteNumber());
        if (slot != RecordingSlotTable::kNone)
        {
            // Pushed first and reset afterwards, because the push reads the slot's start and
            // curves.
            pushSlotAsNote (slot, clampLength (beat - recordingSlots[slot].startBeat, kMaxNoteBeats), message.getVelocity());
            recordingSlots.resetRecordingSlot (slot);
        }
    }
    else
    {
        appendExpression (recordingSlots.findLatestRecordingSlot (kManagerChannel), message, beat);
    }
}

// Records a note's own channel. Note-ons open a slot, note-offs push and free it, and everything
// in between goes into the curves of the open slots.
void MidiNoteRecorder::handleMemberChannel (const juce::MidiMessage& message, int channel, double beat, const Block& block)
{
    auto& log = DiagnosticLog::instance();

    if (message.isNoteOn())
    {
        if (! recordingActive)
            return;

        int slot = recordingSlots.findFreeRecordingSlot();
        if (slot == RecordingSlotTable::kNone)
        {
            // Member channels lose the oldest note rather than the new one: the player hears the new one.
            for (int s = 0; s < RecordingSlotTable::kNumSlots; ++s)
                if (slot == RecordingSlotTable::kNone || recordingSlots[s].startBeat < recordingSlots[slot].startBeat)
                    slot = s;

            // A reference into the slot, so the log line below has to be written before the reset.
            const auto& oldest = recordingSlots[slot];
            pushSlotAsNote (slot, clampLength (beat - oldest.startBeat, kMaxNoteBeats), 64);
            if (log.isOpen())
                log.writeString ("POOL_FULL: evicted oldest voice ch=" + juce::String (oldest.channel)
                                 + " note=" + juce::String (oldest.noteNumber));
            recordingSlots.resetRecordingSlot (slot);
        }

        startSlot (slot, channel, message.getNoteNumber(), message.getVelocity(), beat, 0.0);
        if (log.isOpen())
            log.writeString ("VOICE_ON: ch=" + juce::String (channel) + " note=" + juce::String (message.getNoteNumber())
                             + " vel=" + juce::String (message.getVelocity()) + " startBeat=" + beatText (beat));
    }
    else if (message.isNoteOff())
    {
        const int slot = recordingSlots.findRecordingSlot (channel, message.getNoteNumber());
        if (slot == RecordingSlotTable::kNone)
            return;

        // Also a reference: length, log and push all use it before the slot is reset.
        const auto& recorded = recordingSlots[slot];
        const double length = clampLength (beat - recorded.startBeat, kMaxNoteBeats);
        if (log.isOpen())
            log.writeString ("VOICE_OFF: ch=" + juce::String (channel) + " note=" + juce::String (message.getNoteNumber())
                             + " start=" + beatText (recorded.startBeat) + " len=" + beatText (length)
                             + " pitchPts=" + juce::String ((int) recorded.bendPoints.size())
                             + " pressPts=" + juce::String ((int) recorded.pressurePoints.size()));
        pushSlotAsNote (slot, length, message.getVelocity());
        recordingSlots.resetRecordingSlot (slot);
    }
    else if (message.isPitchWheel())
    {
        const double bend = (message.getPitchWheelValue() - kBendCentre) / (double) kBendCentre * block.bendRange;
        // The wheel acts on a whole channel, so every open note there gets the point, not just the
        // latest as with pressure, slide and pan.
        for (int s = 0; s < RecordingSlotTable::kNumSlots; ++s)
        {
            auto& slot = recordingSlots[s];
            if (! slot.active || slot.channel != channel)
                continue;
            // Remembered without the manager's part, so that a later manager wheel move can add
            // its new value to it.
            slot.baseBend = bend;
            RecordingSlotTable::appendRecordedPoint (slot.bendPoints, beat, bend + managerBend, kBendGapBeats, kMemberBendChange);
        }
    }
    else
    {
        appendExpression (recordingSlots.findLatestRecordingSlot (channel), message, beat);
    }
}

// Adds a pressure, slide or pan value to one slot's curve, scaled from 0..127 to 0..1. Other
// messages leave `points` null and are ignored.
void MidiNoteRecorder::appendExpression (int slotIndex, const juce::MidiMessage& message, double beat) noexcept
{
    // The channel has no open note, so there is no curve to extend.
    if (slotIndex == RecordingSlotTable::kNone)
        return;

    auto& slot = recordingSlots[slotIndex];
    std::vector<RecordedPoint>* points = nullptr;
    double value = 0.0;

    if (message.isChannelPressure())
    {
        points = &slot.pressurePoints;
        value = message.getChannelPressureValue() / kMidiMax;
    }
    else if (message.isControllerOfType (kControllerSlide))
    {
        points = &slot.slidePoints;
        value = message.getControllerValue() / kMidiMax;
    }
    else if (message.isControllerOfType (kControllerPan))
    {
        points = &slot.panPoints;
        value = message.getControllerValue() / kMidiMax;
    }

    if (points == nullptr)
        return;

    // Selects the beat gap and value change handed to appendRecordedPoint. The setting is read for
    // each message, so switching it takes effect in the middle of a note.
    const bool fine = recordHighResolution.load (std::memory_order_relaxed);
    RecordingSlotTable::appendRecordedPoint (*points, beat, value, fine ? kFineExpressionGap : kCoarseExpressionGap,
                                             fine ? kFineExpressionChange : kCoarseExpressionChange);
}

// Opens a slot whose four curves each have one point at the note's start, so each has a defined
// value before the first message: the current bend, no pressure, and slide and pan at centre.
void MidiNoteRecorder::startSlot (int slotIndex, int channel, int note, int velocity, double beat, double baseBend)
{
    // Removes what an earlier note left behind before the new one is filled in.
    recordingSlots.resetRecordingSlot (slotIndex);
    auto& slot = recordingSlots[slotIndex];
    slot.active = true;
    slot.channel = channel;
    slot.noteNumber = note;
    slot.velocity = velocity;
    slot.startBeat = beat;
    slot.baseBend = baseBend;
    slot.bendPoints.push_back ({ beat, baseBend + managerBend });
    slot.pressurePoints.push_back ({ beat, 0.0 });
    slot.slidePoints.push_back ({ beat, kCentre });
    slot.panPoints.push_back ({ beat, kCentre });
}

// Copies a slot into the shared scratch note and queues it. The slot itself is not changed; the
// caller resets or restarts it.
void MidiNoteRecorder::pushSlotAsNote (int slotIndex, double lengthBeats, int releaseVelocity)
{
    const auto& slot = recordingSlots[slotIndex];
    auto& note = scratchNote;
    note.noteNumber = slot.noteNumber;
    note.startBeat = slot.startBeat;
    note.lengthBeats = lengthBeats;
    note.velocity = slot.velocity;
    note.releaseVelocity = releaseVelocity;
    // The scratch note still carries the previous note's curves and flags, and those must not leak
    // into this one.
    note.pitchPoints.clear();
    note.pressurePoints.clear();
    note.slidePoints.clear();
    note.panPoints.clear();
    note.pressureEdited = note.slideEdited = note.panEdited = note.hasRecordedCurves = false;

    // Read when the note is finished, so the curve switches as they stand at its end decide what
    // it keeps.
    RecordedCurveFlags flags;
    flags.pitch = recordBend.load (std::memory_order_relaxed);
    flags.pressure = recordPressure.load (std::memory_order_relaxed);
    flags.slide = recordSlide.load (std::memory_order_relaxed);
    flags.pan = recordPan.load (std::memory_order_relaxed);
    RecordingSlotTable::applyRecordedCurves (slot, note, lengthBeats, flags);

    // Recording can be disabled while armed: the live view still shows the slots, but finished
    // notes are not queued.
    if (midiRecordEnabled.load (std::memory_order_acquire))
        recordedNoteRing.push (note);
}

// The same hand-off for a pending key. Its curves stay empty, and the release velocity is 64
// because a pending key does not store one.
void MidiNoteRecorder::pushSimpleNote (const PendingKey& key, double lengthBeats)
{
    auto& note = scratchNote;
    note.noteNumber = key.note;
    note.startBeat = key.startBeat;
    note.lengthBeats = lengthBeats;
    note.velocity = key.velocity;
    note.releaseVelocity = 64;
    note.pitchPoints.clear();
    note.pressurePoints.clear();
    note.slidePoints.clear();
    note.panPoints.clear();
    note.pressureEdited = note.slideEdited = note.panEdited = note.hasRecordedCurves = false;

    if (midiRecordEnabled.load (std::memory_order_acquire))
        recordedNoteRing.push (note);
}

// Forwards a controller, pressure or wheel move that the editor is listening for, with its value
// scaled to 0..1. It searches the audio thread's own copy of the targets, so it needs no lock.
void MidiNoteRecorder::pushControllerTargets (const juce::MidiMessage& message, int channel, double beat) noexcept
{
    int controller = 0;
    double value = 0.0;
    if (message.isController())
    {
        controller = message.getControllerNumber();
        value = message.getControllerValue() / kMidiMax;
    }
    else if (message.isChannelPressure())
    {
        controller = kMovedChannelPressure;
        value = message.getChannelPressureValue() / kMidiMax;
    }
    else if (message.isPitchWheel())
    {
        controller = kMovedPitchWheel;
        // Divided by the largest wheel value, so the centre 8192 becomes just over 0.5 and 16383
        // exactly 1.
        value = message.getPitchWheelValue() / kBendMax;
    }
    else
    {
        return;
    }

    for (int i = 0; i < ccRecordTargetCount; ++i)
    {
        const auto& target = ccRecordTargets[(size_t) i];
        if (target.controller == controller && target.channel == channel)
        {
            pushControllerEvent ({ controller, channel, beat, value });
            // Stopping at the first match sends the move once even if a target is listed twice.
            return;
        }
    }
}

// Called only while the log is open, which spares the string building otherwise. `beat` includes
// the record offset, whereas recBeat is the block's start.
void MidiNoteRecorder::logEvent (const juce::MidiMessage& message, int channel, double beat, double position, bool playing)
{
    auto& log = DiagnosticLog::instance();
    const juce::String ch (channel);

    if (message.isNoteOn() || message.isNoteOff())
        log.writeString (juce::String ("MIDI ") + (message.isNoteOn() ? "NOTE_ON " : "NOTE_OFF") + " ch=" + ch
                         + " note=" + juce::String (message.getNoteNumber()) + " vel=" + juce::String (message.getVelocity())
                         + " beat=" + beatText (beat) + " recBeat=" + beatText (position)
                         + " recActive=" + (recordingActive ? "1" : "0") + " effPlaying=" + (playing ? "1" : "0"));
    else if (message.isPitchWheel())
        log.writeString ("MIDI PB ch=" + ch + " val=" + juce::String (message.getPitchWheelValue()) + " beat=" + beatText (beat));
    else if (message.isChannelPressure())
        log.writeString ("MIDI AT ch=" + ch + " val=" + juce::String (message.getChannelPressureValue()) + " beat=" + beatText (beat));
    else if (message.isController())
        log.writeString ("MIDI CC ch=" + ch + " cc=" + juce::String (message.getControllerNumber())
                         + " val=" + juce::String (message.getControllerValue()) + " beat=" + beatText (beat));
}

//==================================================================================================
void MidiNoteRecorder::feedLiveRecordingView (double position) noexcept
{
    // On disarming, the view is emptied and its version raised once; later blocks find nothing
    // active and leave the version alone.
    if (! midiRecordArmed.load (std::memory_order_acquire))
    {
        bool anyActive = false;
        for (auto& view : liveRecordView)
        {
            anyActive = anyActive || view.active;
            view.active = false;
        }
        if (anyActive)
            liveViewVersion.fetch_add (1, std::memory_order_release);
        return;
    }

    // Only one block in kLiveViewInterval refreshes the view, which limits the copying on the
    // audio thread.
    if (blockCounter % kLiveViewInterval != 0)
        return;

    // Copies the newest points that fit and turns their beats into fractions of the note so far:
    // for a note started at 4 and now at 6, a point at 5 gets the time 0.5.
    const auto copyTail = [] (const std::vector<RecordedPoint>& points, double start, double span,
                              std::array<float, kLiveViewPoints>& times, std::array<float, kLiveViewPoints>& values)
    {
        const int count = std::min ((int) points.size(), kLiveViewPoints);
        const std::size_t first = points.size() - (std::size_t) count;
        for (int i = 0; i < count; ++i)
        {
            const auto& p = points[first + (std::size_t) i];
            times[(size_t) i] = (float) ((p.beat - start) / span);
            values[(size_t) i] = (float) p.value;
        }
        return count;
    };

    int used = 0;
    // Slots with curves fill the view first and pending keys take what is left; further notes are
    // not shown.
    for (int s = 0; s < RecordingSlotTable::kNumSlots && used < kLiveViewSlots; ++s)
    {
        const auto& slot = recordingSlots[s];
        if (! slot.active)
            continue;

        auto& view = liveRecordView[(size_t) used++];
        view.active = true;
        view.note = slot.noteNumber;
        view.velocity = slot.velocity;
        view.startBeat = slot.startBeat;
        view.nowBeat = position;
        view.pitchCount = view.pressureCount = view.slideCount = 0;

        // A note that has just begun, or starts after `position`, has no usable span to divide by,
        // so its curve counts stay 0.
        const double span = position - slot.startBeat;
        if (span > kMinViewSpanBeats)
        {
            view.pitchCount = copyTail (slot.bendPoints, slot.startBeat, span, view.pitchTimes, view.pitchValues);
            view.pressureCount = copyTail (slot.pressurePoints, slot.startBeat, span, view.pressureTimes, view.pressureValues);
            view.slideCount = copyTail (slot.slidePoints, slot.startBeat, span, view.slideTimes, view.slideValues);
        }
    }

    for (const auto& key : pendingRecordKeys)
    {
        if (used >= kLiveViewSlots)
            break;
        if (! key.active)
            continue;

        auto& view = liveRecordView[(size_t) used++];
        view.active = true;
        view.note = key.note;
        view.velocity = key.velocity;
        view.startBeat = key.startBeat;
        view.nowBeat = position;
        // View entries are reused, so the counts must be zeroed or an earlier note's curves would
        // appear on this key.
        view.pitchCount = view.pressureCount = view.slideCount = 0;
    }

    // Entries beyond those filled this time may still show notes that have ended.
    for (int i = used; i < kLiveViewSlots; ++i)
        liveRecordView[(size_t) i].active = false;

    // Raised after all entries are written; with release order, a reader that acquires the new
    // version also sees those writes.
    liveViewVersion.fetch_add (1, std::memory_order_release);
}
