// The cost of one audio block at 48 kHz while the sketch plays: 100, 1,000 and 10,000 notes with
// 16-point pitch and expression curves, 14 of them sounding at any time, in MPE and Pitch Wheel
// mode, in 512- and 64-sample blocks, with none or 30 % of the notes chopped into four slices, and
// played by the host or by a held trigger cue (MONO or POLY). "budget" is the block's share of its
// real-time budget. The snapshot benchmark times the block that follows a note edit, compares it with
// the block after it, and counts the heap allocations it makes.
#include "processor/GlimmerodeAudioProcessor.h"

#include "AllocationCounter.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <new>

namespace
{
    constexpr double kRate = 48000.0;
    constexpr double kBpm = 120.0;
    constexpr int kSounding = 14;
    constexpr int kCueKey = 60;
    constexpr double kCueBeats = 16.0;
    constexpr double kSpacing = 0.25;                     // beats between note starts
    constexpr double kLength = kSounding * kSpacing;      // so that 14 notes overlap everywhere

    class HostHead : public juce::AudioPlayHead
    {
    public:
        juce::Optional<PositionInfo> getPosition() const override { return info; }
        PositionInfo info;
    };

    std::vector<PitchPoint> curve (double centre, double depth, double phase)
    {
        std::vector<PitchPoint> points;
        for (int i = 0; i < 16; ++i)
            points.emplace_back (i / 15.0, centre + depth * std::sin (phase + i * 0.8));
        return points;
    }

    enum class Player { host = 0, monoCue = 1, polyCue = 2 };

    /** What one benchmark case plays: args { notes, output mode, block size, chopped %, player }. */
    struct SketchShape
    {
        explicit SketchShape (const benchmark::State& state)
            : numNotes ((int) state.range (0)), outputMode ((int) state.range (1)), blockSize ((int) state.range (2)),
              choppedPercent ((int) state.range (3)), player ((Player) state.range (4))
        {
        }

        int numNotes;
        int outputMode;
        int blockSize;
        int choppedPercent;
        Player player;
    };

    void chopIntoFourSlices (NoteData& note)
    {
        note.hasChop = true;
        note.chop.sliceTimes = { 0.0, 0.25, 0.5, 0.75, 1.0 };
        note.chop.gap = 0.1;
    }

    struct PlayingSketch
    {
        explicit PlayingSketch (const SketchShape& shape)
            : blockSize (shape.blockSize), blockBeats (shape.blockSize / kRate * kBpm / 60.0)
        {
            const int numNotes = shape.numNotes;
            processor.useBuiltInSynth = false;   // the block's own work, not the synthesizer's
            processor.midiOutputMode = shape.outputMode;
            processor.setPlayHead (&head);
            processor.prepareToPlay (kRate, blockSize);
            buffer.setSize (2, blockSize);

            std::vector<NoteData> notes;
            for (int i = 0; i < numNotes; ++i)
            {
                NoteData note;
                note.noteNumber = 40 + (i * 7) % 48;
                note.startBeat = i * kSpacing;
                note.lengthBeats = kLength;
                note.pitchPoints = curve (0.0, 2.0, i);
                note.pressurePoints = curve (0.5, 0.4, i);
                note.slidePoints = curve (0.5, 0.3, i);
                note.panPoints = curve (0.5, 0.2, i);
                note.pressureEdited = note.slideEdited = note.panEdited = true;
                if (i % 100 < shape.choppedPercent)
                    chopIntoFourSlices (note);
                notes.push_back (note);
            }
            processor.getNoteSequence().replaceAllNotes (notes);   // one publication, ids 1..n

            span = numNotes * kSpacing;
            ppq = kLength;
            head.info.setBpm (kBpm);
            head.info.setIsPlaying (shape.player == Player::host);
            midi.ensureSize (1 << 16);

            if (shape.player != Player::host)
            {
                // A held key plays a looping cue in the middle of the sketch from the internal clock.
                processor.playbackMode = GlimmerodeAudioProcessor::kPlaybackModeTrigger;
                processor.triggerPolyMode = shape.player == Player::polyCue ? 1 : 0;   // 1: POLY
                processor.triggerLoopWhileHeld = true;
                TriggerCue cue;
                cue.note = kCueKey;
                cue.startBeat = std::floor (0.5 * span);
                cue.endBeat = cue.startBeat + kCueBeats;
                processor.getTriggerCues().push_back (cue);
                processor.refreshTriggerSnapshots();
                keyDown = true;
            }

            step();
        }

        ~PlayingSketch()
        {
            processor.releaseResources();
            processor.setPlayHead (nullptr);
        }

