// The note store's expression-curve point edits (pressure, slide, pan) and the LFO span edits of the
// pitch and expression curves: add without overlaps, remove, bake and set.
#include "model/NoteSequence.h"

#include <algorithm>

namespace
{
    using Lock = std::lock_guard<std::mutex>;

    /** Neighbouring points stay this far apart (note time) when a point is moved between them. */
    constexpr double neighbourGap = 0.001;
    /** Pitch points this close to a baked span's ends give way to its rendered points. */
    constexpr double bakeMargin = 1.0e-4;

    // Testing the sign first keeps a negative index out of the unsigned comparison. With a count
    // of 3, indices 0 to 2 pass while -1 and 3 fail; a count of 0 rejects every index.
    bool isValidIndex (int index, std::size_t count) noexcept
    {
        return index >= 0 && static_cast<std::size_t> (index) < count;
    }

    /** Clamp to 0..1; a NaN becomes 0, so that no curve stores a value the renderers cannot send. */
    double clampUnit (double v) noexcept { return v > 0.0 ? (v < 1.0 ? v : 1.0) : 0.0; }

    // Returns a reference to the note's own vector, so edits through it change the stored note
    // directly. Pan leaves the switch and reaches the final return, as would a value outside the
    // enum.
    std::vector<PitchPoint>& curveOf (NoteData& note, ExpressionKind kind)
    {
        switch (kind)
        {
            case ExpressionKind::pressure: return note.pressurePoints;
            case ExpressionKind::slide:    return note.slidePoints;
            case ExpressionKind::pan:      break;
        }

        return note.panPoints;
    }

    // Has to pair the kinds with the same fields as curveOf, or an edit would mark a different
    // curve from the one it changed.
    bool& editedFlagOf (NoteData& note, ExpressionKind kind)
    {
        switch (kind)
        {
            case ExpressionKind::pressure: return note.pressureEdited;
            case ExpressionKind::slide:    return note.slideEdited;
            case ExpressionKind::pan:      break;
        }

        return note.panEdited;
    }

    // Sorts by time alone and is not stable, so points with equal times may end up in either
    // order.
    void sortPointsByTime (std::vector<PitchPoint>& points)
    {
        std::sort (points.begin(), points.end(),
                   [] (const PitchPoint& a, const PitchPoint& b) { return a.time < b.time; });
    }

    /** Strict: spans that only touch do not overlap. */
    template <typename A, typename B>
    bool overlaps (const A& a, const B& b) noexcept
    {
        // Spans 0.2 to 0.5 and 0.5 to 0.8 fail the second or first test (0.5 < 0.5) and can
        // coexist; 0.2 to 0.5 and 0.4 to 0.8 pass both and overlap.
        return a.t0 < b.t1 && b.t0 < a.t1;
    }

    // The pointer goes straight into the vector, so it must not be used after a span is added or
    // erased.
    template <typename Span>
    Span* spanAt (std::vector<Span>& spans, int index) noexcept
    {
        return isValidIndex (index, spans.size()) ? &spans[(std::size_t) index] : nullptr;
    }
} // namespace

// ====================================================================================== expression points

void NoteSequence::setExpressionPoints (std::int32_t id, ExpressionKind kind, const std::vector<PitchPoint>& points)
{
    // The guard lives until the method returns, so lookup, edit and publishNotes form one step
    // under the mutex. An unknown id returns early with nothing changed or published.
    Lock lock (mutex);
    auto* note = findNoteLocked (id);
    if (note == nullptr)
        return;

    auto& curve = curveOf (*note, kind);
    // The caller's list is const and need not be ordered; the stored copy is what gets sorted.
    curve = points;
    sortPointsByTime (curve);
    // Set even when the new list is empty, so a cleared curve still counts as edited.
    editedFlagOf (*note, kind) = true;
    publishNotes();
}

void NoteSequence::insertExpressionPoint (std::int32_t id, ExpressionKind kind, double time, double value)
{
    Lock lock (mutex);
    auto* note = findNoteLocked (id);
    if (note == nullptr)
        return;

    auto& curve = curveOf (*note, kind);
    curve.emplace_back (time, clampUnit (value));
    // The new point was appended at the end, so sorting moves it to its place and raises the index
    // of each later point by one.
    sortPointsByTime (curve);
    editedFlagOf (*note, kind) = true;
    publishNotes();
}

void NoteSequence::moveExpressionPoint (std::int32_t id, ExpressionKind kind, int index, double time, double value)
{
    Lock lock (mutex);
    auto* note = findNoteLocked (id);
    if (note == nullptr)
        return;

    auto& curve = curveOf (*note, kind);
    if (! isValidIndex (index, curve.size()))
        return;

    const auto i = static_cast<std::size_t> (index);
    // The neighbours limit the move, with 0 and 1 standing in for a missing one. This keeps the
    // point at its index without a sort: between neighbours at 0.2 and 0.5, a request for 0.6
    // lands on 0.499 and one for 0.1 on 0.201.
    const double lo = i > 0 ? curve[i - 1].time + neighbourGap : 0.0;
    const double hi = i + 1 < curve.size() ? curve[i + 1].time - neighbourGap : 1.0;

    curve[i].time = lo > time ? lo : std::min (hi, time);
    curve[i].value = clampUnit (value);
    editedFlagOf (*note, kind) = true;
    publishNotes();
}

