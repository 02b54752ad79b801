// Core: the Perform tool's take (see PerformTake.h).
#include "pianoroll/core/PerformTake.h"

#include "model/NoteSequence.h"
#include "pianoroll/core/PianoRollEditor.h"

#include <cmath>
#include "pianoroll/core/RollCoordinateSteps.h"
#include "pianoroll/core/RollSnapSteps.h"

namespace PerformTake
{
// Turns mouse samples taken over time into one note. One helper holds a pitch to the scale,
// another extends the trail to the loop end, and the last averages the trail into a note whose
// curves keep the movement. No state is held between calls; the trail belongs to the caller. A
// trail has to be closed before it is added, because its last sample fixes the note's length.
double lockedPitch (const PianoRollEditor& roll, double pitch, bool ctrlDown)
{
    if (! RollCoordinateSteps { roll }.snapsToScale (ctrlDown))
        return pitch;

    return RollSnapSteps { roll }.snapPitchToScale (static_cast<int> (std::lround (pitch)));
}

void closeAtLoopEnd (std::vector<PitchPaintPoint>& trail, double loopEnd)
{
    // Without a loop the play position jumped back for another reason (a click in the ruler, the
    // host): the take ends where it was, not a million beats later.
    if (! trail.empty() && trail.back().beat < loopEnd && loopEnd < PianoRollEditor::kLoopEndDisabled)
        trail.push_back ({ loopEnd, trail.back().pitch, trail.back().value });
}

int addTrailAsNote (NoteSequence& sequence, const std::vector<PitchPaintPoint>& trail, int expressionTarget)
{
    if (trail.size() < 2 || trail.back().beat - trail.front().beat <= kShortestTake)
        return -1;

    const double start = trail.front().beat, length = trail.back().beat - start;
    double sum = 0.0;

    for (const auto& sample : trail)
        sum += sample.pitch;

    // Each sample weighs the same, however long it lasted. Pitches 60.2, 60.6 and 61.0 have the
    // mean 60.6, so the note is 61 and its curve starts at 60.2 - 61 = -0.8.
    const int pitch = static_cast<int> (juce::jlimit (0L, 127L, std::lround (sum / static_cast<double> (trail.size()))));
    sequence.pushUndoSnapshot();
    const int id = sequence.addNoteAt (pitch, start, length);
    sequence.setNoteVelocity (id, kTakeVelocity);
    sequence.setPitchPoints (id, {});

    // The length check above keeps this division away from zero.
    const auto timeOf = [&] (const PitchPaintPoint& s) { return juce::jlimit (0.0, 1.0, (s.beat - start) / length); };

    for (const auto& sample : trail)
        sequence.insertPitchPoint (id, timeOf (sample), sample.pitch - pitch);

    sequence.insertPitchPoint (id, 1.0, trail.back().pitch - pitch);

    using Insert = void (NoteSequence::*) (std::int32_t, double, double);
    const Insert inserts[] = { &NoteSequence::insertPressurePoint, &NoteSequence::insertSlidePoint, &NoteSequence::insertPanPoint };

    if (expressionTarget >= 1 && expressionTarget <= 3)
    {
        // Target 1 is the first entry of the table, so the range check must stay ahead of this
        // index.
        const auto insert = inserts[expressionTarget - 1];

        for (const auto& sample : trail)
            (sequence.*insert) (id, timeOf (sample), juce::jlimit (0.0, 1.0, sample.value));

        (sequence.*insert) (id, 1.0, juce::jlimit (0.0, 1.0, trail.back().value));
    }

    return id;
}

juce::Point<float> mousePosition (PianoRollEditor& roll)
{
    if (roll.performMouseSource)
        return roll.performMouseSource();

    return roll.getMouseXYRelative().toFloat();
}
} // namespace PerformTake
