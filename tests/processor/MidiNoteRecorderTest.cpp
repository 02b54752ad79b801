// MIDI recording on the audio thread: simple and expression notes, loop jumps, pool eviction, offsets.
#include "processor/MidiNoteRecorder.h"

#include <gtest/gtest.h>

namespace
{
    // Drives the recorder block by block. The recorder, the held keys and the output buffer live
    // across blocks, as notes span several calls, while tempo, offset and loop settings can be
    // changed between them.
    struct RecorderFixture
    {
        MidiNoteRecorder recorder;
        juce::MidiBuffer out;
        MidiNoteRecorder::HeldInputNotes held;
        double tempo = 120.0;
        int offsetMs = 0;
        LoopRegion region;
        double loopEnd = 0.0;

        explicit RecorderFixture (bool expression)
        {
            // The recorder is prepared and armed before any block; the argument chooses between
            // simple and expression recording.
            recorder.prepare();
            recorder.midiRecordArmed = true;
            recorder.midiRecordExpression = expression;
        }

        /** One 512-sample block of one beat starting at `position`. */
        void block (double position, std::initializer_list<std::pair<int, juce::MidiMessage>> events, bool playing = true)
        {
            // The block holds only a pointer to this buffer, which lives until processBlock has
            // returned. Each event pair is sample offset first, then message.
            juce::MidiBuffer midi;
            for (const auto& e : events)
                midi.addEvent (e.second, e.first);

            MidiNoteRecorder::Block b;
            b.midi = &midi;
            b.position = position;
            // With one beat in 512 samples, offset 256 is half a beat whatever the tempo; the
            // tempo matters only for converting the millisecond offset.
            b.blockBeats = 1.0;
            b.tempo = tempo;
            b.numSamples = 512;
            b.playing = playing;
            b.recordOffsetMs = offsetMs;
            b.loopRegion = region;
            b.loopEnd = loopEnd;
            b.blockMidiOut = &out;
            b.heldInputNotes = &held;
            recorder.processBlock (b);
        }

        // Popping empties the ring, so a second call returns only notes finished since the first.
        std::vector<NoteData> drain()
        {
            std::vector<NoteData> notes;
            NoteData note;
            while (recorder.getRecordedNoteRing().pop (note))
                notes.push_back (note);
            return notes;
        }
    };

    juce::MidiMessage on (int channel, int note) { return juce::MidiMessage::noteOn (channel, note, (juce::uint8) 90); }
    juce::MidiMessage off (int channel, int note) { return juce::MidiMessage::noteOff (channel, note, (juce::uint8) 30); }
}

TEST (MidiNoteRecorder, ANoteHeldThroughALoopJumpBecomesTwoNotes)
{
    for (bool expression : { false, true })
    {
        RecorderFixture f (expression);
        // The block at 7.0 runs up to the loop end at 8.0 and the next starts at 0.0. The key goes
        // down at 6 + 256/512 = 6.5, so the first note lasts 8.0 - 6.5 = 1.5 beats, and the second
        // runs from 0.0 to the release at 0.5.
        f.loopEnd = 8.0;
        f.block (6.0, { { 256, on (2, 60) } });
        f.block (7.0, {});
        f.block (0.0, { { 256, off (2, 60) } });   // the loop jumped back to 0

        const auto notes = f.drain();
        ASSERT_EQ (notes.size(), 2u) << expression;
        EXPECT_DOUBLE_EQ (notes[0].startBeat, 6.5);
        EXPECT_DOUBLE_EQ (notes[0].lengthBeats, 1.5);     // ends at the loop end
        EXPECT_DOUBLE_EQ (notes[1].startBeat, 0.0);
        EXPECT_DOUBLE_EQ (notes[1].lengthBeats, 0.5);
        EXPECT_EQ (notes[1].velocity, 90);
    }
}

