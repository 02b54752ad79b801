// The note store's chop ending: clearing the chop settings, and baking a chopped note into real
// notes (the part before the chop range, one note per slice, the part after it). Baking computes on
// a copy without the mutex and takes it again only to commit.
#include "model/NoteSequence.h"
#include "model/ChopExpansion.h"
#include "model/CurveEvaluation.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

namespace
{
    using Lock = std::lock_guard<std::mutex>;

    /** A range end this close to the note's start or end leaves no before or after part. */
    constexpr double minPartWidth = 0.001;
    /** Slices narrower than this (note time, after the gap) yield no note. */
    constexpr double minSliceWidth = 0.001;
    /** Gap and velocity curve segments this narrow hold their left value. */
    constexpr double narrowSegment = 1.0e-4;
    /** Pitch stretches within this of a straight line are stored as two points. */
    constexpr double straightTolerance = 0.005;
    /** Expression points this close to a piece's ends give way to the end values. */
    constexpr double cornerMargin = 0.001;
    constexpr double minSpanWidth = 1.0e-6;

    // Sample counts: intervals per whole note, per LFO cycle, and their bounds.
    constexpr double pitchIntervalsPerNote = 128.0;
    constexpr double pitchIntervalsPerCycle = 16.0;
    constexpr double minPitchIntervals = 8.0;
    constexpr double maxPitchIntervalsWithLfo = 1024.0;
    constexpr double maxPitchIntervalsPlain = 256.0;
    constexpr double expressionIntervalsPerNote = 96.0;
    constexpr double expressionIntervalsPerCycle = 10.0;
    constexpr double extraExpressionIntervals = 8.0;
    constexpr double minExpressionIntervals = 12.0;
    constexpr double maxExpressionIntervals = 160.0;

    /** Linear interpolation of a 0..1 factor curve at m (handles ignored); a midpoint in no segment
        reads 1. `inclusiveNarrow` makes a segment exactly `narrowSegment` wide hold its left value. */
    double factorAt (const std::vector<PitchPoint>& points, double m, bool inclusiveNarrow) noexcept
    {
        if (m <= points.front().time)
            return points.front().value;

        if (m >= points.back().time)
            return points.back().value;

        for (std::size_t i = 0; i + 1 < points.size(); ++i)
        {
            const auto& l = points[i];
            const auto& r = points[i + 1];

            if (l.time <= m && m <= r.time)
            {
                const double w = r.time - l.time;
                const bool narrow = inclusiveNarrow ? w <= narrowSegment : w < narrowSegment;
                return narrow ? l.value : l.value + (r.value - l.value) * (m - l.time) / w;
            }
        }

        return 1.0;
    }

    /** Samples per stretch, computed in doubles and bounded before the conversion. */
    int toCount (double v) noexcept { return static_cast<int> (v); }

    template <typename Span>
    double largestCycleRate (const std::vector<Span>& spans, int type) noexcept
    {
        double r = 0.0;

        for (const auto& span : spans)
        {
            if (span.renderedPoints.empty())
                continue;

            if constexpr (std::is_same_v<Span, ExpressionLfoSpan>)
                if (span.type != type)
                    continue;

            r = std::max (r, span.cycles / std::max (span.t1 - span.t0, minSpanWidth));
        }

        return r;
    }

    /** Bakes one chopped note; all times are normalised note time unless said otherwise. */
    class ChopBaker
    {
    public:
        explicit ChopBaker (const NoteData& sourceNote) : src (sourceNote), chop (sourceNote.chop) {}