void NoteSequence::removeExpressionPoint (std::int32_t id, ExpressionKind kind, int index)
{
    Lock lock (mutex);
    auto* note = findNoteLocked (id);
    if (note == nullptr)
        return;

    auto& curve = curveOf (*note, kind);
    if (! isValidIndex (index, curve.size()))
        return;

    // From here on, index still means the position before the erase; the span anchors below are
    // compared in that old numbering.
    curve.erase (curve.begin() + index);
    editedFlagOf (*note, kind) = true;

    auto& spans = note->expressionLfoSpans;
    // Spans of the other kinds are anchored in other curves, whose indices have not shifted, so
    // they are skipped.
    const auto type = static_cast<std::int32_t> (kind);

    // Runs from the back so that erasing a span moves only those already visited. The test comes
    // before the decrement, which ends the unsigned loop at 0 and skips it for an empty list.
    for (auto i = spans.size(); i-- > 0;)
    {
        auto& span = spans[i];
        if (span.type != type)
            continue;

        // ai0 and ai1 are indices of curve points. A span that loses either anchor point is
        // dropped whole.
        if (span.ai0 == index || span.ai1 == index)
        {
            spans.erase (spans.begin() + static_cast<std::ptrdiff_t> (i));
            continue;
        }

        // Anchors behind the removed point follow it down by one. Removing point 2 turns anchors 1
        // and 4 into 1 and 3.
        if (span.ai0 > index) --span.ai0;
        if (span.ai1 > index) --span.ai1;
    }

    publishNotes();
}

// The per-curve methods only fix the kind. The shared method takes the mutex, so they must not
// lock it themselves: std::mutex is not recursive.
void NoteSequence::setPressurePoints (std::int32_t id, const std::vector<PitchPoint>& points) { setExpressionPoints (id, ExpressionKind::pressure, points); }
void NoteSequence::setSlidePoints (std::int32_t id, const std::vector<PitchPoint>& points)    { setExpressionPoints (id, ExpressionKind::slide, points); }
void NoteSequence::setPanPoints (std::int32_t id, const std::vector<PitchPoint>& points)      { setExpressionPoints (id, ExpressionKind::pan, points); }

void NoteSequence::insertPressurePoint (std::int32_t id, double time, double value) { insertExpressionPoint (id, ExpressionKind::pressure, time, value); }
void NoteSequence::insertSlidePoint (std::int32_t id, double time, double value)    { insertExpressionPoint (id, ExpressionKind::slide, time, value); }
void NoteSequence::insertPanPoint (std::int32_t id, double time, double value)      { insertExpressionPoint (id, ExpressionKind::pan, time, value); }

void NoteSequence::movePressurePoint (std::int32_t id, int index, double time, double value) { moveExpressionPoint (id, ExpressionKind::pressure, index, time, value); }
void NoteSequence::moveSlidePoint (std::int32_t id, int index, double time, double value)    { moveExpressionPoint (id, ExpressionKind::slide, index, time, value); }
void NoteSequence::movePanPoint (std::int32_t id, int index, double time, double value)      { moveExpressionPoint (id, ExpressionKind::pan, index, time, value); }

void NoteSequence::removePressurePoint (std::int32_t id, int index) { removeExpressionPoint (id, ExpressionKind::pressure, index); }
void NoteSequence::removeSlidePoint (std::int32_t id, int index)    { removeExpressionPoint (id, ExpressionKind::slide, index); }
void NoteSequence::removePanPoint (std::int32_t id, int index)      { removeExpressionPoint (id, ExpressionKind::pan, index); }

// ====================================================================================== pitch LFO spans

void NoteSequence::addNoteLfoSpan (std::int32_t id, const LfoSpan& span)
{
    Lock lock (mutex);
    auto* note = findNoteLocked (id);
    if (note == nullptr)
        return;

    auto& spans = note->lfoSpans;
    // The new span wins: each span it overlaps is removed whole, not trimmed. The new one goes
    // last, so list order is insertion order, not time order, and the indices of surviving spans
    // may drop.
    spans.erase (std::remove_if (spans.begin(), spans.end(), [&span] (const LfoSpan& s) { return overlaps (s, span); }),
                 spans.end());
    spans.push_back (span);
    publishNotes();
}

void NoteSequence::removeNoteLfoSpan (std::int32_t id, int index)
{
    Lock lock (mutex);
    auto* note = findNoteLocked (id);
    if (note == nullptr || ! isValidIndex (index, note->lfoSpans.size()))
        return;

    // Only the span goes; the stored pitch points stay as they were.
    note->lfoSpans.erase (note->lfoSpans.begin() + index);
    publishNotes();
}

