// A host as the playback tests need it: a play head the test moves, and a block loop that runs the
// processor and decodes the MIDI it hands back, with sample positions counted from the first block.
#pragma once

#include "../engine/MidiEvents.h"
#include "processor/GlimmerodeAudioProcessor.h"

#include <gtest/gtest.h>

#include <vector>

namespace PlaybackTestSupport
{
    /** The host's transport; positions advance only when the test (or HostLoop) moves them. */
    class TestPlayHead : public juce::AudioPlayHead
    {
    public:
        juce::Optional<PositionInfo> getPosition() const override
        {
            if (! givesPosition)
                return {};
            return info;
        }

        void set (double ppq, bool playing, double bpm = 120.0)
        {
            info.setPpqPosition (ppq);
            info.setIsPlaying (playing);
            info.setBpm (bpm);
        }

        PositionInfo info;
        bool givesPosition = true;
    };

    inline NoteData makeNote (int noteNumber, double startBeat, double lengthBeats)
    {
        NoteData note;
        note.noteNumber = noteNumber;
        note.startBeat = startBeat;
        note.lengthBeats = lengthBeats;
        return note;
    }

    /** A prepared processor driven block by block by a playing or stopped test host. */
    class HostLoop : public ::testing::Test
    {
    protected:
        static constexpr double kRate = 48000.0;
        static constexpr int kBlock = 512;
        static constexpr double kBpm = 120.0;
        static constexpr double kSamplesPerBeat = kRate * 60.0 / kBpm;

        void SetUp() override
        {
            // Only the MIDI is under test: no instrument, so the host's own MIDI is not echoed.
            processor.useBuiltInSynth = false;
            processor.setPlayHead (&head);
            processor.prepareToPlay (kRate, kBlock);
            midi.ensureSize (1 << 16);
            head.set (0.0, false, kBpm);
        }

        void TearDown() override
        {
            processor.releaseResources();
            processor.setPlayHead (nullptr);
        }

        /** One block at the host's current position; the host then moves on by the block when it plays.
            Returns the MIDI handed to the host, positions counted from the first block of the test. */
        std::vector<MidiEvents::Event> runBlock (int numSamples = kBlock)
        {
            buffer.setSize (2, numSamples, false, false, true);
            buffer.clear();
            const auto events = processInto (numSamples);
            if (head.info.getIsPlaying())
                head.set (*head.info.getPpqPosition() + numSamples / kSamplesPerBeat, true, kBpm);
            samplesRun += numSamples;
            return events;
        }

        std::vector<MidiEvents::Event> runBlocks (int count, int numSamples = kBlock)
        {
            std::vector<MidiEvents::Event> all;
            for (int i = 0; i < count; ++i)
                for (const auto& e : runBlock (numSamples))
                    all.push_back (e);
            return all;
        }

        std::vector<MidiEvents::Event> processInto (int numSamples)
        {
            buffer.setSize (2, numSamples, false, false, true);
            juce::MidiBuffer& m = midi;
            processor.processBlock (buffer, m);
            const auto events = MidiEvents::decode (m, (int) samplesRun);
            m.clear();
            return events;
        }

        int addNote (const NoteData& note) { return processor.getNoteSequence().addNote (note); }

        GlimmerodeAudioProcessor processor;
        TestPlayHead head;
        juce::AudioBuffer<float> buffer { 2, kBlock };
        juce::MidiBuffer midi;
        std::int64_t samplesRun = 0;
    };
}
