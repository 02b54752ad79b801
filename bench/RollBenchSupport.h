// The large sketch the roll's benchmarks paint and hit-test: 5,000 notes (or as many as asked),
// straight or with 32 pitch points each (or as many as asked), in a roll of 1400 x 800 px.
#pragma once

#include "model/NoteSequence.h"

#include <juce_events/juce_events.h>

#include <cmath>
#include <limits>
#include <set>

namespace RollBenchSupport
{
constexpr int kNumNotes = 5000;
constexpr int kPointsPerNote = 32;
constexpr int kRollWidth = 1400;
constexpr int kRollHeight = 800;

inline void initialiseJuceOnce()
{
    // Never shut down: at exit the framework's shutdown list is already gone, and deleting it crashes.
    static auto* juceInit = new juce::ScopedJuceInitialiser_GUI();
    juce::ignoreUnused (juceInit);
}

/** Four notes per half beat over 60 pitches; curved notes carry a gentle wave of `points` points. */
inline void fillSequence (NoteSequence& sequence, bool curved = true, int count = kNumNotes, int points = kPointsPerNote)
{
    sequence.beginBatch();   // one publication instead of one full copy per note

    for (int i = 0; i < count; ++i)
    {
        NoteData note;
        note.noteNumber = 36 + (i * 7) % 60;
        note.startBeat = (i / 4) * 0.5;
        note.lengthBeats = 0.75;

        for (int p = 0; curved && p < points; ++p)
        {
            const double t = p / static_cast<double> (points - 1);
            note.pitchPoints.emplace_back (t, 0.5 * std::sin (t * 12.0));
        }

        sequence.addNote (note);
    }

    sequence.endBatch();
}
/** The ids of the sketch's first `count` notes (all of them by default). */
inline std::set<int> firstIds (NoteSequence& sequence, int count = std::numeric_limits<int>::max())
{
    std::set<int> ids;
    for (const auto& n : sequence.getNotes())
        if ((int) ids.size() < count)
            ids.insert (n.id);
    return ids;
}
} // namespace RollBenchSupport
