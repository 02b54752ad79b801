// A playback engine with a MIDI buffer, rendering blocks and decoding what they sent.
#pragma once

#include "MidiEvents.h"
#include "engine/PlaybackEngine.h"
#include "model/NoteData.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace EngineTestSupport
{
    /** A plain note without expression curves (pressure 1, slide and pan 0.5 by default). */
    inline NoteData makeNote (int id, int noteNumber, double startBeat, double lengthBeats)
    {
        NoteData note;
        note.id = id;
        note.noteNumber = noteNumber;
        note.startBeat = startBeat;
        note.lengthBeats = lengthBeats;
        return note;
    }

    /** The output mode as a test-name part: "Mpe" or "PitchWheel". */
    inline std::string outputModeName (int outputMode)
    {
        return outputMode == PlaybackEngine::kOutputModeMpe ? "Mpe" : "PitchWheel";
    }

    class EngineFixture : public ::testing::Test
    {
    protected:
        EngineFixture() { out.ensureSize (1 << 16); }

        std::vector<MidiEvents::Event> render (const std::vector<NoteData>& notes, double startBeat, double endBeat,
                                               int numSamples, bool playing = true)
        {
            out.clear();
            engine.renderBlock (out, notes, startBeat, endBeat, numSamples, playing);
            return MidiEvents::decode (out);
        }

        PlaybackEngine engine;
        juce::MidiBuffer out;
    };
}
