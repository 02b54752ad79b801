// Retuning whole notes and single pitch points.
#include "tuning/TuningApply.h"

#include "tuning/LowestPitchClass.h"

#include <cmath>

// With noteNumber 60 and value 3.6 the pitch 63.6 rounds to 64; if that semitone's offset is -14
// cents, the result is 4 - 0.14 = 3.86.
double retunedPointValue (int noteNumber, double value, const Tuning& tuning, int root, double referenceHz)
{
    const auto semitone = (int) std::lround (noteNumber + value);   // halves away from zero
    return (semitone - noteNumber) + tuning.centsForNote (semitone, root, referenceHz) / 100.0;
}

void applyTuningToNotes (NoteSequence& sequence, const std::set<int>& noteIds, const Tuning& tuning,
                         bool fixedRoot, int root, double referenceHz)
{
    // The loop below works from this separate list, so roots are found from the pitches as they
    // were before the apply, whatever order the notes are retuned in.
    std::vector<NoteData> selected;
    for (auto& note : sequence.getNotes())
        if (noteIds.count (note.id) > 0)
            selected.push_back (std::move (note));
    // Returns before beginBatch, so no batch is left open.
    if (selected.empty())
        return;

    const bool rootPerBeat = ! fixedRoot && tuning.rootDependent;
    auto rootAt = [&] (double beat, int id)
    {
        return rootPerBeat ? lowestPitchClassAt (selected, beat, id) : root;
    };

    // One publication for the whole apply: a point-by-point publication would copy the sketch
    // once per point.
    sequence.beginBatch();
    for (const auto& note : selected)
    {
        if (note.pitchPoints.empty())
        {
            const double v = tuning.centsForNote (note.noteNumber, rootAt (note.startBeat, note.id), referenceHz) / 100.0;
            // Offsets up to 0.0001 semitone, a hundredth of a cent, count as none and add no
            // points.
            if (std::abs (v) > 0.0001)
            {
                // Point times are fractions of the note's length, so 0 and 1 span it whole.
                sequence.insertPitchPoint (note.id, 0.0, v);
                sequence.insertPitchPoint (note.id, 1.0, v);
            }
            continue;
        }
        for (size_t i = 0; i < note.pitchPoints.size(); ++i)
        {
            const auto& point = note.pitchPoints[i];
            // Time 0.5 in a 2-beat note starting at beat 4 is beat 5. At time 1 the beat is the
            // note's end, where the id passed to rootAt keeps the note itself counted.
            const double beat = note.startBeat + point.time * note.lengthBeats;
            const auto pointRoot = rootAt (beat, note.id);
            sequence.movePitchPoint (note.id, (int) i, point.time,
                                     retunedPointValue (note.noteNumber, point.value, tuning, pointRoot, referenceHz));
        }
    }
    sequence.endBatch();
}
