// The quantize pass and its helpers: grid corrections, grid inference, pitch arrival, re-timing.
#include "dialogs/QuantizeEngine.h"

#include <algorithm>
#include <cmath>
#include <array>

namespace
{
constexpr double kTiny = 1.0e-9;
constexpr double kSegmentTiny = 1.0e-12;
constexpr double kInferHitShare = 85.0;
constexpr double kInferTolerance = 0.0875;
// The smaller of the two tolerances wins: divisions 1, 2 and 4 get 0.0875 beats, while at division
// 8 the step is 0.125 and 0.35 of it, about 0.044, takes over.
constexpr double kInferToleranceOfStep = 0.35;
constexpr double kCoarseMinSpan = 2.0;
constexpr std::size_t kCoarseMinNotes = 4;
constexpr double kArrivalStep = 0.025;
constexpr double kArrivalSearchSeconds = 0.16;
constexpr double kArrivalFallback = 0.35;
constexpr double kStrengthFloor = 1.0e-4;
constexpr double kShortestLength = 1.0 / 32.0;

double stepOf (std::int32_t division) { return 1.0 / std::max (1, static_cast<int> (division)); }

/** The nearest straight grid line (pair starts and offbeats) and the cell length around x. */
std::pair<double, double> nearestStraightLine (double x, double step)
{
    const double g = 2.0 * step;
    const double h = std::floor (x / g) * g;
    const double t = h + 0.5 * g;
    double best = h;
    // The strict comparisons keep the earlier line on a tie, so an x halfway between two lines
    // goes to the lower one.
    if (std::abs (t - x) < std::abs (best - x))
        best = t;
    if (std::abs (h + g - x) < std::abs (best - x))
        best = h + g;
    const double cell = x <= t ? t - h : h + g - t;
    return { best, cell };
}

double roundHalfAway (double v) { return v < 0.0 ? -std::floor (-v + 0.5) : std::floor (v + 0.5); }

// Walks the control points in order, so they must be sorted by their first value. With the single
// point (0.5, 0.7), 0.25 maps to 0.35 and 0.75 to 0.7 + 0.5 * 0.3 = 0.85. Times outside 0..1 are
// extended along the first or last segment, not clamped.
double mapTime (double tau, const std::vector<std::pair<double, double>>& points)
{
    double x0 = 0.0, y0 = 0.0;
    for (const auto& [x1, y1] : points)
    {
        // A segment of almost no width would divide by zero, so it jumps straight to its end
        // value.
        if (tau <= x1)
            return x1 - x0 < kSegmentTiny ? y1 : y0 + (tau - x0) / (x1 - x0) * (y1 - y0);
        x0 = x1;
        y0 = y1;
    }
    return 1.0 - x0 < kSegmentTiny ? 1.0 : y0 + (tau - x0) / (1.0 - x0) * (1.0 - y0);
}

void remapPoints (std::vector<PitchPoint>& points, const std::vector<std::pair<double, double>>& map)
{
    for (auto& p : points)
        p.time = mapTime (p.time, map);
}
} // namespace

double quantizeGridCorrection (double x, std::int32_t division, std::int32_t tupletMode, double window)
{
    const double s = stepOf (division);
    const double g = 2.0 * s;
    const auto [straight, cell] = nearestStraightLine (x, s);
    const double third = g / 3.0;
    const double triplet = roundHalfAway (x / third) * third;

    // In mode 2 the triplet line must be less than half as far away as the straight one. Where
    // both grids share a line the distances are equal and the straight grid is kept.
    const bool takeTriplet = tupletMode == 1
                             || (tupletMode == 2 && std::abs (x - triplet) < 0.5 * std::abs (straight - x));
    const double target = takeTriplet ? triplet : straight;
    const double halfCell = takeTriplet ? 0.5 * third : std::max (0.5 * cell, kTiny);
    const double correction = target - x;
    // A window of 0.5 at division 4 reaches 0.0625 beats, so x = 0.32, which is 0.07 from 0.25,
    // stays where it is.
    return std::abs (correction) > window * halfCell ? 0.0 : correction;
}

