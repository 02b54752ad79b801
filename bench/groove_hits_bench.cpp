// Speed of the Groove view's onset collection: each 33 ms tick of a Visualizer asks the roll for the
// notes that started since the last tick, over a sketch of 10,000 notes.
#include "pianoroll/tools/NoteTools.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
constexpr int kNotes = 10000;
constexpr double kTickBeats = 0.066;   // 33 ms at 120 bpm

std::vector<NoteData> sketchOfNotes()
{
    std::vector<NoteData> notes;
    notes.reserve (kNotes);
    for (int i = 0; i < kNotes; ++i)
    {
        NoteData n;
        n.id = i + 1;
        n.noteNumber = 36 + i % 48;
        n.startBeat = 0.25 * i;
        n.lengthBeats = 0.25;
        n.velocity = 64 + i % 64;
        notes.push_back (n);
    }
    return notes;
}

void BM_GrooveHitsPerTick (benchmark::State& state)
{
    const auto notes = sketchOfNotes();
    double from = 0.0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize (NoteTools::grooveHits (notes, from, from + kTickBeats));
        from += kTickBeats;
        if (from > 0.25 * kNotes)
            from = 0.0;
    }
}
} // namespace

BENCHMARK (BM_GrooveHitsPerTick)->Unit (benchmark::kMicrosecond);
