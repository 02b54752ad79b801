// The note store's whole-note edits: content replacement, re-timing with curves kept in time, stack
// groups, the velocity and design setters, the roll's small note edits, splitting, and batches.
#include "model/NoteSequence.h"
#include "model/CurveEvaluation.h"
#include "model/NoteTimeMap.h"

#include <algorithm>
#include <cmath>

namespace
{
    using Lock = std::lock_guard<std::mutex>;

    /** Lengths whose difference is below this count as unchanged: only the start moves. */
    constexpr double sameLengthTolerance = 1.0e-9;
    /** Below this a length cannot carry a time mapping (division by it). */
    constexpr double minMappableLength = 1.0e-4;
    /** A cut this close (in beats) to either end of a note is refused. */
    constexpr double minSplitMargin = 0.01;
    /** Curve points this close (in note time) to a cut belong to neither part. */
    constexpr double splitPointMargin = 0.001;
    /** Neighbours closer than this hold the left value instead of interpolating. */
    constexpr double minSegmentWidth = 1.0e-4;
    /** A curve starting later than this has no start point (ensurePitchStartPoint). */
    constexpr double startPointThreshold = 0.01;

    /** x when it is above lo, else lo: a NaN falls back to lo instead of spreading into the note. */
    double atLeast (double x, double lo) noexcept { return x > lo ? x : lo; }

    /** Linear value of a curve at g, handles ignored; `rampFromZero` reads a segment from (0, 0) to
        the first point (the pitch curve's start), otherwise the first value is held. */
    double linearValueAtCut (const std::vector<PitchPoint>& points, double g, bool rampFromZero) noexcept
    {
        if (points.empty())
            return 0.0;

        const auto& first = points.front();

        // At or before the first point the curve either holds or ramps. With a first point at
        // (0.4, 2) and g = 0.1 the ramp gives 2 * 0.25 = 0.5, while holding gives 2. A first point
        // almost at 0 is always held, which avoids dividing by a tiny time.
        if (g <= first.time)
        {
            if (! rampFromZero || first.time < minSegmentWidth)
                return first.value;

            return first.value * (g / first.time);
        }

        if (g >= points.back().time)
            return points.back().value;

        for (std::size_t i = 0; i + 1 < points.size(); ++i)
        {
            const auto& l = points[i];
            const auto& r = points[i + 1];

            if (l.time <= g && g <= r.time)
            {
                const double dt = r.time - l.time;
                // Between (0.2, 1) and (0.6, 3), g = 0.3 gives 1 + 2 * 0.1 / 0.4 = 1.5. Two points
                // at practically the same time would divide by nearly zero, so the left value is
                // taken.
                return dt < minSegmentWidth ? l.value : l.value + (r.value - l.value) * (g - l.time) / dt;
            }
        }

        // Sorted points do not get this far; the return covers curves where no segment encloses g.
        return points.back().value;
    }

    /** The expression curve's halves at cut g: points away from the cut re-timed into each part with
        their handles as they are, and the value at the cut closing both. */
    void splitCurveAt (const std::vector<PitchPoint>& curve, double g,
                       std::vector<PitchPoint>& left, std::vector<PitchPoint>& right)
    {
        left.clear();
        right.clear();

        // An empty curve stays empty in both parts instead of gaining a point at the cut.
        if (curve.empty())
            return;

        const double b = linearValueAtCut (curve, g, false);

        for (const auto& p : curve)
        {
            // With g = 0.25 a point at 0.1 becomes 0.4 on the left and one at 0.7 becomes 0.45 /
            // 0.75 = 0.6 on the right. Both divisions need g strictly between 0 and 1, which
            // splitNoteAt ensures before calling.
            if (p.time < g - splitPointMargin)
            {
                left.push_back (p);
                left.back().time = p.time / g;
            }
            else if (p.time > g + splitPointMargin)
            {
                right.push_back (p);
                right.back().time = (p.time - g) / (1.0 - g);
            }
        }

        // The cut value ends the left part and starts the right one, so the two curves meet at the
        // same value. Adding it last on the left and first on the right keeps the time order of
        // the source.
        left.emplace_back (1.0, b);
        right.insert (right.begin(), PitchPoint (0.0, b));
    }

} // namespace

