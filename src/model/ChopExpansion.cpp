/*
 * Turns a chopped note into the separate notes that sound. expandOne works out each piece's bounds
 * in normalised note time, makePart cuts the source note's pitch and expression curves to those
 * bounds, and an Emitter writes the result into the caller's vector. Rewriting a whole list and
 * appending one note share this path and differ mainly in the index at which the Emitter starts.
 * Its finish() has to come last, because it cuts the vector to what was written.
 */
#include "model/ChopExpansion.h"

#include "model/CurveEvaluation.h"

#include <algorithm>
#include <cmath>

namespace
{
    constexpr double kMinPartWidth = 0.001;       // normalised note time: narrower pieces are not played
    constexpr double kRangeEdgeMargin = 0.001;    // a range this close to the note's ends makes no outer part
    constexpr double kFlatSegmentWidth = 1e-4;
    constexpr double kMinExtractWidth = 1e-4;
    constexpr double kExtractEdgeMargin = 0.001;
    constexpr double kStraightTolerance = 0.005;  // semitones
    constexpr int kMinPitchSamples = 8;
    constexpr int kMaxPitchSamples = 256;
    constexpr double kPitchSamplesPerNote = 128.0;

    /** A chop curve read as straight lines; 1.0 where no segment covers c. */
    double chopCurveValue (const std::vector<PitchPoint>& points, double c) noexcept
    {
        // 1.0 is the neutral factor: callers multiply by this value, so a missing curve changes
        // nothing.
        if (points.empty())
            return 1.0;
        if (c <= points.front().time)
            return points.front().value;
        if (c >= points.back().time)
            return points.back().value;

        for (size_t i = 0; i + 1 < points.size(); ++i)
        {
            const auto& left = points[i];
            const auto& right = points[i + 1];
            if (left.time <= c && c <= right.time)
            {
                const double width = right.time - left.time;
                if (width < kFlatSegmentWidth)
                    return left.value;
                return left.value + (c - left.time) / width * (right.value - left.value);
            }
        }
        return 1.0;
    }

    void twoPointPitch (const NoteData& source, double a, double b, std::vector<PitchPoint>& out)
    {
        out.clear();
        out.emplace_back (0.0, source.pitchAtNormalizedTime (a));
        out.emplace_back (1.0, source.pitchAtNormalizedTime (b));
    }

    void sampledPitch (const NoteData& source, double a, double b, std::vector<PitchPoint>& out)
    {
        // The sample count follows the piece's width within fixed limits: a quarter of the note
        // gives 32 steps and so 33 points, while a width of 0.03 would give 3 and is raised to 8.
        const int n = std::min (kMaxPitchSamples, std::max (kMinPitchSamples, (int) std::trunc (kPitchSamplesPerNote * (b - a))));
        out.clear();
        out.reserve ((size_t) n + 1);
        for (int j = 0; j <= n; ++j)
        {
            const double x = (double) j / (double) n;
            out.emplace_back (x, source.pitchAtNormalizedTime (a + x * (b - a)));
        }
    }

    enum class PitchForm { straight, followCurve };

