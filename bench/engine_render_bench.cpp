// The cost of one 512-sample audio block at 48 kHz while the sketch plays: 100, 1,000 and 10,000
// notes with 16-point pitch and expression curves, 14 of them sounding at any time, in MPE and
// Pitch Wheel mode. "budget" is the block's share of its real-time budget (10.67 ms). The snapshot
// benchmark times the block that follows a note edit (the block copies and expands the new
// snapshot) and counts the heap allocations it makes.
#include "processor/GlimmerodeAudioProcessor.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>

namespace
{
    std::atomic<bool> countingAllocations { false };
    std::atomic<std::size_t> allocationCount { 0 };
}

void* operator new (std::size_t size)
{
    if (countingAllocations.load (std::memory_order_relaxed))
        allocationCount.fetch_add (1, std::memory_order_relaxed);
    if (void* p = std::malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}
void* operator new[] (std::size_t size) { return operator new (size); }
void operator delete (void* p) noexcept { std::free (p); }
void operator delete[] (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept { std::free (p); }

namespace
{
    constexpr double kRate = 48000.0;
    constexpr int kBlock = 512;
    constexpr double kBpm = 120.0;
    constexpr double kBlockBeats = kBlock / kRate * kBpm / 60.0;
    constexpr int kSounding = 14;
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

    struct PlayingSketch
    {
        PlayingSketch (int numNotes, int outputMode)
        {
            processor.useBuiltInSynth = false;   // the block's own work, not the synthesizer's
            processor.midiOutputMode = outputMode;
            processor.setPlayHead (&head);
            processor.prepareToPlay (kRate, kBlock);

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
                notes.push_back (note);
            }
            processor.getNoteSequence().replaceAllNotes (notes);   // one publication, ids 1..n

            span = numNotes * kSpacing;
            ppq = kLength;
            head.info.setBpm (kBpm);
            head.info.setIsPlaying (true);
            midi.ensureSize (1 << 16);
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
            processor.processBlock (buffer, midi);
            ppq += kBlockBeats;
            if (ppq > span - 1.0)
                ppq = kLength;
        }

        GlimmerodeAudioProcessor processor;
        HostHead head;
        juce::AudioBuffer<float> buffer { 2, kBlock };
        juce::MidiBuffer midi;
        double span = 0.0;
        double ppq = 0.0;
    };

    void setBudgetCounter (benchmark::State& state)
    {
        const double budgetSeconds = kBlock / kRate;
        state.counters["budget"] = benchmark::Counter ((double) state.iterations() * budgetSeconds,
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    }

    void BM_ProcessBlockPlaying (benchmark::State& state)
    {
        PlayingSketch sketch ((int) state.range (0), (int) state.range (1));
        for (int i = 0; i < 50; ++i)
            sketch.step();

        for (auto _ : state)
            sketch.step();

        setBudgetCounter (state);
        state.counters["voices"] = sketch.processor.getPlaybackEngine().getActiveVoiceCount();
    }

    void BM_BlockAfterSnapshotChange (benchmark::State& state)
    {
        PlayingSketch sketch ((int) state.range (0), (int) state.range (1));
        for (int i = 0; i < 50; ++i)
            sketch.step();

        auto& sequence = sketch.processor.getNoteSequence();
        const auto firstId = 1;
        std::size_t allocations = 0;
        int velocity = 1;

        for (auto _ : state)
        {
            state.PauseTiming();
            velocity = velocity % 127 + 1;
            sequence.setNoteVelocity (firstId, velocity);   // the message thread publishes a new snapshot
            allocationCount.store (0);
            countingAllocations.store (true);
            state.ResumeTiming();

            sketch.step();

            state.PauseTiming();
            countingAllocations.store (false);
            allocations += allocationCount.load();
            state.ResumeTiming();
        }

        setBudgetCounter (state);
        state.counters["allocs_per_change"] = benchmark::Counter ((double) allocations / (double) state.iterations());
    }

    void BM_SteadyBlockAllocations (benchmark::State& state)
    {
        PlayingSketch sketch ((int) state.range (0), (int) state.range (1));
        for (int i = 0; i < 50; ++i)
            sketch.step();

        allocationCount.store (0);
        countingAllocations.store (true);
        for (auto _ : state)
            sketch.step();
        countingAllocations.store (false);

        state.counters["allocs_per_block"] = benchmark::Counter ((double) allocationCount.load() / (double) state.iterations());
    }

    void noteCountsAndModes (benchmark::internal::Benchmark* b)
    {
        for (const int mode : { 0, 1 })
            for (const int notes : { 100, 1000, 10000 })
                b->Args ({ notes, mode });
        b->ArgNames ({ "notes", "mode" });
    }
}

BENCHMARK (BM_ProcessBlockPlaying)->Apply (noteCountsAndModes)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_BlockAfterSnapshotChange)->Apply (noteCountsAndModes)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_SteadyBlockAllocations)->Apply (noteCountsAndModes)->Unit (benchmark::kMicrosecond)->Iterations (2000);