// ====================================================================================== content

void NoteSequence::replaceNote (std::int32_t id, const NoteData& content)
{
    Lock lock (mutex);
    auto* note = findNoteLocked (id);
    if (note == nullptr)
        return;

    *note = content;
    // The assignment above also copied the id held by content; restoring it keeps the note
    // reachable under the id the caller used.
    note->id = id;
    publishNotes();
}

// Removes one set of notes and adds another in a single step. The new ids are returned as a set
// and also written back into `added`, so the caller can match each of its notes to the id it
// received.
std::set<std::int32_t> NoteSequence::replaceNotes (const std::set<std::int32_t>& removeIds, std::vector<NoteData>& added)
{
    Lock lock (mutex);
    std::set<std::int32_t> newIds;

    for (const auto removedId : removeIds)
        notes.remove (removedId);

    for (auto& a : added)
    {
        a.id = nextNoteId++;
        // Done before the append, so the stored note and the caller's copy carry the same curves.
        giveDefaultExpressionCurves (a);
        notes.append (a);
        newIds.insert (a.id);
    }

    // One publish after both loops, so that no snapshot from here shows the old notes gone and the
    // new ones not yet there.
    publishNotes();
    return newIds;
}

// ====================================================================================== timing

void NoteSequence::setNoteTiming (std::int32_t id, double startBeat, double lengthBeats)
{
    // Sets start and length together while keeping curve points at their absolute beats. Curve
    // times are fractions of the note, so a changed length means that every time has to be
    // recalculated; setNoteLengthOnly leaves them alone and so stretches the curves instead.
    Lock lock (mutex);
    auto* note = findNoteLocked (id);
    if (note == nullptr)
        return;

    // The old start and length are needed for the mapping, so the note's own fields are written
    // only at the end.
    const double s = note->startBeat;
    const double l = note->lengthBeats;
    const double newLength = atLeast (lengthBeats, NoteData::minLengthBeats);
    const double newStart = atLeast (startBeat, 0.0);

    // With an unchanged length the whole note is simply shifted: the fractions stay valid and the
    // curves travel with it.
    if (std::abs (newLength - l) >= sameLengthTolerance)
    {
        if (l > minMappableLength && newLength > minMappableLength)
        {
            // Each normalised time goes back to its old beat and onto the new note.
            const NoteTimeMap map { (newStart - s) / l, l / newLength };

            // Example: a note at beat 4 of length 2 becomes one at beat 5 of length 1. The offset
            // is 0.5 and the scale 2, so a point at 0.75, which is beat 5.5, belongs at (0.75 -
            // 0.5) * 2 = 0.5 of the new note, again beat 5.5.
            map.apply (note->pitchPoints);
            map.apply (note->pressurePoints);
            map.apply (note->slidePoints);
            map.apply (note->panPoints);

            for (auto& span : note->lfoSpans)
                map.applyToSpan (span);

            for (auto& span : note->expressionLfoSpans)
                map.applyToSpan (span);

            note->remapRelativeRange (map.offset, map.scale);
        }

        // Runs for every length change, even when the lengths were too short for the mapping
        // above.
        note->refitLfoSpans();
    }

    note->startBeat = newStart;
    note->lengthBeats = newLength;
    publishNotes();
}

// Curve times are left as they are, so the shape stretches with the note: a point at 0.5 lies 1
// beat in for length 2 and 2 beats in for length 4.
void NoteSequence::setNoteLengthOnly (std::int32_t id, double lengthBeats)
{
    Lock lock (mutex);
    auto* note = findNoteLocked (id);
    if (note == nullptr)
        return;

    note->lengthBeats = atLeast (lengthBeats, NoteData::minLengthBeats);
    publishNotes();
}

