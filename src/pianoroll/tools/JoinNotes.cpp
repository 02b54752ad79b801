// The join of several notes into one: events in time, the pitch curve with its seams, the carried
// expression curves and LFO spans, and the fields of the reference note.
#include "pianoroll/tools/JoinNotes.h"

#include "pianoroll/tools/HashUnit.h"

#include <algorithm>
#include <cmath>

namespace
{
// Used in two units: beats when events are ordered, a share of the joined length when close points
// are thinned out. In an 8 beat join the latter is 0.008 beats.
constexpr double kSameBeat = 0.001;
constexpr double kSamePitch = 0.01;
constexpr double kNearSeam = 0.05;
// Generated seam points are kept inside this range, so they never land exactly on the start or the
// end of the joined note. Carried curves use it to decide whether an end still needs a point.
constexpr double kInnerLow = 0.001, kInnerHigh = 0.999;

// The numbers are the sort order of events on the same beat. A start comes before an end, so where
// one note follows another directly the new note is already active when the old one ends and no
// glide back is made. A curve point comes last, so its note is active by then.
enum JoinEventKind { NoteStart = 0, NoteEnd = 1, CurvePoint = 2 };

struct JoinEvent
{
    // noteIndex refers to the notes after sorting by start; pointIndex is -1 except for a
    // CurvePoint.
    double beat;
    int kind, noteIndex, pointIndex;
};

// The flag decides which of two nearly coinciding points survives: one copied from a note wins
// over one generated for a seam.
struct JoinPoint
{
    PitchPoint point;
    bool fromNote = false;
};

double in0 (double t) { return std::clamp (t, 0.0, 1.0); }
double inner (double t) { return std::clamp (t, kInnerLow, kInnerHigh); }

// Merges one expression curve of all notes, chosen by the member pointers, taking only notes whose
// edited flag is set. The caller must pass a span above zero. anyEdited can be true with an empty
// result, when the edited notes hold no points.
std::vector<PitchPoint> carriedCurve (const std::vector<NoteData>& notes, double minStart, double span,
                                      std::vector<PitchPoint> NoteData::*curve, bool NoteData::*edited, bool& anyEdited)
{
    std::vector<PitchPoint> gathered;
    anyEdited = false;
    for (const auto& n : notes)
    {
        if (! (n.*edited))
            continue;
        anyEdited = true;
        for (auto p : n.*curve)
        {
            // From a share of the note to a share of the join: with a span of 4 beats from beat 0,
            // time 0.5 in a note at beat 2 of length 2 becomes (2 + 1) / 4 = 0.75, and its handle
            // widths are halved.
            p.time = in0 ((n.startBeat + n.lengthBeats * p.time - minStart) / span);
            p.handleInX *= n.lengthBeats / span;
            p.handleOutX *= n.lengthBeats / span;
            gathered.push_back (p);
        }
    }

    if (gathered.empty())
        return gathered;

    std::stable_sort (gathered.begin(), gathered.end(), [] (const PitchPoint& a, const PitchPoint& b) { return a.time < b.time; });
    // The first and last values are held out to the ends, so the curve covers the whole joined
    // note even if the edited notes cover only part of it.
    if (gathered.front().time > kInnerLow)
        gathered.insert (gathered.begin(), PitchPoint (0.0, gathered.front().value));
    if (gathered.back().time < kInnerHigh)
        gathered.push_back (PitchPoint (1.0, gathered.back().value));
    return gathered;
}

// The reference note gives the strike and the looks, the last one the release. A NoteData field
// that is neither listed here nor set by the caller keeps its default.
void takeJoinedFields (const NoteData& reference, const NoteData& last, NoteData& joined)
{
    joined.velocity = reference.velocity;
    joined.hasCustomColours = reference.hasCustomColours;
    joined.colourA = reference.colourA;
    joined.colourB = reference.colourB;
    joined.lineWidth = reference.lineWidth;
    joined.hasPointColour = reference.hasPointColour;
    joined.pointColour = reference.pointColour;
    joined.expressionColourMode = reference.expressionColourMode;
    joined.expressionGradient = reference.expressionGradient;
    joined.gradientStops = reference.gradientStops;
    joined.exprCCLane = reference.exprCCLane;
    joined.releaseVelocity = last.releaseVelocity;
}

// The one local flag serves all three curves, since carriedCurve resets it on entry; each result
// must be read before the next call.
void carryExpressionCurves (const std::vector<NoteData>& notes, double start, double span, NoteData& joined)
{
    bool edited = false;
    joined.pressurePoints = carriedCurve (notes, start, span, &NoteData::pressurePoints, &NoteData::pressureEdited, edited);
    joined.pressureEdited = edited && ! joined.pressurePoints.empty();
    joined.slidePoints = carriedCurve (notes, start, span, &NoteData::slidePoints, &NoteData::slideEdited, edited);
    joined.slideEdited = edited && ! joined.slidePoints.empty();
    joined.panPoints = carriedCurve (notes, start, span, &NoteData::panPoints, &NoteData::panEdited, edited);
    joined.panEdited = edited && ! joined.panPoints.empty();
}
} // namespace

