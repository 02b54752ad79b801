// Note store: publishing a snapshot after an edit, adding notes, and the audio thread's take/release.
#include <benchmark/benchmark.h>

#include "model/NoteSequence.h"

namespace
{
    void fill (NoteSequence& seq, int count)
    {
        for (int i = 0; i < count; ++i)
            seq.addNoteAt (36 + i % 72, i * 0.25, 0.5);
    }

    // Realistic notes: a 3-point pitch curve and the default expression curves (filled in by the store).
    void fillWithCurves (NoteSequence& seq, int count)
    {
        std::vector<NoteData> notes ((std::size_t) count);
        for (int i = 0; i < count; ++i)
        {
            auto& n = notes[(std::size_t) i];
            n.noteNumber = 36 + i % 72;
            n.startBeat = i * 0.25;
            n.lengthBeats = 0.5;
            n.pitchPoints = { PitchPoint (0.0, 0.0), PitchPoint (0.5, 0.5), PitchPoint (1.0, 0.0) };
            n.ensurePressureCurve();
            n.ensureSlideCurve();
            n.ensurePanCurve();
        }
        seq.replaceAllNotes (notes);
    }
} // namespace

/** One mutator = one publication of a new snapshot. */
static void BM_PublishOnEdit (benchmark::State& state)
{
    NoteSequence seq;
    fillWithCurves (seq, static_cast<int> (state.range (0)));
    int velocity = 1;

    for (auto _ : state)
    {
        seq.setNoteVelocity (1, velocity);
        velocity = velocity % 127 + 1;
    }

    state.SetItemsProcessed (state.iterations() * state.range (0));
    state.counters["notes"] = static_cast<double> (state.range (0));
}
BENCHMARK (BM_PublishOnEdit)->Arg (1000)->Arg (10000)->Unit (benchmark::kMicrosecond);

/** The audio thread's take (announce + re-read) and release: independent of the note count. */
static void BM_TakeRelease (benchmark::State& state)
{
    NoteSequence seq;
    fillWithCurves (seq, static_cast<int> (state.range (0)));

    for (auto _ : state)
    {
        auto use = seq.takeNotesSnapshot();
        benchmark::DoNotOptimize (use.version());
        use.release();
    }
}
BENCHMARK (BM_TakeRelease)->Arg (1000)->Arg (10000);

/** Take, walk every note's start and length, release. */
static void BM_TakeReadRelease (benchmark::State& state)
{
    NoteSequence seq;
    fillWithCurves (seq, static_cast<int> (state.range (0)));

    for (auto _ : state)
    {
        auto use = seq.takeNotesSnapshot();
        double sum = 0.0;
        for (const auto& n : use.notes())
            sum += n.startBeat + n.lengthBeats;
        benchmark::DoNotOptimize (sum);
        use.release();
    }
}
BENCHMARK (BM_TakeReadRelease)->Arg (1000)->Arg (10000)->Unit (benchmark::kMicrosecond);

/** Copy of the live notes under the mutex (what every other reader does). */
static void BM_GetNotesCopy (benchmark::State& state)
{
    NoteSequence seq;
    fillWithCurves (seq, static_cast<int> (state.range (0)));

    for (auto _ : state)
        benchmark::DoNotOptimize (seq.getNotes());
}
BENCHMARK (BM_GetNotesCopy)->Arg (1000)->Arg (10000)->Unit (benchmark::kMicrosecond);

/** Adding notes one by one to an empty store (each add publishes). */
static void BM_AddNotesOneByOne (benchmark::State& state)
{
    for (auto _ : state)
    {
        NoteSequence seq;
        fill (seq, static_cast<int> (state.range (0)));
        benchmark::DoNotOptimize (seq.getNotesVersion());
    }
}
BENCHMARK (BM_AddNotesOneByOne)->Arg (1000)->Unit (benchmark::kMillisecond);

/** One note added to a sketch of n notes (and published); the note is taken away again untimed. */
static void BM_AddNoteToSketch (benchmark::State& state)
{
    NoteSequence seq;
    fillWithCurves (seq, static_cast<int> (state.range (0)));

    for (auto _ : state)
    {
        const auto id = seq.addNoteAt (60, 1.0, 0.5);
        state.PauseTiming();
        seq.removeNote (id);
        seq.housekeep();
        state.ResumeTiming();
    }

    state.counters["notes"] = static_cast<double> (state.range (0));
}
BENCHMARK (BM_AddNoteToSketch)->Arg (10000)->Unit (benchmark::kMicrosecond);