// Changes the length from a fixed start and keeps the pitch curve and any edited expression curves
// at their beats. Unlike setNoteTiming, it resets expression curves whose edited flag is off to a
// flat line.
void NoteSequence::setNoteLength (std::int32_t id, double lengthBeats)
{
    Lock lock (mutex);
    auto* note = findNoteLocked (id);
    if (note == nullptr)
        return;

    const double x = atLeast (lengthBeats, NoteData::minLengthBeats);
    const double a = note->lengthBeats;

    if (a > minMappableLength)
    {
        // The start does not move, so the offset is 0. Going from length 2 to 4 gives scale 0.5: a
        // point at 0.5 moves to 0.25, which is 1 beat in both before and after.
        const NoteTimeMap map { 0.0, a / x };

        note->remapRelativeRange (map.offset, map.scale);
        map.apply (note->pitchPoints);

        // A curve the user never shaped is not carried along: it stays the flat default.
        const auto rescaleOrReset = [&map] (std::vector<PitchPoint>& curve, bool edited, double flatValue)
        {
            if (edited)
            {
                map.apply (curve);
                return;
            }

            curve.clear();
            curve.emplace_back (0.0, flatValue);
            curve.emplace_back (1.0, flatValue);
        };

        rescaleOrReset (note->pressurePoints, note->pressureEdited, NoteData::defaultPressure);
        rescaleOrReset (note->slidePoints, note->slideEdited, NoteData::defaultSlide);
        rescaleOrReset (note->panPoints, note->panEdited, NoteData::defaultPan);

        for (auto& span : note->lfoSpans)
            map.applyToSpan (span);

        for (auto& span : note->expressionLfoSpans)
            map.applyToSpan (span);
    }

    note->refitLfoSpans();
    note->lengthBeats = x;
    publishNotes();
}

// Curve and span times are relative to the note, so a move needs no remapping. Pitch is limited to
// the valid note range and the start to beat 0 or later.
void NoteSequence::moveNote (std::int32_t id, std::int32_t noteNumber, double startBeat)
{
    Lock lock (mutex);
    auto* note = findNoteLocked (id);
    if (note == nullptr)
        return;

    note->noteNumber = std::clamp (noteNumber, minNoteNumber, maxNoteNumber);
    note->startBeat = atLeast (startBeat, 0.0);
    publishNotes();
}

// ====================================================================================== stack groups

void NoteSequence::propagateToStackGroup (std::int32_t id)
{
    Lock lock (mutex);
    const auto* source = notes.find (id);
    // A stackGroup of 0 or less means the note belongs to no group, so there is nobody to copy to.
    if (source == nullptr || source->stackGroup <= 0)
        return;

    // A copy: assigning into other notes must not read from a note being written.
    const NoteData pattern = *source;
    // Ids are collected first so that no note is edited while the loop is still walking the
    // container.
    std::vector<std::int32_t> members;

    for (const auto& n : notes)
        if (n.stackGroup == pattern.stackGroup && n.id != pattern.id)
            members.push_back (n.id);

    for (const auto memberId : members)
    {
        // The result is not checked for null because the id was read from notes a moment ago under
        // the same lock.
        auto& n = *notes.edit (memberId);
        // Members keep only their own id, pitch and start; everything else, length and curves
        // included, is overwritten by the source.
        const auto keepNumber = n.noteNumber;
        const auto keepStart = n.startBeat;
        n = pattern;
        n.id = memberId;
        n.noteNumber = keepNumber;
        n.startBeat = keepStart;
    }

    if (! members.empty())
        publishNotes();
}

// ====================================================================================== batches

void NoteSequence::beginBatch()
{
    // Batches nest through this counter, so a helper may open its own batch inside a caller's.
    Lock lock (mutex);
    ++batchDepth;
}

