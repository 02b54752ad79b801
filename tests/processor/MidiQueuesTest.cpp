/*
 * Drives the processor's MIDI entry points directly and checks what reaches a block. Messages go
 * in through the preview, timed, keyboard, port and recorded-note queues, then a merge or drain
 * call moves them into a MidiBuffer or the block's MIDI output, where count, order and channel are
 * compared. Most tests skip processBlock and call one such step alone, so they clear the output
 * buffer before a drain. The device table's activity stamps and the output thinner are tested here
 * as well, with times passed in by the test instead of waited for.
 */
#include "processor/GlimmerodeAudioProcessor.h"
#include "processor/MidiInputDeviceTable.h"
#include "midiio/MidiOutputThinner.h"
#include "settings/RedirectedFolders.h"
#include "platform/PlatformClock.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

namespace
{
    class MidiQueues : public RedirectedFolders {};

    // Copies the messages in buffer order and leaves their sample positions behind. A test that
    // cares about positions has to walk the buffer itself, as the port test does.
    std::vector<juce::MidiMessage> messagesOf (const juce::MidiBuffer& buffer)
    {
        std::vector<juce::MidiMessage> out;
        for (const auto metadata : buffer)
            out.push_back (metadata.getMessage());
        return out;
    }

    juce::MidiMessage noteOn (int channel, int note) { return juce::MidiMessage::noteOn (channel, note, (juce::uint8) 100); }
}

// A ring that keeps one slot empty can tell full from empty by its two indices alone, so N slots
// hold N - 1 messages. Each ring is filled to that limit, and the next push has to return false
// and leave the waiting messages as they are.
TEST_F (MidiQueues, RingsHoldOneLessThanTheirSlotsAndDropTheNewest)
{
    GlimmerodeAudioProcessor processor;

    struct Case { const char* ring; std::function<bool (const juce::MidiMessage&)> push; int capacity; };
    // The lambdas give three differently named methods one signature, so the same loop covers
    // them. The timed ring's 255 is written as a plain number, so a change of that ring's size has
    // to be repeated here.
    const Case cases[] = {
        { "preview", [&] (const juce::MidiMessage& m) { return processor.queuePreviewMidi (m); }, GlimmerodeAudioProcessor::kPreviewRingSlots - 1 },
        { "timed", [&] (const juce::MidiMessage& m) { return processor.queueTimedMidi (m); }, 255 },
        { "keyboard", [&] (const juce::MidiMessage& m) { return processor.queueKeyboardInputMidi (m); }, GlimmerodeAudioProcessor::kKeyboardRingSlots - 1 },
    };

    for (const auto& c : cases)
    {
        // Note numbers stop at 127, hence the modulo. ASSERT ends the test at the first refused
        // push, because the full-ring check below means nothing unless all pushes before it went
        // in.
        for (int i = 0; i < c.capacity; ++i)
            ASSERT_TRUE (c.push (noteOn (1, i % 128))) << c.ring << " " << i;
        EXPECT_FALSE (c.push (noteOn (1, 1))) << c.ring;
    }

    juce::MidiBuffer host;
    processor.mergeKeyboardInput (host);
    EXPECT_EQ (host.getNumEvents(), GlimmerodeAudioProcessor::kKeyboardRingSlots - 1);
    // The last accepted push had i = slots - 2, and the refused one carried note 1. Comparing i
    // with the note number directly works only while slots - 2 is at most 127, since the loop
    // wraps notes at 128.
    EXPECT_EQ (messagesOf (host).back().getNoteNumber(), GlimmerodeAudioProcessor::kKeyboardRingSlots - 2);   // the newest one was the dropped one
}

// A note-on with velocity 0 counts as a note-off in MIDI, so it has to be let in like the other
// two: refusing it would leave the key sounding. Controllers and pitch bend are turned away with
// false, the same answer a full ring gives.
TEST_F (MidiQueues, TheKeyboardRingTakesOnlyNotes)
{
    GlimmerodeAudioProcessor processor;
    EXPECT_TRUE (processor.queueKeyboardInputMidi (noteOn (1, 60)));
    EXPECT_TRUE (processor.queueKeyboardInputMidi (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 0)));
    EXPECT_TRUE (processor.queueKeyboardInputMidi (juce::MidiMessage::noteOff (1, 60)));
    EXPECT_FALSE (processor.queueKeyboardInputMidi (juce::MidiMessage::controllerEvent (1, 1, 5)));
    EXPECT_FALSE (processor.queueKeyboardInputMidi (juce::MidiMessage::pitchWheel (1, 100)));
}