// The index counts all sorted events, curve points included, so adding a pitch point can change
// the random lengths of later seams. With a range of 0.01 to 1.0 a hash of 0.5 gives 0.505 beats.
double JoinSettings::joinTransitionLengthAt (int eventIndex) const noexcept
{
    return randomize ? randomMin + (randomMax - randomMin) * hashUnit (eventIndex, seed) : transitionLength;
}

// Sweeps through starts, ends and curve points in time order, following the pitch of the note
// started last, then sorts and thins the points collected. The notes come by value because they
// are reordered here. On false, joined is left untouched.
bool joinNotes (std::vector<NoteData> notes, const JoinSettings& transition, NoteData& joined)
{
    if (notes.size() < 2)
        return false;

    // Must come before the reference is bound. Being stable, it lets the caller's order decide
    // which of several notes starting together gives the pitch and fields.
    std::stable_sort (notes.begin(), notes.end(), [] (const NoteData& a, const NoteData& b) { return a.startBeat < b.startBeat; });
    const auto& reference = notes.front();
    const int F = reference.noteNumber;
    double minStart = notes.front().startBeat, maxEnd = minStart;
    for (const auto& n : notes)
    {
        minStart = std::min (minStart, n.startBeat);
        // The note that starts last need not end last, so every end is looked at.
        maxEnd = std::max (maxEnd, n.startBeat + n.lengthBeats);
    }
    const double span = maxEnd - minStart;
    if (span <= 0.0)
        return false;
    const auto norm = [minStart, span] (double beat) { return (beat - minStart) / span; };

    std::vector<JoinEvent> events;
    for (int j = 0; j < static_cast<int> (notes.size()); ++j)
    {
        const auto& n = notes[static_cast<size_t> (j)];
        events.push_back ({ n.startBeat, NoteStart, j, -1 });
        events.push_back ({ n.startBeat + n.lengthBeats, NoteEnd, j, -1 });
        for (int k = 0; k < static_cast<int> (n.pitchPoints.size()); ++k)
            events.push_back ({ n.startBeat + n.lengthBeats * n.pitchPoints[static_cast<size_t> (k)].time, CurvePoint, j, k });
    }
    std::stable_sort (events.begin(), events.end(), [] (const JoinEvent& a, const JoinEvent& b)
                      { return std::abs (a.beat - b.beat) < kSameBeat ? a.kind < b.kind : a.beat < b.beat; });

    // Looks at the curve points of all notes, also those that a later note covers, with the
    // distance in beats.
    const auto curvePointNear = [&events] (double beat, double distance)
    {
        return std::any_of (events.begin(), events.end(), [&] (const JoinEvent& e) { return e.kind == CurvePoint && std::abs (e.beat - beat) < distance; });
    };

    std::vector<JoinPoint> points;
    const auto generated = [&points] (double time, double value) { points.push_back ({ PitchPoint (time, value), false }); };
    // The running pitch of the joined curve in semitones relative to F; each seam glides away from
    // it.
    double level = reference.pitchPoints.empty() ? 0.0 : reference.pitchPoints.front().value;
    bool first = true;
    // Sounding notes in order of their start. The last one leads the pitch; when it ends, the
    // pitch falls back to the one before it.
    std::vector<int> active;

    for (int i = 0; i < static_cast<int> (events.size()); ++i)
    {
        const auto& e = events[static_cast<size_t> (i)];
        const auto& n = notes[static_cast<size_t> (e.noteIndex)];

        if (e.kind == NoteStart)
        {
            const double prev = level;
            active.push_back (e.noteIndex);
            const double target = n.noteNumber - F;
            if (first)
            {
                // A first note with a curve of its own needs no generated point, as its points
                // arrive as events.
                if (n.pitchPoints.empty())
                {
                    generated (norm (e.beat), target);
                    level = target;
                }
                first = false;
            }
            else if (std::abs (target - prev) > kSamePitch)
            {
                // The glide is two points: the old pitch L beats before the seam and the new one
                // on it. Key 60 over beats 0 to 2, then 64 over 2 to 4, with L = 0.5 gives value 0
                // at time 0.375 and 4 at 0.5.
                const double L = transition.joinTransitionLengthAt (i);
                const double Q = std::max (e.beat - L, minStart);
                const double a = norm (Q);
                // Left out when a curve point lies within half the glide length, since that point
                // then shapes the departure.
                if (a > kInnerLow && a < kInnerHigh && ! curvePointNear (Q, std::max (L / 2.0, 0.005)))
                    generated (inner (a), prev);
                // A first curve point of the new note close to the seam takes the place of the
                // landing point; it is added by its own event.
                if (n.pitchPoints.empty() || std::abs (n.startBeat + n.lengthBeats * n.pitchPoints.front().time - e.beat) >= kNearSeam)
                    generated (inner (norm (e.beat)), target);
                level = target;
            }
        }
        else if (e.kind == NoteEnd)
        {
            // Searched for rather than popped, because a covered note may end before the one above
            // it.
            if (const auto it = std::find (active.begin(), active.end(), e.noteIndex); it != active.end())
                active.erase (it);
            // With nothing left sounding the level is simply held, so a gap gets no point of its
            // own and the next start glides from that level.
            if (! active.empty())
            {
                // The fallback goes to the key of the uncovered note, not to the value its curve
                // has at this beat.
                const double under = notes[static_cast<size_t> (active.back())].noteNumber - F;
                if (std::abs (under - level) > kSamePitch)
                {
                    const double X = std::max (e.beat - transition.joinTransitionLengthAt (i), minStart);
                    if (! curvePointNear (X, kNearSeam))
                        generated (inner (norm (X)), level);
                    if (! curvePointNear (e.beat, kNearSeam))
                        generated (inner (norm (e.beat)), under);
                    level = under;
                }
            }
        }
        else if (! active.empty() && active.back() == e.noteIndex && e.pointIndex >= 0
                 && e.pointIndex < static_cast<int> (n.pitchPoints.size()))
        {
            // Only the leading note gets here, so curve points under a later note are dropped.
            auto p = n.pitchPoints[static_cast<size_t> (e.pointIndex)];
            const double r = n.lengthBeats / span;
            // Rebased onto F: a point of 0.5 on key 64 with F = 60 becomes 4.5. The next seam
            // starts from this value.
            level = n.noteNumber - F + p.value;
            p.time = in0 (norm (e.beat));
            p.value = level;
            p.handleInX *= r;
            p.handleOutX *= r;
            points.push_back ({ p, true });
        }
    }
    generated (1.0, level);

    // A glide's first point lies before its event and may precede points already collected, so the
    // list is not yet in time order.
    std::stable_sort (points.begin(), points.end(), [] (const JoinPoint& a, const JoinPoint& b) { return a.point.time < b.point.time; });
    std::vector<JoinPoint> kept;
    for (const auto& p : points)
    {
        if (! kept.empty() && p.point.time - kept.back().point.time < kSameBeat)
        {
            if (! p.fromNote)
                continue;               // a generated point gives way to the one before it
            // Two copied points are both kept, however close, so a step drawn in a note survives.
            if (! kept.back().fromNote)
            {
                kept.back() = p;        // a copied point replaces a generated one
                continue;
            }
        }
        kept.push_back (p);
    }

    joined = NoteData {};
    joined.noteNumber = F;
    joined.startBeat = minStart;
    joined.lengthBeats = span;
    for (const auto& p : kept)
        joined.pitchPoints.push_back (p.point);

    carryExpressionCurves (notes, minStart, span, joined);

    for (const auto& n : notes)
    {
        if (n.lengthBeats <= 0.0)
            continue;
        // Span values are relative to their own note's key and must be rebased like the pitch
        // points.
        const double raise = n.noteNumber - F;
        for (auto span0 : n.lfoSpans)
        {
            span0.t0 = in0 (norm (n.startBeat + n.lengthBeats * span0.t0));
            span0.t1 = in0 (norm (n.startBeat + n.lengthBeats * span0.t1));
            span0.startValue += raise;
            span0.endValue += raise;
            // The anchors index the old note's points. The joined curve has points added and
            // dropped, so those indices no longer apply.
            span0.ai0 = span0.ai1 = -1;
            for (auto& p : span0.renderedPoints)
            {
                p.time = in0 (norm (n.startBeat + n.lengthBeats * p.time));
                p.value += raise;
                p.handleInX *= n.lengthBeats / span;
                p.handleOutX *= n.lengthBeats / span;
            }
            joined.lfoSpans.push_back (span0);
        }
    }

    // After sorting, the back is the note that starts last, even if another one ends later.
    takeJoinedFields (reference, notes.back(), joined);
    return true;
}