std::int32_t inferQuantizeGrid (const std::vector<NoteData>& notes, const QuantizeSettings&, bool ends)
{
    // This return also protects the dereference of the minimum and maximum below, which need at
    // least one position.
    if (notes.empty())
        return 4;

    std::vector<double> positions;
    positions.reserve (notes.size());
    for (const auto& n : notes)
        positions.push_back (ends ? n.startBeat + n.lengthBeats : n.startBeat);

    const auto [lo, hi] = std::minmax_element (positions.begin(), positions.end());
    // A short or tightly packed selection can fit a coarse grid by chance, so divisions 1 and 2
    // are tried only with enough notes over enough beats.
    const bool coarseAllowed = notes.size() >= kCoarseMinNotes && *hi - *lo >= kCoarseMinSpan;

    for (const std::int32_t division : { 1, 2, 4, 8 })
    {
        if (division <= 2 && ! coarseAllowed)
            continue;

        const double s = stepOf (division);
        const double tolerance = std::min (kInferTolerance, kInferToleranceOfStep * s);
        const auto hits = std::count_if (positions.begin(), positions.end(), [&] (double x)
                                         { return std::abs (nearestStraightLine (x, s).first - x) <= tolerance; });

        // The first division to pass wins, which is why the list runs from coarse to fine. Six of
        // seven notes is 85.7 % and passes; with six notes or fewer, one miss is enough to fail.
        if (static_cast<double> (hits) * 100.0 >= static_cast<double> (notes.size()) * kInferHitShare)
            return division;
    }

    return 4;
}

double detectPitchArrival (const NoteData& note, double searchLimit)
{
    if (note.pitchPoints.size() < 2 || note.lengthBeats <= kTiny)
        return 0.0;

    const auto pitch = [&note] (double u) { return note.pitchAtBeat (note.startBeat + u * note.lengthBeats); };

    // Eight samples from 0.50 to 0.78 of the note stand for its settled pitch. If they spread by
    // more than 0.3 there is no steady pitch to arrive at; otherwise their median becomes the
    // target.
    std::array<double, 8> samples {};
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = pitch (0.50 + 0.04 * static_cast<double> (i));
    std::sort (samples.begin(), samples.end());
    if (samples.back() - samples.front() > 0.3)
        return 0.0;

    const double target = (samples[3] + samples[4]) / 2.0;
    const double p0 = pitch (0.0);
    // A start this close to the target is no scoop, so the note is timed by its own start.
    if (std::abs (p0 - target) < 0.5)
        return 0.0;

    const double direction = target > p0 ? 1.0 : -1.0;
    const double limit = std::clamp (searchLimit, 0.025, 0.6);
    double previous = p0;
    int r = 0, m = 0;

    // Multiplying an integer step avoids accumulated error, and the small slack keeps a step that
    // lands exactly on the limit.
    for (int k = 1; kArrivalStep * k <= limit + 1.0e-12; ++k)
    {
        const double u = kArrivalStep * k;
        const double v = pitch (u);
        // Counts steps that head for the target, forgiving a backward wobble of up to 0.02.
        if ((v - previous) * direction >= -0.02)
            ++m;

        const double next = pitch (u + kArrivalStep);
        // Arrival means being within 0.12 of the target and staying nearly level for two more
        // steps. At least three quarters of the steps so far must have headed the right way: at k
        // = 4, three good steps give 12 >= 12 and return 0.1, while two give 0.
        if (std::abs (v - target) <= 0.12 && std::abs (next - v) <= 0.08
            && std::abs (pitch (u + 2.0 * kArrivalStep) - next) <= 0.08)
            return 4 * m >= 3 * (r + 1) ? u : 0.0;

        ++r;
        previous = v;
    }

    return 0.0;
}

void remapNoteCurveTimes (NoteData& note, const std::vector<std::pair<double, double>>& controlPoints)
{
    if (controlPoints.empty())
        return;

    const auto map = [&controlPoints] (double t) { return mapTime (t, controlPoints); };
    remapPoints (note.pitchPoints, controlPoints);
    remapPoints (note.pressurePoints, controlPoints);
    remapPoints (note.slidePoints, controlPoints);
    remapPoints (note.panPoints, controlPoints);

    // The span limits and the points rendered inside them go through the same map, so they stay
    // aligned.
    for (auto& span : note.lfoSpans)
    {
        span.t0 = map (span.t0);
        span.t1 = map (span.t1);
        remapPoints (span.renderedPoints, controlPoints);
    }

    for (auto& span : note.expressionLfoSpans)
    {
        span.t0 = map (span.t0);
        span.t1 = map (span.t1);
        remapPoints (span.renderedPoints, controlPoints);
    }

    if (note.hasChop)
    {
        auto& chop = note.chop;
        chop.rangeStart = map (chop.rangeStart);
        chop.rangeEnd = map (chop.rangeEnd);
        for (auto& t : chop.sliceTimes)
            t = map (t);
        for (auto& range : chop.ranges)
        {
            range.start = map (range.start);
            range.end = map (range.end);
        }
    }
}

juce::String pitchClassName (std::int32_t n)
{
    static const char* const names[] { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };
    // The remainder of a negative number is negative in C++, so 12 is added before the second one:
    // -1 becomes 11, which is "B".
    return names[((n % 12) + 12) % 12];
}

