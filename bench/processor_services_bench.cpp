// Costs of the audio block's services: POLY trigger windows, expression recording, pad voices and
// metronome clicks.
#include "processor/MetronomeClicks.h"
#include "processor/MidiNoteRecorder.h"
#include "processor/PadSampleVoices.h"
#include "processor/TriggerCuePlayer.h"

#include <benchmark/benchmark.h>

namespace
{
    // Measures four pieces of per-block audio work, each on its own object prepared before the
    // timed loop. The first merges triggered notes and hands the result to the engine for the same
    // beat range. The second opens notes with one untimed block and then feeds the recorder the
    // same dense controller block again and again. The last two mix pad voices and clicks, and
    // restart them inside the loop when they run out, so the mixing work does not fade away. Three
    // of the benchmarks use this block length, while the click benchmark works on 64 samples.
    constexpr int kBlock = 512;

    std::vector<NoteData> makeNotes (int count, double span)
    {
        std::vector<NoteData> notes;
        for (int i = 0; i < count; ++i)
        {
            NoteData note;
            note.id = i + 1;
            note.noteNumber = 36 + i % 60;
            // The double span is multiplied first, so no integer division cuts the fraction: 1,000
            // notes over 64 beats start 0.064 beats apart, the last at 63.936. With a length of
            // 0.125 beats, neighbouring notes overlap.
            note.startBeat = span * i / count;
            note.lengthBeats = 0.125;
            note.pitchPoints = { { 0.0, 0.0 }, { 0.5, 0.3 }, { 1.0, 0.0 } };
            notes.push_back (note);
        }
        return notes;
    }
}

// A block with 8 POLY slots, 1,000 notes and 0.25-beat loops: window building plus the engine render.
static void BM_PolyTriggerBlock (benchmark::State& state)
{
    // Declared before the player that is built from them, so they are destroyed after it.
    std::atomic<bool> playing { false }, stop { false }, active { false };
    std::atomic<double> position { 0.0 };
    std::atomic<int> byTrigger { 0 };
    TriggerCuePlayer player ({ playing, position, byTrigger, stop, active });
    player.prepare (1 << 20, 8192);
    PlaybackEngine engine;

    const auto notes = makeNotes (1000, 64.0);
    std::array<TriggerCueTiming, 8> cues {};
    // Cue c starts at beat 8c, so the windows run from 0 to 0.25 up to 56 to 56.25, all inside the
    // 64 beats of notes.
    for (int c = 0; c < 8; ++c)
    {
        cues[(size_t) c].note = 60 + c;
        cues[(size_t) c].startBeat = c * 8.0;
        cues[(size_t) c].endBeat = c * 8.0 + 0.25;
    }
    std::vector<TriggerModRoute> routes;
    juce::MidiBuffer midi, out, rendered;
    out.ensureSize (1 << 20);
    rendered.ensureSize (1 << 20);
    // Notes 60 to 67 are the notes of the eight cues. No note-off follows, so the input never
    // releases a key.
    for (int c = 0; c < 8; ++c)
        midi.addEvent (juce::MidiMessage::noteOn (1, 60 + c, (juce::uint8) 100), 0);

    TriggerCuePlayer::InputBlock block;
    block.hostMidi = &midi;
    block.cues = cues.data();
    block.cueCount = 8;
    block.routes = &routes;
    block.notes = &notes;
    block.polyMode = true;
    block.engine = &engine;
    block.blockMidiOut = &out;
    // Runs once, ahead of the loop: the timed blocks measure windows that are already triggered,
    // not the handling of the key presses.
    player.runTriggerInput (block);

    double start = 0.0;
    constexpr double kBlockBeats = kBlock / 48000.0 * 2.0;   // 120 bpm
    for (auto _ : state)
    {
        const auto& merged = player.buildMergedTriggerNotes (notes, start, start + kBlockBeats, true);
        // Emptying the buffer keeps its reserved memory, so events do not pile up from block to
        // block and the space is not allocated again.
        rendered.clear();
        engine.renderBlock (rendered, merged, start, start + kBlockBeats, kBlock, true);
        benchmark::DoNotOptimize (rendered.data.getRawDataPointer());
        start += kBlockBeats;
    }
}
BENCHMARK (BM_PolyTriggerBlock);