TEST_F (MidiQueues, PortsFeedOnlyChannelAndCommonMessagesWhileOpen)
{
    GlimmerodeAudioProcessor processor;
    const juce::uint8 sysex[] = { 0x7E, 0x01 };
    // Three of the ten messages get through, in this order: note-on, controller, program change.
    // The size and the three type checks at the end rest on that order, so a new row that passes
    // needs a matching change there.
    const std::pair<juce::MidiMessage, bool> cases[] = {
        { noteOn (3, 64), true },
        { juce::MidiMessage::controllerEvent (2, 74, 9), true },
        { juce::MidiMessage::midiClock(), false },
        { juce::MidiMessage (0xFE), false },
        { juce::MidiMessage::midiStart(), false },
        { juce::MidiMessage::midiStop(), false },
        { juce::MidiMessage::midiContinue(), false },
        { juce::MidiMessage::songPositionPointer (4), false },
        { juce::MidiMessage::createSysExMessage (sysex, 2), false },
        { juce::MidiMessage::programChange (1, 3), true },
    };

    for (const auto& [message, kept] : cases)
        processor.handleIncomingMidiMessage (nullptr, message);   // ports closed: nothing is queued

    // The ports are opened only after the first round and before the merge. The zero count then
    // shows that nothing was queued while they were closed, whatever a merge does with closed
    // ports.
    processor.midiInputsOpen = true;
    juce::MidiBuffer host;
    processor.mergePortInput (host);
    EXPECT_EQ (host.getNumEvents(), 0);

    for (const auto& [message, kept] : cases)
        processor.handleIncomingMidiMessage (nullptr, message);

    // The host's note sits at sample 5 while port input is merged at sample 0. With
    // midiInIgnoreHost set the note has to vanish, so both the count of 3 and the position check
    // would catch it if it stayed.
    host.addEvent (noteOn (1, 1), 5);
    processor.midiInIgnoreHost = true;
    processor.mergePortInput (host);

    const auto merged = messagesOf (host);
    ASSERT_EQ (merged.size(), 3u);   // the host's own note went, only port input stays
    EXPECT_TRUE (merged[0].isNoteOn());
    EXPECT_TRUE (merged[1].isController());
    EXPECT_TRUE (merged[2].isProgramChange());
    for (const auto metadata : host)
        EXPECT_EQ (metadata.samplePosition, 0);
}

// With N slots, N + 10 notes are offered and N - 1 fit, so 11 are lost whatever N is. For 4096
// slots that is 4106 offered, 4095 kept. The merge afterwards shows that the drops left the
// waiting notes alone.
TEST_F (MidiQueues, AFullPortQueueCountsItsDrops)
{
    GlimmerodeAudioProcessor processor;
    processor.midiInputsOpen = true;
    for (int i = 0; i < GlimmerodeAudioProcessor::kPortInputFifoSlots + 10; ++i)
        processor.handleIncomingMidiMessage (nullptr, noteOn (1, i % 128));

    EXPECT_EQ (processor.getPortInputDropCount(), 11);   // the FIFO of 4096 holds 4095
    juce::MidiBuffer host;
    processor.mergePortInput (host);
    EXPECT_EQ (host.getNumEvents(), GlimmerodeAudioProcessor::kPortInputFifoSlots - 1);
}

// Three conditions have to hold together: open ports, a block that has run at some time, and input
// still waiting. The test adds them one by one and then takes the waiting input away.
TEST_F (MidiQueues, AStalledInputNeedsOpenPortsABlockAndWaitingInput)
{
    GlimmerodeAudioProcessor processor;
    processor.midiInputsOpen = true;
    processor.handleIncomingMidiMessage (nullptr, noteOn (1, 60));
    EXPECT_FALSE (processor.isMidiInputStalled());   // no block yet

    // Pretends the last block ran ten seconds ago, so the test need not sleep. The subtraction is
    // unsigned and wraps cleanly if the counter is still below 10000.
    processor.lastBlockTimeMs = (int) (juce::Time::getMillisecondCounter() - 10000u);
    EXPECT_TRUE (processor.isMidiInputStalled());

    juce::MidiBuffer host;
    processor.mergePortInput (host);
    EXPECT_FALSE (processor.isMidiInputStalled());   // nothing waits however long ago the block was
}