void NoteSequence::endBatch()
{
    Lock lock (mutex);
    // An endBatch without a matching beginBatch is ignored; a negative depth would upset the count
    // for the next batch.
    if (batchDepth <= 0)
        return;

    // Only the outermost end publishes, and only if something was held back: at depth 2 the first
    // call merely goes to 1, the second reaches 0 and sends one publish for all edits.
    if (--batchDepth == 0 && publishPending)
    {
        publishPending = false;
        publishNotes();
    }
}

// ====================================================================================== setters

void NoteSequence::setReleaseVelocity (std::int32_t id, std::int32_t releaseVelocity)
{
    Lock lock (mutex);
    auto* note = findNoteLocked (id);
    if (note == nullptr)
        return;

    note->releaseVelocity = std::clamp (releaseVelocity, minReleaseVelocity, maxReleaseVelocity);
    publishNotes();
}

void NoteSequence::setNoteColours (std::int32_t id, std::uint32_t colourA, std::uint32_t colourB)
{
    Lock lock (mutex);
    auto* note = findNoteLocked (id);
    if (note == nullptr)
        return;

    // Choosing colours also takes the note off the default design. The flag, not a special colour
    // value, says that colours are set, so every 32-bit value remains usable.
    note->hasCustomColours = true;
    note->colourA = colourA;
    note->colourB = colourB;
    note->usesDefaultDesign = false;
    publishNotes();
}

void NoteSequence::clearNoteColours (std::int32_t id)
{
    Lock lock (mutex);
    auto* note = findNoteLocked (id);
    if (note == nullptr)
        return;

    // Only the flag is cleared; colourA and colourB keep their old values. The note does not
    // return to the default design here, which takes setNoteUsesDefaultDesign.
    note->hasCustomColours = false;
    note->usesDefaultDesign = false;
    publishNotes();
}

void NoteSequence::setNoteUsesDefaultDesign (std::int32_t id, bool usesDefault)
{
    Lock lock (mutex);
    auto* note = findNoteLocked (id);
    if (note == nullptr)
        return;

    note->usesDefaultDesign = usesDefault;
    publishNotes();
}

void NoteSequence::setNoteExpressionColouring (std::int32_t id, std::int32_t mode, std::int32_t gradient)
{
    Lock lock (mutex);
    auto* note = findNoteLocked (id);
    if (note == nullptr)
        return;

    note->expressionColourMode = mode;
    note->expressionGradient = gradient;
    publishNotes();
}

void NoteSequence::setGradientStops (std::int32_t id, const std::vector<GradientStop>& stops)
{
    Lock lock (mutex);
    auto* note = findNoteLocked (id);
    if (note == nullptr)
        return;

    // Giving a note its own stops replaces any gradient number set through
    // setNoteExpressionColouring with -1.
    note->gradientStops = stops;
    note->expressionGradient = -1;
    publishNotes();
}

void NoteSequence::setNoteExpressionCCLane (std::int32_t id, std::int32_t laneId)
{
    Lock lock (mutex);
    auto* note = findNoteLocked (id);
    if (note == nullptr)
        return;

    // The lane id is stored without checking that such a lane exists, so whoever reads it has to
    // cope with an unknown id.
    note->exprCCLane = laneId;
    publishNotes();
}

void NoteSequence::setNoteLineWidth (std::int32_t id, float width)
{
    Lock lock (mutex);
    auto* note = findNoteLocked (id);
    if (note == nullptr)
        return;

    note->lineWidth = width;
    publishNotes();
}

void NoteSequence::setNotePointColour (std::int32_t id, std::uint32_t colour)
{
    Lock lock (mutex);
    auto* note = findNoteLocked (id);
    if (note == nullptr)
        return;

    note->hasPointColour = true;
    note->pointColour = colour;
    publishNotes();
}

void NoteSequence::clearNotePointColour (std::int32_t id)
{
    Lock lock (mutex);
    auto* note = findNoteLocked (id);
    if (note == nullptr)
        return;

    // The stored colour stays in place; readers have to look at the flag first.
    note->hasPointColour = false;
    publishNotes();
}

