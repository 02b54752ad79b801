// A dense trigger workload shared by the tests that run the engine through held trigger windows:
// eight cues held over 200 short notes with pitch curves, so that every block starts and steals
// voices out of time order and bends every held voice.
#pragma once

#include "engine/PlaybackEngine.h"
#include "engine/TriggerModRoute.h"
#include "processor/TriggerCuePlayer.h"

#include <array>
#include <atomic>
#include <vector>

class TriggerWindowWorkload
{
public:
    static constexpr int kBlockSamples = 512;
    static constexpr double kBlockBeats = 0.5;

    TriggerWindowWorkload()
    {
        player.prepare (65536, 4096);

        for (int i = 0; i < 200; ++i)
        {
            NoteData note;
            note.id = i + 1;
            note.noteNumber = 40 + i % 40;
            note.startBeat = (i % 8) * 0.03;
            note.lengthBeats = 0.1;
            note.pitchPoints = { { 0.0, 0.0 }, { 1.0, 1.0 } };
            notes.push_back (note);
        }

        for (int c = 0; c < 8; ++c)
        {
            cues[(size_t) c].note = 60 + c;
            cues[(size_t) c].endBeat = 0.25;
        }

        midi.ensureSize (4096);
        out.ensureSize (65536);
        rendered.ensureSize (65536);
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
        player.runTriggerInput (block);
    }

    /** Renders block `index` of the held cues into `rendered`. */
    const juce::MidiBuffer& renderBlock (int index)
    {
        const double start = index * kBlockBeats;
        const auto& merged = player.buildMergedTriggerNotes (notes, start, start + kBlockBeats, true);
        rendered.clear();
        engine.renderBlock (rendered, merged, start, start + kBlockBeats, kBlockSamples, true);
        return rendered;
    }

    PlaybackEngine engine;

private:
    std::atomic<bool> playing { false }, stop { false }, active { false };
    std::atomic<double> position { 0.0 };
    std::atomic<int> byTrigger { 0 };
    TriggerCuePlayer player { { playing, position, byTrigger, stop, active } };

    std::vector<NoteData> notes;
    std::array<TriggerCueTiming, 8> cues {};
    std::vector<TriggerModRoute> routes;
    juce::MidiBuffer midi, out, rendered;
};
