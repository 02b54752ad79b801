// Trigger cues firing from MIDI keys: slots, bar sync, loop passes and releases.
#include "processor/TriggerCuePlayer.h"
#include "processor/TriggerNoteId.h"

#include <gtest/gtest.h>

namespace
{
    // The id matters as well as the pitch: the ids of notes played by a trigger are derived from
    // it, as the loop test checks.
    NoteData makeNote (int id, int number, double start, double length)
    {
        NoteData note;
        note.id = id;
        note.noteNumber = number;
        note.startBeat = start;
        note.lengthBeats = length;
        return note;
    }

    // Everything a TriggerCuePlayer works on, with defaults for poly mode and no host position. A
    // test sets the members directly, sends keys through play() and then looks at the atomics, the
    // slots or the engine. The player keeps its state between calls, so a release acts on keys
    // pressed earlier.
    struct TriggerFixture
    {
        std::atomic<bool> internalPlaying { false };
        std::atomic<double> internalPosition { 0.0 };
        std::atomic<int> startedByTrigger { 0 };
        std::atomic<bool> stopRequested { false };
        std::atomic<bool> triggerActive { false };
        // Atomics cannot be copied, so the player is bound to the members above and its changes
        // show up there directly. They are declared first so that they outlive the player.
        TriggerCuePlayer player { { internalPlaying, internalPosition, startedByTrigger, stopRequested, triggerActive } };
        std::array<TriggerCueTiming, 8> cues {};
        int cueCount = 0;
        std::vector<TriggerModRoute> routes;
        std::vector<NoteData> notes;
        PlaybackEngine engine;
        juce::MidiBuffer out;
        bool poly = true;
        bool hasHostPosition = false;
        double hostPpq = 0.0;

        TriggerFixture() { player.prepare (4096, 256); }

        // The array has room for eight cues and the count is not checked, so a test may add at
        // most eight.
        void addCue (int note, double start, double end)
        {
            cues[(size_t) cueCount].note = note;
            cues[(size_t) cueCount].startBeat = start;
            cues[(size_t) cueCount].endBeat = end;
            ++cueCount;
        }

        // Runs one block with all messages at sample 0, in the order given, and returns what is
        // left of the input: a key the player consumed is gone from it. Generated MIDI goes to
        // out, which is not cleared here, so a test that counts events must clear it first.
        juce::MidiBuffer play (std::initializer_list<juce::MidiMessage> messages)
        {
            juce::MidiBuffer midi;
            for (const auto& m : messages)
                midi.addEvent (m, 0);

            TriggerCuePlayer::InputBlock block;
            block.hostMidi = &midi;
            block.cues = cues.data();
            block.cueCount = cueCount;
            block.routes = &routes;
            block.hasHostPosition = hasHostPosition;
            block.hostPpq = hostPpq;
            block.barBeats = 4.0;
            block.notes = &notes;
            block.polyMode = poly;
            block.engine = &engine;
            block.blockMidiOut = &out;
            player.runTriggerInput (block);
            return midi;
        }
    };

    // The cast picks the overload with velocities from 0 to 127; a float velocity would be taken
    // on a scale from 0 to 1.
    juce::MidiMessage on (int note, int channel = 1) { return juce::MidiMessage::noteOn (channel, note, (juce::uint8) 100); }
    juce::MidiMessage off (int note, int channel = 1) { return juce::MidiMessage::noteOff (channel, note); }
}

TEST (TriggerCueFiring, APolyCueWithBarSyncStartsAtTheHostsPhase)
{
    TriggerFixture f;
    f.addCue (60, 8.0, 16.0);
    f.cues[0].sync = 2;
    f.hasHostPosition = true;
    f.hostPpq = 5.5;
    f.internalPosition = 10.0;

    const auto passed = f.play ({ on (60) });

    EXPECT_TRUE (passed.isEmpty());
    ASSERT_TRUE (f.player.triggerSlots[0].active);
    // With four beats to a bar, host position 5.5 is 1.5 beats into its bar. The cue has to be as
    // far along at position 10, so its origin lies 1.5 beats back, at 8.5.
    EXPECT_DOUBLE_EQ (f.player.triggerSlots[0].origin, 10.0 - 1.5);
    EXPECT_TRUE (f.internalPlaying.load());
    EXPECT_EQ (f.startedByTrigger.load(), 1);
    EXPECT_TRUE (f.player.triggerSlotStates[0].active.load());

    // The first notes appear 1.5 beats into the cue's stretch.
    f.notes = { makeNote (1, 60, 9.0, 0.5), makeNote (2, 62, 9.5, 1.0) };
    // Note 62 is 1.5 beats into the cue and lands on 8.5 + 1.5 = 10, the start of the window. Note
    // 60 is 1 beat in and would sound from 9.5 to 10, so it is over before the window opens and
    // must not come first.
    const auto& merged = f.player.buildMergedTriggerNotes (f.notes, 10.0, 10.25, true);
    ASSERT_GE (merged.size(), 1u);
    EXPECT_EQ (merged[0].noteNumber, 62);
    EXPECT_DOUBLE_EQ (merged[0].startBeat, 8.5 + 1.5);
}