// Unlike joinNotes this adds no glide: the two chosen points merge and the remaining points keep
// their beats. On false, both outputs are left untouched.
bool joinNoteEnds (const NoteData& left, int leftEnd, const NoteData& right, NoteData& joined, double& midpointTime)
{
    const double newStart = left.startBeat;
    const double newLength = right.startBeat + right.lengthBeats - newStart;
    if (newLength <= 0.0 || leftEnd < 0 || leftEnd >= static_cast<int> (left.pitchPoints.size()) || right.pitchPoints.empty())
        return false;

    const double raise = right.noteNumber - left.noteNumber;
    const auto& leftEndPoint = left.pitchPoints[static_cast<size_t> (leftEnd)];
    const auto& rightFirst = right.pitchPoints.front();
    // The mean is taken in beats, since the two times are shares of different lengths. A left end
    // at beat 2 and a right first point at beat 3 meet at 2.5.
    const double midBeat = 0.5 * ((left.startBeat + left.lengthBeats * leftEndPoint.time)
                                  + (right.startBeat + right.lengthBeats * rightFirst.time));
    // The right value is first brought to the left key: keys 60 and 62 with both points at 0 give
    // 0.5 * (0 + 0 + 2) = 1.
    const double midValue = 0.5 * (leftEndPoint.value + rightFirst.value + raise);

    // Each point keeps the beat it had, also before the new start or past its end when the notes
    // overlap, so the curve between them is the one the two notes had.
    const auto place = [newStart, newLength] (const NoteData& n, PitchPoint p, double valueRaise)
    {
        p.time = (n.startBeat + n.lengthBeats * p.time - newStart) / newLength;
        p.value += valueRaise;
        p.handleInX *= n.lengthBeats / newLength;
        p.handleOutX *= n.lengthBeats / newLength;
        return p;
    };

    joined = NoteData {};
    joined.noteNumber = left.noteNumber;
    joined.startBeat = newStart;
    joined.lengthBeats = newLength;
    for (int i = 0; i < static_cast<int> (left.pitchPoints.size()); ++i)
        if (i != leftEnd)
            joined.pitchPoints.push_back (place (left, left.pitchPoints[static_cast<size_t> (i)], 0.0));
    midpointTime = (midBeat - newStart) / newLength;
    joined.pitchPoints.push_back (PitchPoint (midpointTime, midValue));
    // Starts at 1 because the right note's first point is already in the midpoint.
    for (size_t i = 1; i < right.pitchPoints.size(); ++i)
        joined.pitchPoints.push_back (place (right, right.pitchPoints[i], raise));
    std::stable_sort (joined.pitchPoints.begin(), joined.pitchPoints.end(),
                      [] (const PitchPoint& a, const PitchPoint& b) { return a.time < b.time; });

    // Expression points outside the new note are clamped to its ends here, whereas pitch points
    // are not.
    carryExpressionCurves ({ left, right }, newStart, newLength, joined);

    // Spans keep their anchors: the left end point and the right first point became the midpoint,
    // which sits where the left end point was.
    const int lastIndex = static_cast<int> (joined.pitchPoints.size()) - 1;
    // With 3 left points the shift is 2: the right note's point 0 maps to the midpoint at index 2,
    // and its point 1 to index 3.
    const int rightShift = static_cast<int> (left.pitchPoints.size()) - 1;
    for (const auto* n : { &left, &right })
    {
        const double valueRaise = n == &right ? raise : 0.0;
        const int shift = n == &right ? rightShift : 0;
        for (auto span : n->lfoSpans)
        {
            span.t0 = in0 ((n->startBeat + n->lengthBeats * span.t0 - newStart) / newLength);
            span.t1 = in0 ((n->startBeat + n->lengthBeats * span.t1 - newStart) / newLength);
            span.startValue += valueRaise;
            span.endValue += valueRaise;
            // An unanchored end stays at -1; the upper limit keeps a shifted index within the
            // joined curve.
            for (auto* anchor : { &span.ai0, &span.ai1 })
                *anchor = *anchor < 0 ? -1 : std::min (*anchor + shift, lastIndex);
            for (auto& p : span.renderedPoints)
            {
                p = place (*n, p, valueRaise);
                p.time = in0 (p.time);   // a span lies inside the note, as its ends do
            }
            joined.lfoSpans.push_back (span);
        }
    }

    takeJoinedFields (left, right, joined);
    return true;
}
