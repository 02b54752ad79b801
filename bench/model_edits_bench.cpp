// Speed of the note store's edits: undo pushes and restores of a 10,000-note sketch (with the memory
// a full 100-entry history takes, unchanged and with one note edited per step), and re-timing 1,000
// notes inside one batch.
#include <benchmark/benchmark.h>

#include "model/NoteSequence.h"

#include <malloc.h>

namespace
{
    constexpr int kLargeSketchNotes = 10000;
    constexpr int kBatchNotes = 1000;

    /** A typical drawn note: an 8-point pitch curve, the default expression curves and, on every
        fourth note, a vibrato span with 64 rendered points. */
    NoteData typicalNote (int i)
    {
        NoteData n;
        n.noteNumber = 36 + i % 60;
        n.startBeat = 0.25 * i;
        n.lengthBeats = 0.5 + (i % 4) * 0.25;

        for (int k = 0; k < 8; ++k)
            n.pitchPoints.emplace_back (k / 7.0, (k % 3) * 0.5);

        if (i % 4 == 0)
        {
            LfoSpan s;
            s.t0 = 2.0 / 7.0;
            s.t1 = 5.0 / 7.0;
            s.ai0 = 2;
            s.ai1 = 5;
            for (int k = 0; k < 64; ++k)
                s.renderedPoints.emplace_back (s.t0 + (s.t1 - s.t0) * k / 63.0, 0.5 * (k % 2));
            n.lfoSpans.push_back (s);
        }

        return n;
    }

    void fill (NoteSequence& seq, int count)
    {
        std::vector<NoteData> notes;
        notes.reserve ((std::size_t) count);
        for (int i = 0; i < count; ++i)
            notes.push_back (typicalNote (i));
        seq.replaceAllNotes (notes);

        const auto lane = seq.addCCLane (1, "Mod");
        std::vector<PitchPoint> points;
        for (int k = 0; k < 256; ++k)
            points.emplace_back (k * 0.5, (k % 8) / 8.0);
        seq.addCCLanePoints (lane, points);
    }

    std::size_t heapInUse() { return mallinfo2().uordblks; }
} // namespace

static void BM_UndoPush10kNotes (benchmark::State& state)
{
    NoteSequence seq;
    fill (seq, kLargeSketchNotes);

    for (auto _ : state)
        seq.pushUndoSnapshot();   // past 100 entries each push also frees the oldest

    state.SetItemsProcessed (state.iterations());
}
BENCHMARK (BM_UndoPush10kNotes)->Unit (benchmark::kMillisecond);

/** A push as the editor makes it: one note changed since the previous push. */
static void BM_UndoPushAfterOneNoteEdit10kNotes (benchmark::State& state)
{
    NoteSequence seq;
    fill (seq, kLargeSketchNotes);
    int step = 0;

    for (auto _ : state)
    {
        state.PauseTiming();
        ++step;
        seq.setNoteVelocity (1 + (step * 97) % kLargeSketchNotes, 1 + step % 127);
        state.ResumeTiming();
        seq.pushUndoSnapshot();
    }

    state.SetItemsProcessed (state.iterations());
}
BENCHMARK (BM_UndoPushAfterOneNoteEdit10kNotes)->Unit (benchmark::kMillisecond);

static void BM_UndoRestore10kNotes (benchmark::State& state)
{
    NoteSequence seq;
    fill (seq, kLargeSketchNotes);
    seq.pushUndoSnapshot();
    seq.setNoteVelocity (1, 5);

    // Each iteration is one undo and one redo: two restores, two note and two lane publications.
    for (auto _ : state)
    {
        seq.undo();
        seq.redo();
        seq.housekeep();
    }

    state.SetItemsProcessed (2 * state.iterations());
}
BENCHMARK (BM_UndoRestore10kNotes)->Unit (benchmark::kMillisecond);

/** A full history of 100 entries: pushes alone, or (edited:1) a user editing one note after each
    push. What the history holds, the sketch alone (live notes and published snapshot, which share
    what they hold in common) and the whole store with its history. */
static void BM_FullUndoHistoryMemory10kNotes (benchmark::State& state)
{
    const bool editEachStep = state.range (0) != 0;
    std::size_t historyBytes = 0, sketchBytes = 0, totalBytes = 0;

    for (auto _ : state)
    {
        NoteSequence seq;
        const auto empty = heapInUse();
        fill (seq, kLargeSketchNotes);
        seq.housekeep();
        const auto filled = heapInUse();

        for (std::size_t i = 0; i < NoteSequence::maxUndoEntries; ++i)
        {
            seq.pushUndoSnapshot();
            if (editEachStep)
                seq.setNoteVelocity (static_cast<std::int32_t> (1 + (i * 97) % kLargeSketchNotes),
                                     static_cast<std::int32_t> (1 + i % 127));
        }
        seq.housekeep();

        historyBytes = heapInUse() - filled;
        sketchBytes = filled - empty;
        totalBytes = heapInUse() - empty;
        benchmark::DoNotOptimize (seq.canUndo());
    }

    state.counters["history_MB"] = static_cast<double> (historyBytes) / (1024.0 * 1024.0);
    state.counters["sketch_MB"] = static_cast<double> (sketchBytes) / (1024.0 * 1024.0);
    state.counters["total_MB"] = static_cast<double> (totalBytes) / (1024.0 * 1024.0);
}
BENCHMARK (BM_FullUndoHistoryMemory10kNotes)->ArgName ("edited")->Arg (0)->Arg (1)->Unit (benchmark::kMillisecond)->Iterations (1);

static void BM_SetNoteTimingBatch1kNotes (benchmark::State& state)
{
    NoteSequence seq;
    fill (seq, kBatchNotes);
    const auto ids = [&seq]
    {
        std::vector<std::int32_t> v;
        for (const auto& n : seq.getNotes())
            v.push_back (n.id);
        return v;
    }();

    double shift = 0.0;

    // One drag step of the whole selection: 1,000 re-timings and one publication.
    for (auto _ : state)
    {
        shift = shift > 1.0 ? 0.0 : shift + 0.01;
        seq.beginBatch();
        for (std::size_t i = 0; i < ids.size(); ++i)
            seq.setNoteTiming (ids[i], 0.25 * static_cast<double> (i) + shift, 0.75 + shift);
        seq.endBatch();
        seq.housekeep();
    }

    state.SetItemsProcessed (state.iterations() * static_cast<std::int64_t> (ids.size()));
}
BENCHMARK (BM_SetNoteTimingBatch1kNotes)->Unit (benchmark::kMillisecond);