TEST (TriggerCueFiring, WithoutAPositionASyncedCueStartsAtItsTop)
{
    TriggerFixture f;
    f.addCue (60, 8.0, 16.0);
    f.cues[0].sync = 2;
    f.internalPosition = 3.0;
    f.play ({ on (60) });
    // hasHostPosition is still false, so there is no phase to subtract and the origin is the
    // internal position itself.
    EXPECT_DOUBLE_EQ (f.player.triggerSlots[0].origin, 3.0);
}

TEST (TriggerCueFiring, AShortLoopInALongBlockEmitsTheCappedNumberOfPasses)
{
    TriggerFixture f;
    f.addCue (60, 0.0, 0.25);
    f.notes = { makeNote (7, 64, 0.0, 0.25) };
    f.play ({ on (60) });

    // Pass 0 covers [0, 0.25); the loop passes are capped at five per block.
    const auto& merged = f.player.buildMergedTriggerNotes (f.notes, 0.0, 2.0, true);
    int emitted = 0;
    // The list may also hold entries with a start of 1.0e12 or later; they are not counted as
    // emitted notes.
    for (const auto& note : merged)
        emitted += note.startBeat < 1.0e12;
    // Two beats would have room for eight passes of 0.25, but the cap leaves pass 0 and five more.
    EXPECT_EQ (emitted, 6);

    std::set<std::int32_t> ids;
    for (const auto& note : merged)
        if (note.startBeat < 1.0e12)
            ids.insert (note.id);
    // Six different ids mean that no two passes share one, so their voices can be told apart.
    EXPECT_EQ (ids.size(), 6u);
    // Pass 5 starts at 5 * 0.25 = 1.25, and its id is made from the note's id 7 and the pass
    // number.
    EXPECT_EQ (merged[5].startBeat, 1.25);
    EXPECT_EQ (merged[5].id, makeTriggerNoteId (7, 0, 5));
}

TEST (TriggerCueFiring, ReleasingOneKeyFreesOnlyItsOwnSlotsVoices)
{
    TriggerFixture f;
    f.addCue (60, 0.0, 4.0);
    f.addCue (62, 4.0, 8.0);
    // One note at the top of each cue. Both cues are triggered at position 0, so both notes sound
    // from beat 0 even though the second is stored at beat 4.
    f.notes = { makeNote (1, 48, 0.0, 4.0), makeNote (2, 55, 4.0, 4.0) };
    f.internalPosition = 0.0;
    f.play ({ on (60), on (62) });
    ASSERT_TRUE (f.player.triggerSlots[1].active);

    const auto& merged = f.player.buildMergedTriggerNotes (f.notes, 0.0, 0.1, true);
    juce::MidiBuffer rendered;
    // The voices must be sounding in the engine before the release, otherwise there would be
    // nothing to free.
    f.engine.renderBlock (rendered, merged, 0.0, 0.1, 256, true);
    ASSERT_EQ (f.engine.getActiveVoiceCount(), 2);

    // Drops what the key presses may have written, so the note-offs counted below come from the
    // release alone.
    f.out.clear();
    f.play ({ off (60) });

    int offs = 0, offNote = -1;
    for (const auto event : f.out)
        if (event.getMessage().isNoteOff())
        {
            ++offs;
            offNote = event.getMessage().getNoteNumber();
        }
    EXPECT_EQ (offs, 1);
    // The note-off carries the pitch of the cue's note, 48, not that of the released key, 60.
    EXPECT_EQ (offNote, 48);
    EXPECT_FALSE (f.player.triggerSlots[0].active);
    EXPECT_TRUE (f.player.triggerSlots[1].active);
    EXPECT_EQ (f.engine.getActiveVoiceCount(), 1);
    // Key 62 is still held, so the trigger as a whole stays active.
    EXPECT_TRUE (f.triggerActive.load());
}

TEST (TriggerCueFiring, ANinthPolyTriggerFiresNothingButBecomesTheTriggerChannel)
{
    TriggerFixture f;
    f.cueCount = 0;   // any key fires the default cue
    for (int k = 0; k < 8; ++k)
        f.play ({ on (60 + k, 2) });
    // The eight keys on channel 2 have taken all the slots. This one gets none, yet its channel 5
    // replaces channel 2 as the last trigger channel.
    f.play ({ on (70, 5) });

    int active = 0;
    for (const auto& slot : f.player.triggerSlots)
        active += slot.active;
    EXPECT_EQ (active, 8);
    EXPECT_EQ (f.player.lastTriggerChannel, 5);
}