void NoteSequence::setNoteGhosted (std::int32_t id, bool ghosted)
{
    Lock lock (mutex);
    auto* note = findNoteLocked (id);
    if (note == nullptr)
        return;

    note->ghosted = ghosted;
    publishNotes();
}

void NoteSequence::setNoteMicroPitch (std::int32_t id, double semitones)
{
    Lock lock (mutex);
    auto* note = findNoteLocked (id);
    if (note == nullptr)
        return;

    // A NaN offset would make the note's pitch unplayable; it counts as no offset.
    note->microPitch = std::isnan (semitones) ? 0.0 : std::clamp (semitones, -maxMicroPitch, maxMicroPitch);
    publishNotes();
}

// ====================================================================================== removal

void NoteSequence::removeNote (std::int32_t id)
{
    Lock lock (mutex);
    notes.remove (id);
    publishNotes();
}

// ====================================================================================== pitch base

bool NoteSequence::rebaseNoteToCurveStart (std::int32_t id)
{
    // Moves whole semitones from the start of the pitch curve into the note number without
    // changing the resulting pitch. Note 60 with a curve starting at 2.3 becomes note 62 with a
    // curve starting at 0.3. Returns false, with the note untouched, when there is nothing to move
    // or the result would leave the note range.
    Lock lock (mutex);
    auto* note = findNoteLocked (id);
    if (note == nullptr || note->pitchPoints.empty())
        return false;

    // std::round takes halves away from zero, so a start of 0.5 counts as one semitone and 0.4 as
    // none.
    const double start = std::round (pitchCurveValueAt (note->pitchPoints, 0.0));

    // Also refuses a non-finite start: it has no semitone to fold into the note number.
    if (! (std::abs (start) >= 1.0 && std::abs (start) <= static_cast<double> (maxNoteNumber)))
        return false;

    // The range check above makes this conversion well defined.
    const auto a = static_cast<std::int32_t> (start);
    const auto target = note->noteNumber + a;

    // Refused rather than clamped: a clamped note number would no longer cancel out what is
    // subtracted from the curve. The test comes before the first write.
    if (target < minNoteNumber || target > maxNoteNumber)
        return false;

    note->noteNumber = target;

    for (auto& p : note->pitchPoints)
        p.value -= a;

    // The spans hold pitch values of their own, which must drop by the same amount or the rendered
    // LFO would sit a semitones away from the curve.
    for (auto& span : note->lfoSpans)
    {
        for (auto& p : span.renderedPoints)
            p.value -= a;

        span.startValue -= a;
        span.endValue -= a;
    }

    publishNotes();
    return true;
}

void NoteSequence::ensurePitchStartPoint (std::int32_t id)
{
    Lock lock (mutex);
    auto* note = findNoteLocked (id);
    if (note == nullptr)
        return;

    auto& points = note->pitchPoints;

    // A first point at or before 0.01 already counts as a start point, so calling this again adds
    // no second one.
    if (points.empty() || points.front().time > startPointThreshold)
    {
        points.insert (points.begin(), PitchPoint (0.0, 0.0));

        // The new point takes index 0, so every anchor into the pitch curve grows by one; -1 means
        // no point and must stay negative.
        const auto shift = [] (std::int32_t& anchor) { if (anchor >= 0) ++anchor; };

        for (auto& span : note->lfoSpans)
        {
            shift (span.ai0);
            shift (span.ai1);
        }

        if (note->hasChop)
        {
            shift (note->chop.ra0);
            shift (note->chop.ra1);
        }
    }

    publishNotes();
}

// ====================================================================================== splitting

