// Printing a voice take as notes: a 500-note take (vibrato, expression curves) placed into a
// 5,000-note sketch in one call, as the take printer does when a take ends.
#include "BenchChecks.h"
#include "RollBenchSupport.h"

#include "pianoroll/core/PianoRollEditor.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{
// Places a synthetic take of 500 short notes into a filled sketch and times that single call. Each
// iteration gets a new sequence and a new roll, built off the clock, because placing the take
// changes the sequence. The roll refers to both the sequence and the tempo, which sets the order
// in which they are made and freed.
constexpr int kTakeNotes = 500;
constexpr double kFrameBeats = 128.0 / 48000.0 * 2.0;   // hop 128 at 48 kHz, 120 bpm

std::vector<VoiceFrameIn> fiveHundredNoteTake()
{
    std::vector<VoiceFrameIn> frames;
    int index = 0;
    for (int n = 0; n < kTakeNotes; ++n)
    {
        // Steps of 5 modulo 24 reach all 24 semitones from 48 to 71 before repeating, and
        // neighbouring notes always differ: 48, 53, 58, 63, 68, then 49.
        const float note = 48.0f + (float) ((n * 5) % 24);
        for (int i = 0; i < 120; ++i, ++index)
        {
            VoiceFrameIn f;
            f.beat = 400.0 + index * kFrameBeats;
            // The second half of each 120 frames keeps the frame's default values and only
            // advances the beat, which separates one note from the next.
            if (i < 60)
            {
                f.pitch = note + 0.2f * std::sin ((float) i * 0.4f);
                f.confidence = 0.9f;
                f.level = 0.3f;
                f.peak = 0.5f;
                f.brightness = 0.5f + 0.3f * std::sin ((float) i * 0.1f);
            }
            frames.push_back (f);
        }
    }
    return frames;
}
} // namespace

static void placeFiveHundredNoteTakeIntoFiveThousandNotes (benchmark::State& state)
{
    RollBenchSupport::initialiseJuceOnce();
    const auto take = fiveHundredNoteTake();
    std::atomic<double> tempo { 120.0 };
    int placed = 0;
    std::unique_ptr<NoteSequence> sequence;
    std::unique_ptr<PianoRollEditor> roll;
    for (auto _ : state)
    {
        state.PauseTiming();
        // The old roll holds a reference to the old sequence, so it has to be destroyed before
        // that sequence is replaced.
        roll.reset();
        sequence = std::make_unique<NoteSequence>();
        RollBenchSupport::fillSequence (*sequence);
        roll = std::make_unique<PianoRollEditor> (*sequence);
        roll->tempoSource = &tempo;
        state.ResumeTiming();
        placed = roll->placeVoiceTakeNotes (take, 0.126f, 0.05f, 1.0f, 10.0f, false, 0, 15.0f, 0x0FFF, 0, {}, {}, {}, -34.0f, -8.0f);
    }
    roll.reset();
    state.counters["notes"] = placed;
    BenchChecks::producedSome (state, placed, "notes");
}
BENCHMARK (placeFiveHundredNoteTakeIntoFiveThousandNotes)->Unit (benchmark::kMillisecond)->Iterations (3);