TEST (TriggerCueFiring, TriggerNoteLimitsAnEmptyCueListToOneKey)
{
    // With no cues, a triggerNote of -1 lets any key fire, while 60 lets key 60 fire and not 61.
    struct Case { int triggerNote; int key; bool fires; };
    for (const auto& c : { Case { -1, 50, true }, Case { 60, 60, true }, Case { 60, 61, false } })
    {
        TriggerFixture f;
        f.poly = false;
        juce::MidiBuffer midi;
        midi.addEvent (on (c.key), 0);
        // The block is filled in by hand because play() does not set triggerNote. Fields not set
        // here keep the defaults of InputBlock.
        TriggerCuePlayer::InputBlock block;
        block.hostMidi = &midi;
        block.cues = f.cues.data();
        block.routes = &f.routes;
        block.notes = &f.notes;
        block.triggerNote = c.triggerNote;
        f.player.runTriggerInput (block);

        EXPECT_EQ (f.internalPlaying.load(), c.fires) << c.key;
        // A key that fires is taken out of the input, and one that does not fire is passed on.
        EXPECT_EQ (midi.isEmpty(), c.fires) << c.key;
        if (c.fires)
        {
            EXPECT_DOUBLE_EQ (f.internalPosition.load(), 0.0);
        }
    }
}

TEST (TriggerCueFiring, ReleasingTheLastKeyStopsAndResets)
{
    TriggerFixture f;
    f.poly = false;
    f.addCue (60, 4.0, 8.0);
    f.play ({ on (60) });
    // In mono mode the trigger moves the internal position to the start of the cue.
    EXPECT_DOUBLE_EQ (f.internalPosition.load(), 4.0);
    EXPECT_TRUE (f.triggerActive.load());

    f.play ({ off (60) });
    EXPECT_FALSE (f.internalPlaying.load());
    EXPECT_TRUE (f.stopRequested.load());
    EXPECT_FALSE (f.triggerActive.load());
    // Both go back to -1, so no cue or channel from the released key is left behind.
    EXPECT_EQ (f.player.lastTriggerCue, -1);
    EXPECT_EQ (f.player.lastTriggerChannel, -1);
}

TEST (TriggerCueFiring, AutomaticLengthCoversTheLastNoteInWholeBars)
{
    const std::vector<NoteData> notes { makeNote (1, 60, 1.0, 5.5), makeNote (2, 60, 100.0, 1.0) };
    // The first note ends at 1 + 5.5 = 6.5, which rounds up to two bars of four beats. The note at
    // beat 100 must not stretch the result.
    EXPECT_DOUBLE_EQ (TriggerCuePlayer::automaticCueLength (notes, 0.0, 4.0), 8.0);
    // Without notes the length is one bar, not zero.
    EXPECT_DOUBLE_EQ (TriggerCuePlayer::automaticCueLength ({}, 0.0, 4.0), 4.0);
    const std::vector<NoteData> longNote { makeNote (1, 60, 0.0, 200.0) };
    // A note of 200 beats would need 50 bars, but the length stops at 64 beats.
    EXPECT_DOUBLE_EQ (TriggerCuePlayer::automaticCueLength (longNote, 0.0, 4.0), 64.0);
}

TEST (TriggerCueFiring, EndWinsInPolyAndLoopDurationInMono)
{
    TriggerFixture f;
    f.addCue (60, 0.0, 6.0);
    f.cues[0].loopDur = 2.0;
    f.play ({ on (60) });
    // In poly mode the slot's length is end minus start, 6, and the loop duration of 2 is ignored.
    EXPECT_DOUBLE_EQ (f.player.triggerSlots[0].length, 6.0);

    TriggerFixture mono;
    mono.poly = false;
    mono.addCue (60, 0.0, 6.0);
    mono.cues[0].loopDur = 2.0;
    mono.play ({ on (60) });
    const auto window = mono.player.computeMonoCueWindow (mono.cues.data(), mono.cueCount, mono.notes, 4.0);
    // In mono mode the loop duration sets the end: 0 + 2 = 2, ahead of the cue's own end at 6.
    // Position 2.5 is then half a beat past the end and wraps to 0.5.
    EXPECT_DOUBLE_EQ (window.end, 2.0);
    EXPECT_DOUBLE_EQ (mono.player.wrapInsideMonoCue (2.5, true, mono.notes), 0.5);
}

TEST (TriggerCueFiring, TriggerChannelWheelIsConsumedOnlyWhenARouteUsesIt)
{
    for (bool routed : { false, true })
    {
        TriggerFixture f;
        f.addCue (60, 0.0, 4.0);
        if (routed)
        {
            TriggerModRoute route;
            route.source = TriggerModRoute::sourceNoteBend;
            route.target = TriggerModRoute::targetPitch;
            f.routes.push_back (route);
        }
        f.poly = false;
        // The key comes first so that channel 3 is the trigger channel when the wheel moves.
        f.play ({ on (60, 3) });
        const auto passed = f.play ({ juce::MidiMessage::pitchWheel (3, 12000) });
        // The wheel message is removed from the input only when a route uses it, but its value is
        // stored in both cases.
        EXPECT_EQ (passed.isEmpty(), routed);
        EXPECT_EQ (f.player.triggerSourceValues.noteBend.load(), 12000);
    }
}