// Recording 32 notes on member channels with a wheel, pressure and slide message every 8 samples.
static void BM_RecordDenseExpression (benchmark::State& state)
{
    MidiNoteRecorder recorder;
    recorder.prepare();
    recorder.midiRecordArmed = true;
    recorder.midiRecordExpression = true;
    MidiNoteRecorder::HeldInputNotes held;
    juce::MidiBuffer out;
    out.ensureSize (8192);

    juce::MidiBuffer start, dense;
    // Channels 2 to 16 take the notes in turn, so 32 notes put three on channels 2 and 3 and two
    // on each of the others.
    for (int n = 0; n < 32; ++n)
        start.addEvent (juce::MidiMessage::noteOn (2 + n % 15, 40 + n, (juce::uint8) 90), 0);
    // 64 time steps, 15 channels and 3 messages make 2,880 events per block. Wheel values stay
    // between 8192 and 12191, from the centre upwards and inside the 14-bit range.
    for (int s = 0; s < kBlock; s += 8)
        for (int ch = 2; ch <= 16; ++ch)
        {
            dense.addEvent (juce::MidiMessage::pitchWheel (ch, 8192 + (s * 13 + ch * 97) % 4000), s);
            dense.addEvent (juce::MidiMessage::channelPressureChange (ch, (s / 4 + ch) % 128), s);
            dense.addEvent (juce::MidiMessage::controllerEvent (ch, 74, (s / 4 + ch * 3) % 128), s);
        }

    MidiNoteRecorder::Block b;
    b.blockBeats = kBlock / 48000.0 * 2.0;
    b.numSamples = kBlock;
    b.playing = true;
    b.blockMidiOut = &out;
    b.heldInputNotes = &held;
    b.midi = &start;
    // This untimed block carries the note-ons. The dense buffer has none, so the notes must be
    // open before the loop starts.
    recorder.processBlock (b);

    double position = b.blockBeats;
    for (auto _ : state)
    {
        b.midi = &dense;
        b.position = std::fmod (position, 4.0) + 0.001;   // never a loop jump: notes stay open
        position += b.blockBeats;
        if (b.position < b.blockBeats)
            b.position += 4.0;
        recorder.processBlock (b);
    }
    state.SetItemsProcessed (state.iterations() * dense.getNumEvents());
}
BENCHMARK (BM_RecordDenseExpression);

// Eight pad voices mixing stereo samples into a stereo block: cost per output sample.
static void BM_PadVoicesPerSample (benchmark::State& state)
{
    PadSampleVoices pads;
    PadSampleVoices::Samples samples;
    PadSampleVoices::Lengths lengths {};
    for (auto& s : samples)
    {
        s.setSize (2, 1 << 22);
        // Needed because setSize does not zero new memory by default, and the mix would read
        // undefined values.
        s.clear();
    }
    for (auto& length : lengths)
        length = 1 << 22;
    SpinLock lock;
    juce::AudioBuffer<float> audio (2, kBlock);

    for (int v = 0; v < 8; ++v)
        pads.startPadVoice (v, 0.8f, false);

    for (auto _ : state)
    {
        // All voices start together with equal lengths, so voice 0 speaks for the eight.
        if (pads.getVoice (0).padIndex < 0)
            for (int v = 0; v < 8; ++v)
                pads.startPadVoice (v, 0.8f, false);
        pads.processBlock (audio, samples, lengths, lock, nullptr);
    }
    state.SetItemsProcessed (state.iterations() * kBlock);
}
BENCHMARK (BM_PadVoicesPerSample);

// Both click voices sounding into a stereo block: cost per output sample.
static void BM_ClicksPerSample (benchmark::State& state)
{
    MetronomeClicks clicks;
    clicks.generateMetronomeBeeps (48000.0);
    juce::AudioBuffer<float> audio (2, 64);

    for (auto _ : state)
    {
        // A negative position marks a finished click. Only the downbeat voice is tested, and both
        // are started again together.
        if (clicks.downbeatClickVoice.position.load() < 0)
        {
            clicks.downbeatClickVoice.start (0);
            clicks.beatClickVoice.start (0);
        }
        clicks.renderClicks (audio, MetronomeClicks::kSoundBeeps, 1.0f);
    }
    state.SetItemsProcessed (state.iterations() * 64);
}
BENCHMARK (BM_ClicksPerSample);