TEST (MidiNoteRecorder, TheThirtyThirdMemberNoteEvictsTheOldest)
{
    RecorderFixture f (true);
    // Fills the 32 places with held notes. The channels cycle through 2 to 16, and the pitches 30
    // to 61 are all different, so each note can be told apart.
    for (int i = 0; i < 32; ++i)
        f.block (i * 1.0, { { 0, on (2 + i % 15, 30 + i) } });
    EXPECT_TRUE (f.drain().empty());

    // With no free place left, the oldest note, pitch 30 from beat 0, is closed at beat 32 and its
    // slot 0 goes to the new note.
    f.block (32.0, { { 0, on (9, 100) } });

    const auto notes = f.drain();
    ASSERT_EQ (notes.size(), 1u);
    EXPECT_EQ (notes[0].noteNumber, 30);
    EXPECT_DOUBLE_EQ (notes[0].startBeat, 0.0);
    EXPECT_DOUBLE_EQ (notes[0].lengthBeats, 32.0);
    EXPECT_EQ (f.recorder.getRecordingSlots().findRecordingSlot (9, 100), 0);
}

TEST (MidiNoteRecorder, ANegativeOffsetMovesEventsEarlierButNotBeforeZero)
{
    RecorderFixture f (false);
    // At 120 bpm a beat lasts 500 ms. Note 60 would start at -0.04 and is held at 0, yet its end
    // still moves to 0.96, so it gets shorter. Note 62 moves whole, from 0.5 to 0.46 and from 1.5
    // to 1.46, and keeps its length of 1.0.
    f.offsetMs = -20;   // 0.04 beat at 120 bpm
    f.block (0.0, { { 0, on (1, 60) }, { 256, on (1, 62) } });
    f.block (1.0, { { 0, off (1, 60) }, { 256, off (1, 62) } });
    f.block (2.0, {}, false);

    auto notes = f.drain();
    ASSERT_EQ (notes.size(), 2u);
    // Sorted by pitch so that the checks do not depend on the order in which the notes were
    // finished.
    std::sort (notes.begin(), notes.end(), [] (auto& a, auto& b) { return a.noteNumber < b.noteNumber; });
    EXPECT_DOUBLE_EQ (notes[0].startBeat, 0.0);
    EXPECT_NEAR (notes[0].lengthBeats, 0.96, 1.0e-9);
    EXPECT_NEAR (notes[1].startBeat, 0.46, 1.0e-9);
    EXPECT_NEAR (notes[1].lengthBeats, 1.0, 1.0e-9);
}

TEST (MidiNoteRecorder, ExpressionNotesCarryTheirChannelsCurves)
{
    RecorderFixture f (true);
    // All expression arrives on the note's own channel 3: wheel at 128/512 = 0.25 beat, pressure
    // at 0.5 and controller 74 at 0.75.
    f.block (0.0, { { 0, on (3, 64) }, { 128, juce::MidiMessage::pitchWheel (3, 16383) },
                    { 256, juce::MidiMessage::channelPressureChange (3, 127) },
                    { 384, juce::MidiMessage::controllerEvent (3, 74, 0) } });
    f.block (1.0, { { 0, off (3, 64) } });

    const auto notes = f.drain();
    ASSERT_EQ (notes.size(), 1u);
    const auto& note = notes[0];
    EXPECT_DOUBLE_EQ (note.lengthBeats, 1.0);
    EXPECT_EQ (note.releaseVelocity, 30);
    ASSERT_EQ (note.pitchPoints.size(), 2u);
    // The wheel's centre is 8192, so its top value 16383 is 8191 steps up, just short of the full
    // 48 semitones.
    EXPECT_NEAR (note.pitchPoints[1].value, 48.0 * 8191.0 / 8192.0, 1.0e-9);
    EXPECT_DOUBLE_EQ (note.pitchPoints[1].time, 0.25);
    EXPECT_TRUE (note.pressureEdited);
    // Controller 74 was sent with value 0, which still counts as an edit. Pan received nothing and
    // stays unmarked.
    EXPECT_TRUE (note.slideEdited);
    EXPECT_FALSE (note.panEdited);
}

