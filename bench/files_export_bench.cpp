// Offline render speed as a multiple of real time (60 s of a 200-note MPE sketch through the
// built-in synthesizer at 48 kHz, WAV and FLAC, with and without normalising), and the import of a
// 5,000-note MIDI file: reading it, and adding its notes to the store in one batch or one
// publication per note.
#include "files/audio/RenderAudioToFile.h"
#include "files/midi/MidiFileImport.h"
#include "instruments/BuiltInSynth.h"
#include "model/NoteSequence.h"

#include <benchmark/benchmark.h>

namespace
{
constexpr double kRate = 48000.0;
constexpr double kTempo = 120.0;
constexpr double kSeconds = 60.0;
constexpr int kSketchNotes = 200;
constexpr int kImportNotes = 5000;

// At 120 bpm, 60 s is 120 beats, so 200 notes start 0.6 beats apart, from 0 to 119.4. Each lasts
// 1.5 beats, so two or three overlap through most of the render, and the last ends at 120.9, past
// the render's end beat of 120.
std::vector<NoteData> mpeSketch()
{
    const double beats = kSeconds * kTempo / 60.0;
    std::vector<NoteData> notes;
    for (int i = 0; i < kSketchNotes; ++i)
    {
        NoteData note;
        note.id = i + 1;
        // 7 shares no factor with 24, so the keys run through all 24 pitches from 48 to 71 before
        // one repeats: 48, 55, 62, 69, 52 and so on.
        note.noteNumber = 48 + (i * 7) % 24;
        note.startBeat = beats * i / kSketchNotes;
        note.lengthBeats = 1.5;
        note.velocity = 70 + i % 50;
        note.pitchPoints = { { 0.0, 0.0 }, { 0.5, 0.7 }, { 1.0, -1.0 } };
        note.pressurePoints = { { 0.0, 0.3 }, { 1.0, 0.9 } };
        note.slidePoints = { { 0.0, 0.8 }, { 1.0, 0.2 } };
        notes.push_back (note);
    }
    return notes;
}

juce::File benchFolder()
{
    auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("glimmerode_bench_files");
    folder.createDirectory();
    return folder;
}

// The notes, settings and synth are made before the loop, so the timing covers the render call
// alone. One synth serves every iteration, and its state carries from one render into the next.
void renderSketch (benchmark::State& state)
{
    const bool flac = state.range (0) != 0;
    const bool normalise = state.range (1) != 0;
    const auto notes = mpeSketch();
    const auto file = benchFolder().getChildFile (flac ? "render.flac" : "render.wav");

    RenderSettings settings;
    settings.sampleRate = kRate;
    settings.tempo = kTempo;
    settings.endBeat = kSeconds * kTempo / 60.0;
    settings.bitDepth = 24;
    settings.isFlac = flac;
    settings.normalize = normalise;

    BuiltInSynth synth;
    synth.prepare (kRate);
    // Holds the synth by reference, so the synth must outlive each render that uses this callback.
    const RenderBlockCallback callback = [&synth] (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) { synth.renderBlock (buffer, midi); };

    for (auto _ : state)
        benchmark::DoNotOptimize (renderAudioToFile (file, callback, notes, settings, nullptr));

    file.deleteFile();
    using C = benchmark::Counter;
    // kIsRate divides the total by the elapsed time, which UseRealTime makes wall time: 3
    // iterations give 180 s of audio, so a 6 s run reports 30.
    state.counters["x_realtime"] = C (kSeconds * (double) state.iterations(), C::kIsRate);
}
BENCHMARK (renderSketch)->ArgsProduct ({ { 0, 1 }, { 0, 1 } })->ArgNames ({ "flac", "normalise" })
    ->Unit (benchmark::kMillisecond)->Iterations (3)->UseRealTime();

/** A type 1 file of 5,000 notes on 15 channels, each with bends and pressure. */
juce::File importFile()
{
    const auto file = benchFolder().getChildFile ("import5000.mid");
    // An existing file is reused whatever it holds, so after changing the events below, delete the
    // old one to have them measured.
    if (file.existsAsFile())
        return file;

    juce::MidiMessageSequence track;
    for (int i = 0; i < kImportNotes; ++i)
    {
        // Channels 2 to 16 in turn. Notes start 120 ticks apart and last 360, so three overlap,
        // but a channel comes round again only after 1,800 ticks and holds one note at a time.
        const int channel = 2 + i % 15;
        const double start = i * 120.0;
        // Recentres the bend, which the channel's previous note left at 9592 (8192 + 200 * 7).
        track.addEvent (juce::MidiMessage::pitchWheel (channel, 8192), start);
        track.addEvent (juce::MidiMessage::noteOn (channel, 40 + i % 40, (juce::uint8) 100), start);
        for (int k = 1; k < 8; ++k)
        {
            track.addEvent (juce::MidiMessage::pitchWheel (channel, 8192 + 200 * k), start + 40.0 * k);
            track.addEvent (juce::MidiMessage::channelPressureChange (channel, 10 * k), start + 40.0 * k);
        }
        track.addEvent (juce::MidiMessage::noteOff (channel, 40 + i % 40), start + 360.0);
    }
    track.sort();
    juce::MidiFile midi;
    midi.setTicksPerQuarterNote (480);
    midi.addTrack (track);
    juce::FileOutputStream out (file);
    midi.writeTo (out, 1);
    return file;
}

void readImportFile (benchmark::State& state)
{
    const auto file = importFile();
    for (auto _ : state)
        benchmark::DoNotOptimize (readMpeOrMidiFile (file));
}
BENCHMARK (readImportFile)->Unit (benchmark::kMillisecond);

/** Adds the read notes after one undo snapshot: in one batch (1) or publishing each (0). */
void addImportedNotes (benchmark::State& state)
{
    const bool batch = state.range (0) != 0;
    const auto notes = readMpeOrMidiFile (importFile());
    for (auto _ : state)
    {
        // A new store for each iteration, so the adds start from empty. Its construction, undo
        // snapshot and destruction are timed as well.
        NoteSequence sequence;
        sequence.pushUndoSnapshot();
        if (batch)
            sequence.beginBatch();
        for (const auto& note : notes)
            sequence.addNote (note);
        if (batch)
            sequence.endBatch();
        benchmark::DoNotOptimize (sequence.getNoteCount());
    }
}
BENCHMARK (addImportedNotes)->Arg (0)->Arg (1)->ArgName ("batch")->Unit (benchmark::kMillisecond);
} // namespace