        /** The pieces in order; false when the note chops by slice times and has fewer than two. */
        bool bake (std::vector<NoteData>& pieces)
        {
            const double rs = chop.rangeStart;
            const double re = chop.rangeEnd;
            const double w = re - rs;

            if (rs > minPartWidth)
                pieces.push_back (part (0.0, rs));

            // Slices past the playable count have no part id and never sound: baking keeps exactly
            // what plays.
            const auto playable = (std::size_t) ChopPartIds::kMaxChopSlices;

            if (chop.mode > 0 && ! chop.ranges.empty())
            {
                for (std::size_t k = 0; k < std::min (chop.ranges.size(), playable); ++k)
                {
                    const auto& r = chop.ranges[k];
                    addSlice (pieces, rs + r.start * w, rs + r.end * w, (r.start + r.end) / 2.0);
                }
            }
            else
            {
                if (chop.sliceTimes.size() < 2)
                    return false;

                for (std::size_t k = 0; k + 1 < chop.sliceTimes.size() && k < playable; ++k)
                {
                    const double t0 = chop.sliceTimes[k];
                    const double t1 = chop.sliceTimes[k + 1];
                    addSlice (pieces, rs + t0 * w, rs + t1 * w, (t0 + t1) / 2.0);
                }
            }

            if (re < 1.0 - minPartWidth)
                pieces.push_back (part (re, 1.0));

            return true;
        }

    private:
        double gapAt (double m) const noexcept
        {
            if (chop.gapPoints.size() < 2)
                return chop.gap;

            return chop.gap * std::clamp (factorAt (chop.gapPoints, m, false), 0.0, 1.0);
        }

        NoteData newPiece (double a, double b) const
        {
            NoteData n;
            n.noteNumber = src.noteNumber;
            n.microPitch = src.microPitch;
            n.startBeat = src.startBeat + a * src.lengthBeats;
            n.lengthBeats = (b - a) * src.lengthBeats;
            n.copyDesignFrom (src);
            return n;
        }

        void addSlice (std::vector<NoteData>& pieces, double a, double b, double m) const
        {
            const double g = gapAt (m);
            const double w = (1.0 - g) * (b - a);

            if (w < minSliceWidth || b - a < minSliceWidth)
                return;

            const double e = a + w;
            NoteData n = newPiece (a, e);
            n.velocity = src.velocity;

            if (! chop.velocityPoints.empty())
            {
                const double f = std::clamp (factorAt (chop.velocityPoints, m, true), 0.0, 1.0);
                const double v = std::round (src.velocity * f);   // halves away from zero
                n.velocity = static_cast<std::int32_t> (std::clamp (v, 1.0, 127.0));
            }

            if (hasPitch())
            {
                if (! chop.curve || curveIsStraightBetween (src.pitchPoints, src.lfoSpans, a, e, straightTolerance))
                    n.pitchPoints = { PitchPoint (0.0, P (a)), PitchPoint (1.0, P (e)) };
                else
                    n.pitchPoints = sampledPitch (a, e);
            }

            copyPieceExpression (n, a, e);
            pieces.push_back (std::move (n));
        }

        NoteData part (double a, double b) const
        {
            NoteData n = newPiece (a, b);
            n.velocity = src.velocity;

            if (hasPitch())
            {
                if (curveIsStraightBetween (src.pitchPoints, src.lfoSpans, a, b, straightTolerance))
                    n.pitchPoints = { PitchPoint (0.0, P (a)), PitchPoint (1.0, P (b)) };
                else
                    n.pitchPoints = sampledPitch (a, b);
            }

            copyPieceExpression (n, a, b);
            return n;
        }

        bool hasPitch() const noexcept { return ! src.pitchPoints.empty() || ! src.lfoSpans.empty(); }

        double P (double x) const noexcept { return src.pitchAtNormalizedTime (x); }

        int pitchSampleCount (double w) const noexcept
        {
            const double base = std::max (minPitchIntervals, std::trunc (pitchIntervalsPerNote * w));
            const double r = largestCycleRate (src.lfoSpans, 0);

            if (r > 0.0)
                return toCount (std::clamp (std::max (base, std::ceil (pitchIntervalsPerCycle * w * r)),
                                            minPitchIntervals, maxPitchIntervalsWithLfo));

            return toCount (std::min (base, maxPitchIntervalsPlain));
        }

        std::vector<PitchPoint> sampledPitch (double a, double b) const
        {
            const int n = pitchSampleCount (b - a);
            std::vector<PitchPoint> points;
            points.reserve ((std::size_t) n + 1);

            for (int i = 0; i <= n; ++i)
            {
                const double u = static_cast<double> (i) / n;
                points.emplace_back (u, P (a + u * (b - a)));
            }

            return points;
        }