TEST (MidiNoteRecorder, ManagerWheelBendsEveryNoteOnlyWhenEnabled)
{
    for (bool wheel : { false, true })
    {
        RecorderFixture f (true);
        MidiNoteRecorder::ControllerTarget target { -1, 1, 0 };
        f.recorder.setControllerTargets ({ target });

        juce::MidiBuffer midi;
        midi.addEvent (on (4, 60), 0);
        midi.addEvent (juce::MidiMessage::pitchWheel (1, 0), 256);
        // Filled by hand because the fixture's block() does not set the manager wheel fields.
        MidiNoteRecorder::Block b;
        b.midi = &midi;
        b.blockBeats = 1.0;
        b.numSamples = 512;
        b.playing = true;
        b.managerWheelEnabled = wheel;
        b.managerBendRange = 2;
        // The note sounds on channel 4 and the wheel moves on channel 1. Fully down is -8192/8192
        // times the range of 2, so the note bends by -2.0 when the option is on.
        f.recorder.processBlock (b);
        f.block (1.0, { { 0, off (4, 60) } });

        const auto notes = f.drain();
        ASSERT_EQ (notes.size(), 1u);
        EXPECT_EQ (notes[0].pitchPoints.empty(), ! wheel);
        if (wheel)
        {
            EXPECT_DOUBLE_EQ (notes[0].pitchPoints.back().value, -2.0);
        }
        // The same option decides whether the wheel movement reaches the controller ring, so with
        // it off the wheel leaves no trace in either place.
        EXPECT_EQ (f.recorder.getControllerEventRing().getNumWaiting(), wheel ? 1 : 0);
    }
}

TEST (MidiNoteRecorder, ShortNotesGetASixteenthAndStoppingClosesOpenNotes)
{
    RecorderFixture f (false);
    // Note 60 lasts 10/512, about 0.02 beat, and is raised to the minimum of 0.0625 beat. Note 61
    // is left open for the stop to close.
    f.block (0.0, { { 0, on (1, 60) }, { 10, off (1, 60) }, { 20, on (1, 61) } });
    // The stopped block stands at 3.0, but that position must not become the end of note 61, which
    // would make it almost three beats long.
    f.block (3.0, {}, false);

    const auto notes = f.drain();
    ASSERT_EQ (notes.size(), 2u);
    EXPECT_DOUBLE_EQ (notes[0].lengthBeats, 0.0625);
    EXPECT_NEAR (notes[1].lengthBeats, 0.0625, 1.0e-12);   // the last recording position was the note's own block
}

TEST (MidiNoteRecorder, KeysHeldWhenRecordingStartsArePickedUpAndStruckAgain)
{
    RecorderFixture f (false);
    // The key goes down while the transport is stopped, so it is only remembered in `held` and no
    // note is recorded yet.
    f.block (0.0, { { 0, on (2, 67) } }, false);
    f.block (4.0, {});
    // The first playing block brings no input, so this one event comes from the recorder, striking
    // the held key again.
    ASSERT_EQ (f.out.getNumEvents(), 1);
    // Held keys are stored as channel * 256 + note, here 2 * 256 + 67 = 579.
    EXPECT_TRUE (f.held.contains (2 * 256 + 67));

    f.block (5.0, { { 0, off (2, 67) } });
    const auto notes = f.drain();
    ASSERT_EQ (notes.size(), 1u);
    // The note starts where recording began, at 4.0, and not where the key was pressed.
    EXPECT_DOUBLE_EQ (notes[0].startBeat, 4.0);
    EXPECT_DOUBLE_EQ (notes[0].lengthBeats, 1.0);
}

TEST (MidiNoteRecorder, WithNotesDisarmedPlayedNotesRecordNothing)
{
    for (bool expression : { false, true })
    {
        RecorderFixture f (expression);
        // The fixture has set midiRecordArmed, so this shows that arming alone records nothing
        // while midiRecordEnabled is off.
        f.recorder.midiRecordEnabled = false;
        f.block (0.0, { { 0, on (2, 60) } });
        f.block (1.0, { { 256, off (2, 60) } });
        EXPECT_TRUE (f.drain().empty()) << expression;

        // Armed again, the same performance records.
        f.recorder.midiRecordEnabled = true;
        // Uses a new pitch, so a leftover from the disarmed pass would show up as an extra or
        // wrong note.
        f.block (2.0, { { 0, on (2, 62) } });
        f.block (3.0, { { 256, off (2, 62) } });
        const auto notes = f.drain();
        ASSERT_EQ (notes.size(), 1u) << expression;
        EXPECT_EQ (notes[0].noteNumber, 62);
    }
}