    // Fields not assigned here keep their NoteData defaults. The pitch LFO spans are not copied:
    // pitchAtNormalizedTime reads them, so their shape ends up in the part's own pitch points.
    NoteData makePart (const NoteData& source, double a, double b, std::int32_t id, std::int32_t velocity, PitchForm form)
    {
        NoteData part;
        part.noteNumber = source.noteNumber;
        part.microPitch = source.microPitch;
        // With a note at beat 4 of length 2, the piece 0.25..0.75 starts at beat 4.5 and lasts 1
        // beat.
        part.startBeat = source.startBeat + a * source.lengthBeats;
        part.lengthBeats = (b - a) * source.lengthBeats;
        part.velocity = velocity;
        part.id = id;
        part.ghosted = source.ghosted;
        part.releaseVelocity = source.releaseVelocity;
        part.pressureEdited = source.pressureEdited;
        part.slideEdited = source.slideEdited;
        part.panEdited = source.panEdited;

        if (! source.pitchPoints.empty() || ! source.lfoSpans.empty())
        {
            // The straight form always glides between the two end pitches. The other form samples
            // only where two points would miss the curve by more than the tolerance.
            if (form == PitchForm::straight
                || curveIsStraightBetween (source.pitchPoints, source.lfoSpans, a, b, kStraightTolerance))
                twoPointPitch (source, a, b, part.pitchPoints);
            else
                sampledPitch (source, a, b, part.pitchPoints);
        }

        if (! source.pressurePoints.empty())
            part.pressurePoints = curveExtractRange (source.pressurePoints, a, b);
        if (! source.slidePoints.empty())
            part.slidePoints = curveExtractRange (source.slidePoints, a, b);
        if (! source.panPoints.empty())
            part.panPoints = curveExtractRange (source.panPoints, a, b);

        return part;
    }

    /** Writes emitted notes over the output's existing elements so that their storage is reused. */
    class Emitter
    {
    public:
        Emitter (std::vector<NoteData>& destination, size_t first) : out (destination), count (first) {}

        void emit (const NoteData& note)
        {
            if (count < out.size())
                out[count] = note;
            else
                out.push_back (note);
            ++count;
        }

        void finish() { out.resize (count); }

    private:
        std::vector<NoteData>& out;
        size_t count;
    };

    void expandOne (const NoteData& note, Emitter& emitter)
    {
        const auto& chop = note.chop;
        const double rs = chop.rangeStart;
        const double re = chop.rangeEnd;
        const double w = re - rs;
        // Explicit ranges win when the mode is positive; with none stored, the slice times are
        // used whatever the mode.
        const bool useRanges = chop.mode > 0 && ! chop.ranges.empty();

        // One slice time bounds no slice, so the note passes through whole and keeps its own id.
        if (! useRanges && chop.sliceTimes.size() < 2)
        {
            emitter.emit (note);
            return;
        }

        if (rs > kRangeEdgeMargin)
            emitter.emit (makePart (note, 0.0, rs, ChopPartIds::beforePartId (note.id), note.velocity, PitchForm::followCurve));

        const size_t numSlices = useRanges ? chop.ranges.size() : chop.sliceTimes.size() - 1;
        // partId clamps the place to 2047, which slice 2045 already takes; later slices would
        // repeat its id.
        const size_t playableSlices = std::min (numSlices, (size_t) ChopPartIds::kMaxChopSlices);
        const bool useVelocityCurve = ! chop.velocityPoints.empty();

        for (size_t k = 0; k < playableSlices; ++k)
        {
            // Slice positions are relative to the chop range. With a range of 0.2..0.6, a slice at
            // 0.5..0.75 becomes 0.4..0.5 in note time.
            const double u = useRanges ? rs + chop.ranges[k].start * w : rs + chop.sliceTimes[k] * w;
            const double v = useRanges ? rs + chop.ranges[k].end * w : rs + chop.sliceTimes[k + 1] * w;

            // Written as a negated comparison so that a NaN width is skipped too. A skipped slice
            // still uses up its k, so the ids of the others do not shift.
            if (! (v - u >= kMinPartWidth))
                continue;

            // Back to range-relative time, where the gap and velocity curves are read: 0.4..0.5 in
            // the range 0.2..0.6 gives 0.625. A very narrow range takes the middle instead of
            // dividing by its width.
            const double centre = w > kMinPartWidth ? ((u + v) / 2.0 - rs) / w : 0.5;
            // The gap is taken off the slice's end, so its start stays on the grid: a gap of 0.25
            // turns 0.4..0.5 into 0.4..0.475.
            const double width = (v - u) * (1.0 - chop.gapAt (centre));

            if (! (width >= kMinPartWidth))
                continue;

            std::int32_t velocity = note.velocity;
            if (useVelocityCurve)
            {
                const double factor = std::clamp (chopCurveValue (chop.velocityPoints, centre), 0.0, 1.0);
                // The floor of 1 keeps a slice sounding when the curve reaches 0, since MIDI
                // treats a note-on with velocity 0 as a note-off.
                velocity = (std::int32_t) std::clamp (std::round ((double) note.velocity * factor), 1.0, 127.0);
            }

            emitter.emit (makePart (note, u, u + width, ChopPartIds::slicePartId (note.id, (std::int32_t) k), velocity,
                                    chop.curve ? PitchForm::followCurve : PitchForm::straight));
        }

        if (re < 1.0 - kRangeEdgeMargin)
            emitter.emit (makePart (note, re, 1.0, ChopPartIds::afterPartId (note.id), note.velocity, PitchForm::followCurve));
    }
}