TEST_F (MidiQueues, DeviceActivityIsStampedForAnyMessageAndChannelTimeOnlyForChannelMessages)
{
    MidiInputDeviceTable table;
    table.setActivityPortNames ({ "Keys", "Pads" });
    EXPECT_EQ (table.getDeviceCount(), 2);

    // The flag tells whether the message was a channel message. With false only the any-message
    // time moves and the channel time keeps its 0, which stands for never. With true the channel
    // time moves too.
    table.stampActivity ("Pads", false, 1234u);
    EXPECT_EQ (table.getAnyTimeMs (1), 1234u);
    EXPECT_EQ (table.getChannelTimeMs (1), 0u);
    table.stampActivity ("Pads", true, 2000u);
    EXPECT_EQ (table.getChannelTimeMs (1), 2000u);
    // An unlisted name must not fall back to some entry: device 0 still reads 0 afterwards.
    table.stampActivity ("Unknown", true, 3000u);
    EXPECT_EQ (table.getAnyTimeMs (0), 0u);

    // A new list starts with no stamps. Index 1 held 2000 a moment ago and now lies past the
    // one-entry list, where the read has to give 0 and not the old time.
    table.setActivityPortNames ({ "Other" });
    EXPECT_EQ (table.getAnyTimeMs (1), 0u);
    EXPECT_EQ (table.getDeviceName (0), "Other");
    EXPECT_EQ (table.getRetiredCount(), 0u);   // no reader was active: the old names are gone
}

// The age is the present time minus the stamp of the asked kind, and -1 means there is no stamp to
// count from. That covers a port that sent only other kinds, one that sent nothing and one that is
// not listed.
TEST_F (MidiQueues, APortsActivityAgeCountsFromItsLastMessageOfTheKind)
{
    GlimmerodeAudioProcessor processor;
    auto& table = processor.getInputDevices();
    table.setActivityPortNames ({ "Keys", "Pads" });
    using Kind = GlimmerodeAudioProcessor::MidiActivityKind;

    const auto now = PlatformClock::millisecondCounter();
    // Stamped half a second back on the processor's own scale, so the age is at least 500 at once.
    // The upper limit of 60000 is loose on purpose: it catches a wrong clock or a wrapped
    // difference without failing on a slow machine.
    table.stampActivity ("Pads", false, now - 500u);
    const juce::String sameText (juce::String ("Pa") + "ds");   // an equal name in another string
    const int age = processor.millisSincePortActivity (sameText, Kind::anyMessage);
    EXPECT_GE (age, 500);
    EXPECT_LT (age, 60000);
    EXPECT_EQ (processor.millisSincePortActivity ("Pads", Kind::channelMessage), -1) << "no channel message yet";
    EXPECT_EQ (processor.millisSincePortActivity ("Keys", Kind::anyMessage), -1) << "a port that never sent";
    EXPECT_EQ (processor.millisSincePortActivity ("Drums", Kind::anyMessage), -1) << "a port not listed";
}

TEST_F (MidiQueues, PreviewsFollowTheInstrumentAndTheOutputMode)
{
    GlimmerodeAudioProcessor processor;
    processor.prepareToPlay (44100.0, 256);

    // Without a hosted instrument previews stay on channel 16 and an all-notes-off empties the set.
    processor.queuePreviewMidi (noteOn (16, 60));
    processor.queuePreviewMidi (juce::MidiMessage::controllerEvent (16, 123, 0));
    // Cleared before each drain, so that the sizes compared below count only what this drain
    // wrote.
    processor.getBlockMidiOut().clear();
    processor.drainPreviewRing ({ false, false });
    auto out = messagesOf (processor.getBlockMidiOut());
    ASSERT_EQ (out.size(), 2u);
    EXPECT_EQ (out[0].getChannel(), 16);
    EXPECT_TRUE (out[1].isController());

    // Expected output per mode, one entry per message. In mode 0 two queued messages become five:
    // three controllers' worth of setup, the note-on at index 3, then the pitch wheel. In mode 1
    // the same two become one note-on on channel 1.
    struct Case { int mode; std::vector<int> channels; std::vector<bool> notes; };
    const Case cases[] = {
        // MPE: a pressure, CC 74 and CC 10 on channel 14 lead the note-on while stopped.
        { 0, { 14, 14, 14, 14, 14 }, { false, false, false, true, false } },
        // Pitch Wheel: channel 1, the pitch wheel is dropped.
        { 1, { 1 }, { true } },
    };
    for (const auto& c : cases)
    {
        processor.midiOutputMode = c.mode;
        processor.queuePreviewMidi (noteOn (16, 62));
        processor.queuePreviewMidi (juce::MidiMessage::pitchWheel (16, 9000));
        processor.getBlockMidiOut().clear();
        processor.drainPreviewRing ({ true, false });

        out = messagesOf (processor.getBlockMidiOut());
        ASSERT_EQ (out.size(), c.channels.size()) << c.mode;
        for (size_t i = 0; i < out.size(); ++i)
        {
            EXPECT_EQ (out[i].getChannel(), c.channels[i]) << c.mode << " " << i;
            // The elements of a vector<bool> are proxy objects, so the cast gives the comparison a
            // plain bool.
            EXPECT_EQ (out[i].isNoteOn(), (bool) c.notes[i]) << c.mode << " " << i;
        }
    }
}