QuantizeResult quantizeNotes (std::vector<NoteData> notes, const QuantizeSettings& settings, double bpm)
{
    QuantizeResult result;
    if (notes.empty())
        return result;

    const auto a = settings.autoStart ? inferQuantizeGrid (notes, settings, false) : settings.startDivision;
    const auto b = settings.autoEnd ? inferQuantizeGrid (notes, settings, true) : settings.endDivision;
    result.startDivision = a;
    result.endDivision = b;

    // From here on, oldStarts and shifts are indexed in this sorted order, and the chord grouping
    // relies on neighbours being adjacent.
    std::stable_sort (notes.begin(), notes.end(), [] (const NoteData& x, const NoteData& y) { return x.startBeat < y.startBeat; });
    const auto count = notes.size();
    std::vector<double> oldStarts (count), shifts (count, 0.0);
    const double window = settings.window;

    for (std::size_t i = 0; i < count; ++i)
    {
        const auto& n = notes[i];
        oldStarts[i] = n.startBeat;
        double w = 0.0;
        if (settings.useArrival && settings.startStrength > kStrengthFloor)
        {
            // Turns the search time into a fraction of the note: at 120 bpm 0.16 s is 0.32 beats,
            // which is 0.32 of a one-beat note and 0.16 of a two-beat one.
            const double limit = bpm > 1.0 ? kArrivalSearchSeconds * bpm / 60.0 / std::max (n.lengthBeats, kTiny) : kArrivalFallback;
            w = detectPitchArrival (n, limit);
        }
        // The grid is measured from the arrival point, but the resulting shift moves the whole
        // note, so it is the settled pitch that approaches the line.
        const double f = n.startBeat + w * n.lengthBeats;
        shifts[i] = settings.startStrength * quantizeGridCorrection (f, a, settings.tupletMode, window);
    }

    const double s = stepOf (a);
    if (settings.keepChordsTogether)
    {
        const double together = std::min (0.45 * s, 0.1);
        for (std::size_t first = 0; first < count;)
        {
            auto last = first;
            // Compares neighbours, not the distance to the first note, so a strummed chord may be
            // longer in total than this limit.
            while (last + 1 < count && oldStarts[last + 1] - oldStarts[last] <= together)
                ++last;

            if (last > first)
            {
                // The whole group takes its smallest shift, which keeps the spacing inside the
                // chord: shifts of 0.05 and -0.02 both become -0.02.
                auto smallest = first;
                for (auto k = first + 1; k <= last; ++k)
                    if (std::abs (shifts[k]) < std::abs (shifts[smallest]))
                        smallest = k;
                std::fill (shifts.begin() + static_cast<std::ptrdiff_t> (first),
                           shifts.begin() + static_cast<std::ptrdiff_t> (last) + 1, shifts[smallest]);
            }
            first = last + 1;
        }
    }

    const double e = stepOf (b);
    // The least length left by end quantizing is a quarter of the finer step, 0.0625 beats when
    // both divisions are 4.
    const double m = 0.25 * std::min (e, s);
    const bool anchored = settings.anchorEnd || settings.anchorMiddle;

    for (std::size_t i = 0; i < count; ++i)
    {
        auto& n = notes[i];
        const double oldStart = n.startBeat, oldLength = n.lengthBeats, oldEnd = oldStart + oldLength;
        const double newStart = std::max (0.0, oldStart + shifts[i]);
        // An anchored note keeps its old end and changes length; otherwise the end travels with
        // the start and the length is kept.
        double u = anchored ? oldEnd : oldEnd + (newStart - oldStart);

        if (settings.endStrength > kStrengthFloor && oldLength > m + kSegmentTiny)
        {
            const double correction = quantizeGridCorrection (u, b, settings.tupletMode, window);
            if (correction != 0.0)
                u = std::max (u + settings.endStrength * correction, newStart + m);
        }

        n.startBeat = newStart;
        // Guards against an end that now lies before the new start. A note already shorter than m
        // may keep its length, but not below 1/32 beat.
        n.lengthBeats = std::max (u - newStart, std::max (std::min (oldLength, m), kShortestLength));

        if (settings.anchorMiddle && n.lengthBeats > kTiny)
        {
            // Finds where the old midpoint falls in the new note. A note from 1.0 to 2.0 whose
            // start moves to 1.2 gives (1.5 - 1.2) / 0.8 = 0.375, and mapping 0.5 to 0.375 holds
            // the middle of its curves at beat 1.5.
            const double c = ((oldStart + oldEnd) / 2.0 - newStart) / n.lengthBeats;
            // Skips midpoints that would squeeze half the curve into almost nothing, and a centred
            // one, which would change nothing.
            if (c > 0.02 && c < 0.98 && std::abs (c - 0.5) > 1.0e-6)
                remapNoteCurveTimes (n, { { 0.5, c } });
        }
    }

    result.startShifts.resize (count);
    // Read back from the final starts, so the clamp at beat 0 is included.
    for (std::size_t i = 0; i < count; ++i)
        result.startShifts[i] = notes[i].startBeat - oldStarts[i];
    result.notes = std::move (notes);
    return result;
}