void NoteSequence::bakeNoteLfoSpan (std::int32_t id, int index)
{
    Lock lock (mutex);
    auto* note = findNoteLocked (id);
    if (note == nullptr || ! isValidIndex (index, note->lfoSpans.size()))
        return;

    // A reference into the vector, so the span may be erased only after its last use below.
    const auto& span = note->lfoSpans[(std::size_t) index];

    // A span without rendered points leaves the pitch curve alone and is simply removed.
    if (! span.renderedPoints.empty())
    {
        std::vector<PitchPoint> baked;
        baked.reserve (note->pitchPoints.size() + span.renderedPoints.size());

        // The curve is rebuilt in time order: points before the span, its rendered points, then
        // points after it. For a span from 0.25 to 0.5, pitch points at 0.2 and 0.6 stay, while
        // those at 0.25, 0.4 and 0.5 are replaced.
        for (const auto& p : note->pitchPoints)
            if (p.time < span.t0 - bakeMargin)
                baked.push_back (p);

        baked.insert (baked.end(), span.renderedPoints.begin(), span.renderedPoints.end());

        for (const auto& p : note->pitchPoints)
            if (p.time > span.t1 + bakeMargin)
                baked.push_back (p);

        note->pitchPoints = std::move (baked);
        note->sortPitchPoints();
    }

    note->lfoSpans.erase (note->lfoSpans.begin() + index);
    publishNotes();
}

// Every single-field edit of a pitch-curve LFO span: an unknown note or index changes nothing.
template <typename Edit>
void NoteSequence::editNoteLfoSpan (std::int32_t id, int index, Edit&& edit)
{
    // The edit callback runs with the mutex held, so it must not call a method that locks it
    // again.
    Lock lock (mutex);
    auto* note = findNoteLocked (id);
    auto* span = note != nullptr ? spanAt (note->lfoSpans, index) : nullptr;
    if (span == nullptr)
        return;

    edit (*span);
    publishNotes();
}

void NoteSequence::setNoteLfoRenderedPoints (std::int32_t id, int index, const std::vector<PitchPoint>& points)
{
    // Replaces the points that bakeNoteLfoSpan copies into the pitch curve. Capturing by reference
    // is fine because the callback runs before this call returns.
    editNoteLfoSpan (id, index, [&] (LfoSpan& span) { span.renderedPoints = points; });
}

void NoteSequence::setNoteLfoShapePoints (std::int32_t id, int index, const std::vector<PitchPoint>& points)
{
    // The callback stores the shape alone; it does not compute renderedPoints. The depth, speed
    // and cycle setters below work the same way.
    editNoteLfoSpan (id, index, [&] (LfoSpan& span) { span.shape = points; });
}

void NoteSequence::setNoteLfoDepthPoints (std::int32_t id, int index, const std::vector<PitchPoint>& points)
{
    editNoteLfoSpan (id, index, [&] (LfoSpan& span) { span.depthEnv = points; });
}

void NoteSequence::setNoteLfoSpeedPoints (std::int32_t id, int index, const std::vector<PitchPoint>& points)
{
    editNoteLfoSpan (id, index, [&] (LfoSpan& span) { span.speedEnv = points; });
}

void NoteSequence::setNoteLfoCycles (std::int32_t id, int index, double cycles)
{
    editNoteLfoSpan (id, index, [&] (LfoSpan& span) { span.cycles = cycles; });
}

void NoteSequence::setNoteLfoDepth (std::int32_t id, int index, double depth)
{
    editNoteLfoSpan (id, index, [&] (LfoSpan& span) { span.depth = depth; });
}

// ====================================================================================== expression LFO spans

void NoteSequence::addExpressionLfoSpan (std::int32_t id, const ExpressionLfoSpan& span)
{
    Lock lock (mutex);
    auto* note = findNoteLocked (id);
    if (note == nullptr)
        return;

    auto& spans = note->expressionLfoSpans;
    // Only spans of the same kind compete, so a pressure span and a pan span may cover the same
    // stretch of the note.
    spans.erase (std::remove_if (spans.begin(), spans.end(),
                                 [&span] (const ExpressionLfoSpan& s) { return s.type == span.type && overlaps (s, span); }),
                 spans.end());
    spans.push_back (span);
    publishNotes();
}

void NoteSequence::removeExpressionLfoSpan (std::int32_t id, int index)
{
    Lock lock (mutex);
    auto* note = findNoteLocked (id);
    if (note == nullptr || ! isValidIndex (index, note->expressionLfoSpans.size()))
        return;

    // Later spans move down one index, so an index held by a caller may then name a different
    // span.
    note->expressionLfoSpans.erase (note->expressionLfoSpans.begin() + index);
    publishNotes();
}
