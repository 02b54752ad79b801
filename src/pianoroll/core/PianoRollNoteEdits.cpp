// Note edits of the roll that the store offers no single operation for: point insertion with its
// anchors, and the LFO spans following an edited curve.
#include "pianoroll/core/PianoRollEditor.h"

#include "model/NoteSequence.h"

#include <algorithm>

namespace
{
constexpr double kStartPointMinTime = 0.01;
constexpr double kEndPointMaxTime = 0.99;

// Inserts before the first point whose time is at least `time` and moves every anchor that named
// that index or a later one, so spans and chop ranges stay on the points they were anchored to.
int insertAndShiftAnchors (NoteData& note, PitchPoint point)
{
    auto& points = note.pitchPoints;
    const auto at = std::find_if (points.begin(), points.end(), [&] (const PitchPoint& p) { return p.time >= point.time; });
    const auto k = static_cast<int> (at - points.begin());
    points.insert (at, point);

    for (auto& span : note.lfoSpans)
    {
        if (span.ai0 >= k) ++span.ai0;
        if (span.ai1 >= k) ++span.ai1;
    }

    if (note.hasChop)
    {
        if (note.chop.ra0 >= k) ++note.chop.ra0;
        if (note.chop.ra1 >= k) ++note.chop.ra1;
    }

    return k;
}
} // namespace

void PianoRollEditor::insertPitchPoint (int noteId, double time, double value)
{
    // Only the message thread writes the live notes, so the read below cannot race another edit.
    const NoteData* live = sequence->findNote (noteId);

    if (live == nullptr)
        return;

    NoteData note = *live;
    const bool wasEmpty = note.pitchPoints.empty();
    insertAndShiftAnchors (note, PitchPoint (time, value));

    if (wasEmpty)
    {
        if (time > kStartPointMinTime)
            insertAndShiftAnchors (note, PitchPoint (0.0, 0.0));

        if (time < kEndPointMaxTime)
        {
            PitchPoint end (1.0, value);
            end.origin = true;
            insertAndShiftAnchors (note, end);
        }
    }

    sequence->replaceNote (noteId, note);
}

void PianoRollEditor::refitNoteLfos (int noteId)
{
    syncNotesFromModel();
    const NoteData* note = findLocalNote (noteId);

    if (note == nullptr || note->lfoSpans.empty())
        return;

    // Writing the curve back lets the store move every span onto the points it is anchored to and
    // take its end values from them again.
    sequence->setPitchPoints (noteId, note->pitchPoints);
}

