// The audio-thread services allocate nothing once warmed up: trigger windows, recording, pad
// voices, clicks, meters and the test tone, run block after block as the audio block runs them.
#include "AllocationCounter.h"
#include "TriggerWindowWorkload.h"

#include "processor/MetronomeClicks.h"
#include "processor/MidiNoteRecorder.h"
#include "processor/OutputMeters.h"
#include "processor/PadSampleVoices.h"

#include <gtest/gtest.h>

TEST (ServicesAllocation, TriggerWindowsAndEngineRenderAllocateNothingInSteadyState)
{
    TriggerWindowWorkload workload;

    // The first 20 blocks let buffers grow to their working size and stay outside the count.
    for (int i = 0; i < 20; ++i)
        workload.renderBlock (i);

    // Counting starts here, after the warm-up, and covers 180 blocks that continue the same block
    // numbering.
    AllocationCounter::ScopedCount count;
    for (int i = 20; i < 200; ++i)
        workload.renderBlock (i);
    EXPECT_EQ (count.allocations(), 0u);
}

TEST (ServicesAllocation, RecordingPadsClicksAndMetersAllocateNothing)
{
    MidiNoteRecorder recorder;
    recorder.prepare();
    recorder.midiRecordArmed = true;
    recorder.midiRecordExpression = true;
    MidiNoteRecorder::HeldInputNotes held;

    PadSampleVoices pads;
    PadSampleVoices::Samples samples;
    PadSampleVoices::Lengths lengths {};
    // The pad samples and their lengths are set up before counting starts, since setting a
    // buffer's size allocates.
    for (auto& s : samples)
    {
        s.setSize (2, 3000);
        s.clear();
    }
    for (auto& length : lengths)
        length = 3000;
    SpinLock lock;

    MetronomeClicks clicks;
    clicks.generateMetronomeBeeps (48000.0);
    OutputMeters meters;
    VisualizerFeed scope;
    LatencyTestTone tone;

    NoteData drained;
    // Popping fills this one note again and again. With room reserved for its four curves,
    // draining needs no new storage as long as they stay within 4096 points.
    drained.pitchPoints.reserve (4096);
    drained.pressurePoints.reserve (4096);
    drained.slidePoints.reserve (4096);
    drained.panPoints.reserve (4096);

    juce::AudioBuffer<float> audio (2, 512);
    juce::MidiBuffer midi, out;
    // Both MIDI buffers get their room in advance, because adding events beyond it would allocate
    // inside the block.
    midi.ensureSize (8192);
    out.ensureSize (8192);

    const auto runBlock = [&] (int index)
    {
        midi.clear();
        out.clear();
        const int note = 40 + index % 32;
        // Channels run from 2 to 15 and keys from 40 to 71. The note started in block 20, key 60
        // on channel 8, ends in block 36.
        midi.addEvent (juce::MidiMessage::noteOn (2 + index % 14, note, (juce::uint8) 90), 0);
        for (int s = 0; s < 512; s += 32)
        {
            // Each block carries 16 bends, from 8192 up to 12032, and 16 pressure values from 0 to
            // 120, so the recorded curves keep growing while the notes are held.
            midi.addEvent (juce::MidiMessage::pitchWheel (2 + index % 14, 8192 + s * 8), s);
            midi.addEvent (juce::MidiMessage::channelPressureChange (2 + index % 14, (s / 4) % 128), s);
        }
        // A note ends 16 blocks after its start but channels repeat after 14, so two notes with
        // different keys share a channel for a while.
        if (index >= 16)
            midi.addEvent (juce::MidiMessage::noteOff (2 + (index - 16) % 14, 40 + (index - 16) % 32), 400);

        MidiNoteRecorder::Block b;
        b.midi = &midi;
        b.position = index * 0.5;
        b.blockBeats = 0.5;
        b.numSamples = 512;
        b.playing = true;
        b.blockMidiOut = &out;
        b.heldInputNotes = &held;
        recorder.countBlock();
        recorder.processBlock (b);
        recorder.feedLiveRecordingView (b.position);

        // The message thread's side of the ring; its note keeps its storage between drains.
        while (recorder.getRecordedNoteRing().pop (drained)) {}

        audio.clear();
        // A hit every fifth block without cutting lets voices of the 3000-frame samples overlap,
        // as each lasts almost six blocks.
        if (index % 5 == 0)
            pads.startPadVoice (index % 8, 1.0f, false);
        pads.processBlock (audio, samples, lengths, lock, nullptr);
        clicks.scheduleClicks (true, true, b.position, 0.5, 512, 4, 4);
        clicks.renderClicks (audio, index % 2, 1.0f);
        meters.measure (audio);
        meters.feedFeedbackRings (audio);
        scope.feed (audio, out, 48);
        if (index % 50 == 0)
            tone.start (48000.0);
        tone.render (audio, 48000.0);
    };

    // 64 blocks go through all 32 keys twice, complete many notes and start the tone at blocks 0
    // and 50 before anything is counted.
    for (int i = 0; i < 64; ++i)
        runBlock (i);

    AllocationCounter::ScopedCount count;
    for (int i = 64; i < 400; ++i)
        runBlock (i);
    EXPECT_EQ (count.allocations(), 0u);
}