        void step()
        {
            // Stay where 14 notes overlap; a jump back makes the engine chase, as a host loop does.
            head.info.setPpqPosition (ppq);
            midi.clear();
            if (keyDown)
                midi.addEvent (juce::MidiMessage::noteOn (1, kCueKey, (juce::uint8) 100), 0);
            keyDown = false;
            processor.processBlock (buffer, midi);
            ppq += blockBeats;
            if (ppq > span - 1.0)
                ppq = kLength;
        }

        /** The id of a note that sounds at the current position (ids follow start order, from 1). */
        int soundingNoteId() const
        {
            const double position = keyDown || processor.playbackMode.load() == 0 ? ppq : processor.internalPosition.load();
            return juce::jlimit (1, (int) (span / kSpacing), (int) (position / kSpacing));
        }

        GlimmerodeAudioProcessor processor;
        HostHead head;
        int blockSize;
        double blockBeats;
        juce::AudioBuffer<float> buffer;
        juce::MidiBuffer midi;
        double span = 0.0;
        double ppq = 0.0;
        bool keyDown = false;
    };

    void setBudgetCounter (benchmark::State& state)
    {
        const double budgetSeconds = state.range (2) / kRate;
        state.counters["budget"] = benchmark::Counter ((double) state.iterations() * budgetSeconds,
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    }

    void BM_ProcessBlockPlaying (benchmark::State& state)
    {
        PlayingSketch sketch { SketchShape (state) };
        for (int i = 0; i < 50; ++i)
            sketch.step();

        for (auto _ : state)
            sketch.step();

        setBudgetCounter (state);
        state.counters["voices"] = sketch.processor.getPlaybackEngine().getActiveVoiceCount();
    }

    double secondsSince (std::chrono::steady_clock::time_point start)
    {
        return std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
    }

    /** The block that first sees an edit, timed alone (manual time, so that the edit and the
        framework's pauses stay out of it); "vs_steady" compares it with the block that follows,
        timed the same way. */
    void BM_BlockAfterSnapshotChange (benchmark::State& state)
    {
        PlayingSketch sketch { SketchShape (state) };
        for (int i = 0; i < 50; ++i)
            sketch.step();

        auto& sequence = sketch.processor.getNoteSequence();
        std::size_t allocations = 0;
        double steadySeconds = 0.0, firstSeconds = 0.0;
        int velocity = 1;

        for (auto _ : state)
        {
            velocity = velocity % 127 + 1;
            // A sounding note changes: the message thread publishes a new snapshot.
            sequence.setNoteVelocity (sketch.soundingNoteId(), velocity);

            double first = 0.0;
            {
                const AllocationCounter::Scope counted;
                const auto start = std::chrono::steady_clock::now();
                sketch.step();
                first = secondsSince (start);
                allocations += counted.allocations();
            }

            const auto next = std::chrono::steady_clock::now();
            sketch.step();
            steadySeconds += secondsSince (next);
            firstSeconds += first;
            state.SetIterationTime (first);
        }

        setBudgetCounter (state);
        state.counters["voices"] = sketch.processor.getPlaybackEngine().getActiveVoiceCount();
        state.counters["allocs_per_change"] = benchmark::Counter ((double) allocations / (double) state.iterations());
        state.counters["vs_steady"] = steadySeconds > 0.0 ? firstSeconds / steadySeconds : 0.0;
    }

    void BM_SteadyBlockAllocations (benchmark::State& state)
    {
        PlayingSketch sketch { SketchShape (state) };
        for (int i = 0; i < 50; ++i)
            sketch.step();

        std::size_t allocations = 0;
        {
            const AllocationCounter::Scope counted;
            for (auto _ : state)
                sketch.step();
            allocations = counted.allocations();
        }

        state.counters["allocs_per_block"] = benchmark::Counter ((double) allocations / (double) state.iterations());
    }

    void noteCountsAndModes (benchmark::internal::Benchmark* b)
    {
        for (const int mode : { 0, 1 })
        {
            for (const int notes : { 100, 1000, 10000 })
                b->Args ({ notes, mode, 512, 0, 0 });
            for (const int block : { 64, 512 })
                for (const int chopped : { 0, 30 })
                    if (block != 512 || chopped != 0)
                        b->Args ({ 10000, mode, block, chopped, 0 });
        }
        for (const int player : { 1, 2 })
            for (const int chopped : { 0, 30 })
                b->Args ({ 10000, 0, 512, chopped, player });
        b->ArgNames ({ "notes", "mode", "block", "chop", "cue" });
    }
}

BENCHMARK (BM_ProcessBlockPlaying)->Apply (noteCountsAndModes)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_BlockAfterSnapshotChange)->Apply (noteCountsAndModes)->Unit (benchmark::kMicrosecond)->UseManualTime();
BENCHMARK (BM_SteadyBlockAllocations)->Apply (noteCountsAndModes)->Unit (benchmark::kMicrosecond)->Iterations (2000);