// In mode 1 with a hosted instrument, channel 16 is the sketch's own channel and is moved to 1,
// while its pressure message is dropped. The note on channel 3 keeps its channel, so three queued
// messages leave two.
TEST_F (MidiQueues, TimedMessagesForAHostedInstrumentMoveToTheirChannel)
{
    GlimmerodeAudioProcessor processor;
    processor.prepareToPlay (44100.0, 256);

    processor.midiOutputMode = 1;
    processor.queueTimedMidi (noteOn (16, 50));
    processor.queueTimedMidi (juce::MidiMessage::channelPressureChange (16, 40));
    processor.queueTimedMidi (noteOn (3, 51));
    processor.getBlockMidiOut().clear();
    processor.drainTimedRing ({ true, false });

    const auto out = messagesOf (processor.getBlockMidiOut());
    ASSERT_EQ (out.size(), 2u);
    EXPECT_EQ (out[0].getChannel(), 1);
    EXPECT_EQ (out[1].getChannel(), 3);
    EXPECT_GE (processor.getMidiQueueLatencyMs(), 0.0f);
}

TEST (MidiOutputThinning, ContinuousControllersAreSpacedAndTheNewestHeldValueFollows)
{
    // An offer returns true when the message may go out now. One that comes too early is held
    // instead, a later one of its stream replacing it, and flushDue sends it once its interval has
    // passed.
    MidiOutputThinner thinner;
    thinner.setRate (100);   // 10 ms base interval

    const auto wheel = [] (int v) { return juce::MidiMessage::pitchWheel (2, v); };
    const auto cc = [] (int n, int v) { return juce::MidiMessage::controllerEvent (2, n, v); };

    struct Case { juce::MidiMessage first, second; std::uint32_t interval; };
    // The interval grows with the kind of controller: the wheel takes the base of 10 ms, CC 74 and
    // channel pressure twice that, an ordinary controller four times. At rate 100 this gives 10,
    // 20 and 40.
    const Case cases[] = {
        { wheel (1), wheel (2), 10 },
        { cc (74, 1), cc (74, 2), 20 },
        { juce::MidiMessage::channelPressureChange (2, 1), juce::MidiMessage::channelPressureChange (2, 2), 20 },
        { cc (1, 1), cc (1, 2), 40 },
    };

    std::uint32_t now = 1000;
    for (const auto& c : cases)
    {
        EXPECT_TRUE (thinner.offer (c.first, now));
        EXPECT_FALSE (thinner.offer (c.second, now + c.interval - 1));

        std::vector<juce::MidiMessage> sent;
        // The limit is inclusive: for the wheel first sent at 1000, the flush at 1009 has to send
        // nothing and the one at 1010 sends the held value.
        thinner.flushDue (now + c.interval - 1, [&] (const juce::MidiMessage& m) { sent.push_back (m); });
        EXPECT_TRUE (sent.empty());
        thinner.flushDue (now + c.interval, [&] (const juce::MidiMessage& m) { sent.push_back (m); });
        ASSERT_EQ (sent.size(), 1u);
        EXPECT_TRUE (sent[0].getRawDataSize() == c.second.getRawDataSize()
                     && std::memcmp (sent[0].getRawData(), c.second.getRawData(), (size_t) c.second.getRawDataSize()) == 0);
        now += 1000;
    }
}

