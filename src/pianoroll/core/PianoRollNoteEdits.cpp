// Note edits of the roll that the store offers no single operation for: point insertion with its
// anchors, and the LFO spans re-fitted onto an edited curve.
#include "pianoroll/core/PianoRollEditor.h"

#include "model/CurveEvaluation.h"
#include "model/NoteSequence.h"
#include "modulation/LfoRendering.h"
#include "modulation/LfoValueFrame.h"

#include <algorithm>
#include <cmath>
#include "pianoroll/core/RollNoteEditSteps.h"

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

/** Where a span's ends lie on an edited curve: on its anchor points while both are valid, else on
    the points nearest its stored ends; a span that would come out empty or reversed keeps its ends. */
std::pair<double, double> fitSpanEnds (const std::vector<PitchPoint>& points, int ai0, int ai1, double t0, double t1) noexcept
{
    double s = t0, e = t1;
    if (isPointIndex (ai0, points) && isPointIndex (ai1, points))
    {
        s = points[(size_t) ai0].time;
        e = points[(size_t) ai1].time;
    }
    else
    {
        s = nearestPointTime (points, t0);
        e = nearestPointTime (points, t1);
    }

    if (s >= e)
        return { t0, t1 };
    return { s, e };
}

const std::vector<PitchPoint>& expressionCurveFor (const NoteData& note, int type)
{
    switch (static_cast<ExpressionKind> (type))
    {
        case ExpressionKind::slide: return note.slidePoints;
        case ExpressionKind::pan: return note.panPoints;
        case ExpressionKind::pressure:
        default: return note.pressurePoints;
    }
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

void RollNoteEditSteps::refitNoteLfos (int noteId)
{
    roll.syncNotesFromModel();
    const auto found = std::find_if (roll.localNotes.begin(), roll.localNotes.end(),
                                     [noteId] (const NoteData& n) { return n.id == noteId && ! n.lfoSpans.empty(); });
    if (found == roll.localNotes.end())
        return;

    const auto base = found->pitchPoints;
    const auto spans = found->lfoSpans;
    const LfoBaseCurve baseCurve = pitchBaseCurve (base);

    for (size_t i = 0; i < spans.size(); ++i)
    {
        const auto& span = spans[i];
        const auto [s, e] = fitSpanEnds (base, span.ai0, span.ai1, span.t0, span.t1);

        auto refitted = span;
        refitted.t0 = s;
        refitted.t1 = e;
        refitted.startValue = pitchCurveValueAt (base, s);
        refitted.endValue = pitchCurveValueAt (base, e);
        refitted.renderedPoints = renderLfoToPoints (refitted, baseCurve);

        // Each span is written on its own: the note may have lost spans since the copy was taken.
        const NoteData* live = roll.sequence->findNote (noteId);
        if (live == nullptr || i >= live->lfoSpans.size())
            continue;

        NoteData updated = *live;
        auto& target = updated.lfoSpans[i];
        target.t0 = refitted.t0;
        target.t1 = refitted.t1;
        target.startValue = refitted.startValue;
        target.endValue = refitted.endValue;
        target.renderedPoints = std::move (refitted.renderedPoints);
        roll.sequence->replaceNote (noteId, updated);
    }
}

void RollNoteEditSteps::renderExpressionLfos (int noteId)
{
    roll.syncNotesFromModel();
    const auto found = std::find_if (roll.localNotes.begin(), roll.localNotes.end(),
                                     [noteId] (const NoteData& n) { return n.id == noteId && ! n.expressionLfoSpans.empty(); });
    if (found == roll.localNotes.end())
        return;

    const NoteData note = *found;
    for (size_t i = 0; i < note.expressionLfoSpans.size(); ++i)
    {
        const auto& span = note.expressionLfoSpans[i];
        const auto& curve = expressionCurveFor (note, span.type);
        if (curve.empty())
            continue;

        const auto [c, d] = fitSpanEnds (curve, span.ai0, span.ai1, span.t0, span.t1);
        const double vc = expressionCurveValueAt (curve, c), vd = expressionCurveValueAt (curve, d);

        // Rendered in the pitch frame, so depth and handles mean what they mean on a pitch curve.
        auto source = span;
        source.startValue = vc;
        source.endValue = vd;
        auto points = renderInFrame (source, c, d, expressionBaseCurve (curve));

        // Each span is written on its own: the note may have lost spans since the copy was taken.
        const NoteData* live = roll.sequence->findNote (noteId);
        if (live == nullptr || i >= live->expressionLfoSpans.size())
            continue;

        NoteData updated = *live;
        auto& target = updated.expressionLfoSpans[i];
        target.t0 = c;
        target.t1 = d;
        target.startValue = vc;
        target.endValue = vd;
        target.renderedPoints = std::move (points);
        roll.sequence->replaceNote (noteId, updated);
    }
}