std::pair<std::int32_t, std::int32_t> NoteSequence::splitNoteAt (std::int32_t id, double beat)
{
    // Replaces a note by two that meet at `beat`, each with its share of the curves, chop and
    // spans re-timed to its own 0..1. The order matters: pitch points are placed first, because
    // that fills the index tables which chop and spans then use to translate their anchors. A
    // missing note or a cut too near an end returns { -1, -1 } and changes nothing.
    Lock lock (mutex);
    const auto* found = notes.find (id);
    if (found == nullptr)
        return { -1, -1 };

    // A copy, since the original is removed at the end and both parts are built from its values.
    const NoteData source = *found;
    const double s = source.startBeat;
    const double l = source.lengthBeats;

    // Written so that a NaN beat is refused too.
    if (! (beat > s + minSplitMargin && beat < s + l - minSplitMargin))
        return { -1, -1 };

    // The cut as a fraction of the note: start 4, length 2 and beat 4.5 give g = 0.25. The margin
    // test above keeps g strictly between 0 and 1, so dividing by g and by 1 - g is defined.
    const double g = (beat - s) / l;
    // The pitch curve is read as rising from 0 to its first point, unlike the expression curves,
    // which hold their first value.
    const double o = linearValueAtCut (source.pitchPoints, g, true);

    NoteData left, right;
    // Both parts get new ids and the old one is retired, so callers must carry on with the
    // returned pair.
    left.id = nextNoteId++;
    right.id = nextNoteId++;

    for (auto* part : { &left, &right })
    {
        part->noteNumber = source.noteNumber;
        part->microPitch = source.microPitch;
        part->velocity = source.velocity;
        part->releaseVelocity = source.releaseVelocity;
        part->pressureEdited = source.pressureEdited;
        part->slideEdited = source.slideEdited;
        part->panEdited = source.panEdited;
        part->copyDesignFrom (source);
    }

    left.startBeat = s;
    left.lengthBeats = beat - s;
    right.startBeat = beat;
    right.lengthBeats = s + l - beat;

    // Where each source pitch point ends up in each part (-1: not in that part), so that the
    // anchors copied into a part keep naming the same points instead of whatever now sits at
    // their old index.
    std::vector<std::int32_t> leftIndexOf (source.pitchPoints.size(), -1);
    std::vector<std::int32_t> rightIndexOf (source.pitchPoints.size(), -1);

    if (! source.pitchPoints.empty())
    {
        // Pairs each point with its source index, so that the index survives dropping, re-timing
        // and sorting.
        struct Tagged { PitchPoint point; std::int32_t sourceIndex; };
        std::vector<Tagged> lp, rp;

        for (std::size_t i = 0; i < source.pitchPoints.size(); ++i)
        {
            auto p = source.pitchPoints[i];
            const auto index = static_cast<std::int32_t> (i);

            if (p.time < g - splitPointMargin)
            {
                NoteTimeMap { 0.0, 1.0 / g }.apply (p);
                if (p.time < 1.0 - splitPointMargin)
                    lp.push_back ({ p, index });
            }
            else if (p.time > g + splitPointMargin)
            {
                NoteTimeMap { g, 1.0 / (1.0 - g) }.apply (p);
                if (p.time > splitPointMargin)
                    rp.push_back ({ p, index });
            }
        }

        // The points made at the cut have no counterpart in the source; -1 keeps them out of the
        // index tables.
        lp.push_back ({ PitchPoint (1.0, o), -1 });
        rp.insert (rp.begin(), { PitchPoint (0.0, o), -1 });

        const auto byTime = [] (const Tagged& x, const Tagged& y) { return x.point.time < y.point.time; };
        const auto store = [&byTime] (std::vector<Tagged>& tagged, std::vector<PitchPoint>& points,
                                      std::vector<std::int32_t>& indexOf)
        {
            // A stable sort leaves points with equal times in the order they were collected, so a
            // step in the curve keeps its direction.
            std::stable_sort (tagged.begin(), tagged.end(), byTime);

            for (std::size_t k = 0; k < tagged.size(); ++k)
            {
                // Only the final position k is a usable anchor, so the table is filled after
                // sorting. Source points that were dropped near the cut or went to the other part
                // keep -1.
                points.push_back (tagged[k].point);
                if (tagged[k].sourceIndex >= 0)
                    indexOf[(std::size_t) tagged[k].sourceIndex] = static_cast<std::int32_t> (k);
            }
        };

        store (lp, left.pitchPoints, leftIndexOf);
        store (rp, right.pitchPoints, rightIndexOf);
    }

    splitCurveAt (source.pressurePoints, g, left.pressurePoints, right.pressurePoints);
    splitCurveAt (source.slidePoints, g, left.slidePoints, right.slidePoints);
    splitCurveAt (source.panPoints, g, left.panPoints, right.panPoints);

    // Translates a source anchor into a part's own index. A negative or out-of-range anchor, or a
    // point that is not in this part, yields -1.
    const auto anchorIn = [] (const std::vector<std::int32_t>& indexOf, std::int32_t anchor)
    {
        return anchor >= 0 && static_cast<std::size_t> (anchor) < indexOf.size() ? indexOf[(std::size_t) anchor] : -1;
    };

    // A chop range goes to the side that contains it. One that straddles the cut stays with the
    // left part, clipped at its end: with g = 0.5 a range of 0.2..0.8 becomes 0.4..1.0 there, and
    // the right part gets none.
    if (source.hasChop)
    {
        const double rs = source.chop.rangeStart;
        const double re = source.chop.rangeEnd;

        if (re <= g + splitPointMargin)
        {
            left.hasChop = true;
            left.chop = source.chop;
            left.chop.rangeStart = rs / g;
            left.chop.rangeEnd = re / g;
        }
        else if (rs >= g - splitPointMargin)
        {
            right.hasChop = true;
            right.chop = source.chop;
            // With g = 0.5 a range of 0.6..0.9 becomes 0.2..0.8 of the right part.
            right.chop.rangeStart = (rs - g) / (1.0 - g);
            right.chop.rangeEnd = (re - g) / (1.0 - g);
        }
        else
        {
            left.hasChop = true;
            left.chop = source.chop;
            left.chop.rangeStart = rs / g;
            left.chop.rangeEnd = 1.0;
        }
    }

    for (auto* part : { &left, &right })
    {
        // The copied chop still holds source indices at this point, so each part needs the table
        // that was filled for it.
        const auto& indexOf = part == &left ? leftIndexOf : rightIndexOf;
        if (part->hasChop)
        {
            part->chop.ra0 = anchorIn (indexOf, part->chop.ra0);
            part->chop.ra1 = anchorIn (indexOf, part->chop.ra1);
        }
    }

    // Spans that straddle the cut belong to neither part; the others keep their rendered points
    // for the caller's re-fit, and their anchors follow their points into the part.
    for (const auto& span : source.lfoSpans)
    {
        // With g = 0.5 a span over 0.1..0.4 becomes 0.2..0.8 of the left part. The margin lets a
        // span that ends on the cut count as left despite rounding.
        if (span.t1 <= g + splitPointMargin)
        {
            left.lfoSpans.push_back (span);
            left.lfoSpans.back().t0 = span.t0 / g;
            left.lfoSpans.back().t1 = span.t1 / g;
            left.lfoSpans.back().ai0 = anchorIn (leftIndexOf, span.ai0);
            left.lfoSpans.back().ai1 = anchorIn (leftIndexOf, span.ai1);
        }
        else if (span.t0 >= g - splitPointMargin)
        {
            right.lfoSpans.push_back (span);
            right.lfoSpans.back().t0 = (span.t0 - g) / (1.0 - g);
            right.lfoSpans.back().t1 = (span.t1 - g) / (1.0 - g);
            right.lfoSpans.back().ai0 = anchorIn (rightIndexOf, span.ai0);
            right.lfoSpans.back().ai1 = anchorIn (rightIndexOf, span.ai1);
        }
    }

    // The original goes only once both parts are complete; every refusal has returned before this
    // line.
    notes.remove (id);
    // The ids are saved before the parts are moved into the store.
    const std::pair<std::int32_t, std::int32_t> ids { left.id, right.id };
    notes.append (std::move (left));
    notes.append (std::move (right));
    // A single publish, so that the removal and both new parts arrive in the same snapshot.
    publishNotes();
    return ids;
}
