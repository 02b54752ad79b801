// Note edits of the roll that the store offers no single operation for: point insertion with its
// anchors, and the LFO spans re-fitted onto an edited curve.
#include "pianoroll/core/PianoRollEditor.h"

#include "model/CurveEvaluation.h"
#include "model/NoteSequence.h"
#include "modulation/LfoRendering.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double kStartPointMinTime = 0.01;
constexpr double kEndPointMaxTime = 0.99;
constexpr double kSpanEndReach = 0.05;          // note time: a span end farther from every point stays

bool isPointIndex (int index, const std::vector<PitchPoint>& points) noexcept
{
    return index >= 0 && index < (int) points.size();
}

/** The time of the point nearest to t (the earlier on a tie), or t itself when none lies within reach. */
double nearestPointTime (const std::vector<PitchPoint>& points, double t) noexcept
{
    const PitchPoint* nearest = nullptr;
    for (const auto& p : points)
        if (nearest == nullptr || std::abs (p.time - t) < std::abs (nearest->time - t))
            nearest = &p;

    return nearest != nullptr && std::abs (nearest->time - t) <= kSpanEndReach ? nearest->time : t;
}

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
    const auto found = std::find_if (localNotes.begin(), localNotes.end(),
                                     [noteId] (const NoteData& n) { return n.id == noteId && ! n.lfoSpans.empty(); });
    if (found == localNotes.end())
        return;

    const auto base = found->pitchPoints;
    const auto spans = found->lfoSpans;
    const LfoBaseCurve baseCurve = [base] (double t) { return pitchCurveValueAt (base, t); };

    for (size_t i = 0; i < spans.size(); ++i)
    {
        const auto& span = spans[i];
        double s = span.t0, e = span.t1;

        if (isPointIndex (span.ai0, base) && isPointIndex (span.ai1, base))
        {
            s = base[(size_t) span.ai0].time;
            e = base[(size_t) span.ai1].time;
        }
        else
        {
            s = nearestPointTime (base, span.t0);
            e = nearestPointTime (base, span.t1);
        }

        if (s >= e)
        {
            s = span.t0;
            e = span.t1;
        }

        auto refitted = span;
        refitted.t0 = s;
        refitted.t1 = e;
        refitted.startValue = pitchCurveValueAt (base, s);
        refitted.endValue = pitchCurveValueAt (base, e);
        refitted.renderedPoints = renderLfoToPoints (refitted, baseCurve);

        // Each span is written on its own: the note may have lost spans since the copy was taken.
        const NoteData* live = sequence->findNote (noteId);
        if (live == nullptr || i >= live->lfoSpans.size())
            continue;

        NoteData updated = *live;
        auto& target = updated.lfoSpans[i];
        target.t0 = refitted.t0;
        target.t1 = refitted.t1;
        target.startValue = refitted.startValue;
        target.endValue = refitted.endValue;
        target.renderedPoints = std::move (refitted.renderedPoints);
        sequence->replaceNote (noteId, updated);
    }
}