        static const std::vector<PitchPoint>& curveOf (const NoteData& note, int kind)
        {
            return kind == 0 ? note.pressurePoints : kind == 1 ? note.slidePoints : note.panPoints;
        }

        bool hasRenderedSpanOfKind (int kind) const noexcept
        {
            return std::any_of (src.expressionLfoSpans.begin(), src.expressionLfoSpans.end(),
                                [kind] (const ExpressionLfoSpan& s) { return s.type == kind && ! s.renderedPoints.empty(); });
        }

        double E (int kind, double x) const noexcept
        {
            for (const auto& s : src.expressionLfoSpans)
                if (s.type == kind && s.t0 <= x && x <= s.t1 && ! s.renderedPoints.empty())
                    return expressionCurveValueAt (s.renderedPoints, x);

            return expressionCurveValueAt (curveOf (src, kind), x);
        }

        std::vector<PitchPoint> expressionSubCurve (int kind, double a, double b) const
        {
            const double wx = std::max (b - a, minSpanWidth);
            const auto& curve = curveOf (src, kind);
            const bool rendered = hasRenderedSpanOfKind (kind);
            const bool anyHandle = std::any_of (curve.begin(), curve.end(), [] (const PitchPoint& p) { return p.hasHandles(); });
            std::vector<PitchPoint> out;

            if (! rendered && ! anyHandle)
            {
                out.emplace_back (0.0, E (kind, a));

                for (const auto& p : curve)
                    if (a + cornerMargin < p.time && p.time < b - cornerMargin)
                        out.emplace_back (std::clamp ((p.time - a) / wx, 0.0, 1.0), p.value);

                out.emplace_back (1.0, E (kind, b));
                return out;
            }

            const double r = largestCycleRate (src.expressionLfoSpans, kind);
            const double raw = std::max (std::trunc (expressionIntervalsPerNote * wx),
                                         std::trunc (std::ceil (expressionIntervalsPerCycle * wx * r)));
            const int n = toCount (std::clamp (raw + extraExpressionIntervals, minExpressionIntervals, maxExpressionIntervals));
            out.reserve ((std::size_t) n + 1);

            for (int i = 0; i <= n; ++i)
            {
                const double u = static_cast<double> (i) / n;
                out.emplace_back (u, E (kind, a + u * wx));
            }

            return out;
        }

        void copyPieceExpression (NoteData& n, double a, double b) const
        {
            for (int kind = 0; kind < 3; ++kind)
            {
                auto& target = kind == 0 ? n.pressurePoints : kind == 1 ? n.slidePoints : n.panPoints;

                if (! curveOf (src, kind).empty() || hasRenderedSpanOfKind (kind))
                    target = expressionSubCurve (kind, a, b);
            }

            n.pressureEdited = src.pressureEdited;
            n.slideEdited = src.slideEdited;
            n.panEdited = src.panEdited;
            n.releaseVelocity = src.releaseVelocity;
        }

        const NoteData& src;
        const ChopSettings& chop;
    };
} // namespace

void NoteSequence::clearChop (std::int32_t id)
{
    Lock lock (mutex);
    auto* note = findNoteLocked (id);
    if (note == nullptr)
        return;

    note->hasChop = false;
    note->chop = ChopSettings();
    publishNotes();
}

std::set<std::int32_t> NoteSequence::bakeChop (std::int32_t id)
{
    NoteData source;

    {
        Lock lock (mutex);
        const auto* note = notes.find (id);
        if (note == nullptr || ! note->hasChop)
            return {};

        source = *note;
    }

    // The resampling runs on the copy without the lock, which other threads' readers (copies of the
    // notes under the mutex) would otherwise wait for while long LFO-rich notes are sampled.
    std::vector<NoteData> pieces;
    if (! ChopBaker (source).bake (pieces))
        return {};

    Lock lock (mutex);
    std::set<std::int32_t> ids;

    for (auto& piece : pieces)
    {
        piece.id = nextNoteId++;
        ids.insert (piece.id);
    }

    notes.remove (id);
    for (auto& piece : pieces)
        notes.append (std::move (piece));
    publishNotes();
    return ids;
}