double ChopSettings::gapAt (double t) const noexcept
{
    // A curve needs two points to count; it can then only scale the gap down, as its value is held
    // to 0..1.
    if (gapPoints.size() < 2)
        return gap;
    return gap * std::clamp (chopCurveValue (gapPoints, t), 0.0, 1.0);
}

std::int32_t ChopPartIds::partId (std::int32_t sourceId, std::int32_t part) noexcept
{
    const std::int64_t source = (std::int64_t) (sourceId & ((1 << kSourceIdBits) - 1));
    const std::int64_t place = std::clamp<std::int64_t> (part, 0, kPartsPerNote - 1);
    // Source 5 with place 2 gives -(1 + 10240 + 2) = -10243. The largest source and place give
    // exactly -2^31, which still fits, but only because the sum is formed in 64 bits.
    return (std::int32_t) -(1 + source * kPartsPerNote + place);
}

std::int32_t ChopPartIds::sourceIdOf (std::int32_t id) noexcept
{
    if (id >= 0)
        return id;
    // Undoes partId: -10243 becomes 10242, and 10242 / 2048 is 5. Widening comes before the
    // negation because -2^31 has no positive counterpart in 32 bits.
    return (std::int32_t) ((-(std::int64_t) id - 1) / kPartsPerNote);
}

// The two vectors must be distinct, since out is overwritten while notes is still being read.
void expandChoppedNotes (const std::vector<NoteData>& notes, std::vector<NoteData>& out)
{
    if (out.capacity() < notes.size() * 2)
        out.reserve (notes.size() * 2);

    Emitter emitter (out, 0);
    for (const auto& note : notes)
    {
        if (note.hasChop)
            expandOne (note, emitter);
        else
            emitter.emit (note);
    }
    emitter.finish();
}

// The note must not be an element of out: growing the vector could move it while its later parts
// are still being cut.
void appendPlayedParts (const NoteData& note, std::vector<NoteData>& out)
{
    Emitter emitter (out, out.size());
    if (note.hasChop)
        expandOne (note, emitter);
    else
        emitter.emit (note);
    emitter.finish();
}

std::vector<NoteData> expandChoppedNotes (const std::vector<NoteData>& notes)
{
    std::vector<NoteData> out;
    expandChoppedNotes (notes, out);
    return out;
}

std::vector<PitchPoint> curveExtractRange (const std::vector<PitchPoint>& points, double a, double b)
{
    std::vector<PitchPoint> result;
    if (points.empty() || ! (b - a >= kMinExtractWidth))
        return result;

    result.emplace_back (0.0, curveLinearValueAt (points, a));
    // Points almost on an edge are left out, as the interpolated end points already stand for
    // them. For the piece 0.25..0.75, a point at 0.35 lands at 0.2.
    for (const auto& p : points)
        if (a + kExtractEdgeMargin < p.time && p.time < b - kExtractEdgeMargin)
            result.emplace_back (std::clamp ((p.time - a) / (b - a), 0.0, 1.0), p.value);
    result.emplace_back (1.0, curveLinearValueAt (points, b));
    return result;
}