TEST (MidiOutputThinning, NotesSwitchesAndModeMessagesAlwaysPass)
{
    MidiOutputThinner thinner;
    thinner.setRate (100);
    const juce::MidiMessage always[] = {
        juce::MidiMessage::noteOn (1, 60, (juce::uint8) 90), juce::MidiMessage::noteOff (1, 60),
        juce::MidiMessage::controllerEvent (1, 64, 127), juce::MidiMessage::controllerEvent (1, 6, 3),
        juce::MidiMessage::controllerEvent (1, 101, 0), juce::MidiMessage::controllerEvent (1, 123, 0),
        juce::MidiMessage::programChange (1, 2), juce::MidiMessage::aftertouchChange (1, 60, 5),
    };
    // All three passes use the same time, so no interval ever runs out between them. Holding back
    // a note, a pedal or the parameter number of CC 101 would change the meaning of what follows,
    // not just its smoothness.
    for (int pass = 0; pass < 3; ++pass)
        for (const auto& m : always)
            EXPECT_TRUE (thinner.offer (m, 5000)) << m.getDescription();

    // Rate 0 switches the thinning off: five wheel moves at one instant all pass, and the counter
    // shows that nothing was held back.
    thinner.setRate (0);
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE (thinner.offer (juce::MidiMessage::pitchWheel (1, i), 5000));
    EXPECT_EQ (thinner.getThinnedCount(), 0);
}

TEST_F (MidiQueues, TheRecordedNoteRingKeepsTheFirst255NotesInOrderAndDropsTheRest)
{
    GlimmerodeAudioProcessor processor;

    for (int i = 0; i < 300; ++i)
    {
        NoteData note;
        note.noteNumber = i % 128;
        note.startBeat = (double) i;
        note.lengthBeats = 0.5;
        processor.pushRecordedNote (note);
    }

    std::vector<double> starts;
    NoteData out;
    // Each tick hands over one waiting note and returns false when the ring is empty, so the loop
    // drains it. The start beats 0 to 254 show both the order and that the 45 latest notes were
    // the ones dropped.
    while (processor.serviceEditorTick (out))
        starts.push_back (out.startBeat);

    ASSERT_EQ (starts.size(), (size_t) 255);
    for (int i = 0; i < 255; ++i)
        EXPECT_EQ (starts[(size_t) i], (double) i) << i;
    EXPECT_EQ (processor.getEmittedNoteCount(), 300);   // the dropped ones still count as offered
}

// The learn has to search the whole preview queue of a block, not just its first message. A
// velocity-0 note-on must not be learned either: in that case the result has to be 67, not 61.
TEST_F (MidiQueues, ACueKeyLearnFindsAPreviewNoteOnBehindOtherWaitingPreviews)
{
    struct Case { const char* what; std::vector<juce::MidiMessage> before; };
    const Case cases[] = {
        { "nothing before it", {} },
        { "a note-off before it", { juce::MidiMessage::noteOff (16, 60) } },
        { "a bend and a controller before it", { juce::MidiMessage::pitchWheel (16, 8192), juce::MidiMessage::controllerEvent (16, 74, 64) } },
        { "a note-on of velocity 0 before it", { juce::MidiMessage::noteOn (16, 61, (juce::uint8) 0) } },
    };

    for (const auto& c : cases)
    {
        // Each case gets a fresh processor, because a learn that succeeds disarms itself and
        // changes the cue. The cue list is sized first, so that the armed index 1 exists.
        GlimmerodeAudioProcessor processor;
        processor.prepareToPlay (44100.0, 256);
        processor.getTriggerCues().resize (2);
        processor.refreshTriggerSnapshots();
        processor.triggerLearn.armTriggerLearn (1);

        for (const auto& m : c.before)
            ASSERT_TRUE (processor.queuePreviewMidi (m)) << c.what;
        ASSERT_TRUE (processor.queuePreviewMidi (noteOn (16, 67))) << c.what;

        juce::AudioBuffer<float> audio (2, 256);
        juce::MidiBuffer midi;
        // The MIDI buffer is empty, so the note can come only from the preview ring. The block
        // catches it, and applyLearnedTriggerNote then writes it into the cue list; without that
        // second call the cue would keep its old note.
        processor.processBlock (audio, midi);
        processor.applyLearnedTriggerNote();

        EXPECT_EQ (processor.getTriggerCues()[1].note, 67) << c.what;
        EXPECT_EQ (processor.triggerLearn.armedLearnCue.load(), TriggerLearnHandshake::kNoCue) << c.what;
    }
}
